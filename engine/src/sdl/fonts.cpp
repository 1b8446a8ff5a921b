/*
 * Opens fonts through SDL_ttf, keeps them by file and pixel size until the cache is destroyed, and
 * measures text with them. Measuring uses a whole pixel size and scales the result back to the
 * exact one.
 */
#include "sdl/fonts.hpp"

#include <cmath>

#include "engine/log.hpp"

namespace engine::sdl {

FontCache& FontCache::shared() {
  static FontCache cache;
  return cache;
}

FontCache::FontCache() {
  ok_ = TTF_WasInit() > 0 || TTF_Init() == 0;
  if (!ok_) log::warn(std::string("fonts unavailable: ") + TTF_GetError());
}

FontCache::~FontCache() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* FontCache::get(const std::string& file, int pixels) {
  if (!ok_ || file.empty()) return nullptr;
  pixels = std::max(1, pixels);
  auto key = std::make_pair(file, pixels);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixels);
  if (!f) log::warn("cannot open the font " + file + ": " + TTF_GetError());
  // A null is stored too, so a font that does not open is tried and reported only once per size.
  fonts_[key] = f;
  return f;
}

double TtfMeasurer::lineWidth(const std::string& fontFile, double size, std::string_view utf8) {
  if (utf8.empty() || size <= 0) return 0;
  const int whole = std::max(1, static_cast<int>(std::lround(size)));
  TTF_Font* f = fonts_.get(fontFile, whole);
  if (!f) return 0.55 * size * static_cast<double>(utf8.size());
  int w = 0, h = 0;
  std::string s(utf8);
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  // At size 15.5 the font of 16 pixels is used, and a measured width of 160 becomes 155.
  return w * size / whole;
}

double TtfMeasurer::lineHeight(const std::string& fontFile, double size) {
  const int whole = std::max(1, static_cast<int>(std::lround(size)));
  TTF_Font* f = fonts_.get(fontFile, whole);
  if (!f) return size * 1.2;
  return TTF_FontLineSkip(f) * size / whole;
}

}  // namespace engine::sdl
