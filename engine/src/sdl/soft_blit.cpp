#include "sdl/soft_blit.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace engine::sdl {

namespace {

// SDL's fixed point for triangle corners: whole pixels, one bit of fraction (always 0).
constexpr int kFpBits = 1;

int cross(const SDL_Point& a, const SDL_Point& b, int cx, int cy) {
  return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool isTopLeft(const SDL_Point& a, const SDL_Point& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// floor(n / d) for d > 0.
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return q;
}

// A value a / area that moves by a fixed step per pixel: kept as quotient and remainder, so that
// no pixel divides.
struct Stepper {
  std::int64_t q = 0, r = 0, dq = 0, dr = 0, area = 1;
  void start(std::int64_t n, std::int64_t step, std::int64_t a) {
    area = a;
    q = floorDiv(n, a);
    r = n - q * a;
    dq = floorDiv(step, a);
    dr = step - dq * a;
  }
  void next() {
    q += dq;
    r += dr;
    if (r >= area) {
      r -= area;
      ++q;
    }
  }
  // C's division, which cuts towards zero.
  int truncated() const { return static_cast<int>(q < 0 && r != 0 ? q + 1 : q); }
};

bool plain8888(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->format != SDL_PIXELFORMAT_ARGB2101010 && !f->palette && f->Rloss == 0 &&
         f->Gloss == 0 && f->Bloss == 0 && (f->Amask == 0 || f->Aloss == 0);
}

// Where the 8-bit channels of a 32-bit pixel are.
struct Layout {
  int rs, gs, bs, as;
  bool alpha;
  explicit Layout(const SDL_PixelFormat* f)
      : rs(f->Rshift), gs(f->Gshift), bs(f->Bshift), as(f->Ashift), alpha(f->Amask != 0) {}
};

// x / 255 for 0 <= x <= 65534, in 16-bit lanes.
inline __m128i div255(__m128i t) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}
inline __m128i mulDiv255(__m128i a, __m128i b) { return div255(_mm_mullo_epi16(a, b)); }

// One channel of eight pixels (two registers of four) in 16-bit lanes.
inline __m128i channel(__m128i p0, __m128i p1, __m128i shift) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  return _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(p0, shift), byte), _mm_and_si128(_mm_srl_epi32(p1, shift), byte));
}

// SDL's tint and blend of one pixel (SDL_BlitTriangle_Slow, and the generated
// SDL_Blit_*_Modulate[_Blend] blitters, which compute the same).
inline Uint32 blendOne(Uint32 sp, const Layout& sl, Uint32 dp, const Layout& dl, SDL_Color m, bool blend) {
  Uint32 sR = (sp >> sl.rs) & 0xFF, sG = (sp >> sl.gs) & 0xFF, sB = (sp >> sl.bs) & 0xFF;
  Uint32 sA = sl.alpha ? (sp >> sl.as) & 0xFF : 0xFF;
  sR = sR * m.r / 255;
  sG = sG * m.g / 255;
  sB = sB * m.b / 255;
  sA = sA * m.a / 255;
  Uint32 dR = sR, dG = sG, dB = sB, dA = sA;
  if (blend) {
    sR = sR * sA / 255;
    sG = sG * sA / 255;
    sB = sB * sA / 255;
    dR = sR + (255 - sA) * ((dp >> dl.rs) & 0xFF) / 255;
    dG = sG + (255 - sA) * ((dp >> dl.gs) & 0xFF) / 255;
    dB = sB + (255 - sA) * ((dp >> dl.bs) & 0xFF) / 255;
    dA = sA + (255 - sA) * (dl.alpha ? (dp >> dl.as) & 0xFF : 0xFF) / 255;
  }
  return (dR << dl.rs) | (dG << dl.gs) | (dB << dl.bs) | (dl.alpha ? dA << dl.as : 0);
}

