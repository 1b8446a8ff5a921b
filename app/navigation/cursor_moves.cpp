// The arrows in remote mode: they move the focus and the hand over the select buttons, the six
// cards and the three live slots of the whack game. Select keys press the focused control in
// the dispatcher and the card handler, and back keys are the dispatcher's.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

namespace {

bool isArrow(const std::string& k) { return k == "left" || k == "right" || k == "up" || k == "down"; }

// A focus that names a number from 1 to `last`, else 0.
int focusNumber(const std::string& focus, int last) {
  if (focus.size() != 1 || focus[0] < '1' || focus[0] > '9') return 0;
  const int n = focus[0] - '0';
  return n <= last ? n : 0;
}

int nextSlot(int s) { return s % 3 + 1; }
int previousSlot(int s) { return (s + 1) % 3 + 1; }

}  // namespace

void App::attachMenuCursorKeys() {
  auto listener = [this](engine::KeyEvent& k) {
    trackMenuCursor(InputEvent::fromKey(k));
    return false;
  };
  if (version.appStore == "Ouya") e.input().addKeyListener("trackMenuCursor", listener);
  else e.input().addEventListener("onFTVKey", "trackMenuCursor", listener);
}

void App::detachMenuCursorKeys() {
  e.input().removeKeyListener("trackMenuCursor");
  e.input().removeEventListener("onFTVKey", "trackMenuCursor");
}

void App::attachGameKeys() {
  auto moves = [this](engine::KeyEvent& k) {
    trackCursor(InputEvent::fromKey(k));
    return false;
  };
  auto picks = [this](engine::KeyEvent& k) {
    touched(InputEvent::fromKey(k));
    return false;
  };
  if (version.appStore == "Ouya") {
    e.input().addKeyListener("trackCursor", moves);
    e.input().addKeyListener("touched", picks);
  } else if (myData.isFireTV) {
    e.input().addEventListener("onFTVKey", "trackCursor", moves);
    e.input().addEventListener("onFTVKey", "touched", picks);
  }
}

void App::detachGameKeys() {
  for (const char* name : {"trackCursor", "touched"}) {
    e.input().removeKeyListener(name);
    e.input().removeEventListener("onFTVKey", name);
  }
}

void App::trackMenuCursor(const InputEvent& ev) {
  if (!isInputAccepted(ev) || !isArrow(ev.keyName)) return;
  // The title has the play arrow alone: nothing to move to.
  if (g.currentState != "select") return;
  if (ev.keyName != "left" && ev.keyName != "right") return;
  // Two buttons: either arrow goes to the other one.
  const bool toColors = g.currentCursorSelect == "shapes";
  g.currentCursorSelect = toColors ? "colors" : "shapes";
  if (const auto& button = toColors ? g.colorsSelectButton : g.shapesSelectButton) {
    setCursorX(button->x + 68);
    setCursorY(button->y + 32);
  }
  playReservedChannel(g.shakeSound, takeAlternateChannel(g.currentCursorChannel));
}

void App::trackCursor(const InputEvent& ev) {
  if (ev.isKey() && isKeyButtonSelect(ev.keyName) && g.G_isMouseMode) return;
  if (!isInputAccepted(ev) || !isArrow(ev.keyName)) return;
  const std::string& k = ev.keyName;
  auto moveHandTo = [this](const AnswerCard& c) {
    setCursorX(c.group->x + 30);
    setCursorY(c.group->y + 30);
  };

  if (g.gameType == "choice") {
    int focus = focusNumber(g.currentCursorSelect, 6);
    // Up and down have nowhere to go in one row; a focus off the cards takes no step.
    if (focus != 0 && (k == "left" || k == "right")) {
      // Skip picked cards; with every card picked the focus comes back where it began.
      for (int step = 0; step < 6; ++step) {
        focus = k == "right" ? focus % 6 + 1 : (focus + 4) % 6 + 1;
        g.currentCursorSelect = std::to_string(focus);
        if (!card(focus).selected) {
          moveHandTo(card(focus));
          break;
        }
      }
    }
  } else if (g.gameType == "whack") {
    int slot = focusNumber(g.currentCursorSelect, 3);
    auto cardOfSlot = [this](int s) -> AnswerCard* {
      const int n = s == 1 ? g.tempRandomCard : s == 2 ? g.tempRandomCard2 : g.tempRandomCard3;
      return n >= 1 && n <= 6 ? &card(n) : nullptr;
    };
    // The slots' cards stand in two rows of three; positions are compared exactly.
    auto related = [&](int from, int to, bool (*holds)(const engine::Group&, const engine::Group&)) {
      const AnswerCard* a = cardOfSlot(from);
      const AnswerCard* b = cardOfSlot(to);
      return a && b && holds(*a->group, *b->group);
    };
    auto sameRow = +[](const engine::Group& a, const engine::Group& b) { return b.y == a.y; };
    auto sameColumn = +[](const engine::Group& a, const engine::Group& b) { return b.x == a.x; };
    auto above = +[](const engine::Group& a, const engine::Group& b) { return b.y < a.y; };
    auto below = +[](const engine::Group& a, const engine::Group& b) { return b.y > a.y; };
    auto choose = [&](int from) {
      const int next = nextSlot(from), after = nextSlot(next);
      const int prev = previousSlot(from), before = previousSlot(prev);
      if (k == "right") return related(from, next, sameRow) ? next : related(from, after, sameRow) ? after : next;
      if (k == "left") return related(from, prev, sameRow) ? prev : related(from, before, sameRow) ? before : prev;
      const auto beyond = k == "up" ? above : below;
      if (related(from, next, sameColumn)) return next;
      if (related(from, after, sameColumn)) return after;
      if (related(from, next, beyond)) return next;
      if (related(from, after, beyond)) return after;
      return k == "up" ? prev : next;
    };
    // Cards already hit are passed over; with none live the hand stays where it was.
    for (int step = 0; slot != 0 && step < 3; ++step) {
      slot = choose(slot);
      g.currentCursorSelect = std::to_string(slot);
      const AnswerCard* c = cardOfSlot(slot);
      if (c && c->touchable) {
        moveHandTo(*c);
        break;
      }
    }
  }
  playReservedChannel(g.shakeSound, takeAlternateChannel(g.currentCursorChannel));
}

}  // namespace zintara
