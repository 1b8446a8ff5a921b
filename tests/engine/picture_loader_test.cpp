// Pictures decoded ahead on the worker: a window's renderer asks for what the display list holds
// before it shows, draws exactly what it would have drawn decoding them itself, and keeps its
// textures within the budget without dropping one that the frame draws.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "sdl/picture_loader.hpp"
#include "sdl/renderer.hpp"
#include "test_support.hpp"

using engine::sdl::PictureLoader;
using engine::sdl::Renderer;

namespace {

// A software renderer on a surface the size of the engine's screen.
struct Canvas {
  SDL_Surface* surface;
  SDL_Renderer* r;
  explicit Canvas(engine::Engine& e)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, e.display().metrics().pixelWidth, e.display().metrics().pixelHeight,
                                               32, SDL_PIXELFORMAT_ARGB8888)),
        r(SDL_CreateSoftwareRenderer(surface)) {}
  ~Canvas() {
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
  }
  std::vector<std::uint8_t> pixels() const {
    const auto* p = static_cast<const std::uint8_t*>(surface->pixels);
    return std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(surface->pitch) * surface->h);
  }
};

struct Scene {
  std::unique_ptr<testing_support::TestEngine> t = testing_support::makeTestEngine(512, 384);
  std::shared_ptr<engine::Image> shown, parked, hidden;
  Scene() {
    // Pictures of several colours and kinds: opaque, see-through, a palette-free grey.
    testing_support::writePng(t->resources / "a.png", 64, 48, 0xFF2040FF);
    testing_support::writePng(t->resources / "b.png", 32, 32, 0x80C0E070);
    testing_support::writePng(t->resources / "c.png", 40, 20, 0x808080FF);
    auto& d = (*t)->display();
    shown = d.newImageRect(nullptr, "a.png", 100, 80);
    shown->x = 200;
    shown->y = 150;
    shown->rotation = 12;
    parked = d.newImageRect(nullptr, "b.png", 60, 60);  // off the screen, to come in later
    parked->x = -900;
    parked->y = 100;
    hidden = d.newImageRect(nullptr, "c.png", 50, 25);  // on the screen, not shown yet
    hidden->x = 300;
    hidden->y = 300;
    hidden->alpha = 0;
  }
};

}  // namespace

TEST(PictureLoader, DecodesAheadWhatTheDisplayListHoldsAndDrawsTheSame) {
  Scene plain, warmed;
  Canvas a(**plain.t), b(**warmed.t);
  PictureLoader loader;
  Renderer direct(a.r, engine::sdl::FontCache::shared());
  Renderer ahead(b.r, engine::sdl::FontCache::shared());
  ahead.setPictureLoader(&loader);

  direct.draw(**plain.t);
  ahead.draw(**warmed.t);
  EXPECT_EQ(a.pixels(), b.pixels());
  // After the first frame the parked and the hidden pictures are asked for (the shown one was
  // taken when it was drawn); once decoded, the next frames make their textures.
  EXPECT_FALSE(loader.requested(warmed.shown->file()));
  loader.settle();
  ahead.draw(**warmed.t);
  ahead.draw(**warmed.t);
  EXPECT_GT(ahead.lastStats().textureBytes, direct.lastStats().textureBytes);
  EXPECT_FALSE(loader.requested(warmed.parked->file()));
  EXPECT_FALSE(loader.requested(warmed.hidden->file()));
  EXPECT_EQ(loader.pendingBytes(), 0u);

  // Both come into view; the pixels are those of a renderer that decoded them itself.
  for (Scene* s : {&plain, &warmed}) {
    s->parked->x = 100;
    s->hidden->alpha = 0.7;
  }
  direct.draw(**plain.t);
  ahead.draw(**warmed.t);
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_EQ(direct.lastStats().images, 3u);
  EXPECT_EQ(ahead.lastStats().images, 3u);
  EXPECT_EQ(ahead.lastStats().textureBytes, direct.lastStats().textureBytes);
}

TEST(PictureLoader, TakesAPictureNotYetDecodedAtOnceAndReportsABrokenOne) {
  testing_support::TempDir dir;
  testing_support::writePng(dir / "p.png", 8, 6, 0xFF0000FF);
  testing_support::writeText(dir / "broken.png", "not a picture");
  PictureLoader loader;
  EXPECT_EQ(loader.decodedBytes((dir / "p.png").string()), 8u * 6u * 4u);
  EXPECT_EQ(loader.decodedBytes((dir / "broken.png").string()), 0u);
  // Never asked for: decoded on the spot.
  SDL_Surface* s = loader.take((dir / "p.png").string());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->w, 8);
  SDL_FreeSurface(s);
  // Asked for, then taken (ready or not): the same picture, and no longer pending.
  loader.request((dir / "p.png").string(), 192);
  s = loader.take((dir / "p.png").string());
  ASSERT_TRUE(s);
  SDL_FreeSurface(s);
  EXPECT_EQ(loader.pendingBytes(), 0u);
  loader.request((dir / "broken.png").string(), 10);
  loader.settle();
  std::string error;
  EXPECT_EQ(loader.take((dir / "broken.png").string(), &error), nullptr);
  EXPECT_FALSE(error.empty());
}