// n pixels of src tinted by m and blended (or not) onto dst. Tinting by 255 and blending at
// alpha 255 leave a channel as it is, so the eight-pixel path needs no branch to be exact.
void blendPixels(const Uint32* src, const Layout& sl, Uint32* dst, const Layout& dl, int n, SDL_Color m, bool blend) {
  int i = 0;
  const __m128i srs = _mm_cvtsi32_si128(sl.rs), sgs = _mm_cvtsi32_si128(sl.gs), sbs = _mm_cvtsi32_si128(sl.bs),
                sas = _mm_cvtsi32_si128(sl.as);
  const __m128i drs = _mm_cvtsi32_si128(dl.rs), dgs = _mm_cvtsi32_si128(dl.gs), dbs = _mm_cvtsi32_si128(dl.bs),
                das = _mm_cvtsi32_si128(dl.as);
  const __m128i mr = _mm_set1_epi16(m.r), mg = _mm_set1_epi16(m.g), mb = _mm_set1_epi16(m.b), ma = _mm_set1_epi16(m.a);
  const __m128i full = _mm_set1_epi16(255), zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
    __m128i r = mulDiv255(channel(s0, s1, srs), mr), g = mulDiv255(channel(s0, s1, sgs), mg),
            b = mulDiv255(channel(s0, s1, sbs), mb);
    __m128i a = mulDiv255(sl.alpha ? channel(s0, s1, sas) : full, ma);
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    if (blend) {
      const __m128i d0 = _mm_loadu_si128(out), d1 = _mm_loadu_si128(out + 1);
      const __m128i inv = _mm_sub_epi16(full, a);
      r = _mm_add_epi16(mulDiv255(r, a), mulDiv255(inv, channel(d0, d1, drs)));
      g = _mm_add_epi16(mulDiv255(g, a), mulDiv255(inv, channel(d0, d1, dgs)));
      b = _mm_add_epi16(mulDiv255(b, a), mulDiv255(inv, channel(d0, d1, dbs)));
      a = _mm_add_epi16(a, mulDiv255(inv, dl.alpha ? channel(d0, d1, das) : full));
    }
    auto assemble = [&](auto unpack) {
      __m128i p = _mm_or_si128(_mm_or_si128(_mm_sll_epi32(unpack(r, zero), drs), _mm_sll_epi32(unpack(g, zero), dgs)),
                               _mm_sll_epi32(unpack(b, zero), dbs));
      return dl.alpha ? _mm_or_si128(p, _mm_sll_epi32(unpack(a, zero), das)) : p;
    };
    _mm_storeu_si128(out, assemble([](__m128i x, __m128i z) { return _mm_unpacklo_epi16(x, z); }));
    _mm_storeu_si128(out + 1, assemble([](__m128i x, __m128i z) { return _mm_unpackhi_epi16(x, z); }));
  }
  for (; i < n; ++i) dst[i] = blendOne(src[i], sl, dst[i], dl, m, blend);
}

