#include "sdl/picture_loader.hpp"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <tuple>

#include "engine/stage.hpp"

namespace engine::sdl {

PictureLoader::PictureLoader() {
  IMG_Init(IMG_INIT_PNG);  // before two threads can decode at once
  worker_ = std::thread([this] { work(); });
}

PictureLoader::~PictureLoader() {
  {
    std::lock_guard lock(m_);
    quit_ = true;
  }
  wake_.notify_all();
  worker_.join();
  for (auto& [f, d] : done_) SDL_FreeSurface(d.surface);
}

SDL_Surface* PictureLoader::decode(const std::string& file, std::string& error) {
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) {
    error = IMG_GetError();
    return nullptr;
  }
  return s;
}

void PictureLoader::work() {
  // SDL keeps a failed decode's error text per thread; a thread SDL did not start must give it
  // back itself when it ends.
  struct ThreadData {
    ~ThreadData() { SDL_TLSCleanup(); }
  } threadData;
  std::unique_lock lock(m_);
  while (true) {
    wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    decoding_ = queue_.front();
    queue_.pop_front();
    const std::string file = decoding_;
    lock.unlock();
    Done d;
    d.surface = decode(file, d.error);
    lock.lock();
    done_[file] = std::move(d);
    ++decodedCount_;
    decoding_.clear();
    idle_.notify_all();
  }
}

std::size_t PictureLoader::decodedBytes(const std::string& file) {
  if (auto it = sizes_.find(file); it != sizes_.end()) return it->second;
  const auto wh = pngSize(file);
  const std::size_t bytes = wh ? static_cast<std::size_t>(wh->first) * static_cast<std::size_t>(wh->second) * 4 : 0;
  sizes_[file] = bytes;
  return bytes;
}

void PictureLoader::request(const std::string& file, std::size_t bytes) {
  {
    std::lock_guard lock(m_);
    if (pending_.count(file)) return;
    pending_[file] = bytes;
    pendingBytes_ += bytes;
    queue_.push_back(file);
  }
  wake_.notify_one();
}

std::size_t PictureLoader::decodedCount() const {
  std::lock_guard lock(m_);
  return decodedCount_;
}

bool PictureLoader::requested(const std::string& file) const {
  std::lock_guard lock(m_);
  return pending_.count(file) != 0;
}

std::size_t PictureLoader::pendingBytes() const {
  std::lock_guard lock(m_);
  return pendingBytes_;
}

bool offScreen(const Affine& px, double w, double h, const ScreenMetrics& m) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Point c : {Point{-w / 2, -h / 2}, Point{w / 2, -h / 2}, Point{w / 2, h / 2}, Point{-w / 2, h / 2}}) {
    const Point q = px.apply(c);
    x0 = std::min(x0, q.x);
    y0 = std::min(y0, q.y);
    x1 = std::max(x1, q.x);
    y1 = std::max(y1, q.y);
  }
  return x1 <= 0 || y1 <= 0 || x0 >= m.pixelWidth || y0 >= m.pixelHeight;
}

void PictureLoader::requestFrom(const Display& display, std::size_t room,
                                const std::function<bool(const std::string&)>& have) {
  // (on the screen: 0, parked off it: 1; bytes): a picture that stands on the screen unseen
  // (alpha 0, hidden) is the next to fade in, so it comes first whatever its size.
  std::vector<std::tuple<int, std::size_t, std::string>> wanted;
  std::unordered_map<std::string, bool> seen;
  const ScreenMetrics& m = display.metrics();
  auto visit = [&](auto&& self, const DisplayObject& o, const Affine& parent) -> void {
    const Affine t = parent * Affine::make(o.x, o.y, o.rotation, o.xScale, o.yScale);
    if (o.kind() == ObjectKind::group) {
      const Point off = static_cast<const Group&>(o).childOffset();
      const Affine ct = t * Affine{1, 0, 0, 1, off.x, off.y};
      for (const auto& c : static_cast<const Group&>(o).children()) self(self, *c, ct);
      return;
    }
    if (o.kind() != ObjectKind::image) return;
    const std::string& file = static_cast<const Image&>(o).file();
    if (!seen.emplace(file, true).second || have(file) || requested(file)) return;
    if (const std::size_t bytes = decodedBytes(file))
      wanted.emplace_back(offScreen(t, o.width(), o.height(), m) ? 1 : 0, bytes, file);
    // (Not a PNG: decoded when drawn, with its log line.)
  };
  // Content units to pixels; the stage's own transform is the identity.
  const Affine toPx{m.scale, 0, 0, m.scale, -m.screenOriginX * m.scale, -m.screenOriginY * m.scale};
  for (const auto& c : display.stage().children()) visit(visit, *c, toPx);
  // Then the smallest first: most pictures for the memory, and the many small ones (cards,
  // buttons, words) are as much of a hitch together as one large backdrop.
  std::stable_sort(wanted.begin(), wanted.end());
  std::size_t used = pendingBytes();
  for (const auto& [where, bytes, file] : wanted) {
    if (used + bytes > room) break;
    used += bytes;
    request(file, bytes);
  }
}

SDL_Surface* PictureLoader::take(const std::string& file, std::string* error) {
  Done d;
  bool found = false;
  {
    std::unique_lock lock(m_);
    // Not yet begun: decoded here at once. Being decoded: waited for.
    if (auto q = std::find(queue_.begin(), queue_.end(), file); q != queue_.end()) queue_.erase(q);
    idle_.wait(lock, [&] { return decoding_ != file; });
    if (auto it = done_.find(file); it != done_.end()) {
      d = std::move(it->second);
      done_.erase(it);
      found = true;
    }
    if (auto p = pending_.find(file); p != pending_.end()) {
      pendingBytes_ -= p->second;
      pending_.erase(p);
    }
  }
  if (!found) d.surface = decode(file, d.error);
  if (!d.surface && error) *error = d.error;
  return d.surface;
}

bool PictureLoader::nextReady(std::string& file) {
  std::lock_guard lock(m_);
  if (done_.empty()) return false;
  file = done_.begin()->first;
  return true;
}

void PictureLoader::settle() {
  std::unique_lock lock(m_);
  idle_.wait(lock, [this] { return queue_.empty() && decoding_.empty(); });
}

}  // namespace engine::sdl
