#pragma once
// Draws the engine's display list and video views with an SDL renderer: the same code for the
// window (accelerated or software) and for screenshots (software, on a surface).

#include <SDL2/SDL.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "sdl/fonts.hpp"

namespace engine {
class Engine;
class VideoView;
}

namespace engine::sdl {

class Renderer {
 public:
  Renderer(SDL_Renderer* r, FontCache& fonts);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears and draws everything; does not present.
  void draw(Engine& engine);

  struct Stats {
    std::size_t images = 0, texts = 0, rects = 0, videos = 0;
    std::size_t textureBytes = 0;
  };
  const Stats& lastStats() const { return stats_; }

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    std::size_t bytes = 0;
    std::list<std::string>::iterator lru;
  };
  Tex* imageTexture(const std::string& file);
  Tex* textTexture(const std::string& key, const engine::Text& text, double scale);
  // Takes a new texture into a cache (most recently used first), evicting over the budget.
  Tex* keep(std::unordered_map<std::string, Tex>& cache, std::list<std::string>& lru, std::size_t& bytes,
            std::size_t budget, const std::string& key, SDL_Texture* t, int w, int h);
  void evict(std::unordered_map<std::string, Tex>& cache, std::list<std::string>& lru, std::size_t& bytes,
             std::size_t budget);
  void drawVideo(VideoView& v, Engine& e);
  void drawTexture(SDL_Texture* tex, const Affine& px, double w, double h, const Color& c);

  SDL_Renderer* r_;
  bool software_ = false;
  FontCache& fonts_;
  std::unordered_map<std::string, Tex> images_, texts_;
  std::list<std::string> imageLru_, textLru_;
  std::size_t imageBytes_ = 0, textBytes_ = 0;
  struct VideoTex {
    SDL_Texture* tex = nullptr;
    std::uint64_t serial = 0;
    int w = 0, h = 0;
  };
  std::unordered_map<const VideoView*, VideoTex> videos_;
  std::unordered_map<std::string, bool> missing_;
  Stats stats_;
};

}  // namespace engine::sdl
