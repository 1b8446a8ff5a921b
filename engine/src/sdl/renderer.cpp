#include "sdl/renderer.hpp"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "sdl/soft_blit.hpp"

namespace engine::sdl {

namespace {

// Decoded pictures kept as textures; past it the least recently drawn go, never one that the
// frame draws. A screen shows up to about 12 MiB of them: this keeps a screen and the pictures
// decoded ahead for the next, and no more however long the game is played.
constexpr std::size_t kImageBudget = 16u << 20;
// Pictures decoded ahead and not drawn yet, at most: the small pictures of every screen (the
// cards, the buttons, the words). Those standing on the screen unseen come first, then those
// parked just off it. None takes the place of a picture drawn in the last half second
// (kRecentFrames) or of another decoded ahead: a picture evicted for one decoded ahead would be
// decoded ahead again, and so on, frame after frame.
constexpr std::size_t kPrefetchRoom = 8u << 20;
constexpr std::uint64_t kRecentFrames = 30;
// A picture made ahead and not drawn for this long (a screen built but not shown) gives way like
// any other, and is not decoded ahead again until it is drawn.
constexpr std::uint64_t kAheadKeptFrames = 600;
// Textures made of pictures decoded ahead, per frame, so that making them never holds up one.
constexpr std::size_t kUploadsPerFrame = 2;
// Rendered words: a screen shows a few hundred kilobytes of them.
constexpr std::size_t kTextBudget = 4u << 20;
// Pictures stretched to the size they are drawn at (software renderer): the backdrops, the
// cards, the words... A picture that changes size every frame passes through quickly.
constexpr std::size_t kScaledBudget = 48u << 20;
// A stretch no frame has shown for this long is let go (a card that comes back is stretched
// again).
constexpr std::uint64_t kScaledKeptFrames = 120;
// Past this many separate changed rectangles, or this share of the screen, a frame is drawn
// whole: each rectangle costs a pass over the commands.
constexpr std::size_t kMaxDamageRects = 16;
constexpr double kFullDamageShare = 0.6;

Uint8 to8(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Splits a transform (already in pixels) into what SDL_RenderCopyExF takes.
struct Placement {
  SDL_FRect dst;
  double angle;
  SDL_RendererFlip flip;
};

// The lengths of the transform's two axes give the scale, and the x axis gives the angle. SDL
// flips before it turns, so a vertical flip can express a mirror in either direction: a = -1, d =
// 1 gives 180 degrees plus that flip, which is a left-right mirror. tx, ty is the centre: a 10 by
// 20 object at scale 2 centred on (100, 50) lands at (90, 30), sized 20 by 40.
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

// Whether every pixel of a decoded picture is opaque (it is then drawn without blending,
// which gives the same pixels for less work).
bool isOpaque(SDL_Surface* s) {
  if (!s->format->Amask) return !SDL_HasColorKey(s) && !s->format->palette;
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
  const Uint32 amask = s->format->Amask;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & amask) != amask) return false;
  }
  return true;
}

// The pixel box of some points, one pixel wider each way (filtering and rounding).
SDL_Rect pixelBox(const SDL_FPoint* p, int n) {
  float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, p[i].x);
    y0 = std::min(y0, p[i].y);
    x1 = std::max(x1, p[i].x);
    y1 = std::max(y1, p[i].y);
  }
  auto lo = [](float v) { return static_cast<int>(std::max(-1e9f, std::floor(v))) - 1; };
  auto hi = [](float v) { return static_cast<int>(std::min(1e9f, std::ceil(v))) + 1; };
  return SDL_Rect{lo(x0), lo(y0), hi(x1) - lo(x0), hi(y1) - lo(y0)};
}

