#pragma once
// The scheduler runs everything that happens at a moment of engine time: one-shot and
// repeating timers, transition steps, frames and scripted input. Everything due is run in
// order of (due time, order of creation); a callback scheduled for "now" runs after the
// current callback returns, never inside it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/time.hpp"

namespace engine {

class Trace;

// A handle to a timer. A default handle refers to nothing; cancelling it, or a handle whose
// timer has run out, does nothing.
struct TimerHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(TimerHandle, TimerHandle) = default;
};

class Scheduler {
 public:
  using Callback = std::function<void()>;

  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  Micros now() const { return now_; }

  // One-shot timer `ms` milliseconds from now (fractions allowed; 0 means after the current
  // callback). A label names the timer in the trace's animation rows (see trace.hpp).
  TimerHandle after(double ms, Callback fn, std::string_view label = {});
  // One-shot at an exact engine time (not before now).
  TimerHandle at(Micros due, Callback fn);
  // Repeating timer: tick k is due at start + k * period, but a timer never ticks twice in one
  // frame: a tick that falls before the first frame after the previous tick waits for that
  // frame. `count` ticks in all; 0 or less means for ever.
  TimerHandle every(double periodMs, int count, Callback fn, std::string_view label = {});

  // Cancels at once, also a timer already due in this step or the one now running.
  // Returns whether anything was cancelled.
  bool cancel(TimerHandle h);
  bool isPending(TimerHandle h) const;
  // Ticks a repeating timer has run so far (0 for unknown handles).
  int ticks(TimerHandle h) const;

  // Runs everything due up to and including t, then sets the clock to t.
  void advanceTo(Micros t);
  // Due time of the earliest pending entry.
  std::optional<Micros> nextDue();
  std::size_t pendingCount() const { return timers_.size(); }
  bool running() const { return depth_ > 0; }

  // Called with every exception a callback lets out; the scheduler then goes on.
  void setErrorHandler(std::function<void(const char*)> fn) { onError_ = std::move(fn); }
  // Where labelled timers are recorded (null: nowhere).
  void setTrace(Trace* trace) { trace_ = trace; }

 private:
  struct Timer {
    Callback fn;
    std::uint64_t seq = 0;   // creation order
    Micros start = 0;
    Micros period = 0;       // 0 for one-shot
    double periodMs = 0;
    int count = 1;           // ticks in all (<= 0: for ever)
    int done = 0;            // ticks run
    Micros due = 0;          // the next run
    std::string label;       // empty: not recorded
  };
  struct Entry {
    Micros due;
    std::uint64_t seq;
    std::uint64_t id;
    bool operator>(const Entry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };

  TimerHandle schedule(std::shared_ptr<Timer> t);
  void record(const Timer& t, bool repeating) const;
  void runOne(const Entry& e);

  Micros now_ = 0;
  std::uint64_t nextId_ = 1;
  std::uint64_t nextSeq_ = 1;
  int depth_ = 0;
  std::unordered_map<std::uint64_t, std::shared_ptr<Timer>> timers_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue_;
  std::function<void(const char*)> onError_;
  Trace* trace_ = nullptr;
};

}  // namespace engine
