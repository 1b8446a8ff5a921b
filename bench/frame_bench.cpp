// Frame cost of a synthetic stress scene: update and draw of 200 textured, tinted, turning
// sprites and 10 texts at 1280 x 720, every frame drawn whole, with the software renderer and,
// where there is one, an accelerated one; each frame waits until the renderer has finished it
// (OpenGL drivers only queue the work when asked to draw). The game's own scenes are in
// scene_bench.cpp.

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <random>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "sdl/fonts.hpp"
#include "sdl/renderer.hpp"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Times one frame of a fixed scene: engine time moves on to the next frame, then the display tree
// is drawn. Scene writes its own sprite images to a temporary folder and builds an engine on it,
// so the sprites need no game resources. The timed loop in frame serves both benchmarks, which
// differ in the SDL renderer they hand it and destroy once it has returned.
struct Scene {
  fs::path dir = fs::temp_directory_path() / "zintara-bench";
  std::unique_ptr<Engine> e;
  Scene() {
    fs::create_directories(dir / "Images");
    for (const char* name : {"Images/sprite.png", "Images/sprite@2x.png"}) {
      const int size = std::string(name).find("@2x") != std::string::npos ? 128 : 64;
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA8888);
      // RGBA8888 keeps alpha in the low byte: 0xC0 is 192 of 255, about 75 %, so the sprites are
      // translucent white, and white multiplied by a tint gives the tint itself.
      SDL_FillRect(s, nullptr, 0xFFFFFFC0);
      IMG_SavePNG(s, (dir / name).c_str());
      SDL_FreeSurface(s);
    }
    EngineConfig c;
    c.resourceDir = dir;
    c.documentsDir = dir / "docs";
    c.screenWidth = 1280;
    c.screenHeight = 720;
    c.epoch = 0;
    e = makeEngine(c);
    // The fixed seed gives both benchmarks the same sizes, places and tints, so their times can be
    // compared.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 200; ++i) {
      auto s = e->display().newImageRect(nullptr, "Images/sprite.png", 40 + 40 * u(rng), 40 + 40 * u(rng));
      s->x = 512 * u(rng);
      s->y = 384 * u(rng);
      s->setFillColor(u(rng), u(rng), u(rng), 0.5 + 0.5 * u(rng));
      e->transitions().to(s, {.time = 100000, .rotation = 3600});
    }
    for (int i = 0; i < 10; ++i)
      e->display().newText(nullptr, {.text = "Good job! " + std::to_string(i), .x = 256, .y = 30.0 + 35 * i, .fontSize = 30});
  }
};

void frame(benchmark::State& state, SDL_Renderer* r, Scene& scene, sdl::Renderer::Options options = {}) {
  sdl::Renderer renderer(r, sdl::FontCache::shared(), options);
  renderer.draw(*scene.e);  // textures loaded once, outside the timing
  for (auto _ : state) {
    scene.e->advanceTo(nextFrameAfter(scene.e->now()));
    renderer.draw(*scene.e);
    renderer.finish();
  }
  state.counters["sprites"] = static_cast<double>(renderer.lastStats().images);
}

void BM_FrameSoftware(benchmark::State& state) {
  log::setQuiet(true);
  Scene scene;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  frame(state, r, scene, {.surface = surface});
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_FrameSoftware)->Unit(benchmark::kMillisecond);

void BM_FrameAccelerated(benchmark::State& state) {
  log::setQuiet(true);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video driver");
    return;
  }
  SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  // A failed window leaves r null as well, so one check covers both failures.
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) {
    state.SkipWithError("no accelerated renderer here");
    if (w) SDL_DestroyWindow(w);
    return;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(r, &info);
  state.SetLabel(info.name);
  Scene scene;
  frame(state, r, scene);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
}
BENCHMARK(BM_FrameAccelerated)->Unit(benchmark::kMillisecond);

}  // namespace
