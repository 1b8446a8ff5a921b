/*
 * Writes one JSON line per event to a file named by the environment. The constructor decides once
 * whether logging is on; with file_ null, window() and turn() return at once.
 */
#include "sdl/frame_log.hpp"

#include <time.h>

#include <cstdlib>

#include "engine/json.hpp"
#include "engine/log.hpp"

namespace engine::sdl {

namespace {

double clockMs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  // Seconds and nanoseconds join into milliseconds: 2 s and 500,000 ns give 2000.5.
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

FrameLog::FrameLog() {
  const char* path = std::getenv("ZINTARA_FRAME_LOG");
  // A variable that is set but empty counts as unset.
  if (!path || !*path) return;
  file_ = std::fopen(path, "w");
  if (!file_) log::warn(std::string("cannot write the frame log ") + path);
}

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

double FrameLog::monotonicMs() { return clockMs(CLOCK_MONOTONIC); }

void FrameLog::window(const std::string& renderer, int w, int h) {
  if (!file_) return;
  // The renderer's name is free text, so the encoder does the quoting and escaping.
  const std::string line = encodeJson(Json{{"ev", "window"}, {"renderer", renderer}, {"w", w}, {"h", h}});
  std::fprintf(file_, "%s\n", line.c_str());
}

// Byte counts are shifted down to whole KiB: 1535 is written as 1.
void FrameLog::turn(double engineMs, std::int64_t frames, bool drawn, std::int64_t pixels, double drawMs,
                    std::size_t textureBytes, std::size_t scaledBytes) {
  if (!file_) return;
  // Written by hand: this runs every frame, and the buffer goes out in large blocks.
  std::fprintf(file_, "{\"t\":%.3f,\"mono\":%.3f,\"cpu\":%.3f,\"frames\":%lld,\"drawn\":%d,\"px\":%lld,\"draw\":%.3f,\"tex\":%zu,\"scaled\":%zu}\n",
               engineMs, monotonicMs(), clockMs(CLOCK_PROCESS_CPUTIME_ID), static_cast<long long>(frames),
               drawn ? 1 : 0, static_cast<long long>(pixels), drawMs, textureBytes >> 10, scaledBytes >> 10);
}

}  // namespace engine::sdl