std::int64_t area(const SDL_Rect& r) { return static_cast<std::int64_t>(r.w) * r.h; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

// Merges rectangles that overlap or touch, or whose union costs little more than the two,
// until none do; then the cheapest pairs until at most `most` are left. What is left does not
// overlap.
void mergeRects(std::vector<SDL_Rect>& rs, std::size_t most) {
  auto worthMerging = [](const SDL_Rect& a, const SDL_Rect& b) {
    const SDL_Rect grown{a.x - 1, a.y - 1, a.w + 2, a.h + 2};
    if (SDL_HasIntersection(&grown, &b)) return true;
    return area(unite(a, b)) <= area(a) + area(b) + 64 * 64;
  };
  auto mergeNeighbours = [&] {
    for (bool merged = true; merged;) {
      merged = false;
      for (std::size_t i = 0; i < rs.size() && !merged; ++i)
        for (std::size_t j = i + 1; j < rs.size(); ++j)
          if (worthMerging(rs[i], rs[j])) {
            rs[i] = unite(rs[i], rs[j]);
            rs.erase(rs.begin() + static_cast<std::ptrdiff_t>(j));
            merged = true;
            break;
          }
    }
  };
  mergeNeighbours();
  while (rs.size() > most) {
    std::size_t bi = 0, bj = 1;
    std::int64_t best = INT64_MAX;
    for (std::size_t i = 0; i < rs.size(); ++i)
      for (std::size_t j = i + 1; j < rs.size(); ++j) {
        const std::int64_t cost = area(unite(rs[i], rs[j])) - area(rs[i]) - area(rs[j]);
        if (cost < best) best = cost, bi = i, bj = j;
      }
    rs[bi] = unite(rs[bi], rs[bj]);
    rs.erase(rs.begin() + static_cast<std::ptrdiff_t>(bj));
    mergeNeighbours();  // the union may now overlap others
  }
}

// Indexes (into `seq`) of a longest strictly increasing subsequence of the values >= 0.
std::vector<std::size_t> longestIncreasing(const std::vector<int>& seq) {
  std::vector<std::size_t> tails, prev(seq.size(), SIZE_MAX);
  for (std::size_t i = 0; i < seq.size(); ++i) {
    if (seq[i] < 0) continue;
    auto it = std::lower_bound(tails.begin(), tails.end(), seq[i], [&](std::size_t t, int v) { return seq[t] < v; });
    if (it != tails.begin()) prev[i] = *(it - 1);
    if (it == tails.end()) tails.push_back(i);
    else *it = i;
  }
  std::vector<std::size_t> out;
  for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = prev[i]) out.push_back(i);
  std::reverse(out.begin(), out.end());
  return out;
}

