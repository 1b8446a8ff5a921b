/*
 * Stamps key, mouse and touch events with the scheduler's time in milliseconds and routes them to
 * listeners. A touch goes to the object that has the focus for its id, or else to the display's
 * candidates, topmost first, until one handles it.
 */
#include "engine/input.hpp"

#include "engine/scheduler.hpp"
#include "engine/stage.hpp"

namespace engine {

bool Input::key(KeyEvent& e) {
  e.time = microsToMs(sched_.now());
  if (onKey) onKey(e);
  return keys_.dispatch(e);
}

bool Input::post(KeyEvent& e) {
  // A time already set by the caller is kept; only zero is filled in.
  if (e.time == 0) e.time = microsToMs(sched_.now());
  auto it = named_.find(e.name);
  if (it == named_.end()) return false;
  return it->second.dispatch(e);
}

bool Input::mouse(MouseEvent& e) {
  e.time = microsToMs(sched_.now());
  return mouse_.dispatch(e);
}

bool Input::touch(TouchPhase phase, double x, double y, int id) {
  TouchEvent e;
  e.phase = phase;
  e.x = x;
  e.y = y;
  e.id = id;
  e.time = microsToMs(sched_.now());
  // The start point is kept until the touch ends, so later phases can report it. A touch that was
  // never seen to begin uses its current position.
  if (phase == TouchPhase::began) touchStart_[id] = {x, y};
  auto start = touchStart_.find(id);
  if (start != touchStart_.end()) {
    e.xStart = start->second.first;
    e.yStart = start->second.second;
  } else {
    e.xStart = x;
    e.yStart = y;
  }
  if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) touchStart_.erase(id);

  // The focused object's answer is final: even if it returns false, no other object is offered the
  // touch.
  if (auto f = display_.focus(id)) return f->deliverTouch(e);
  for (const auto& obj : display_.touchCandidates({x, y})) {
    // An earlier listener may have hidden or removed what lies beneath.
    if (!obj->isShown()) continue;
    if (obj->deliverTouch(e)) return true;
  }
  return false;
}

}  // namespace engine
