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

// A window's renderer with its loader, on a canvas: frames(n) draws n frames, each followed by
// the loader's work on the worker (as a window's loop gives it between frames).
struct WindowRenderer {
  engine::Engine& e;
  Canvas c{e};
  PictureLoader loader;
  Renderer r{c.r, engine::sdl::FontCache::shared()};
  explicit WindowRenderer(engine::Engine& engine) : e(engine) { r.setPictureLoader(&loader); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      r.draw(e);
      loader.settle();
    }
  }
};

// A row of 512 KiB pictures (512 x 256), twelve to a line of the screen from line `row` on.
std::vector<std::shared_ptr<engine::Image>> addRow(testing_support::TestEngine& t, const std::string& name, int n,
                                                   int row) {
  std::vector<std::shared_ptr<engine::Image>> v;
  for (int i = 0; i < n; ++i) {
    const std::string file = name + std::to_string(i) + ".png";
    testing_support::writePng(t.resources / file, 512, 256, 0xFF000000u | (row * 40000 + i));
    auto p = t->display().newImageRect(nullptr, file, 40, 20);
    p->x = 20 + (i % 12) * 40;
    p->y = 20 + (row + i / 12) * 25;
    v.push_back(p);
  }
  return v;
}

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

// What stands on the screen unseen (alpha 0) is the next to fade in, so it is asked for before
// the pictures parked off the screen, however large it is; a group carries its children with it.
TEST(PictureLoader, APictureOnTheScreenYetUnseenIsAskedForBeforeThoseParkedOffIt) {
  auto t = testing_support::makeTestEngine(512, 384);
  testing_support::writePng(t->resources / "backdrop.png", 200, 100, 0xFF2040FF);
  testing_support::writePng(t->resources / "card.png", 32, 32, 0xFFC0E070);
  testing_support::writePng(t->resources / "far.png", 100, 50, 0xFF808080);
  auto& d = (*t)->display();
  auto backdrop = d.newImageRect(nullptr, "backdrop.png", 200, 100);
  backdrop->x = 256;
  backdrop->y = 192;
  backdrop->alpha = 0;
  auto card = d.newImageRect(nullptr, "card.png", 60, 60);
  card->x = -900;
  card->y = 100;
  // In the middle of its group, which is parked off the screen.
  auto group = d.newGroup();
  group->x = -3000;
  auto far = d.newImageRect(group.get(), "far.png", 100, 50);
  far->x = 256;
  far->y = 192;
  PictureLoader loader;
  loader.requestFrom(d, 200 * 100 * 4 + 32 * 32 * 4, [](const std::string&) { return false; });
  EXPECT_TRUE(loader.requested(backdrop->file()));
  EXPECT_TRUE(loader.requested(card->file())) << "then the smallest first";
  EXPECT_FALSE(loader.requested(far->file()));
  loader.settle();
}

// A screen and the pictures waiting for the next one can be more than the budget: then some
// wait to be decoded until they are drawn, but none decoded ahead pushes out a picture the screen
// shows, or one decoded ahead before it, to be decoded again and again, frame after frame.
TEST(PictureLoader, PicturesDecodedAheadNeverPushEachOtherOutOfTheBudget) {
  auto t = testing_support::makeTestEngine(512, 384);
  auto& d = (*t)->display();
  // 28 shown (14 MiB), 16 parked off the screen (8 MiB), 8 on it unseen (4 MiB): 512 KiB each.
  std::vector<std::shared_ptr<engine::Image>> pictures;
  for (int i = 0; i < 52; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    testing_support::writePng(t->resources / name, 512, 256, 0xFF000000u | (i * 5000));
    auto p = d.newImageRect(nullptr, name, 40, 20);
    p->x = 20 + (i % 12) * 40;
    p->y = 20 + (i / 12) * 25;
    if (i >= 28 && i < 44) p->x -= 2000;
    if (i >= 44) p->alpha = 0;
    pictures.push_back(p);
  }
  Canvas c(**t);
  PictureLoader loader;
  Renderer r(c.r, engine::sdl::FontCache::shared());
  r.setPictureLoader(&loader);
  for (int frame = 0; frame < 300; ++frame) {
    r.draw(**t);
    ASSERT_EQ(r.lastStats().images, 28u);
    loader.settle();
  }
  EXPECT_LE(r.lastStats().textureBytes, std::size_t{16} << 20);
  EXPECT_GT(loader.decodedCount(), 0u) << "something is decoded ahead";
  EXPECT_LE(loader.decodedCount(), 24u) << "pictures decoded ahead again and again";
}

