#include "sdl/picture_loader.hpp"

#include <SDL2/SDL_image.h>

#include <algorithm>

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

bool PictureLoader::requested(const std::string& file) const {
  std::lock_guard lock(m_);
  return pending_.count(file) != 0;
}

std::size_t PictureLoader::pendingBytes() const {
  std::lock_guard lock(m_);
  return pendingBytes_;
}

void PictureLoader::requestFrom(const Display& display, std::size_t room,
                                const std::function<bool(const std::string&)>& have) {
  std::vector<std::pair<std::size_t, std::string>> wanted;
  std::unordered_map<std::string, bool> seen;
  auto visit = [&](auto&& self, const DisplayObject& o) -> void {
    if (o.kind() == ObjectKind::group) {
      for (const auto& c : static_cast<const Group&>(o).children()) self(self, *c);
      return;
    }
    if (o.kind() != ObjectKind::image) return;
    const std::string& file = static_cast<const Image&>(o).file();
    if (!seen.emplace(file, true).second || have(file) || requested(file)) return;
    if (const std::size_t bytes = decodedBytes(file)) wanted.emplace_back(bytes, file);
    // (Not a PNG: decoded when drawn, with its log line.)
  };
  visit(visit, display.stage());
  // The smallest first: most pictures for the memory, and the many small ones (cards, buttons,
  // words) are as much of a hitch together as one large backdrop.
  std::stable_sort(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t used = pendingBytes();
  for (const auto& [bytes, file] : wanted) {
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
