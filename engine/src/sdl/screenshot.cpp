/*
 * Draws one frame of the engine in software onto a memory surface of the display's pixel size and
 * writes that as a PNG, logging any failure and returning false.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/driver.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "sdl/renderer.hpp"

namespace engine {

bool saveScreenshot(Engine& e, const std::filesystem::path& png) {
  const ScreenMetrics& m = e.display().metrics();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, m.pixelWidth, m.pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    log::error(std::string("screenshot: ") + SDL_GetError());
    return false;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  bool ok = false;
  if (r) {
    {
      // Scoped so that it is destroyed before the SDL renderer it points to.
      sdl::Renderer renderer(r, sdl::FontCache::shared(), {.surface = surface});
      renderer.draw(e);
      // Flushes draws SDL may still have queued, so the surface is complete before it is saved.
      SDL_RenderPresent(r);
    }
    SDL_DestroyRenderer(r);
    ok = IMG_SavePNG(surface, png.c_str()) == 0;
    if (!ok) log::error("screenshot: cannot write " + png.string() + ": " + IMG_GetError());
  } else {
    log::error(std::string("screenshot: ") + SDL_GetError());
  }
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine
