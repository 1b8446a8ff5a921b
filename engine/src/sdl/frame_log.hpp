#pragma once
// A record of every turn of the window's loop, for the replay benchmark (bench/replay.py):
// when $ZINTARA_FRAME_LOG names a file, one JSON object a line:
//   {"ev":"window","renderer":NAME,"w":W,"h":H}                      once, when drawing starts
//   {"t":T,"mono":M,"cpu":C,"frames":F,"drawn":D,"px":P,"draw":MS,"tex":K,"scaled":S}
//                                                                     each loop turn that ran a frame
// T is engine ms; M the monotonic clock in ms (CLOCK_MONOTONIC, as Python's time.monotonic());
// C the CPU time of the process so far in ms (all threads); F the frames of engine time the turn
// ran; D 1 when it drew and presented, 0 when nothing had changed; P the pixels redrawn; MS the
// time spent drawing and presenting; K and S the KiB held in pictures' and words' textures and
// in pictures stretched to their drawn size (what the renderer's budgets bound).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace engine::sdl {

class FrameLog {
 public:
  // Opens $ZINTARA_FRAME_LOG, if set; otherwise every call does nothing.
  FrameLog();
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  bool on() const { return file_ != nullptr; }
  void window(const std::string& renderer, int w, int h);
  void turn(double engineMs, std::int64_t frames, bool drawn, std::int64_t pixels, double drawMs,
            std::size_t textureBytes, std::size_t scaledBytes);

  // The monotonic clock in ms.
  static double monotonicMs();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace engine::sdl
