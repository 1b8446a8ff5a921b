// Drawing what changed: a window is drawn again only where the frame differs from the last
// one (in software; OpenGL draws a changed frame whole), and a frame where nothing moved draws
// nothing. What the window shows must be, pixel for pixel, what drawing the whole frame shows:
// checked on a small scene for every kind of change, over the whole game road in a software
// window, and over the title and a question on OpenGL.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "road/road.hpp"
#include "sdl/fonts.hpp"
#include "sdl/renderer.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using engine::sdl::Renderer;

namespace {

// A software renderer on a surface of its own: the reference, drawing every frame whole.
struct SurfaceTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* r = nullptr;
  std::unique_ptr<Renderer> renderer;
  SurfaceTarget(int w, int h, Uint32 format, Renderer::Options o = {}) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    r = SDL_CreateSoftwareRenderer(surface);
    o.surface = surface;
    renderer = std::make_unique<Renderer>(r, engine::sdl::FontCache::shared(), o);
  }
  ~SurfaceTarget() {
    renderer.reset();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
  }
};

// A window as the game opens one (offscreen video driver), drawn what-changed-only.
struct WindowTarget {
  SDL_Window* window = nullptr;
  SDL_Renderer* r = nullptr;
  std::unique_ptr<Renderer> renderer;
  WindowTarget(int w, int h, bool software, bool retained = true) {
    window = SDL_CreateWindow("render test", 0, 0, w, h, SDL_WINDOW_HIDDEN | (software ? 0 : SDL_WINDOW_OPENGL));
    if (!window) return;
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (!r) return;
    renderer = std::make_unique<Renderer>(r, engine::sdl::FontCache::shared(),
                                          Renderer::Options{.retained = retained, .window = window});
  }
  ~WindowTarget() {
    renderer.reset();
    if (r) SDL_DestroyRenderer(r);
    if (window) SDL_DestroyWindow(window);
  }
  bool ok() const { return renderer != nullptr; }
};

std::vector<Uint32> pixels(Renderer& r);

// What a window shows after each frame, drawn as the window driver draws it. The software
// renderer's window surface keeps it; on OpenGL it is the last frame drawn (read back before it
// is presented), for a frame where nothing changed is not drawn again.
struct Shown {
  WindowTarget window;
  bool software;
  std::vector<Uint32> lastDrawn;
  Shown(int w, int h, bool sw) : window(w, h, sw), software(sw) {}
  bool ok() const { return window.ok(); }
  const Renderer::Damage& frame(engine::Engine& e) {
    const auto& d = window.renderer->draw(e);
    if (!software && d.any()) lastDrawn = pixels(*window.renderer);
    window.renderer->present();
    return d;
  }
  std::vector<Uint32> now() { return software ? pixels(*window.renderer) : lastDrawn; }
};

class Video : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};
const auto* const kVideo = ::testing::AddGlobalTestEnvironment(new Video);

std::vector<Uint32> pixels(Renderer& r) {
  std::vector<Uint32> out;
  EXPECT_TRUE(r.readPixels(out)) << SDL_GetError();
  return out;
}

// Where two frames differ, for the message of a failed check.
std::string difference(const std::vector<Uint32>& a, const std::vector<Uint32>& b, int w) {
  if (a.size() != b.size()) return "the frames differ in size";
  std::size_t n = 0, first = a.size();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      if (first == a.size()) first = i;
      ++n;
    }
  if (n == 0) return "";
  char buf[160];
  std::snprintf(buf, sizeof buf, "%zu pixels differ, the first at (%zu, %zu): %08x where the whole frame has %08x", n,
                first % static_cast<std::size_t>(w), first / static_cast<std::size_t>(w), a[first], b[first]);
  return buf;
}

// ---- a small scene, changed in every way a frame can change ----

// Frames of a fake clip: each 100 ms a different colour.
class FakeClip : public engine::VideoSource {
 public:
  engine::Micros duration() const override { return 10'000'000; }
  int width() const override { return 16; }
  int height() const override { return 12; }
  const unsigned char* frameAt(engine::Micros t, std::uint64_t& serial) override {
    const std::uint64_t frame = static_cast<std::uint64_t>(t / 100'000);
    if (frame != shown_ || pixels_.empty()) {
      shown_ = frame;
      pixels_.assign(16 * 12 * 4, 0);
      for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = static_cast<unsigned char>(40 * frame + i);
        pixels_[i + 1] = static_cast<unsigned char>(90 + 13 * frame);
        pixels_[i + 2] = static_cast<unsigned char>(200 - 7 * frame);
        pixels_[i + 3] = 255;
      }
    }
    serial = shown_ + 1;
    return pixels_.data();
  }

