#pragma once
// Transitions move display-object properties to target values over time.
//  - Start values are read when the delay ends (at once when there is no delay).
//  - The object is updated at every frame and lands exactly on the end values at the end
//    time; then the completion is called.
//  - Two transitions on one property both run; the one created later wins.
//  - A transition that changes nothing still takes its full time.
//  - Cancelling takes effect at once and calls no completion; removing an object cancels its
//    transitions and its descendants' silently.
//  - With the trace's animation rows on, every transition writes one "tween" row per property
//    as it starts (trace.hpp).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/display.hpp"
#include "engine/scheduler.hpp"

namespace engine {

enum class Easing { linear, inExpo, outExpo };

double ease(Easing e, double t);
const char* easingName(Easing e);
const char* propName(Prop p);

class Trace;

// Fields are given in this order with designated initialisers, e.g.
//   transitions.to(logo, {.time = 1100, .alpha = 1});
struct Tween {
  double time = 500;  // ms
  double delay = 0;   // ms
  Easing easing = Easing::linear;
  std::optional<double> x, y, alpha, xScale, yScale, rotation, width, height;
  std::function<void()> onComplete;
};

struct TransitionHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(TransitionHandle, TransitionHandle) = default;
};

class Transitions {
 public:
  explicit Transitions(Scheduler& s, Trace* trace = nullptr) : sched_(s), trace_(trace) {}

  TransitionHandle to(const ObjectPtr& obj, Tween tw);
  // Cancels one transition; stale or empty handles do nothing.
  void cancel(TransitionHandle h);
  // Cancels every transition of an object.
  void cancelAll(const DisplayObject* obj);
  bool isRunning(TransitionHandle h) const { return all_.count(h.id) > 0; }
  std::size_t count() const { return all_.size(); }

  // Steps every started transition to the frame time (called by the engine at each frame).
  void update(Micros now);

 private:
  struct Channel {
    Prop prop;
    double from = 0, to = 0;
  };
  struct State {
    std::uint64_t id;
    std::weak_ptr<DisplayObject> obj;
    const DisplayObject* raw = nullptr;
    Micros created = 0, start = 0, end = 0;
    Easing easing = Easing::linear;
    std::vector<Channel> channels;
    std::vector<std::pair<Prop, double>> targets;
    std::function<void()> onComplete;
    bool started = false;
    TimerHandle startTimer, endTimer;
  };

  void begin(std::uint64_t id);
  void finish(std::uint64_t id);
  bool alive(const State& s) const;
  // Whether a transition created after `id` drives `prop` of the same object now.
  bool overriddenLater(const State& s, Prop prop) const;
  void drop(std::uint64_t id);
  void record(const State& s, const DisplayObject& obj) const;

  Scheduler& sched_;
  Trace* trace_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::shared_ptr<State>> all_;  // ordered by creation
  std::unordered_map<const DisplayObject*, std::vector<std::uint64_t>> byObject_;
};

}  // namespace engine