bool operator==(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool operator==(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool operator==(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.color == b.color &&
         a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

// The pixels of a software renderer's streaming texture, as a surface (no copy); null when
// the texture cannot be read. Unlock the texture after freeing the surface.
SDL_Surface* lockPixels(SDL_Texture* t) {
  Uint32 format = 0;
  int w = 0, h = 0, pitch = 0;
  void* pixels = nullptr;
  if (SDL_QueryTexture(t, &format, nullptr, &w, &h) != 0 || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0)
    return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format);
  if (!s) SDL_UnlockTexture(t);
  return s;
}

void unlockPixels(SDL_Texture* t, SDL_Surface* s) {
  SDL_FreeSurface(s);
  SDL_UnlockTexture(t);
}

constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
// A video view draws its black box (part 0), then its frame (this part).
constexpr std::uint8_t kVideoPicture = 1;

}  // namespace

bool Renderer::Cmd::sameDrawing(const Cmd& o) const {
  if (op != o.op || texId != o.texId || texW != o.texW || texH != o.texH || !(color == o.color) || blend != o.blend)
    return false;
  switch (op) {
    case Op::copy:
    case Op::fill: return dst == o.dst;
    case Op::copyEx: return dst == o.dst && angle == o.angle && flip == o.flip;
    case Op::geometry:
      return std::equal(std::begin(v), std::end(v), std::begin(o.v),
                        [](const SDL_Vertex& a, const SDL_Vertex& b) { return a == b; });
  }
  return false;
}

Renderer::Renderer(SDL_Renderer* r, FontCache& fonts) : Renderer(r, fonts, Options{}) {}

Renderer::Renderer(SDL_Renderer* r, FontCache& fonts, Options options) : r_(r), opt_(options), fonts_(fonts) {
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (!software_) opt_.window = nullptr;
}

Renderer::~Renderer() { dropTextures(); }

void Renderer::dropTextures() {
  for (auto& [k, t] : images_) SDL_DestroyTexture(t.tex);
  for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
  for (auto& [k, v] : videos_) SDL_DestroyTexture(v.tex);
  for (auto& [k, s] : scaled_) SDL_DestroyTexture(s.tex);
  images_.clear();
  texts_.clear();
  videos_.clear();
  scaled_.clear();
  notAhead_.clear();
  imageLru_.clear();
  textLru_.clear();
  imageBytes_ = textBytes_ = scaledBytes_ = 0;
  prev_.clear();
  valid_ = false;
}

// ---- textures ----

void Renderer::evict(std::unordered_map<std::string, Tex>& cache, std::list<std::string>& lru, std::size_t& bytes,
                     std::size_t budget) {
  // The least recently drawn go first; the spared ones only when no other is left. What this
  // frame draws stays, whatever the budget says.
  for (const bool sparing : {true, false}) {
    for (auto it = lru.end(); bytes > budget && it != lru.begin();) {
      --it;
      if (auto c = cache.find(*it); c != cache.end()) {
        const Tex& t = c->second;
        if (t.usedInFrame == frame_ || (sparing && spared(t))) continue;
        if (t.usedInFrame == 0 && &cache == &images_) notAhead_.insert(*it);
        bytes -= t.bytes;
        SDL_DestroyTexture(t.tex);
        cache.erase(c);
      }
      it = lru.erase(it);
    }
  }
}

bool Renderer::spared(const Tex& t) const {
  return t.usedInFrame == 0 ? t.madeInFrame + kAheadKeptFrames >= frame_ : t.usedInFrame + kRecentFrames >= frame_;
}

Renderer::Tex* Renderer::keep(std::unordered_map<std::string, Tex>& cache, std::list<std::string>& lru,
                              std::size_t& bytes, std::size_t budget, const std::string& key, SDL_Texture* t, int w,
                              int h, bool opaque) {
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  lru.push_front(key);
  Tex& entry = cache[key];
  entry = Tex{t, w, h, static_cast<std::size_t>(w) * h * 4, lru.begin(), nextTexId_++, opaque, frame_, frame_};
  bytes += entry.bytes;
  evict(cache, lru, bytes, budget);
  return &cache[key];
}

SDL_Texture* Renderer::makeTexture(SDL_Surface* s) {
  if (!software_) return SDL_CreateTextureFromSurface(r_, s);
  // The format SDL_CreateTextureFromSurface picks: the picture's own if the renderer takes it,
  // else the first with alpha as needed; the pixels converted as it converts them.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r_, &info);
  const bool needAlpha = s->format->Amask || SDL_HasColorKey(s);
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  for (Uint32 i = 0; i < info.num_texture_formats && !s->format->palette && !SDL_HasColorKey(s); ++i)
    if (info.texture_formats[i] == s->format->format) format = s->format->format;
  if (format == SDL_PIXELFORMAT_UNKNOWN) {
    // Pictures with a palette or a colour key: SDL's own way.
    if (s->format->palette || SDL_HasColorKey(s)) return SDL_CreateTextureFromSurface(r_, s);
    format = info.texture_formats[0];
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
      if (!SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i]) && SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i]) == needAlpha) {
        format = info.texture_formats[i];
        break;
      }
  }
  SDL_Texture* t = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
  if (!t) return nullptr;
  SDL_Surface* pixels = format == s->format->format ? s : SDL_ConvertSurfaceFormat(s, format, 0);
  if (!pixels || SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch) != 0) {
    if (pixels && pixels != s) SDL_FreeSurface(pixels);
    SDL_DestroyTexture(t);
    return nullptr;
  }
  if (pixels != s) SDL_FreeSurface(pixels);
  return t;
}

