#include "sdl/renderer.hpp"

#include <SDL2/SDL_image.h>

#include <cmath>
#include <numbers>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace engine::sdl {

namespace {

constexpr std::size_t kImageBudget = 256u << 20;  // decoded pictures kept on the card
constexpr std::size_t kTextBudget = 32u << 20;

Uint8 to8(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Splits a transform (already in pixels) into what SDL_RenderCopyExF takes.
struct Placement {
  SDL_FRect dst;
  double angle;
  SDL_RendererFlip flip;
};

Placement place(const Affine& m, double w, double h) {
  const double sx = std::hypot(m.a, m.b);
  double sy = std::hypot(m.c, m.d);
  const bool mirrored = m.determinant() < 0;
  const double angle = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi;
  const double pw = w * sx, ph = h * sy;
  Placement p;
  p.dst = SDL_FRect{static_cast<float>(m.tx - pw / 2), static_cast<float>(m.ty - ph / 2), static_cast<float>(pw),
                    static_cast<float>(ph)};
  p.angle = angle;
  p.flip = mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
  return p;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* r, FontCache& fonts) : r_(r), fonts_(fonts) {
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Renderer::~Renderer() {
  for (auto& [k, t] : images_) SDL_DestroyTexture(t.tex);
  for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
  for (auto& [k, v] : videos_) SDL_DestroyTexture(v.tex);
}

void Renderer::evict(std::unordered_map<std::string, Tex>& cache, std::list<std::string>& lru, std::size_t& bytes,
                     std::size_t budget) {
  while (bytes > budget && lru.size() > 1) {
    auto it = cache.find(lru.back());
    if (it != cache.end()) {
      bytes -= it->second.bytes;
      SDL_DestroyTexture(it->second.tex);
      cache.erase(it);
    }
    lru.pop_back();
  }
}

Renderer::Tex* Renderer::keep(std::unordered_map<std::string, Tex>& cache, std::list<std::string>& lru,
                              std::size_t& bytes, std::size_t budget, const std::string& key, SDL_Texture* t, int w,
                              int h) {
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  lru.push_front(key);
  Tex& entry = cache[key];
  entry = Tex{t, w, h, static_cast<std::size_t>(w) * h * 4, lru.begin()};
  bytes += entry.bytes;
  evict(cache, lru, bytes, budget);
  return &cache[key];
}

Renderer::Tex* Renderer::imageTexture(const std::string& file) {
  if (file.empty()) return nullptr;  // a picture that was not found draws nothing
  if (auto it = images_.find(file); it != images_.end()) {
    imageLru_.splice(imageLru_.begin(), imageLru_, it->second.lru);
    return &it->second;
  }
  if (missing_.count(file)) return nullptr;
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) {
    log::warn("cannot decode the picture " + file + ": " + IMG_GetError());
    missing_[file] = true;
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
  const int w = s->w, h = s->h;
  SDL_FreeSurface(s);
  if (!t) {
    log::warn(std::string("cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  return keep(images_, imageLru_, imageBytes_, kImageBudget, file, t, w, h);
}

Renderer::Tex* Renderer::textTexture(const std::string& key, const Text& text, double scale) {
  if (auto it = texts_.find(key); it != texts_.end()) {
    textLru_.splice(textLru_.begin(), textLru_, it->second.lru);
    return &it->second;
  }
  const int px = std::max(1, static_cast<int>(std::lround(text.size() * scale)));
  TTF_Font* font = fonts_.get(text.fontFile(), px);
  if (!font) return nullptr;
  const TextLayout& lay = text.layout();
  const int skip = TTF_FontLineSkip(font);
  std::vector<SDL_Surface*> lines;
  int wMax = 1;
  for (const auto& l : lay.lines) {
    SDL_Surface* s = l.text.empty() ? nullptr : TTF_RenderUTF8_Blended(font, l.text.c_str(), SDL_Color{255, 255, 255, 255});
    lines.push_back(s);
    if (s) wMax = std::max(wMax, s->w);
  }
  const int boxW = std::max(wMax, static_cast<int>(std::lround(lay.width * scale)));
  const int boxH = std::max(1, skip * static_cast<int>(std::max<std::size_t>(1, lay.lines.size())));
  SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(all, nullptr, SDL_MapRGBA(all->format, 255, 255, 255, 0));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SDL_Surface* s = lines[i];
    if (!s) continue;
    int x = 0;
    if (text.align() == TextAlign::center) x = (boxW - s->w) / 2;
    else if (text.align() == TextAlign::right) x = boxW - s->w;
    SDL_Rect dst{x, static_cast<int>(i) * skip, s->w, s->h};
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, nullptr, all, &dst);
    SDL_FreeSurface(s);
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(r_, all);
  SDL_FreeSurface(all);
  if (!t) return nullptr;
  return keep(texts_, textLru_, textBytes_, kTextBudget, key, t, boxW, boxH);
}

void Renderer::drawTexture(SDL_Texture* tex, const Affine& px, double w, double h, const Color& c) {
  Placement p = place(px, w, h);
  const bool upright = std::abs(std::remainder(p.angle, 360.0)) < 1e-6 && p.flip == SDL_FLIP_NONE;
  if (upright || !software_) {
    SDL_SetTextureColorMod(tex, to8(c.r), to8(c.g), to8(c.b));
    SDL_SetTextureAlphaMod(tex, to8(c.a));
    if (upright) SDL_RenderCopyF(r_, tex, nullptr, &p.dst);
    else SDL_RenderCopyExF(r_, tex, nullptr, &p.dst, p.angle, nullptr, p.flip);
    return;
  }
  // The software renderer turns a picture by making a turned copy of it every time; two
  // textured triangles cost a fraction of that.
  const SDL_Color col{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
  const Point corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
  const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    const Point q = px.apply(corners[i]);
    v[i] = SDL_Vertex{SDL_FPoint{static_cast<float>(q.x), static_cast<float>(q.y)}, col, uv[i]};
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r_, tex, v, 4, idx, 6);
}

void Renderer::draw(Engine& engine) {
  stats_ = {};
  const ScreenMetrics& m = engine.display().metrics();
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderClear(r_);
  // Content units to pixels.
  const Affine toPx{m.scale, 0, 0, m.scale, -m.screenOriginX * m.scale, -m.screenOriginY * m.scale};
  for (const DrawItem& item : engine.display().drawList()) {
    const DisplayObject* o = item.object;
    const Affine px = toPx * item.transform;
    const Color& c = item.color;
    switch (o->kind()) {
      case ObjectKind::image: {
        Tex* t = imageTexture(static_cast<const Image*>(o)->file());
        if (!t) break;
        drawTexture(t->tex, px, o->width(), o->height(), c);
        ++stats_.images;
        break;
      }
      case ObjectKind::text: {
        auto* text = static_cast<const Text*>(o);
        if (text->text().empty()) break;
        // Render at the pixel size the object shows at, so glyphs stay sharp.
        const double shownScale = std::hypot(px.c, px.d);
        const int pxSize = std::max(1, static_cast<int>(std::lround(text->size() * shownScale)));
        const std::string key = text->fontFile() + '\x1f' + std::to_string(pxSize) + '\x1f' +
                                std::to_string(static_cast<int>(text->align())) + '\x1f' +
                                std::to_string(text->wrapWidth()) + '\x1f' + text->text();
        Tex* t = textTexture(key, *text, pxSize / std::max(1e-9, text->size()));
        if (!t) break;
        // The rendered box, in the object's local units.
        const double k = text->size() / pxSize;
        drawTexture(t->tex, px, t->w * k, t->h * k, c);
        ++stats_.texts;
        break;
      }
      case ObjectKind::rect: {
        const double w = o->width() / 2, h = o->height() / 2;
        const SDL_Color col{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
        SDL_Vertex v[4];
        const Point corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
        for (int i = 0; i < 4; ++i) {
          Point q = px.apply(corners[i]);
          v[i] = SDL_Vertex{SDL_FPoint{static_cast<float>(q.x), static_cast<float>(q.y)}, col, SDL_FPoint{0, 0}};
        }
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r_, nullptr, v, 4, idx, 6);
        ++stats_.rects;
        break;
      }
      case ObjectKind::group: break;
    }
  }
  auto views = engine.native().videos();
  // Forget the textures of views that are gone.
  for (auto it = videos_.begin(); it != videos_.end();) {
    bool live = false;
    for (auto& v : views) live = live || v.get() == it->first;
    if (live) {
      ++it;
    } else {
      SDL_DestroyTexture(it->second.tex);
      it = videos_.erase(it);
    }
  }
  for (auto& v : views)
    if (v->isVisible) drawVideo(*v, engine);
  stats_.textureBytes = imageBytes_ + textBytes_;
}

void Renderer::drawVideo(VideoView& v, Engine& e) {
  const ScreenMetrics& m = e.display().metrics();
  const SDL_FRect box{static_cast<float>(m.toPixelX(v.x - v.width / 2)), static_cast<float>(m.toPixelY(v.y - v.height / 2)),
                      static_cast<float>(v.width * m.scale), static_cast<float>(v.height * m.scale)};
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderFillRectF(r_, &box);
  ++stats_.videos;
  VideoSource* src = v.source();
  if (!src) return;
  std::uint64_t serial = 0;
  const unsigned char* pixels = src->frameAt(v.position(), serial);
  if (!pixels) return;
  auto& slot = videos_[&v];
  if (!slot.tex || slot.w != src->width() || slot.h != src->height()) {
    if (slot.tex) SDL_DestroyTexture(slot.tex);
    slot = VideoTex{SDL_CreateTexture(r_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, src->width(), src->height()),
                    0, src->width(), src->height()};
    if (!slot.tex) return;
    SDL_SetTextureScaleMode(slot.tex, SDL_ScaleModeLinear);
  }
  if (slot.serial != serial) {
    SDL_UpdateTexture(slot.tex, nullptr, pixels, src->width() * 4);
    slot.serial = serial;
  }
  // Fitted inside the view, centred.
  const float k = std::min(box.w / src->width(), box.h / src->height());
  const SDL_FRect dst{box.x + (box.w - src->width() * k) / 2, box.y + (box.h - src->height() * k) / 2, src->width() * k,
                      src->height() * k};
  SDL_RenderCopyF(r_, slot.tex, nullptr, &dst);
}

}  // namespace engine::sdl
