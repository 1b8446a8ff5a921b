#pragma once
// Engine time: an integer count of microseconds since the app started.
// Frames run at 60 Hz of engine time: frame n is at floor(n * 1,000,000 / 60) us.

#include <cmath>
#include <cstdint>

namespace engine {

using Micros = std::int64_t;

inline constexpr int kFramesPerSecond = 60;

// Time of frame n.
constexpr Micros frameTime(std::int64_t n) { return n * 1'000'000 / kFramesPerSecond; }

// Index of the first frame at or after t (t >= 0).
constexpr std::int64_t firstFrameAtOrAfter(Micros t) {
  // frameTime(n) >= t  <=>  n * 1e6 / 60 >= t  <=>  n >= ceil(t * 60 / 1e6)
  return (t * kFramesPerSecond + 999'999) / 1'000'000;
}

// Time of the first frame strictly after t.
constexpr Micros nextFrameAfter(Micros t) { return frameTime(firstFrameAtOrAfter(t + 1)); }

// Milliseconds (possibly fractional) to microseconds, rounded to the nearest microsecond.
inline Micros msToMicros(double ms) {
  if (!(ms > 0)) return 0;  // negative, zero and NaN delays all mean "now"
  return static_cast<Micros>(std::llround(ms * 1000.0));
}

inline double microsToMs(Micros t) { return static_cast<double>(t) / 1000.0; }

}  // namespace engine
