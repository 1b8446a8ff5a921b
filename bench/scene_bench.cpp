// Frame cost of the game's own scenes, drawn as a player's window draws them: the real game,
// replaying the planned road (bench/road) in engine time up to a moment (the idle title, the
// deal of a question, the whack grid with its first set, the reward's balloons), then the
// frames that follow, drawn one by one at 1280 x 720; each waits until the renderer has
// finished it. The engine's own work between frames is left out of the timing.
//
// Each scene is drawn by each renderer: `software` (SDL's software renderer on the window's
// surface, what the game takes without a graphics card) and `opengl` (SDL's OpenGL renderer; on
// this machine Mesa's llvmpipe), each as the window draws (only what changed) and `whole`
// (every frame drawn whole, as before frames were compared).
// Counters: px = pixels drawn again a frame; drawn = the share of frames that drew anything.

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/driver.hpp"
#include "engine/log.hpp"
#include "road/road.hpp"
#include "sdl/fonts.hpp"
#include "sdl/renderer.hpp"

using namespace engine;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The road, played once: its input script and the engine ms of each marked moment.
struct Plan {
  std::vector<ScriptEvent> script;
  std::map<std::string, double> at;
};

const Plan& plan() {
  static const Plan p = [] {
    Plan out;
    road::Setup s;
    s.resources = ZINTARA_RESOURCES_DIR;
    road::Player player(s);
    road::GameRoad game;
    game.idleTitleMs = 3000;
    if (!road::playGame(player, game)) return out;
    std::string error;
    if (auto events = parseScript(player.script(), error)) out.script = *events;
    for (const auto& m : player.marks) out.at.emplace(m.name, m.from);
    return out;
  }();
  return p;
}

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* r = nullptr;
  std::unique_ptr<sdl::Renderer> renderer;
  Window(bool software, bool retained) {
    window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | (software ? 0 : SDL_WINDOW_OPENGL));
    if (!window) return;
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (r)
      renderer = std::make_unique<sdl::Renderer>(r, sdl::FontCache::shared(),
                                                 sdl::Renderer::Options{.retained = retained, .window = window});
  }
  ~Window() {
    renderer.reset();
    if (r) SDL_DestroyRenderer(r);
    if (window) SDL_DestroyWindow(window);
  }
};

enum class Drawing { software, softwareWhole, opengl, openglWhole };

void scene(benchmark::State& state, const char* moment, Drawing how) {
  log::setQuiet(true);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return state.SkipWithError("no video driver");
  const Plan& p = plan();
  if (!p.at.count(moment)) return state.SkipWithError("the road went astray");
  road::Setup setup;
  setup.resources = ZINTARA_RESOURCES_DIR;
  road::Player game(setup);
  scheduleScript(game.engine(), p.script);
  game.runTo(p.at.at(moment));
  const bool software = how == Drawing::software || how == Drawing::softwareWhole;
  const bool whole = how == Drawing::softwareWhole || how == Drawing::openglWhole;
  Window w(software, !whole);
  if (!w.renderer) return state.SkipWithError(software ? "no software window" : "no OpenGL here");
  // The first frame loads the pictures: not timed.
  w.renderer->draw(game.engine());
  w.renderer->present();
  w.renderer->finish();
  std::int64_t pixels = 0, drawn = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    game.runTo(microsToMs(nextFrameAfter(game.engine().now())));
    state.ResumeTiming();
    const auto& damage = w.renderer->draw(game.engine());
    w.renderer->present();
    w.renderer->finish();
    pixels += damage.pixels;
    drawn += damage.any() ? 1 : 0;
    ++frames;
  }
  state.counters["px"] = frames ? static_cast<double>(pixels) / frames : 0;
  state.counters["drawn"] = frames ? static_cast<double>(drawn) / frames : 0;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(w.r, &info);
  state.SetLabel(info.name ? info.name : "");
}

// The frames after each moment: two seconds of the title and of the whack grid and balloons;
// the deal's flight of cards is shorter.
#define SCENE(name, moment, frames)                                                                              \
  BENCHMARK_CAPTURE(scene, name##_software, moment, Drawing::software)->Iterations(frames)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(scene, name##_software_whole, moment, Drawing::softwareWhole)                                  \
      ->Iterations(frames)                                                                                       \
      ->Unit(benchmark::kMillisecond);                                                                           \
  BENCHMARK_CAPTURE(scene, name##_opengl, moment, Drawing::opengl)->Iterations(frames)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(scene, name##_opengl_whole, moment, Drawing::openglWhole)                                      \
      ->Iterations(frames)                                                                                       \
      ->Unit(benchmark::kMillisecond)

SCENE(title, "titleScreen", 120);
SCENE(deal, "deal", 30);
SCENE(whack_grid, "whackGrid", 120);
SCENE(reward, "balloons", 120);

}  // namespace
