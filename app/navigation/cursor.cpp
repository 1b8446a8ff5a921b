// The cursor hand's moves, and the key rules every handler shares.

#include "start/app.hpp"

namespace zintara {

bool isKeyButtonSelect(const std::string& k) {
  return k == "buttonA" || k == "a" || k == "enter" || k == "numPadEnter" || k == "space";
}

bool isKeyButtonBack(const std::string& k) { return k == "buttonB" || k == "back" || k == "b" || k == "deleteBack"; }

void App::setCursorX(double x, bool force) {
  if (!g.cursor) return;
  if (!g.G_isHideNativeCursor || g.buttonsActive || force) {
    g.G_isMouseMode = false;
    g.cursor->x = x;
  }
}

void App::setCursorY(double y, bool force) {
  if (!g.cursor) return;
  if (!g.G_isHideNativeCursor || g.buttonsActive || force) {
    g.G_isMouseMode = false;
    g.cursor->y = y;
  }
}

bool App::isInputAccepted(const InputEvent& ev) const {
  if (!g.buttonsActive) return false;
  // A touch as it begins (and a posted key event as it begins), or a key as it goes down.
  if (ev.phase == "began") return true;
  return ev.isKey() && ev.phase == "down" && ev.keyName != "menu";
}

bool App::isSelectInput(const InputEvent& ev) const {
  if (!ev.isKey()) return true;
  return isKeyButtonSelect(ev.keyName) || (myData.isFireTV && ev.keyName == "select");
}

void App::mouseListener(const engine::MouseEvent& m) {
  // The hand is made only after the logo; a pointer moved before then changes nothing.
  if (!g.cursor) return;
  g.G_isMouseMode = true;
  // A fade-out that a screen started while keys drove the hand would take it away from under
  // the pointer. (A fade-in may go on: it ends shown, and may open the input gate.)
  e.transitions().cancel(g.cursorFadeOut);
  g.cursor->alpha = 1;
  g.cursor->toFront();  // the parental gate stays above it
  // The hand's fingertip sits on the pointer: its centre lies 0.4 of its size right of and
  // below it. A click is a touch for what lies under it, and leaves the hand where it is.
  if (m.clickCount == 0) {
    g.cursor->x = m.x + 0.4 * g.cursor->width();
    g.cursor->y = m.y + 0.4 * g.cursor->height();
  }
}

void App::hideCursorHand() {
  e.transitions().cancel(g.cursorTrans);
  fadeCursorOut();
}

void App::fadeCursorOut() {
  if (g.cursor && !handFollowsMouse())
    g.cursorFadeOut = e.transitions().to(g.cursor, {.time = 400, .easing = engine::Easing::outExpo, .alpha = 0});
}

}  // namespace zintara
