#include "engine/transition.hpp"

#include <cmath>

#include "engine/log.hpp"
#include "engine/trace.hpp"

namespace engine {

double ease(Easing e, double t) {
  // The exponential curves do not reach 0 and 1 by themselves: inExpo at 0 would give 2^-10, about
  // 0.001.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (e) {
    case Easing::linear: return t;
    case Easing::inExpo: return std::pow(2.0, 10.0 * (t - 1.0));
    case Easing::outExpo: return 1.0 - std::pow(2.0, -10.0 * t);
  }
  return t;
}

const char* easingName(Easing e) {
  switch (e) {
    case Easing::linear: return "linear";
    case Easing::inExpo: return "inExpo";
    case Easing::outExpo: return "outExpo";
  }
  return "linear";
}

const char* propName(Prop p) {
  switch (p) {
    case Prop::x: return "x";
    case Prop::y: return "y";
    case Prop::alpha: return "alpha";
    case Prop::xScale: return "xScale";
    case Prop::yScale: return "yScale";
    case Prop::rotation: return "rotation";
    case Prop::width: return "width";
    case Prop::height: return "height";
  }
  return "?";
}

namespace {

// How a trace row names an object: its name, else its picture, else its kind.
std::string describe(const DisplayObject& o) {
  if (!o.name.empty()) return o.name;
  switch (o.kind()) {
    case ObjectKind::image: return static_cast<const Image&>(o).requestedPath();
    case ObjectKind::text: return "text";
    case ObjectKind::rect: return "rect";
    case ObjectKind::group: return "group";
  }
  return "object";
}

}  // namespace

void Transitions::record(const State& s, const DisplayObject& obj) const {
  if (!trace_ || !trace_->animations()) return;
  std::string in;
  if (obj.name.empty())
    for (const Group* p = obj.parent(); p && p->parent() && in.empty(); p = p->parent()) in = p->name;  // not the stage
  const std::string name = describe(obj);
  for (const auto& c : s.channels) {
    Trace::Fields f{{"name", name}};
    if (!in.empty()) f["in"] = in;
    f["prop"] = propName(c.prop);
    f["from"] = c.from;
    f["to"] = c.to;
    f["ms"] = microsToMs(s.end - s.start);
    f["delay"] = microsToMs(s.start - s.created);
    f["ease"] = easingName(s.easing);
    trace_->emit("tween", f);
  }
}

TransitionHandle Transitions::to(const ObjectPtr& obj, Tween tw) {
  if (!obj || obj->isRemoved()) {
    log::warn("transition on a removed or missing object ignored");
    return {};
  }
  auto s = std::make_shared<State>();
  s->id = nextId_++;
  s->obj = obj;
  s->raw = obj.get();
  s->easing = tw.easing;
  s->onComplete = std::move(tw.onComplete);
  auto add = [&](Prop p, const std::optional<double>& v) {
    if (v && std::isfinite(*v)) s->targets.emplace_back(p, *v);
  };
  add(Prop::x, tw.x);
  add(Prop::y, tw.y);
  add(Prop::alpha, tw.alpha);
  add(Prop::xScale, tw.xScale);
  add(Prop::yScale, tw.yScale);
  add(Prop::rotation, tw.rotation);
  add(Prop::width, tw.width);
  add(Prop::height, tw.height);
  const Micros now = sched_.now();
  s->created = now;
  s->start = now + msToMicros(tw.delay);
  s->end = s->start + msToMicros(tw.time);
  const std::uint64_t id = s->id;
  all_.emplace(id, s);
  byObject_[s->raw].push_back(id);
  if (s->start == now) begin(id);
  else s->startTimer = sched_.at(s->start, [this, id] { begin(id); });
  if (all_.count(id)) s->endTimer = sched_.at(s->end, [this, id] { finish(id); });
  return TransitionHandle{id};
}

bool Transitions::alive(const State& s) const {
  auto o = s.obj.lock();
  return o && !o->isRemoved();
}

void Transitions::begin(std::uint64_t id) {
  auto it = all_.find(id);
  if (it == all_.end()) return;
  State& s = *it->second;
  if (!alive(s)) {
    drop(id);
    return;
  }
  auto o = s.obj.lock();
  for (auto [p, v] : s.targets) s.channels.push_back(Channel{p, o->get(p), v});
  s.started = true;
  record(s, *o);
}

// A higher id means a transition created later. It counts only once it has started, since a
// delayed one has no channels yet.
bool Transitions::overriddenLater(const State& s, Prop prop) const {
  auto bo = byObject_.find(s.raw);
  if (bo == byObject_.end()) return false;
  for (std::uint64_t other : bo->second) {
    if (other <= s.id) continue;
    auto it = all_.find(other);
    if (it == all_.end() || !it->second->started) continue;
    for (const auto& c : it->second->channels)
      if (c.prop == prop) return true;
  }
  return false;
}

void Transitions::finish(std::uint64_t id) {
  auto it = all_.find(id);
  if (it == all_.end()) return;
  std::shared_ptr<State> s = it->second;
  if (!alive(*s)) {
    drop(id);
    return;
  }
  if (!s->started) begin(id);  // a zero-length transition whose start shares its moment
  auto o = s->obj.lock();
  for (const auto& c : s->channels)
    if (!overriddenLater(*s, c.prop)) o->set(c.prop, c.to);
  auto done = std::move(s->onComplete);
  // Dropped before the callback runs, so that the callback can start or cancel transitions on the
  // same object without meeting this one.
  drop(id);
  if (done) done();
}

void Transitions::drop(std::uint64_t id) {
  auto it = all_.find(id);
  if (it == all_.end()) return;
  std::shared_ptr<State> s = it->second;
  sched_.cancel(s->startTimer);
  sched_.cancel(s->endTimer);
  all_.erase(it);
  auto bo = byObject_.find(s->raw);
  if (bo != byObject_.end()) {
    std::erase(bo->second, id);
    if (bo->second.empty()) byObject_.erase(bo);
  }
}

void Transitions::cancel(TransitionHandle h) {
  if (h) drop(h.id);
}

void Transitions::cancelAll(const DisplayObject* obj) {
  auto bo = byObject_.find(obj);
  if (bo == byObject_.end()) return;
  // Copied because drop() erases from this very list, and removes the list once it is empty.
  auto ids = bo->second;
  for (auto id : ids) drop(id);
}

void Transitions::update(Micros now) {
  std::vector<std::uint64_t> dead;
  for (auto& [id, s] : all_) {
    if (!s->started) continue;
    auto o = s->obj.lock();
    if (!o || o->isRemoved()) {
      dead.push_back(id);
      continue;
    }
    if (now >= s->end || now <= s->start) continue;  // the end is set exactly by its own event
    const double t = static_cast<double>(now - s->start) / static_cast<double>(s->end - s->start);
    const double k = ease(s->easing, t);
    for (const auto& c : s->channels) o->set(c.prop, c.from + (c.to - c.from) * k);
  }
  // Dropped after the loop because drop() erases from all_, which would invalidate the loop's
  // iterator.
  for (auto id : dead) drop(id);
}

}  // namespace engine
