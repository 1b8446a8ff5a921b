#pragma once
// Small geometry types: points, axis-aligned boxes and 2D affine transforms.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

struct Point {
  double x = 0, y = 0;
};

struct Box {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  double width() const { return xMax - xMin; }
  double height() const { return yMax - yMin; }
  Point center() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2}; }
  bool contains(Point p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  void extend(const Box& o) {
    xMin = std::min(xMin, o.xMin);
    yMin = std::min(yMin, o.yMin);
    xMax = std::max(xMax, o.xMax);
    yMax = std::max(yMax, o.yMax);
  }
  void extend(Point p) {
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
  }
};

// x' = a x + c y + tx ; y' = b x + d y + ty
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  // this * o: applies o first, then this.
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }

  double determinant() const { return a * d - b * c; }

  // The inverse; a singular transform (zero scale) maps everything to the origin.
  Affine inverse() const {
    const double det = determinant();
    if (std::abs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }

  // translate(x, y) * rotate(degrees, clockwise on screen) * scale(sx, sy)
  static Affine make(double x, double y, double degrees, double sx, double sy) {
    const double r = degrees * std::numbers::pi / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }

  // Box of the transformed rectangle centred on the local origin.
  Box boundsOfCentered(double w, double h) const {
    Box box{1e300, 1e300, -1e300, -1e300};
    for (Point p : {Point{-w / 2, -h / 2}, Point{w / 2, -h / 2}, Point{w / 2, h / 2}, Point{-w / 2, h / 2}})
      box.extend(apply(p));
    return box;
  }
};

}  // namespace engine
