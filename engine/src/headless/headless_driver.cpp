// The headless driver: engine time runs as fast as it can, except while a network request is
// in flight, when it follows the real clock so that answers (and time-outs) come at realistic
// engine times.

#include <algorithm>
#include <chrono>

#include "engine/driver.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace engine {

void runUntil(Engine& e, Micros target) {
  using Clock = std::chrono::steady_clock;
  auto lastReal = Clock::now();
  while (!e.native().exitRequested()) {
    e.deliverNetwork();
    if (e.net().inFlight() && e.now() < target) {
      e.net().waitForAnswer(std::chrono::milliseconds(2));
      const auto real = Clock::now();
      const Micros elapsed = std::chrono::duration_cast<std::chrono::microseconds>(real - lastReal).count();
      lastReal = real;
      e.advanceTo(std::min(target, e.now() + std::max<Micros>(elapsed, 1)));
      continue;
    }
    const auto next = e.timers().nextDue();
    if (!next || *next > target) {
      e.advanceTo(target);
      break;
    }
    e.advanceTo(std::max(*next, e.now()));
    lastReal = Clock::now();
  }
}

int runHeadless(Engine& e, const RunOptions& opts) {
  double lastScripted = 0;
  if (!opts.script.empty() && !loadScript(e, opts.script, &lastScripted)) return 2;
  auto shots = opts.screenshots;
  std::sort(shots.begin(), shots.end(), [](const Screenshot& a, const Screenshot& b) { return a.ms < b.ms; });
  double endMs = 10000;
  if (opts.runMs) {
    endMs = *opts.runMs;
  } else if (!opts.script.empty() || !shots.empty()) {
    endMs = std::max(lastScripted, shots.empty() ? 0.0 : shots.back().ms) + 1000;
  }
  const Micros end = msToMicros(endMs);
  int rc = 0;
  for (const Screenshot& s : shots) {
    const Micros at = msToMicros(s.ms);
    if (at > end) {
      log::warn("screenshot at " + std::to_string(s.ms) + " ms is after the end of the run");
      continue;
    }
    runUntil(e, at);
    if (e.native().exitRequested()) break;
    if (!saveScreenshot(e, s.file)) rc = 2;  // an output that cannot be written, as a bad flag
  }
  runUntil(e, end);
  return rc;
}

}  // namespace engine
