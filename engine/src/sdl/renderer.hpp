#pragma once
// Draws the engine's display list and video views with an SDL renderer: the same code for the
// window (accelerated or software) and for screenshots (software, on a surface).
//
// Each frame is first turned into a list of draw commands (a picture at a place, with a tint
// and a blend mode), compared with the last frame's. On a retained target a frame where nothing
// moved draws nothing and is not presented. In software the target keeps its pixels from one
// frame to the next (a window's surface): only the pixels where the commands differ are drawn
// again, each with everything that lies on it, in order, and only those are sent to the
// screen. The result is the same, pixel for pixel, as drawing everything.

#include <SDL2/SDL.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/display.hpp"
#include "sdl/fonts.hpp"
#include "sdl/picture_loader.hpp"

namespace engine {
class Engine;
class VideoView;
}

namespace engine::sdl {

class Renderer {
 public:
  struct Options {
    // A window: skip the frames where nothing changed and, in software, redraw only what did.
    bool retained = false;
    // A window whose surface the software renderer draws on: only the changed parts are sent
    // to the screen. Null: present with SDL_RenderPresent.
    SDL_Window* window = nullptr;
    // The surface a software renderer draws on, when it is not a window's: turned pictures are
    // then drawn on it directly (see soft_blit.hpp).
    SDL_Surface* surface = nullptr;
  };

  Renderer(SDL_Renderer* r, FontCache& fonts);
  Renderer(SDL_Renderer* r, FontCache& fonts, Options options);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // What a frame changed on the target, in pixels.
  struct Damage {
    std::vector<SDL_Rect> rects;  // drawn again, each inside the screen
    std::int64_t pixels = 0;
    bool full = false;  // the whole screen
    bool any() const { return !rects.empty(); }
  };
  // Draws the frame (everything, or on a retained target what changed); does not present.
  const Damage& draw(Engine& engine);
  // Shows what the last draw drew. Without damage there is nothing to show.
  void present();
  // The next draw draws everything (the window was uncovered or resized, the device reset).
  void invalidate() { valid_ = false; }
  // Pictures come decoded from here (a window's renderer): those the display list holds are
  // decoded ahead on its worker, as far as the texture budget allows.
  void setPictureLoader(PictureLoader* loader) { pictures_ = loader; }
  // Forgets every texture (after the render device was lost).
  void dropTextures();
  // The target's pixels as they stand, ARGB8888, row by row; waits for the renderer to finish
  // (tests and benchmarks). On OpenGL the frame is there after a draw that drew, until present.
  bool readPixels(std::vector<Uint32>& out);
  // Waits until the renderer has drawn everything asked of it (OpenGL drivers queue the work;
  // reading a pixel back waits for it), for benchmarks.
  void finish();

  struct Stats {
    std::size_t images = 0, texts = 0, rects = 0, videos = 0;
    std::size_t commands = 0, drawn = 0;  // commands this frame, and draws made for them
    std::size_t textureBytes = 0, scaledBytes = 0;
  };
  const Stats& lastStats() const { return stats_; }

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    std::size_t bytes = 0;
    std::list<std::string>::iterator lru;
    std::uint64_t id = 0;  // never reused, unlike the pointer
    bool opaque = false;   // every pixel's alpha is 255
    std::uint64_t usedInFrame = 0;  // 0: made ahead, not drawn yet
    std::uint64_t madeInFrame = 0;
  };
  enum class Op : std::uint8_t { copy, copyEx, geometry, fill };
  struct Cmd {
    Op op = Op::copy;
    std::uint8_t part = 0;         // a video view draws its box (0), then its picture (1)
    const void* owner = nullptr;   // the display object or video view
    SDL_Texture* tex = nullptr;
    std::uint64_t texId = 0;
    int texW = 0, texH = 0;
    SDL_FRect dst{};               // copy, copyEx, fill
    double angle = 0;              // copyEx
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Vertex v[4]{};             // geometry
    SDL_Color color{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Rect bounds{};             // the pixels it may touch, inside the screen
    bool sameDrawing(const Cmd& o) const;
  };

  Tex* imageTexture(const std::string& file);
  // A texture of a decoded picture, as SDL_CreateTextureFromSurface makes it; in software one
  // whose pixels can be read back (for turned pictures).
  SDL_Texture* makeTexture(SDL_Surface* s);
  SDL_Surface* targetSurface() const;
  Tex* textTexture(const std::string& key, const engine::Text& text, double scale);
  // Takes a new texture into a cache (most recently used first), evicting over the budget.
  Tex* keep(std::unordered_map<std::string, Tex>& cache, std::list<std::string>& lru, std::size_t& bytes,
            std::size_t budget, const std::string& key, SDL_Texture* t, int w, int h, bool opaque);
  void evict(std::unordered_map<std::string, Tex>& cache, std::list<std::string>& lru, std::size_t& bytes,
             std::size_t budget);

  void build(Engine& e);
  void addTexture(const void* owner, std::uint8_t part, Tex& t, const Affine& px, double w, double h, const Color& c);
  void addVideo(VideoView& v, Engine& e);
  bool addCmd(Cmd& c);  // false when it touches no pixel of the screen
  void findDamage();
  void drawCmd(const Cmd& c);
  // A turned picture, or texture `t` drawn 1:1 with a tint, straight on a software target (see
  // soft_blit.hpp); false: draw it through SDL.
  bool drawDirect(const Cmd& c, SDL_Texture* t);
  // The picture at a drawn size, stretched once (software renderer on a retained target).
  SDL_Texture* scaledTexture(const Cmd& c, int w, int h);
  void evictScaled();
  // Makes textures of pictures decoded ahead, a few a frame, and asks for more.
  void warm(Engine& e);
  // Room left in the pictures' budget for pictures decoded ahead, as the last frame left it:
  // what the frames of the last half second drew, and what was made ahead and not drawn yet, is
  // never evicted for another picture decoded ahead.
  std::size_t aheadRoom_ = 0;
  // Whether eviction passes over a texture while others can go: drawn in the last half second,
  // or made ahead in the last ten seconds and not drawn yet.
  bool spared(const Tex& t) const;
  // Pictures decoded ahead and evicted before any frame drew them: not decoded ahead again
  // until one draws them.
  std::unordered_set<std::string> notAhead_;

  SDL_Renderer* r_;
  PictureLoader* pictures_ = nullptr;
  Options opt_;
  bool software_ = false;
  FontCache& fonts_;
  std::unordered_map<std::string, Tex> images_, texts_;
  std::list<std::string> imageLru_, textLru_;
  std::size_t imageBytes_ = 0, textBytes_ = 0;
  std::uint64_t nextTexId_ = 1;
  std::uint64_t frame_ = 0;
  struct VideoTex {
    SDL_Texture* tex = nullptr;
    std::uint64_t serial = 0;
    std::uint64_t id = 0;
    int w = 0, h = 0;
  };
  std::unordered_map<const VideoView*, VideoTex> videos_;
  std::unordered_map<std::string, bool> missing_;
  struct Scaled {
    SDL_Texture* tex = nullptr;
    std::size_t bytes = 0;
    std::uint64_t usedInFrame = 0;
    bool transient = false;  // a video frame's
  };
  std::map<std::tuple<std::uint64_t, int, int>, Scaled> scaled_;
  std::size_t scaledBytes_ = 0;

  std::vector<Cmd> cmds_, prev_;
  int screenW_ = 0, screenH_ = 0;
  bool valid_ = false;
  Damage damage_;
  const SDL_Rect* clip_ = nullptr;  // the changed rectangle being drawn
  Stats stats_;
};

}  // namespace engine::sdl
