#include "engine/scheduler.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/trace.hpp"

namespace engine {

TimerHandle Scheduler::schedule(std::shared_ptr<Timer> t) {
  const std::uint64_t id = nextId_++;
  queue_.push(Entry{t->due, t->seq, id});
  timers_.emplace(id, std::move(t));
  return TimerHandle{id};
}

TimerHandle Scheduler::at(Micros due, Callback fn) {
  auto t = std::make_shared<Timer>();
  t->fn = std::move(fn);
  t->seq = nextSeq_++;
  t->start = now_;
  // A due time in the past becomes now, so the callback still runs.
  t->due = std::max(due, now_);
  return schedule(std::move(t));
}

void Scheduler::record(const Timer& t, bool repeating) const {
  if (t.label.empty() || !trace_ || !trace_->animations()) return;
  Trace::Fields f{{"label", t.label}, {"ms", repeating ? t.periodMs : microsToMs(t.due - t.start)}};
  if (repeating) f["count"] = t.count;
  trace_->emit("timer", f);
}

TimerHandle Scheduler::after(double ms, Callback fn, std::string_view label) {
  TimerHandle h = at(now_ + msToMicros(ms), std::move(fn));
  if (!label.empty()) {
    Timer& t = *timers_.at(h.id);
    t.label = label;
    record(t, false);
  }
  return h;
}

TimerHandle Scheduler::every(double periodMs, int count, Callback fn, std::string_view label) {
  auto t = std::make_shared<Timer>();
  t->fn = std::move(fn);
  t->seq = nextSeq_++;
  t->start = now_;
  t->periodMs = std::isfinite(periodMs) && periodMs > 0 ? periodMs : 0;
  t->period = std::max<Micros>(1, msToMicros(t->periodMs));
  t->count = count;
  t->due = now_ + msToMicros(t->periodMs);
  t->label = label;
  record(*t, true);
  return schedule(std::move(t));
}

bool Scheduler::cancel(TimerHandle h) {
  if (!h) return false;
  auto it = timers_.find(h.id);
  if (it == timers_.end()) return false;
  if (!it->second->label.empty() && trace_ && trace_->animations())
    trace_->emit("timerCancel", {{"label", it->second->label}});
  timers_.erase(it);
  return true;
}

bool Scheduler::isPending(TimerHandle h) const { return h && timers_.count(h.id) > 0; }

int Scheduler::ticks(TimerHandle h) const {
  auto it = timers_.find(h.id);
  return it == timers_.end() ? 0 : it->second->done;
}

std::optional<Micros> Scheduler::nextDue() {
  while (!queue_.empty()) {
    const Entry& top = queue_.top();
    auto it = timers_.find(top.id);
    if (it != timers_.end() && it->second->due == top.due) return top.due;
    queue_.pop();  // cancelled, or a stale entry of a rescheduled timer
  }
  return std::nullopt;
}

void Scheduler::runOne(const Entry& e) {
  auto it = timers_.find(e.id);
  if (it == timers_.end() || it->second->due != e.due) return;
  std::shared_ptr<Timer> t = it->second;  // keeps the callback alive if it cancels itself
  const bool repeating = t->period > 0;
  t->done++;
  // A count of zero or less repeats until cancelled.
  const bool last = !repeating || (t->count > 0 && t->done >= t->count);
  // The timer is erased or booked again before its callback runs, so the callback can cancel its
  // own next tick.
  if (last) {
    timers_.erase(it);
  } else {
    // Tick k is due at start + k * period, but never in the frame of the previous tick.
    const Micros exact = t->start + static_cast<Micros>(std::llround(t->periodMs * 1000.0 * (t->done + 1)));
    // Counting from the start keeps rounding errors from adding up: at 33.3 ms the third tick is
    // due at start + 99,900 microseconds. A timer that has fallen behind catches up by at most one
    // tick per frame.
    t->due = std::max(exact, nextFrameAfter(now_));
    queue_.push(Entry{t->due, t->seq, e.id});
  }
  ++depth_;
  try {
    if (t->fn) t->fn();
  } catch (const std::exception& ex) {
    if (onError_) onError_(ex.what());
  } catch (...) {
    if (onError_) onError_("unknown exception");
  }
  --depth_;
}

void Scheduler::advanceTo(Micros t) {
  while (true) {
    auto due = nextDue();
    if (!due || *due > t) break;
    Entry e = queue_.top();
    queue_.pop();
    // The callback sees its own due time as now, not the target time. Timers it books up to t
    // still run in this call.
    now_ = std::max(now_, e.due);
    runOne(e);
  }
  now_ = std::max(now_, t);
}

}  // namespace engine