 private:
  std::uint64_t shown_ = 0;
  std::vector<unsigned char> pixels_;
};

struct Scene {
  std::unique_ptr<testing_support::TestEngine> t = testing_support::makeTestEngine(320, 240, true);
  engine::Engine& e = *t->engine;
  std::shared_ptr<engine::Image> backdrop, card, glass, spinner, parked;
  std::shared_ptr<engine::Group> group;
  std::shared_ptr<engine::Rect> bar;
  std::shared_ptr<engine::Text> word;
  std::shared_ptr<engine::VideoView> clip;

  Scene() {
    const fs::path res = t->resources.path();
    // An opaque sky larger than the screen (cut at its edges), an opaque card, see-through glass.
    testing_support::writePng(res / "Images/sky.png", 90, 70, 0x5090E0FF);
    testing_support::writePng(res / "Images/card.png", 40, 52, 0xF4F0E8FF);
    testing_support::writePng(res / "Images/glass.png", 33, 21, 0xFFFFFF80);
    testing_support::writeText(res / "clip.mp4", "a clip");
    auto& d = e.display();
    backdrop = d.newImageRect(nullptr, "Images/sky.png", 560, 420);
    backdrop->x = 256;
    backdrop->y = 192;
    group = d.newGroup();
    group->x = 100;
    group->y = 120;
    card = d.newImageRect(group.get(), "Images/card.png", 61.3, 77.9);
    glass = d.newImageRect(group.get(), "Images/glass.png", 80, 50);
    glass->x = 30;
    glass->y = 12.4;
    glass->setFillColor(1, 0.4, 0.2, 0.8);
    spinner = d.newImageRect(nullptr, "Images/card.png", 30, 30);
    spinner->x = 300;
    spinner->y = 200;
    spinner->rotation = 30;
    bar = d.newRect(nullptr, 256, 330, 300.5, 18.25);
    bar->setFillColor(0.9, 0.2, 0.5, 0.7);
    word = d.newText(nullptr, {.text = "PINK", .x = 390, .y = 110, .fontSize = 40});
    word->setFillColor(1, 0.3, 0.6);
    parked = d.newImageRect(nullptr, "Images/card.png", 40, 52);
    parked->x = -900;  // off the screen, as the game parks what is not shown
    e.native().videoOpener = [](const std::string&, std::string&) { return std::make_unique<FakeClip>(); };
    clip = e.native().newVideo(420, 290, 64, 48);
    clip->load("clip.mp4");
    e.advanceBy(1);
  }
};