SDL_Surface* Renderer::targetSurface() const {
  if (!software_) return nullptr;
  if (opt_.window) return SDL_GetWindowSurface(opt_.window);
  return opt_.surface;
}

Renderer::Tex* Renderer::imageTexture(const std::string& file) {
  if (file.empty()) return nullptr;  // a picture that was not found draws nothing
  if (auto it = images_.find(file); it != images_.end()) {
    imageLru_.splice(imageLru_.begin(), imageLru_, it->second.lru);
    it->second.usedInFrame = frame_;
    return &it->second;
  }
  if (missing_.count(file)) return nullptr;
  std::string error;
  SDL_Surface* s = pictures_ ? pictures_->take(file, &error) : IMG_Load(file.c_str());
  if (!s) {
    log::warn("cannot decode the picture " + file + ": " + (pictures_ ? error : std::string(IMG_GetError())));
    missing_[file] = true;
    return nullptr;
  }
  SDL_Texture* t = makeTexture(s);
  const int w = s->w, h = s->h;
  const bool opaque = isOpaque(s);
  SDL_FreeSurface(s);
  if (!t) {
    log::warn(std::string("cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  return keep(images_, imageLru_, imageBytes_, kImageBudget, file, t, w, h, opaque);
}

Renderer::Tex* Renderer::textTexture(const std::string& key, const Text& text, double scale) {
  if (auto it = texts_.find(key); it != texts_.end()) {
    textLru_.splice(textLru_.begin(), textLru_, it->second.lru);
    it->second.usedInFrame = frame_;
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
  SDL_Texture* t = makeTexture(all);
  SDL_FreeSurface(all);
  if (!t) return nullptr;
  return keep(texts_, textLru_, textBytes_, kTextBudget, key, t, boxW, boxH, false);
}

SDL_Texture* Renderer::scaledTexture(const Cmd& c, int w, int h) {
  const auto key = std::make_tuple(c.texId, w, h);
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    it->second.usedInFrame = frame_;
    return it->second.tex;
  }
  Uint32 format = 0;
  if (SDL_QueryTexture(c.tex, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  SDL_Texture* s = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!s) return nullptr;
  // The stretch the software renderer makes of a picture it draws scaled: the whole picture,
  // linearly filtered, to the drawn size. Drawn then 1:1, it gives the same pixels.
  SDL_Surface* from = lockPixels(c.tex);
  SDL_Surface* to = from ? lockPixels(s) : nullptr;
  const bool stretched = to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
  if (to) unlockPixels(s, to);
  if (from) unlockPixels(c.tex, from);
  if (!stretched) {
    SDL_DestroyTexture(s);
    return nullptr;
  }
  SDL_SetTextureScaleMode(s, SDL_ScaleModeLinear);
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
  scaled_[key] = Scaled{s, bytes, frame_, c.part == kVideoPicture};
  scaledBytes_ += bytes;
  return s;
}

void Renderer::evictScaled() {
  // A stretch of a video frame, or of a picture drawn at a passing size, goes once a frame no
  // longer shows it; past the budget, the longest unused go first.
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    const Scaled& s = it->second;
    if (s.usedInFrame < frame_ && (s.transient || s.usedInFrame + kScaledKeptFrames < frame_)) {
      scaledBytes_ -= s.bytes;
      SDL_DestroyTexture(s.tex);
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
  while (scaledBytes_ > kScaledBudget) {
    auto oldest = scaled_.end();
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
      if (it->second.usedInFrame < frame_ && (oldest == scaled_.end() || it->second.usedInFrame < oldest->second.usedInFrame))
        oldest = it;
    if (oldest == scaled_.end()) return;
    scaledBytes_ -= oldest->second.bytes;
    SDL_DestroyTexture(oldest->second.tex);
    scaled_.erase(oldest);
  }
}

// ---- the frame's commands ----

bool Renderer::addCmd(Cmd& c) {
  const SDL_Rect screen{0, 0, screenW_, screenH_};
  SDL_Rect box;
  switch (c.op) {
    case Op::copy:
      if (software_) {
        // The software renderer draws at whole pixels, cutting the fraction off.
        c.dst = SDL_FRect{static_cast<float>(static_cast<int>(c.dst.x)), static_cast<float>(static_cast<int>(c.dst.y)),
                          static_cast<float>(static_cast<int>(c.dst.w)), static_cast<float>(static_cast<int>(c.dst.h))};
        box = SDL_Rect{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                       static_cast<int>(c.dst.h)};
        break;
      }
      [[fallthrough]];
    case Op::fill: {
      const SDL_FPoint corners[2] = {{c.dst.x, c.dst.y}, {c.dst.x + c.dst.w, c.dst.y + c.dst.h}};
      box = pixelBox(corners, 2);
      if (c.dst.w <= 0 || c.dst.h <= 0) box.w = 0;
      break;
    }
    case Op::copyEx:
    case Op::geometry: {
      SDL_FPoint corners[4];
      for (int i = 0; i < 4; ++i) corners[i] = c.v[i].position;
      box = pixelBox(corners, 4);
      break;
    }
  }
  if (!SDL_IntersectRect(&box, &screen, &c.bounds)) return false;
  cmds_.push_back(c);
  return true;
}

void Renderer::addTexture(const void* owner, std::uint8_t part, Tex& t, const Affine& px, double w, double h,
                          const Color& c) {
  const Placement p = place(px, w, h);
  const bool upright = std::abs(std::remainder(p.angle, 360.0)) < 1e-6 && p.flip == SDL_FLIP_NONE;
  Cmd cmd;
  cmd.owner = owner;
  cmd.part = part;
  cmd.tex = t.tex;
  cmd.texId = t.id;
  cmd.texW = t.w;
  cmd.texH = t.h;
  cmd.color = SDL_Color{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
  cmd.blend = t.opaque && cmd.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  cmd.dst = p.dst;
  if (upright) {
    cmd.op = Op::copy;
  } else {
    // The corners, for the box (turned) and for the software renderer, which turns a picture
    // by making a turned copy of it every time: two textured triangles cost a fraction of that.
    const Point corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      const Point q = px.apply(corners[i]);
      cmd.v[i] = SDL_Vertex{SDL_FPoint{static_cast<float>(q.x), static_cast<float>(q.y)}, cmd.color, uv[i]};
    }
    cmd.op = software_ ? Op::geometry : Op::copyEx;
    cmd.angle = p.angle;
    cmd.flip = p.flip;
  }
  addCmd(cmd);
}

void Renderer::build(Engine& engine) {
  const ScreenMetrics& m = engine.display().metrics();
  // Content units to pixels.
  const Affine toPx{m.scale, 0, 0, m.scale, -m.screenOriginX * m.scale, -m.screenOriginY * m.scale};
  for (const DrawItem& item : engine.display().drawList()) {
    const DisplayObject* o = item.object;
    const Affine px = toPx * item.transform;
    const Color& c = item.color;
    switch (o->kind()) {
      case ObjectKind::image: {
        // A picture parked off the screen draws nothing, so it need not be decoded before it
        // comes into view: the worker decodes it meanwhile.
        const std::string& file = static_cast<const Image*>(o)->file();
        if (pictures_ && offScreen(px, o->width(), o->height(), m)) {
          if (!file.empty() && !images_.count(file) && !missing_.count(file) && !notAhead_.count(file) &&
              !pictures_->requested(file)) {
            const std::size_t bytes = pictures_->decodedBytes(file);
            if (pictures_->pendingBytes() + bytes <= aheadRoom_) pictures_->request(file, bytes);
          }
          break;
        }
        Tex* t = imageTexture(file);
        if (!notAhead_.empty()) notAhead_.erase(file);
        if (!t) break;
        addTexture(o, 0, *t, px, o->width(), o->height(), c);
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
        addTexture(o, 0, *t, px, t->w * k, t->h * k, c);
        ++stats_.texts;
        break;
      }
      case ObjectKind::rect: {
        const double w = o->width() / 2, h = o->height() / 2;
        Cmd cmd;
        cmd.op = Op::geometry;
        cmd.owner = o;
        cmd.color = SDL_Color{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
        const Point corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
        for (int i = 0; i < 4; ++i) {
          Point q = px.apply(corners[i]);
          cmd.v[i] = SDL_Vertex{SDL_FPoint{static_cast<float>(q.x), static_cast<float>(q.y)}, cmd.color, SDL_FPoint{0, 0}};
        }
        addCmd(cmd);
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
    if (v->isVisible) addVideo(*v, engine);
}

void Renderer::addVideo(VideoView& v, Engine& e) {
  const ScreenMetrics& m = e.display().metrics();
  const SDL_FRect box{static_cast<float>(m.toPixelX(v.x - v.width / 2)), static_cast<float>(m.toPixelY(v.y - v.height / 2)),
                      static_cast<float>(v.width * m.scale), static_cast<float>(v.height * m.scale)};
  Cmd fill;
  fill.op = Op::fill;
  fill.owner = &v;
  fill.dst = box;
  fill.color = SDL_Color{0, 0, 0, 255};
  addCmd(fill);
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
                    0, 0, src->width(), src->height()};
    if (!slot.tex) return;
    SDL_SetTextureScaleMode(slot.tex, SDL_ScaleModeLinear);
  }
  if (slot.serial != serial || slot.id == 0) {
    SDL_UpdateTexture(slot.tex, nullptr, pixels, src->width() * 4);
    slot.serial = serial;
    slot.id = nextTexId_++;  // a new frame is a new picture
  }
  // Fitted inside the view, centred.
  const float k = std::min(box.w / src->width(), box.h / src->height());
  Cmd pic;
  pic.op = Op::copy;
  pic.part = kVideoPicture;
  pic.owner = &v;
  pic.tex = slot.tex;
  pic.texId = slot.id;
  pic.texW = src->width();
  pic.texH = src->height();
  pic.blend = SDL_BLENDMODE_NONE;
  pic.dst = SDL_FRect{box.x + (box.w - src->width() * k) / 2, box.y + (box.h - src->height() * k) / 2, src->width() * k,
                      src->height() * k};
  addCmd(pic);
}

// ---- what changed ----

void Renderer::findDamage() {
  damage_ = Damage{};
  const SDL_Rect screen{0, 0, screenW_, screenH_};
  auto whole = [&] {
    damage_.rects = {screen};
    damage_.pixels = area(screen);
    damage_.full = true;
  };
  if (!opt_.retained || !valid_) return whole();
  // The same drawing of the same object in both frames, in the same order among the others,
  // leaves its pixels as they are; everything else marks its old and new boxes.
  std::unordered_map<const void*, std::size_t> before;
  before.reserve(prev_.size());
  for (std::size_t j = 0; j < prev_.size(); ++j)
    if (prev_[j].part == 0) before.emplace(prev_[j].owner, j);
  std::vector<int> match(cmds_.size(), -1);
  for (std::size_t i = 0; i < cmds_.size(); ++i) {
    auto it = before.find(cmds_[i].owner);
    if (it == before.end()) continue;
    const std::size_t j = it->second + cmds_[i].part;
    if (j < prev_.size() && prev_[j].owner == cmds_[i].owner && prev_[j].part == cmds_[i].part &&
        prev_[j].sameDrawing(cmds_[i]))
      match[i] = static_cast<int>(j);
  }
  std::vector<bool> keptNew(cmds_.size(), false), keptOld(prev_.size(), false);
  for (std::size_t i : longestIncreasing(match)) {
    keptNew[i] = true;
    keptOld[static_cast<std::size_t>(match[i])] = true;
  }
  std::vector<SDL_Rect> rects;
  for (std::size_t i = 0; i < cmds_.size(); ++i)
    if (!keptNew[i]) rects.push_back(cmds_[i].bounds);
  for (std::size_t j = 0; j < prev_.size(); ++j)
    if (!keptOld[j]) rects.push_back(prev_[j].bounds);
  if (rects.empty()) return;
  // OpenGL draws a whole frame at little more cost than a part of it, and its back buffer
  // holds nothing worth keeping after a present: a frame that changed is drawn whole.
  if (!software_) return whole();
  mergeRects(rects, kMaxDamageRects);
  std::int64_t pixels = 0;
  for (const auto& r : rects) pixels += area(r);
  if (pixels > kFullDamageShare * static_cast<double>(area(screen))) return whole();
  damage_.rects = std::move(rects);
  damage_.pixels = pixels;
}

// ---- drawing ----

bool Renderer::drawDirect(const Cmd& c, SDL_Texture* t) {
  SDL_Surface* target = targetSurface();
  if (!target) return false;
  SDL_Surface* src = lockPixels(t);  // waits for what SDL still has queued for it
  if (!src) return false;
  SDL_RenderFlush(r_);  // what lies below is drawn first
  const BlitResult done = c.op == Op::geometry
                              ? blitQuad(src, target, c.v, c.blend, clip_)
                              : blitCopy(src, target, SDL_Point{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y)},
                                         c.color, c.blend, clip_);
  unlockPixels(t, src);
  return done == BlitResult::drawn;
}

void Renderer::drawCmd(const Cmd& c) {
  ++stats_.drawn;
  switch (c.op) {
    case Op::copy: {
      SDL_Texture* t = c.tex;
      if (software_ && opt_.retained) {
        // Clipped to a changed rectangle, the software renderer would stretch only the part of
        // the picture inside it, which rounds differently: draw the whole stretch 1:1 instead.
        const int w = static_cast<int>(c.dst.w), h = static_cast<int>(c.dst.h);
        if (w != c.texW || h != c.texH)
          if (SDL_Texture* s = scaledTexture(c, w, h)) t = s;
      }
      const bool oneToOne = t != c.tex || (static_cast<int>(c.dst.w) == c.texW && static_cast<int>(c.dst.h) == c.texH);
      if (software_ && oneToOne && drawDirect(c, t)) break;
      SDL_SetTextureColorMod(t, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(t, c.color.a);
      SDL_SetTextureBlendMode(t, c.blend);
      SDL_RenderCopyF(r_, t, nullptr, &c.dst);
      break;
    }
    case Op::copyEx:
      SDL_SetTextureColorMod(c.tex, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(c.tex, c.color.a);
      SDL_SetTextureBlendMode(c.tex, c.blend);
      SDL_RenderCopyExF(r_, c.tex, nullptr, &c.dst, c.angle, nullptr, c.flip);
      break;
    case Op::geometry:
      if (c.tex) {
        SDL_SetTextureBlendMode(c.tex, c.blend);
        if (software_ && drawDirect(c, c.tex)) break;
      } else {
        SDL_SetRenderDrawBlendMode(r_, c.blend);
      }
      SDL_RenderGeometry(r_, c.tex, c.v, 4, kQuad, 6);
      break;
    case Op::fill:
      SDL_SetRenderDrawBlendMode(r_, c.blend);
      SDL_SetRenderDrawColor(r_, c.color.r, c.color.g, c.color.b, c.color.a);
      SDL_RenderFillRectF(r_, &c.dst);
      break;
  }
}

const Renderer::Damage& Renderer::draw(Engine& engine) {
  ++frame_;
  stats_ = {};
  cmds_.clear();
  const ScreenMetrics& m = engine.display().metrics();
  if (m.pixelWidth != screenW_ || m.pixelHeight != screenH_) valid_ = false;
  screenW_ = m.pixelWidth;
  screenH_ = m.pixelHeight;
  build(engine);
  findDamage();
  // Stretches that this frame shows stay, drawn or not.
  if (software_ && opt_.retained)
    for (const Cmd& c : cmds_)
      if (c.op == Op::copy && (static_cast<int>(c.dst.w) != c.texW || static_cast<int>(c.dst.h) != c.texH))
        if (auto it = scaled_.find({c.texId, static_cast<int>(c.dst.w), static_cast<int>(c.dst.h)}); it != scaled_.end())
          it->second.usedInFrame = frame_;
  if (damage_.any()) {
    if (damage_.full) {
      SDL_RenderSetClipRect(r_, nullptr);
      SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
      SDL_RenderClear(r_);
      for (const Cmd& c : cmds_) drawCmd(c);
    } else {
      for (const SDL_Rect& rect : damage_.rects) {
        clip_ = &rect;
        SDL_RenderSetClipRect(r_, &rect);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderFillRect(r_, &rect);
        for (const Cmd& c : cmds_)
          if (SDL_HasIntersection(&c.bounds, &rect)) drawCmd(c);
      }
      clip_ = nullptr;
      SDL_RenderSetClipRect(r_, nullptr);
    }
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  }
  valid_ = opt_.retained;
  prev_.swap(cmds_);
  evictScaled();
  if (pictures_) warm(engine);
  stats_.commands = prev_.size();
  stats_.textureBytes = imageBytes_ + textBytes_;
  stats_.scaledBytes = scaledBytes_;
  return damage_;
}

void Renderer::warm(Engine& e) {
  std::string file;
  for (std::size_t n = 0; n < kUploadsPerFrame && pictures_->nextReady(file); ++n) {
    if (images_.count(file)) {
      if (SDL_Surface* s = pictures_->take(file)) SDL_FreeSurface(s);
      continue;
    }
    // Made now and not drawn yet (frame 0); the pictures that no screen showed for longest go
    // first if the budget needs room.
    if (Tex* t = imageTexture(file)) t->usedInFrame = 0;
  }
  std::size_t undrawn = 0, inUse = 0;
  for (const auto& [f, t] : images_) {
    if (!spared(t)) continue;
    inUse += t.bytes;
    if (t.usedInFrame == 0) undrawn += t.bytes;
  }
  aheadRoom_ = inUse < kImageBudget ? kImageBudget - inUse : 0;
  if (undrawn < kPrefetchRoom)
    pictures_->requestFrom(e.display(), std::min(kPrefetchRoom - undrawn, aheadRoom_),
                           [this](const std::string& f) {
                             return images_.count(f) != 0 || missing_.count(f) != 0 || notAhead_.count(f) != 0;
                           });
}

bool Renderer::readPixels(std::vector<Uint32>& out) {
  out.assign(static_cast<std::size_t>(screenW_) * screenH_, 0);
  return SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), screenW_ * 4) == 0;
}

void Renderer::finish() {
  Uint32 pixel = 0;
  const SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(r_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

void Renderer::present() {
  if (!damage_.any()) return;
  if (opt_.window) {
    // Only the changed parts go to the screen.
    SDL_RenderFlush(r_);
    if (damage_.full) SDL_UpdateWindowSurface(opt_.window);
    else SDL_UpdateWindowSurfaceRects(opt_.window, damage_.rects.data(), static_cast<int>(damage_.rects.size()));
    return;
  }
  SDL_RenderPresent(r_);
}

}  // namespace engine::sdl