// SDL_SW_BlitTriangle for one triangle, 32-bit formats.
void blitTriangle(SDL_Surface* src, SDL_Surface* dst, SDL_Point s0, SDL_Point s1, SDL_Point s2, SDL_Point d0,
                  SDL_Point d1, SDL_Point d2, SDL_Color c, SDL_BlendMode blend, const SDL_Rect& clip) {
  int area = cross(d0, d1, d2.x, d2.y);
  if (area == 0) return;  // flat

  // The bounding box, in pixels (fixed point shifted back).
  const int minX = std::min(d0.x, std::min(d1.x, d2.x)), maxX = std::max(d0.x, std::max(d1.x, d2.x));
  const int minY = std::min(d0.y, std::min(d1.y, d2.y)), maxY = std::max(d0.y, std::max(d1.y, d2.y));
  SDL_Rect box{minX >> kFpBits, minY >> kFpBits, (maxX - minX) >> kFpBits, (maxY - minY) >> kFpBits};

  // The texture coordinates reach their largest value at the far edge: one less stays inside.
  {
    const int sMaxX = std::max(s0.x, std::max(s1.x, s2.x)), sMinX = std::min(s0.x, std::min(s1.x, s2.x));
    const int sMaxY = std::max(s0.y, std::max(s1.y, s2.y)), sMinY = std::min(s0.y, std::min(s1.y, s2.y));
    if (sMaxX - sMinX > 0) {
      for (SDL_Point* s : {&s0, &s1, &s2})
        if (s->x == sMaxX) --s->x;
    }
    if (sMaxY - sMinY > 0) {
      for (SDL_Point* s : {&s0, &s1, &s2})
        if (s->y == sMaxY) --s->y;
    }
  }
  const bool modulate = c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255;
  {
    const SDL_Rect surface{0, 0, dst->w, dst->h};
    SDL_IntersectRect(&box, &surface, &box);
    SDL_IntersectRect(&box, &clip, &box);
  }
  if (box.w <= 0 || box.h <= 0) return;

  const bool clockwise = area > 0;
  area = std::abs(area);
  int d2d1_y = (d1.y - d2.y) << kFpBits, d0d2_y = (d2.y - d0.y) << kFpBits, d1d0_y = (d0.y - d1.y) << kFpBits;
  int d1d2_x = (d2.x - d1.x) << kFpBits, d2d0_x = (d0.x - d2.x) << kFpBits, d0d1_x = (d1.x - d0.x) << kFpBits;
  const int s2s0_x = s0.x - s2.x, s2s1_x = s1.x - s2.x, s2s0_y = s0.y - s2.y, s2s1_y = s1.y - s2.y;
  // The first pixel's centre.
  const int px = (box.x << kFpBits) + (1 << kFpBits) / 2, py = (box.y << kFpBits) + (1 << kFpBits) / 2;
  int w0_row = cross(d1, d2, px, py), w1_row = cross(d2, d0, px, py), w2_row = cross(d0, d1, px, py);
  if (!clockwise) {
    d2d1_y = -d2d1_y, d0d2_y = -d0d2_y, d1d0_y = -d1d0_y;
    d1d2_x = -d1d2_x, d2d0_x = -d2d0_x, d0d1_x = -d0d1_x;
    w0_row = -w0_row, w1_row = -w1_row, w2_row = -w2_row;
  }
  const int bias0 = isTopLeft(d1, d2, clockwise) ? 0 : -1;
  const int bias1 = isTopLeft(d2, d0, clockwise) ? 0 : -1;
  const int bias2 = isTopLeft(d0, d1, clockwise) ? 0 : -1;
  // SDL keeps s2 x area in an int.
  const std::int64_t s2xArea = static_cast<int>(static_cast<unsigned>(s2.x) * static_cast<unsigned>(area));
  const std::int64_t s2yArea = static_cast<int>(static_cast<unsigned>(s2.y) * static_cast<unsigned>(area));

  const Layout sl(src->format), dl(dst->format);
  const bool copyOnly = blend == SDL_BLENDMODE_NONE && src->format->format == dst->format->format && !modulate;
  const bool blending = blend == SDL_BLENDMODE_BLEND;
  const Uint8* srcPixels = static_cast<const Uint8*>(src->pixels);
  Uint8* row = static_cast<Uint8*>(dst->pixels) + box.y * dst->pitch + box.x * 4;
  // A row's texels, gathered, then tinted and blended eight at a time.
  constexpr int kChunk = 256;
  Uint32 texels[kChunk];

  // The texture coordinate numerators step by these per pixel.
  const std::int64_t stepX = static_cast<std::int64_t>(d2d1_y) * s2s0_x + static_cast<std::int64_t>(d0d2_y) * s2s1_x;
  const std::int64_t stepY = static_cast<std::int64_t>(d2d1_y) * s2s0_y + static_cast<std::int64_t>(d0d2_y) * s2s1_y;
  // Along a row each edge function is w + x * step: the pixels inside all three edges are one
  // span, found without testing every pixel.
  auto narrow = [](std::int64_t w, std::int64_t step, std::int64_t bias, std::int64_t& lo, std::int64_t& hi) {
    if (step == 0) {
      if (w + bias < 0) lo = 1, hi = 0;
    } else if (step > 0) {
      lo = std::max(lo, -floorDiv(w + bias, step));  // ceil((-bias - w) / step)
    } else {
      hi = std::min(hi, floorDiv(w + bias, -step));
    }
  };
  for (int y = 0; y < box.h; ++y, row += dst->pitch) {
    const int w0 = w0_row, w1 = w1_row, w2 = w2_row;
    w0_row += d1d2_x;
    w1_row += d2d0_x;
    w2_row += d0d1_x;
    std::int64_t lo = 0, hi = box.w - 1;
    narrow(w0, d2d1_y, bias0, lo, hi);
    narrow(w1, d0d2_y, bias1, lo, hi);
    narrow(w2, d1d0_y, bias2, lo, hi);
    if (lo > hi) continue;
    const std::int64_t a0 = w0 + lo * d2d1_y, a1 = w1 + lo * d0d2_y;
    Stepper u, v;
    u.start(a0 * s2s0_x + a1 * s2s1_x + s2xArea, stepX, area);
    v.start(a0 * s2s0_y + a1 * s2s1_y + s2yArea, stepY, area);
    Uint32* out = reinterpret_cast<Uint32*>(row);
    for (std::int64_t x = lo; x <= hi;) {
      const int n = static_cast<int>(std::min<std::int64_t>(kChunk, hi - x + 1));
      Uint32* to = copyOnly ? out + x : texels;
      for (int k = 0; k < n; ++k, u.next(), v.next())
        to[k] = *reinterpret_cast<const Uint32*>(srcPixels + u.truncated() * 4 + v.truncated() * src->pitch);
      if (!copyOnly) blendPixels(texels, sl, out + x, dl, n, c, blending);
      x += n;
    }
  }
}

}  // namespace