struct Change {
  const char* what;
  std::function<void(Scene&)> apply;
  bool seen;            // whether anything on the screen changes
  bool seenOnGl = seen;  // OpenGL draws at fractions of a pixel, the software renderer does not
  bool whole = false;    // the whole screen changes
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

const std::vector<Change>& changes() {
  static const std::vector<Change> all = {
      {"nothing", [](Scene&) {}, false},
      {"a part of a pixel to the right", [](Scene& s) { s.card->x += 0.01; }, false, true},
      {"three pixels and a bit to the right", [](Scene& s) { s.card->x += 1.37; }, true},
      {"down under the glass", [](Scene& s) { s.card->y += 9.5; }, true},
      {"grown", [](Scene& s) { s.card->xScale = 1.21; }, true},
      {"turned", [](Scene& s) { s.card->rotation = 12; }, true},
      {"the turned one turns on", [](Scene& s) { s.spinner->rotation += 7; }, true},
      {"a new tint", [](Scene& s) { s.glass->setFillColor(0.2, 0.9, 0.3, 0.8); }, true},
      {"the group fades", [](Scene& s) { s.group->alpha = 0.5; }, true},
      {"the group moves", [](Scene& s) { s.group->x += 20; }, true},
      {"hidden", [](Scene& s) { s.glass->isVisible = false; }, true},
      {"removed", [](Scene& s) { s.glass->removeSelf(); }, true},
      {"a new picture", [](Scene& s) {
         auto p = s.e.display().newImageRect(s.group.get(), "Images/glass.png", 20, 20);
         p->x = -10;
       }, true},
      {"raised above its neighbour", [](Scene& s) { s.card->toFront(); }, true},
      {"new words", [](Scene& s) { s.word->setText("BLUE"); }, true},
      {"the bar's colour", [](Scene& s) { s.bar->setFillColor(0.1, 0.2, 0.9, 0.7); }, true},
      {"the backdrop moves", [](Scene& s) { s.backdrop->x -= 12; }, true, true, true},
      {"the parked card moves, still off the screen", [](Scene& s) { s.parked->y += 50; }, false},
      {"the parked card comes in", [](Scene& s) { s.parked->x = 200; }, true},
      {"the clip plays on", [](Scene& s) {
         s.clip->play();
         s.e.advanceBy(250);
       }, true},
      {"the clip goes", [](Scene& s) { s.clip->removeSelf(); }, true},
  };
  return all;
}

class EveryChange : public ::testing::TestWithParam<Change> {};

TEST_P(EveryChange, IsDrawnAgainExactlyWhereItShows) {
  const Change& c = GetParam();
  for (bool software : {true, false}) {
    SCOPED_TRACE(software ? "software window" : "OpenGL window");
    Scene s;
    Shown shown(320, 240, software);
    if (!shown.ok()) {
      if (software) FAIL() << SDL_GetError();
      continue;  // no OpenGL here
    }
    WindowTarget whole(320, 240, software, false);
    ASSERT_TRUE(whole.ok());
    EXPECT_TRUE(shown.frame(s.e).full);
    EXPECT_FALSE(shown.frame(s.e).any()) << "a second draw of the same frame";
    c.apply(s);
    const auto& damage = shown.frame(s.e);
    EXPECT_EQ(damage.any(), software ? c.seen : c.seenOnGl);
    // OpenGL draws a frame that changed whole.
    EXPECT_EQ(damage.full, software ? c.whole : c.seenOnGl);
    whole.renderer->draw(s.e);
    const std::string diff = difference(shown.now(), pixels(*whole.renderer), 320);
    EXPECT_EQ(diff, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, EveryChange, ::testing::ValuesIn(changes()), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(RetainedDrawing, AnUncoveredWindowIsDrawnWhole) {
  Scene s;
  WindowTarget shown(320, 240, true);
  ASSERT_TRUE(shown.ok());
  shown.renderer->draw(s.e);
  shown.renderer->invalidate();
  EXPECT_TRUE(shown.renderer->draw(s.e).full);
  s.e.setScreenSize(300, 240);  // the window resized: everything moves
  EXPECT_TRUE(shown.renderer->draw(s.e).full);
}

// Pictures whose every pixel is opaque are drawn without blending, which must give the very
// pixels blending gives: scaled, at fractions of a pixel, tinted, turned, cut by the edge.
TEST(OpaquePictures, DrawnWithoutBlendingGiveTheSamePixels) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> byte(0, 255);
  auto randomPixels = [&](SDL_Surface* s, bool opaque) {
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
            SDL_MapRGBA(s->format, static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                        static_cast<Uint8>(byte(rng)), opaque ? 255 : static_cast<Uint8>(byte(rng)));
  };
  for (bool software : {true, false}) {
    SCOPED_TRACE(software ? "software" : "OpenGL");
    WindowTarget w(200, 150, software, false);
    if (!w.ok()) {
      if (software) FAIL() << SDL_GetError();
      continue;
    }
    SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, 200, 150, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ABGR8888);
    randomPixels(back, false);
    randomPixels(pic, true);
    SDL_Texture* backT = SDL_CreateTextureFromSurface(w.r, back);
    SDL_Texture* picT = SDL_CreateTextureFromSurface(w.r, pic);
    SDL_SetTextureBlendMode(backT, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(picT, SDL_ScaleModeLinear);
    struct Case {
      SDL_FRect dst;
      double angle;
      SDL_Color tint;
    };
    const Case cases[] = {
        {{10.3f, 20.7f, 80.2f, 51.9f}, 0, {255, 255, 255, 255}},  {{-15.5f, 100.25f, 64, 60}, 0, {255, 255, 255, 255}},
        {{40.5f, 30.5f, 37, 23}, 0, {200, 80, 255, 255}},         {{60.2f, 40.9f, 90, 70}, 33, {255, 255, 255, 255}},
        {{150.6f, 110.1f, 70, 50}, 211, {90, 255, 140, 255}},
    };
    for (const Case& c : cases) {
      std::vector<Uint32> shown[2];
      for (int i = 0; i < 2; ++i) {
        SDL_SetRenderDrawColor(w.r, 0, 0, 0, 255);
        SDL_RenderClear(w.r);
        SDL_RenderCopy(w.r, backT, nullptr, nullptr);
        SDL_SetTextureBlendMode(picT, i == 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(picT, c.tint.r, c.tint.g, c.tint.b);
        if (c.angle == 0) {
          SDL_RenderCopyF(w.r, picT, nullptr, &c.dst);
        } else if (!software) {
          SDL_RenderCopyExF(w.r, picT, nullptr, &c.dst, c.angle, nullptr, SDL_FLIP_NONE);
        } else {
          // The software renderer draws turned pictures as two triangles.
          const float cx = c.dst.x + c.dst.w / 2, cy = c.dst.y + c.dst.h / 2;
          const double r = c.angle * 3.14159265358979 / 180;
          const float cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
          const float lx[4] = {-c.dst.w / 2, c.dst.w / 2, c.dst.w / 2, -c.dst.w / 2};
          const float ly[4] = {-c.dst.h / 2, -c.dst.h / 2, c.dst.h / 2, c.dst.h / 2};
          const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
          SDL_Vertex v[4];
          for (int k = 0; k < 4; ++k)
            v[k] = SDL_Vertex{{cx + cs * lx[k] - sn * ly[k], cy + sn * lx[k] + cs * ly[k]}, c.tint, uv[k]};
          const int quad[6] = {0, 1, 2, 0, 2, 3};
          SDL_RenderGeometry(w.r, picT, v, 4, quad, 6);
        }
        shown[i].assign(200 * 150, 0);
        ASSERT_EQ(SDL_RenderReadPixels(w.r, nullptr, SDL_PIXELFORMAT_ARGB8888, shown[i].data(), 200 * 4), 0);
      }
      EXPECT_EQ(difference(shown[1], shown[0], 200), "") << "at " << c.dst.x << ", " << c.dst.y << " turned " << c.angle;
    }
    SDL_DestroyTexture(backT);
    SDL_DestroyTexture(picT);
    SDL_FreeSurface(back);
    SDL_FreeSurface(pic);
  }
}

// ---- the whole game road ----

struct RoadCheck {
  int frames = 0, drawn = 0, compared = 0;
  std::int64_t pixels = 0;
  std::string firstDifference;
};

// Plays the game road (or, with `short`, the title, play, colours and the first question)
// frame by frame, drawing each frame what-changed-only in `shown` and comparing it with a whole
// draw every `every` frames.
RoadCheck playRoadComparing(Shown& shown, Renderer& whole, int w, int every, bool shortRoad = false) {
  road::Setup setup;
  setup.resources = testing_support::builtResources();
  setup.width = w;
  setup.height = w * 9 / 16;
  road::Player p(setup);
  RoadCheck check;
  p.onFrame = [&] {
    const auto& damage = shown.frame(p.engine());
    ++check.frames;
    check.drawn += damage.any() ? 1 : 0;
    check.pixels += damage.pixels;
    if (check.frames % every != 0 || !check.firstDifference.empty()) return;
    whole.draw(p.engine());
    ++check.compared;
    const std::string diff = difference(shown.now(), pixels(whole), w);
    if (!diff.empty())
      check.firstDifference = "at " + std::to_string(p.now()) + " ms (state " + p.g().currentState.get() + "): " + diff;
  };
  if (shortRoad) {
    const bool played = road::toTitle(p) && (p.runTo(p.now() + 2000), road::toSelect(p)) &&
                        road::chooseCategory(p, "colors") && road::answerQuestion(p);
    EXPECT_TRUE(played) << "the road went astray at " << p.now() << " ms";
    return check;
  }
  road::GameRoad game;
  game.idleTitleMs = 3000;
  EXPECT_TRUE(road::playGame(p, game)) << "the road went astray at " << p.now() << " ms";
  return check;
}

TEST(RetainedDrawing, TheWholeGameInASoftwareWindowIsTheWholeFrameEveryTime) {
  Shown shown(1280, 720, true);
  ASSERT_TRUE(shown.ok()) << SDL_GetError();
  // The reference draws on a surface of the window's own pixel format: blending rounds by format.
  SurfaceTarget whole(1280, 720, SDL_GetWindowSurface(shown.window.window)->format->format);
  const RoadCheck c = playRoadComparing(shown, *whole.renderer, 1280, 13);
  EXPECT_EQ(c.firstDifference, "");
  EXPECT_GT(c.compared, 400);
  // The drifting shapes keep much of the screen busy, but far from all of it.
  EXPECT_LT(c.pixels, static_cast<std::int64_t>(c.frames) * 1280 * 720 * 7 / 10);
}

TEST(RetainedDrawing, TheFirstQuestionOnOpenGLIsTheWholeFrameEveryTime) {
  // Smaller: OpenGL here draws on the processor too.
  Shown shown(480, 270, false);
  if (!shown.ok()) GTEST_SKIP() << "no OpenGL here: " << SDL_GetError();
  WindowTarget whole(480, 270, false, false);
  ASSERT_TRUE(whole.ok());
  const RoadCheck c = playRoadComparing(shown, *whole.renderer, 480, 5, true);
  EXPECT_EQ(c.firstDifference, "");
  EXPECT_GT(c.compared, 200);
}

}  // namespace