// When the screen changes, the pictures of the one it left give way within half a second to
// those the next one will show: these are decoded ahead, not in the frame that shows them.
TEST(PictureLoader, TheScreenLeftGivesWayToThePicturesOfTheNext) {
  auto t = testing_support::makeTestEngine(512, 384);
  auto add = [&](const std::string& name, int n, int row) { return addRow(*t, name, n, row); };
  // 512 KiB each: the screen being left holds 11 MiB, the one coming 4 MiB, the next 4 MiB.
  auto left = add("left", 22, 0), coming = add("coming", 8, 2), next = add("next", 8, 3);
  for (auto& p : coming) p->isVisible = false;
  for (auto& p : next) p->alpha = 0;
  WindowRenderer w(**t);
  auto& r = w.r;
  w.frames(10);
  for (auto& p : left) p->isVisible = false;
  for (auto& p : coming) p->isVisible = true;
  w.frames(60);  // a second
  // Decoded ahead, they show even with their files gone.
  for (auto& p : next) {
    std::filesystem::remove(p->file());
    p->alpha = 1;
  }
  r.draw(**t);
  EXPECT_EQ(r.lastStats().images, 16u) << "pictures of the next screen were not decoded ahead";
  EXPECT_LE(r.lastStats().textureBytes, std::size_t{16} << 20);
}

// A picture decoded ahead that no screen shows (a screen built and never shown) keeps its place
// for ten seconds; then it gives way to what the next screen needs, and is not decoded ahead
// again until a frame draws it.
TEST(PictureLoader, APictureDecodedAheadAndNeverShownGivesWayAndIsNotDecodedAgain) {
  auto t = testing_support::makeTestEngine(512, 384);
  auto add = [&](const std::string& name, int n, int row) { return addRow(*t, name, n, row); };
  // 512 KiB each: 14 MiB shown, and 2 MiB unseen that never show.
  auto shown = add("shown", 28, 0);
  auto unseen = add("unseen", 4, 3);
  for (auto& p : unseen) p->alpha = 0;
  WindowRenderer w(**t);
  auto& r = w.r;
  auto& loader = w.loader;
  w.frames(30);
  EXPECT_EQ(loader.decodedCount(), 4u);
  // The next screen's pictures come, unseen; after ten seconds they have their place.
  auto next = add("next", 4, 4);
  for (auto& p : next) p->alpha = 0;
  w.frames(660);
  for (auto& p : next) {
    std::filesystem::remove(p->file());
    p->alpha = 1;
  }
  r.draw(**t);
  EXPECT_EQ(r.lastStats().images, 32u) << "the next screen's pictures were not decoded ahead";
  // The screen goes; there is room again, but what was let go unseen is not decoded again.
  for (auto& p : shown) p->isVisible = false;
  w.frames(60);
  EXPECT_EQ(loader.decodedCount(), 8u);
}

// However many pictures a long game shows, the textures kept stay within 16 MiB (a screen
// shows up to about 12); a frame that shows more than that still draws every picture.
TEST(PictureLoader, TexturesStayWithinTheirBudgetButAFrameDrawsAll) {
  auto t = testing_support::makeTestEngine(512, 384);
  constexpr int kPictures = 60;  // 60 x 512 KiB = 30 MiB
  for (int i = 0; i < kPictures; ++i)
    testing_support::writePng(t->resources / ("p" + std::to_string(i) + ".png"), 512, 256, 0xFF000000u | i);
  Canvas c(**t);
  Renderer r(c.r, engine::sdl::FontCache::shared());
  std::vector<std::shared_ptr<engine::Image>> shown;
  for (int i = 0; i < kPictures; ++i) {
    auto p = (*t)->display().newImageRect(nullptr, "p" + std::to_string(i) + ".png", 40, 20);
    p->x = 20 + (i % 12) * 40;
    p->y = 20 + (i / 12) * 25;
    p->isVisible = false;
    shown.push_back(p);
  }
  // One picture a frame, as a long game brings new ones.
  for (auto& p : shown) {
    p->isVisible = true;
    r.draw(**t);
    p->isVisible = false;
    EXPECT_LE(r.lastStats().textureBytes, std::size_t{16} << 20);
  }
  // All at once: all drawn, though they are more than the budget.
  for (auto& p : shown) p->isVisible = true;
  r.draw(**t);
  EXPECT_EQ(r.lastStats().images, static_cast<std::size_t>(kPictures));
  EXPECT_GT(r.lastStats().textureBytes, std::size_t{16} << 20);
  r.draw(**t);
  EXPECT_EQ(r.lastStats().images, static_cast<std::size_t>(kPictures));
}