BlitResult blitQuad(SDL_Surface* src, SDL_Surface* dst, const SDL_Vertex v[4], SDL_BlendMode blend,
                    const SDL_Rect* clip) {
  if (!plain8888(src->format) || !plain8888(dst->format) || SDL_HasColorKey(src) ||
      (blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_BLEND))
    return BlitResult::notMine;
  // SDL draws two triangles that make an upright rectangle as one rectangle copy instead: find
  // its corners as it does (triangle 0 1 2, then 0 2 3), and leave those to it.
  {
    const int k[3] = {0, 2, 3};
    const float x0 = v[k[0]].position.x, y0 = v[k[0]].position.y, x1 = v[k[1]].position.x, y1 = v[k[1]].position.y,
                x2 = v[k[2]].position.x, y2 = v[k[2]].position.y;
    int A, B;
    if (x0 <= x1 && y0 <= y1) A = x0 <= x2 && y0 <= y2 ? k[0] : k[2];
    else A = x1 <= x2 && y1 <= y2 ? k[1] : k[2];
    if (x0 >= x1 && y0 >= y1) B = x0 >= x2 && y0 >= y2 ? k[0] : k[2];
    else B = x1 >= x2 && y1 >= y2 ? k[1] : k[2];
    const int C = k[0] != A && k[0] != B ? k[0] : k[1] != A && k[1] != B ? k[1] : k[2];
    const int C2 = 0 != A && 0 != B ? 0 : 1 != A && 1 != B ? 1 : 2;
    auto rectangular = [&](int third) {
      const float ax = v[A].position.x, ay = v[A].position.y, bx = v[B].position.x, by = v[B].position.y;
      const float cx = v[third].position.x, cy = v[third].position.y;
      return (ax == cx && by == cy) || (ay == cy && bx == cx);
    };
    if (rectangular(C) && rectangular(C2)) return BlitResult::notMine;
  }
  if (SDL_MUSTLOCK(dst) || SDL_MUSTLOCK(src)) return BlitResult::notMine;
  const SDL_Rect whole{0, 0, dst->w, dst->h};
  auto corner = [&](int i, SDL_Point& s, SDL_Point& d) {
    s = SDL_Point{static_cast<int>(v[i].tex_coord.x * src->w), static_cast<int>(v[i].tex_coord.y * src->h)};
    d = SDL_Point{static_cast<int>(v[i].position.x) << kFpBits, static_cast<int>(v[i].position.y) << kFpBits};
  };
  for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
    SDL_Point s[3], d[3];
    for (int i = 0; i < 3; ++i) corner(tri[static_cast<std::size_t>(i)], s[i], d[i]);
    blitTriangle(src, dst, s[0], s[1], s[2], d[0], d[1], d[2], v[0].color, blend, clip ? *clip : whole);
  }
  return BlitResult::drawn;
}

BlitResult blitCopy(SDL_Surface* src, SDL_Surface* dst, SDL_Point at, SDL_Color color, SDL_BlendMode blend,
                    const SDL_Rect* clip) {
  // An untinted blend SDL draws with blitters of its own arithmetic; pictures without alpha it
  // tints with other rules.
  const bool tinted = color.r != 255 || color.g != 255 || color.b != 255 || color.a != 255;
  if (!tinted || !plain8888(src->format) || !plain8888(dst->format) || !src->format->Amask || SDL_HasColorKey(src) ||
      (blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_BLEND) || SDL_MUSTLOCK(src) || SDL_MUSTLOCK(dst))
    return BlitResult::notMine;
  SDL_Rect box{at.x, at.y, src->w, src->h};
  const SDL_Rect surface{0, 0, dst->w, dst->h};
  if (!SDL_IntersectRect(&box, &surface, &box) || (clip && !SDL_IntersectRect(&box, clip, &box))) return BlitResult::drawn;
  const Layout sl(src->format), dl(dst->format);
  for (int y = box.y; y < box.y + box.h; ++y) {
    const Uint32* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + (y - at.y) * src->pitch) +
                         (box.x - at.x);
    Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + box.x;
    blendPixels(from, sl, to, dl, box.w, color, blend == SDL_BLENDMODE_BLEND);
  }
  return BlitResult::drawn;
}

}  // namespace engine::sdl

