// The software renderer's fast draws against SDL's own: the same pictures, tints, blends,
// turns and clips drawn both ways on the same background must give the same pixels, bit for
// bit, in every pixel format the game meets.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "sdl/soft_blit.hpp"

using engine::sdl::BlitResult;

namespace {

// Draws random cases twice on copies of one background, once through SDL's software renderer and
// once through blitQuad or blitCopy, and compares the results pixel by pixel. The blits may answer
// notMine, and such a case is not compared; each test therefore counts the cases that were drawn
// and asks for a minimum, or declining everything would pass. The random generators start from
// fixed seeds, so the case number in a failure message can be found again.
struct Surface {
  SDL_Surface* s;
  Surface(int w, int h, Uint32 format) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)) {}
  // A deep copy with pixels of its own: drawing on it leaves the background as it was, and each
  // destructor frees a different surface.
  Surface(const Surface& o) : s(SDL_ConvertSurface(o.s, o.s->format, 0)) {}
  ~Surface() { SDL_FreeSurface(s); }
  // The pitch is in bytes, so the step to row y is taken on a byte pointer before the cast to
  // 32-bit pixels.
  Uint32* row(int y) const { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }
};

// Pictures with every kind of alpha: clear, opaque, and in between, in patches.
Surface picture(std::mt19937& rng, int w, int h, Uint32 format) {
  Surface p(w, h, format);
  std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = kind(rng);
      // Of the four equally likely kinds, 0 is clear, 1 is opaque, and 2 and 3 take a random
      // alpha, so about half the pixels are in between.
      const Uint8 a = k == 0 ? 0 : k == 1 ? 255 : static_cast<Uint8>(byte(rng));
      p.row(y)[x] = SDL_MapRGBA(p.s->format, static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                                static_cast<Uint8>(byte(rng)), a);
    }
  return p;
}

// SDL's own drawing of the same thing, on a copy of the background.
Surface drawnBySdl(const Surface& background, const Surface& pic, SDL_BlendMode blend, const SDL_Rect* clip,
                   const std::function<void(SDL_Renderer*, SDL_Texture*)>& draw) {
  Surface out(background);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(out.s);
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, pic.s);
  // Set after the texture is made, because SDL_CreateTextureFromSurface carries over the surface's
  // own blend mode.
  SDL_SetTextureBlendMode(t, blend);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  SDL_RenderSetClipRect(r, clip);
  draw(r, t);
  // SDL may queue draws; the flush makes sure they have reached out's pixels before the renderer
  // goes.
  SDL_RenderFlush(r);
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  return out;
}

// Empty when the two are equal. Whole 32-bit words are compared, including the byte a format
// without alpha leaves unused. Only a's size is read, so both must be the same size.
std::string difference(const Surface& a, const Surface& b) {
  for (int y = 0; y < a.s->h; ++y)
    for (int x = 0; x < a.s->w; ++x)
      if (a.row(y)[x] != b.row(y)[x]) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "first difference at (%d, %d): %08x, SDL draws %08x", x, y, a.row(y)[x], b.row(y)[x]);
        return buf;
      }
  return "";
}

struct Formats {
  Uint32 picture, screen;
};
// The pictures as decoded (RGBA bytes), the words (ARGB); the screenshot and X11 window surfaces.
const Formats kFormats[] = {
    {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888},   {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888},
    {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888},   {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888},
    {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888},     {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888},
};

SDL_Color someColor(std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255), kind(0, 2);
  // A channel is forced to 255 one time in three, so full channels turn up far more often than by
  // chance.
  auto pick = [&] { return static_cast<Uint8>(kind(rng) == 0 ? 255 : byte(rng)); };
  return SDL_Color{pick(), pick(), pick(), pick()};
}

