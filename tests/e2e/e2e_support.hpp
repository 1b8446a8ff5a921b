#pragma once
// Helpers of the end-to-end tests: reading a run's trace file and a screenshot's pixels.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/json.hpp"

namespace e2e {

// The trace's events, of one kind ("" for all).
inline std::vector<engine::Json> readTrace(const std::filesystem::path& file, const std::string& ev = "") {
  std::vector<engine::Json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    auto j = engine::decodeJson(line);
    EXPECT_TRUE(j) << line;
    if (j && (ev.empty() || (*j)["ev"] == ev)) out.push_back(*j);
  }
  return out;
}

// RGB at content point (x, y) of a 1024x768 screenshot (two pixels a content unit).
struct Pixels {
  SDL_Surface* s = nullptr;
  explicit Pixels(const std::filesystem::path& png) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (raw) s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
  }
  ~Pixels() { SDL_FreeSurface(s); }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  std::array<int, 3> at(double x, double y) const {
    const auto* p = static_cast<const Uint8*>(s->pixels) + static_cast<int>(y * 2) * s->pitch + static_cast<int>(x * 2) * 4;
    return {p[0], p[1], p[2]};
  }
};

}  // namespace e2e
