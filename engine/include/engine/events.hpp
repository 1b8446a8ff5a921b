#pragma once
// Input events as the app sees them. Positions are in content units.

#include <string>

#include "engine/time.hpp"

namespace engine {

class DisplayObject;

enum class TouchPhase { began, moved, ended, cancelled };

const char* toString(TouchPhase p);

struct TouchEvent {
  TouchPhase phase = TouchPhase::began;
  double x = 0, y = 0;            // where the touch is now
  double xStart = 0, yStart = 0;  // where it began
  int id = 0;                     // which finger (0 for the mouse)
  DisplayObject* target = nullptr;  // the object whose listener is being called
  double time = 0;                // engine milliseconds
};

// A key event. The same record carries raw key events (name "key", phases "down"/"up") and
// custom named key events posted by the app (e.g. "onFTVKey", phases "began"/"ended"). A key
// listener may rename the key in place (`keyName`) for the listeners after it.
struct KeyEvent {
  std::string name = "key";
  std::string keyName;
  int nativeKeyCode = 0;
  std::string phase = "down";
  bool isShiftDown = false;
  bool isCtrlDown = false;
  bool isAltDown = false;
  bool isCommandDown = false;
  std::string descriptor;
  double time = 0;  // engine milliseconds
};

// A mouse event: clickCount is 0 for a plain move.
struct MouseEvent {
  double x = 0, y = 0;
  int clickCount = 0;
  bool isPrimaryButtonDown = false;
  bool isSecondaryButtonDown = false;
  double time = 0;
};

}  // namespace engine