TEST(SoftBlit, TurnedPicturesAreSdlsToTheBit) {
  std::mt19937 rng(20260101);
  std::uniform_real_distribution<float> u(0, 1);
  int drawn = 0;
  for (const Formats& f : kFormats)
    for (int i = 0; i < 60; ++i) {
      const Surface background = picture(rng, 160, 120, f.screen);
      const int pw = 3 + static_cast<int>(u(rng) * 70), ph = 3 + static_cast<int>(u(rng) * 70);
      const Surface pic = picture(rng, pw, ph, f.picture);
      const SDL_BlendMode blend = i % 3 == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
      const SDL_Color color = someColor(rng);
      // Turned by any angle (a few by none, and by a quarter turn), grown or shrunk, partly off
      // the surface at times.
      const float angle = i % 10 == 0 ? 0.0f : i % 10 == 1 ? 90.0f : u(rng) * 360.0f;
      const float cx = -20 + u(rng) * 200, cy = -20 + u(rng) * 160, sx = 0.3f + u(rng) * 2.5f, sy = 0.3f + u(rng) * 2.5f;
      // In floats the cosine of 90 degrees comes out near zero, not exactly zero, so quarter turns
      // may be a hair off upright.
      const float cs = std::cos(angle * 3.14159265f / 180), sn = std::sin(angle * 3.14159265f / 180);
      const float lx[4] = {-pw / 2.0f, pw / 2.0f, pw / 2.0f, -pw / 2.0f}, ly[4] = {-ph / 2.0f, -ph / 2.0f, ph / 2.0f, ph / 2.0f};
      const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      SDL_Vertex v[4];
      // Scaled along the picture's own axes first, then turned, so the shape stays a rectangle.
      // With a half size of 10 by 2 after scaling and a turn of 90, corner 0 at (-10, -2) lands at
      // about (cx + 2, cy - 10).
      for (int k = 0; k < 4; ++k)
        v[k] = SDL_Vertex{SDL_FPoint{cx + cs * lx[k] * sx - sn * ly[k] * sy, cy + sn * lx[k] * sx + cs * ly[k] * sy}, color, uv[k]};
      const SDL_Rect clipRect{static_cast<int>(u(rng) * 80), static_cast<int>(u(rng) * 60), 20 + static_cast<int>(u(rng) * 90),
                              20 + static_cast<int>(u(rng) * 70)};
      // Odd cases are clipped, so those at angle 0 never are and those at 90 always are.
      const SDL_Rect* clip = i % 2 ? &clipRect : nullptr;
      const int quad[6] = {0, 1, 2, 0, 2, 3};
      const Surface sdl = drawnBySdl(background, pic, blend, clip, [&](SDL_Renderer* r, SDL_Texture* t) {
        SDL_RenderGeometry(r, t, v, 4, quad, 6);
      });
      Surface ours(background);
      const BlitResult res = engine::sdl::blitQuad(pic.s, ours.s, v, blend, clip);
      if (res == BlitResult::notMine) {
        EXPECT_TRUE(angle == 0 || angle == 90) << "only upright rectangles are SDL's to draw; angle " << angle;
        continue;
      }
      ++drawn;
      EXPECT_EQ(difference(ours, sdl), "") << SDL_GetPixelFormatName(f.picture) << " on " << SDL_GetPixelFormatName(f.screen)
                                           << ", case " << i << ", angle " << angle;
    }
  // There are 6 x 60 = 360 cases, of which 72 are at 0 or 90 degrees and may be declined; the
  // other 288 must be drawn.
  EXPECT_GT(drawn, 250);
}

TEST(SoftBlit, TintedPicturesDrawnOneToOneAreSdlsToTheBit) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0, 1);
  int drawn = 0;
  for (const Formats& f : kFormats)
    for (int i = 0; i < 40; ++i) {
      const Surface background = picture(rng, 150, 100, f.screen);
      const int pw = 1 + static_cast<int>(u(rng) * 90), ph = 1 + static_cast<int>(u(rng) * 60);
      const Surface pic = picture(rng, pw, ph, f.picture);
      const SDL_BlendMode blend = i % 4 == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
      // All four channels at 255 would be rare from someColor, so every eighth case asks for no
      // tint outright.
      const SDL_Color color = i % 8 == 1 ? SDL_Color{255, 255, 255, 255} : someColor(rng);
      const SDL_Point at{-30 + static_cast<int>(u(rng) * 170), -30 + static_cast<int>(u(rng) * 120)};
      const SDL_Rect clipRect{static_cast<int>(u(rng) * 70), static_cast<int>(u(rng) * 50), 10 + static_cast<int>(u(rng) * 80),
                              10 + static_cast<int>(u(rng) * 50)};
      const SDL_Rect* clip = i % 2 ? &clipRect : nullptr;
      const Surface sdl = drawnBySdl(background, pic, blend, clip, [&](SDL_Renderer* r, SDL_Texture* t) {
        SDL_SetTextureColorMod(t, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(t, color.a);
        // The same size as the picture, at whole pixels, so SDL has nothing to scale.
        const SDL_Rect dst{at.x, at.y, pw, ph};
        SDL_RenderCopy(r, t, nullptr, &dst);
      });
      Surface ours(background);
      // Unlike the turned pictures, any case may be declined here; only the count at the end, over
      // half of 6 x 40 = 240, limits that.
      if (engine::sdl::blitCopy(pic.s, ours.s, at, color, blend, clip) == BlitResult::notMine) continue;
      ++drawn;
      EXPECT_EQ(difference(ours, sdl), "") << SDL_GetPixelFormatName(f.picture) << " on " << SDL_GetPixelFormatName(f.screen)
                                           << ", case " << i;
    }
  EXPECT_GT(drawn, 120);
}

}  // namespace
