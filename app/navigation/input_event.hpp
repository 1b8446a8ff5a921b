#pragma once
// One event record for the handlers that take both touches and keys: a touch (with the touched
// object), a raw key event or a posted "onFTVKey" event.

#include <string>

#include "engine/events.hpp"

namespace zintara {

struct InputEvent {
  std::string name;       // "touch", "key" or "onFTVKey"
  std::string phase;      // touches: "began", "moved", "ended", "cancelled"; keys: "down", "up", "began", "ended"
  std::string keyName;    // empty for a touch
  int nativeKeyCode = 0;
  engine::DisplayObject* target = nullptr;  // the touched object (touches only)
  double x = 0, y = 0;

  bool isKey() const { return name != "touch"; }

  static InputEvent fromTouch(const engine::TouchEvent& t) {
    InputEvent e;
    e.name = "touch";
    e.phase = engine::toString(t.phase);
    e.target = t.target;
    e.x = t.x;
    e.y = t.y;
    return e;
  }
  static InputEvent fromKey(const engine::KeyEvent& k) {
    InputEvent e;
    e.name = k.name;
    e.phase = k.phase;
    e.keyName = k.keyName;
    e.nativeKeyCode = k.nativeKeyCode;
    return e;
  }
};

// Select keys: "buttonA", "a", "enter", "numPadEnter", "space".
bool isKeyButtonSelect(const std::string& keyName);
// Back keys: "buttonB", "back", "b", "deleteBack".
bool isKeyButtonBack(const std::string& keyName);

}  // namespace zintara
