#pragma once
// Decodes pictures on a worker thread before they are drawn. The window's renderer asks for
// every picture the display list holds that it has not yet got (the screens are made long
// before they show), as far as its texture budget allows, and takes the decoded pixels when it
// draws them; a picture that is not ready by then is decoded at once, as before.

#include <SDL2/SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/metrics.hpp"

namespace engine {
class Display;
}

namespace engine::sdl {

// Whether a w x h picture centred under a transform (content units to pixels) lies wholly off
// the screen.
bool offScreen(const Affine& px, double w, double h, const ScreenMetrics& m);

class PictureLoader {
 public:
  PictureLoader();
  ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // Decodes a picture file ahead; `bytes` is what it takes decoded.
  void request(const std::string& file, std::size_t bytes);
  // Asks for the pictures under the stage (shown or not) that `have` says are not there yet,
  // those standing on the screen before those off it, and of each the smallest first, as far
  // as `room` bytes allow.
  void requestFrom(const Display& display, std::size_t room, const std::function<bool(const std::string&)>& have);
  // The decoded picture (the caller owns it): ready, waited for, or decoded here. Null when it
  // cannot be decoded (with the reason in `error`).
  SDL_Surface* take(const std::string& file, std::string* error = nullptr);
  // A picture decoded ahead and not yet taken, if any.
  bool nextReady(std::string& file);
  std::size_t pendingBytes() const;
  bool requested(const std::string& file) const;
  // Waits until nothing is left to decode (tests).
  void settle();
  // How many pictures the worker has decoded so far (tests).
  std::size_t decodedCount() const;

  // Width x height x 4 of a PNG file, read from its header (cached); 0 when it is not one.
  std::size_t decodedBytes(const std::string& file);

 private:
  void work();
  static SDL_Surface* decode(const std::string& file, std::string& error);

  mutable std::mutex m_;
  std::condition_variable wake_, idle_;
  std::deque<std::string> queue_;
  std::string decoding_;
  struct Done {
    SDL_Surface* surface = nullptr;
    std::string error;
  };
  std::map<std::string, Done> done_;
  std::unordered_map<std::string, std::size_t> pending_;  // asked for and not taken: bytes
  std::size_t pendingBytes_ = 0;
  std::size_t decodedCount_ = 0;
  std::unordered_map<std::string, std::size_t> sizes_;
  bool quit_ = false;
  std::thread worker_;
};

}  // namespace engine::sdl
