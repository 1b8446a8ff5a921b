#pragma once
// Content scaling. The app lays everything out in a 512 x 384 content area. When the screen's
// long side is more than 1.5 times its short side, the area is scaled evenly to fit inside
// the screen (margins outside it); otherwise it is scaled evenly to fill the screen and the
// overhang is cut off.

#include <string>

namespace engine {

struct SafeInsets {
  double left = 0, top = 0, right = 0, bottom = 0;  // in pixels
};

struct ScreenMetrics {
  int pixelWidth = 0, pixelHeight = 0;
  double contentWidth = 512, contentHeight = 384;
  double scale = 1;      // pixels per content unit
  bool fit = false;      // true: the whole area shows, with margins; false: it fills and is cut
  // Content coordinates of the screen's top-left corner (negative with margins, positive
  // where the area is cut).
  double screenOriginX = 0, screenOriginY = 0;
  // The whole screen in content units.
  double actualContentWidth = 512, actualContentHeight = 384;
  // The part of the content area that is on screen.
  double viewableContentWidth = 512, viewableContentHeight = 384;
  // The safe area (away from notches and rounded corners), in content units.
  double safeScreenOriginX = 0, safeScreenOriginY = 0;
  double safeActualContentWidth = 512, safeActualContentHeight = 384;
  // "", "@2x" or "@4x": the picture density the scale asks for.
  std::string imageSuffix;

  double toPixelX(double cx) const { return (cx - screenOriginX) * scale; }
  double toPixelY(double cy) const { return (cy - screenOriginY) * scale; }
  double toContentX(double px) const { return px / scale + screenOriginX; }
  double toContentY(double py) const { return py / scale + screenOriginY; }
};

ScreenMetrics computeMetrics(int pixelWidth, int pixelHeight, double contentWidth = 512,
                             double contentHeight = 384, SafeInsets insets = {});

// The picture suffix for a scale: "@4x" from 3, "@2x" from 1.5, else "".
const char* suffixForScale(double scale);

}  // namespace engine
