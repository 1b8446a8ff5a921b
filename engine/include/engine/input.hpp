#pragma once
// Input dispatch: touches to display objects, keys and named events to listeners, mouse
// events to mouse listeners.
//
// Touches go to the topmost shown object under the point that has a touch listener; when its
// listener does not claim the touch, the next such object beneath gets it.
// Key listeners are called in registration order, and every one of them hears the key; a
// listener may rename the key in place for the listeners after it. One that returns true
// claims the key: the system takes no action of its own for it (a claimed back key never
// leaves the app), but the app's later listeners still get it, so that a key module can map
// and claim a key and the game's handlers on the same events still act on it. Named events
// (posted by the app) are dispatched at once, before `post` returns, in the same way.
// Listeners are known by name: adding one that is already there does nothing, and one removed
// during a dispatch gets no further call from it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/events.hpp"

namespace engine {

class Display;
class Scheduler;

template <class... Args>
class NamedListeners {
 public:
  using Fn = std::function<bool(Args&...)>;

  // False when a listener of that name is already there (it is kept as it was).
  bool add(std::string name, Fn fn) {
    for (const auto& l : list_)
      if (l.name == name) return false;
    list_.push_back({std::move(name), std::move(fn), nextId_++});
    return true;
  }
  bool remove(std::string_view name) {
    for (auto it = list_.begin(); it != list_.end(); ++it)
      if (it->name == name) {
        list_.erase(it);
        return true;
      }
    return false;
  }
  bool has(std::string_view name) const {
    for (const auto& l : list_)
      if (l.name == name) return true;
    return false;
  }
  std::size_t size() const { return list_.size(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& l : list_) out.push_back(l.name);
    return out;
  }
  void clear() { list_.clear(); }

  // Calls the listeners present when the dispatch began, in order, skipping any removed on
  // the way; returns whether one of them claimed the event.
  bool dispatch(Args&... args) {
    std::vector<std::pair<std::uint64_t, Fn>> snapshot;
    snapshot.reserve(list_.size());
    for (const auto& l : list_) snapshot.emplace_back(l.id, l.fn);
    bool claimed = false;
    for (auto& [id, fn] : snapshot) {
      if (!contains(id)) continue;
      if (fn && fn(args...)) claimed = true;
    }
    return claimed;
  }

 private:
  struct Entry {
    std::string name;
    Fn fn;
    std::uint64_t id;
  };
  bool contains(std::uint64_t id) const {
    for (const auto& l : list_)
      if (l.id == id) return true;
    return false;
  }
  std::vector<Entry> list_;
  std::uint64_t nextId_ = 1;
};

class Input {
 public:
  using KeyListener = std::function<bool(KeyEvent&)>;
  using MouseListener = std::function<bool(MouseEvent&)>;

  Input(Display& display, Scheduler& scheduler) : display_(display), sched_(scheduler) {}

  // Raw key events.
  bool addKeyListener(std::string name, KeyListener fn) { return keys_.add(std::move(name), std::move(fn)); }
  bool removeKeyListener(std::string_view name) { return keys_.remove(name); }
  bool hasKeyListener(std::string_view name) const { return keys_.has(name); }
  // Delivers a raw key event to every listener; returns whether one claimed it (so that the
  // system takes no action of its own).
  bool key(KeyEvent& e);

  // Named events ("onFTVKey").
  bool addEventListener(const std::string& event, std::string name, KeyListener fn) {
    return named_[event].add(std::move(name), std::move(fn));
  }
  bool removeEventListener(const std::string& event, std::string_view name) {
    auto it = named_.find(event);
    return it != named_.end() && it->second.remove(name);
  }
  bool hasEventListener(const std::string& event, std::string_view name) const {
    auto it = named_.find(event);
    return it != named_.end() && it->second.has(name);
  }
  // Dispatches at once to every listener of e.name; returns whether one claimed it.
  bool post(KeyEvent& e);

  // Mouse moves and clicks.
  bool addMouseListener(std::string name, MouseListener fn) { return mouse_.add(std::move(name), std::move(fn)); }
  bool removeMouseListener(std::string_view name) { return mouse_.remove(name); }
  bool mouse(MouseEvent& e);

  // A touch at a content point. Returns whether an object claimed it.
  bool touch(TouchPhase phase, double x, double y, int id = 0);
  // A touch that begins and ends at one point.
  void tap(double x, double y, int id = 0) {
    touch(TouchPhase::began, x, y, id);
    touch(TouchPhase::ended, x, y, id);
  }

  // Called with every event delivered (used by the trace and by tests).
  std::function<void(const KeyEvent&)> onKey;

 private:
  Display& display_;
  Scheduler& sched_;
  NamedListeners<KeyEvent> keys_;
  std::map<std::string, NamedListeners<KeyEvent>> named_;
  NamedListeners<MouseEvent> mouse_;
  std::map<int, std::pair<double, double>> touchStart_;
};

}  // namespace engine
