#pragma once
// SDL_ttf fonts: opened once per file and pixel size; the text measurer of the engine.

#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

#include "engine/display.hpp"

namespace engine::sdl {

class FontCache {
 public:
  // The process's one cache (SDL_ttf fonts belong to the event thread).
  static FontCache& shared();
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  // The font at a whole pixel size (at least 1), or null when the file does not open.
  TTF_Font* get(const std::string& file, int pixels);

 private:
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  bool ok_ = false;
};

// Measures with the font at the nearest whole size, scaled to the exact size.
class TtfMeasurer : public TextMeasurer {
 public:
  explicit TtfMeasurer(FontCache& fonts) : fonts_(fonts) {}
  double lineWidth(const std::string& fontFile, double size, std::string_view utf8) override;
  double lineHeight(const std::string& fontFile, double size) override;

 private:
  FontCache& fonts_;
};

}  // namespace engine::sdl
