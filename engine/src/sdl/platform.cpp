// The engine with this platform's services plugged in: SDL_ttf for measuring text and libav
// for video.

#include "engine/engine.hpp"
#include "sdl/fonts.hpp"
#include "sdl/video_av.hpp"

namespace engine {

std::unique_ptr<Engine> makeEngine(EngineConfig config) {
  auto e = std::make_unique<Engine>(std::move(config));
  static sdl::TtfMeasurer measurer(sdl::FontCache::shared());
  e->display().setTextMeasurer(&measurer);
  e->native().videoOpener = [](const std::string& file, std::string& error) { return sdl::openVideo(file, error); };
  return e;
}

}  // namespace engine
