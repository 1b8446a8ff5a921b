// Picking a card: in the choice game a right pick is marked and counted, a wrong one thrown
// out of the row; in the whack game hits on the live cards are counted.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

namespace {
// Judges a pick and sets off what follows it. touched() resolves an event to a card, checkAnswer()
// decides whether it matches, and timers or transition callbacks then lead on to the next game,
// the next whack round or the cursor's next card. State is shared through g: correctCount chooses
// the drum sound and the highlight slot, while the selected, correct, wrongChoice and touchable
// flags on the cards decide which of them later steps may use. The hint functions bounce one card
// that is still correct until stopBouncing() ends it.
constexpr double kRowY = kContentHeight / 1.2;

// Gives 0 for anything but one or two digits, and callers read 0 as no focus. The two checks also
// keep std::stoi from throwing: "1a" and "" give 0, "07" gives 7.
int focusNumber(const std::string& focus) {
  if (focus.empty() || focus.size() > 2) return 0;
  for (char c : focus)
    if (c < '0' || c > '9') return 0;
  return std::stoi(focus);
}
}  // namespace

// The list of correct answers counts in both games; the whack game also accepts a card that shows
// the asked item itself.
bool App::checkAnswer(const AnswerCard& c) const {
  for (int item : g.correctAnswers)
    if (c.currentlyShowing == item) return true;
  return g.gameType == "whack" && c.currentlyShowing == g.itemChoice;
}

void App::touched(const InputEvent& ev) {
  reseed();  // every event, accepted or not
  if (ev.isKey() && isKeyButtonSelect(ev.keyName) && g.G_isMouseMode) return;
  AnswerCard* c = nullptr;
  if (!ev.isKey()) {
    c = cardOf(ev.target);
  } else {
    const int focus = focusNumber(g.currentCursorSelect);
    if (g.gameType == "choice") {
      if (focus >= 1 && focus <= 6) c = &card(focus);
    } else if (g.gameType == "whack") {
      // In the whack game the focus is a slot from 1 to 3, not a card number: with focus 2 and
      // tempRandomCard2 at 5, the pick is card 5.
      const int slotCard = focus == 1 ? g.tempRandomCard : focus == 2 ? g.tempRandomCard2 : focus == 3 ? g.tempRandomCard3 : 0;
      if (slotCard >= 1 && slotCard <= 6) c = &card(slotCard);
    }
  }
  if (!c || !isInputAccepted(ev) || !isSelectInput(ev)) return;
  auto& tr = e.transitions();
  const bool remote = isTVMode();
  // A counted card pops to 1.5 and then takes the highlight of the count it reached.
  auto countCard = [&](AnswerCard* counted, int count, std::optional<double> toY) {
    // The callback holds its own copy of count, so resetting g.correctCount below doesn't change
    // which highlight runs. The matching currentButton must already point to this card when the
    // transition completes, because reshapeButton1 to reshapeButton3 read it then.
    tr.to(counted->group, {.time = 100, .easing = Easing::inExpo, .y = toY, .xScale = 1.5, .yScale = 1.5,
                           .onComplete = [this, count] {
                             if (count == 1) reshapeButton1();
                             else if (count == 2) reshapeButton2();
                             else reshapeButton3();
                           }});
    (count == 1 ? g.currentButton1 : count == 2 ? g.currentButton2 : g.currentButton3) = counted;
  };

  if (g.gameType == "choice") {
    // Set after a right pick as well as a wrong one, so a second touch on the same card is not
    // counted again.
    if (c->selected) return;
    if (checkAnswer(*c)) {
      g.correctCount += 1;
      const int count = g.correctCount;
      const bool last = count >= 3;
      // The last pick also brings its card back to the row.
      countCard(c, count, last ? std::optional<double>(kRowY) : std::nullopt);
      if (count == 1) playReservedChannel(g.tom1Sound, ch::tom1);
      else if (count == 2) playReservedChannel(g.tom2Sound, ch::tom2);
      else playReservedChannel(g.crashSound, ch::crash);
      if (!last) {
        // The bounce stops first so that it doesn't work against the move back to the row.
        // lineUpCards moves cards still flagged correct, so the flag is cleared after it; once
        // cleared, startHint passes this card over.
        stopBouncing();
        lineUpCards();
        c->selected = true;
        c->correct = false;
        e.timers().cancel(g.hintTimer);
        g.hintTimer = e.timers().after(g.hintWaitTime, [this] { startHint(); }, "hintTimer");
      } else {
        // Closes the row: touches during the 1400 ms before nextGameScreen return at the selected
        // test.
        for (auto& other : g.itemCard) other.selected = true;
        if (g.backButton) tr.to(g.backButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
        g.buttonsActive = false;
        e.timers().cancel(g.hintTimer);
        stopBouncing();
        adjustDifficulty();
        g.nextGameTimer = e.timers().after(1400, [this] { nextGameScreen(); }, "nextGameTimer");
        hideCursorHand();
        g.correctCount = 0;
        fadeReservedChannel(ch::drums, 0);
      }
      if (remote) g.pendingCursorSteps.push_back(e.timers().after(100, [this] { stepCursorAfterPick(); }, "cursorStep"));
    } else {
      c->selected = true;
      playReservedChannel(g.bwipSound, ch::opener);
      g.whackGameCanPlay = false;
      g.choiceNumberWrong += 1;
      g.numberOfCardsOnScreen -= 1;
      // The places are worked out for the reduced count now and used when the throw ends, where
      // moveTogether spreads the cards not marked wrongChoice over them.
      g.cardLocator = slotsFor(g.numberOfCardsOnScreen, g.center);
      c->wrongChoice = true;
      if (c->xImage) {
        c->xImage->toFront();
        tr.to(c->xImage, {.time = 100, .easing = Easing::inExpo, .alpha = 1});
      }
      const double spin = random.range(-400, 400);
      tr.to(c->group, {.time = 500, .easing = Easing::inExpo, .y = 900, .alpha = 1, .rotation = spin,
                       .onComplete = [this] { moveTogether(); }});
      hideCursorHand();
      if (remote) {
        // 900 ms covers the 500 ms throw and the 400 ms slide in moveTogether, so the cursor reads
        // the card's settled position.
        g.pendingCursorSteps.push_back(e.timers().after(900, [this] { stepCursorAfterPick(); }, "cursorStep"));
        if (g.cursor)
          g.cursorTrans = tr.to(g.cursor, {.time = 400, .delay = 900, .easing = Easing::outExpo, .alpha = 1});
      }
    }
    return;
  }

  // fadingOut blocks picks between the end of a round and whackGame2; touchable stops a counted
  // card from being counted twice.
  if (g.gameType != "whack" || g.fadingOut || !c->touchable) return;
  if (checkAnswer(*c)) {
    g.whackTotalCorrect += 1;
    g.correctCount += 1;
    c->touchable = false;
    const int count = g.correctCount;
    countCard(c, count, std::nullopt);
    if (count == 1) {
      playReservedChannel(g.tom2Sound, ch::tom2);
    } else if (count == 2) {
      playReservedChannel(g.tom1Sound, ch::tom1);
    } else {
      playReservedChannel(g.tom2Sound, ch::tom2Third);
      g.continueWhackTimer = e.timers().after(600, [this] { whackGame2(); }, "continueWhackTimer");
      g.fadingOut = true;
      g.correctCount = 0;
    }
    if (remote && count < 3) g.pendingCursorSteps.push_back(e.timers().after(100, [this] { stepCursorAfterPick(); }, "cursorStep"));
  } else {
    playReservedChannel(g.bwipSound, ch::opener);
    if (c->xImage) {
      c->xImage->toFront();
      tr.to(c->xImage, {.time = 100, .easing = Easing::inExpo, .alpha = 1});
    }
    g.continueWhackTimer = e.timers().after(600, [this] { whackGame2(); }, "continueWhackTimer");
    g.fadingOut = true;
    hideCursorHand();
  }
}

namespace {

void highlight(App& app, AnswerCard* c) {
  if (!c) return;
  auto& tr = app.e.transitions();
  tr.to(c->group, {.time = 100, .easing = Easing::outExpo, .xScale = 1.15, .yScale = 1.15});
  if (c->circle) {
    c->circle->setFillColor(app.g.altRgb[0] / 255.0, app.g.altRgb[1] / 255.0, app.g.altRgb[2] / 255.0);
    tr.to(c->circle, {.time = 100, .easing = Easing::outExpo, .alpha = 1});
  }
}

}  // namespace

void App::reshapeButton1() { highlight(*this, g.currentButton1); }
void App::reshapeButton2() { highlight(*this, g.currentButton2); }
void App::reshapeButton3() { highlight(*this, g.currentButton3); }

void App::lineUpCards() {
  for (auto& c : g.itemCard)
    if (c.correct) e.transitions().to(c.group, {.time = 100, .easing = Easing::inExpo, .y = kRowY});
}

// Mistakes raise the number to show while it is below 3, so 2 with two mistakes becomes 4, but 3
// stays 3. A game without mistakes lowers it by one, down to 1.
void App::adjustDifficulty() {
  if (g.choiceNumberWrong > 0) {
    if (g.choiceNumberToShow < 3) g.choiceNumberToShow += g.choiceNumberWrong;
    g.choiceNumberWrong = 0;
  } else if (g.choiceNumberToShow > 1) {
    g.choiceNumberToShow -= 1;
  }
}

// Runs from a transition callback, which may come after the choice game has been left, hence the
// state test.
void App::moveTogether() {
  if (g.currentState != "choiceGame") return;
  std::size_t slot = 0;
  for (auto& c : g.itemCard) {
    if (c.wrongChoice) continue;
    if (slot < g.cardLocator.size())
      e.transitions().to(c.group, {.time = 400, .easing = Easing::outExpo, .x = g.cardLocator[slot], .alpha = 1});
    ++slot;
  }
}

void App::startHint() {
  for (std::size_t i = 0; i < g.cards->numChildren(); ++i) {
    AnswerCard* c = cardOf(g.cards->child(i).get());
    if (c && c->correct) {
      g.currentFloaters = {c->group};
      e.addFrameListener("bounceCard", [this](const engine::FrameEvent&) { bounceCard(); });
      return;
    }
  }
}

// Past y 326 the speed is turned round, and the limit of -1.7 keeps the rebound from growing: a
// speed of 2 becomes -2, then -1.7.
void App::bounceCard() {
  if (g.currentFloaters.empty()) return;
  auto& c = g.currentFloaters.front();
  c->y += g.cardBounceYSpeed;
  g.cardBounceYSpeed += g.gravity;
  if (c->y > 326) g.cardBounceYSpeed = -g.cardBounceYSpeed;
  if (g.cardBounceYSpeed < -1.7) g.cardBounceYSpeed = -1.7;
}

void App::stopBouncing() {
  e.removeFrameListener("bounceCard");
  g.cardBounceYSpeed = -1.3;
}

// Walks on from the current focus, wrapping at the end, to the next card that can still be picked:
// from 5, with 6 and 1 selected, it stops at 2. An unset focus counts as 0, so the walk starts at
// 1. The focus is stored at each step, even when no card qualifies.
void App::stepCursorAfterPick() {
  if (g.G_isMouseMode) return;
  int focus = focusNumber(g.currentCursorSelect);
  if (g.gameType == "choice") {
    for (int i = 0; i < 6; ++i) {
      focus = focus >= 6 ? 1 : focus + 1;
      g.currentCursorSelect = std::to_string(focus);
      AnswerCard& c = card(focus);
      if (!c.selected) {
        setCursorX(c.group->x + 30);
        setCursorY(c.group->y + 30);
        return;
      }
    }
  } else if (g.gameType == "whack") {
    for (int i = 0; i < 3; ++i) {
      focus = focus >= 3 ? 1 : focus + 1;
      g.currentCursorSelect = std::to_string(focus);
      const int n = focus == 1 ? g.tempRandomCard : focus == 2 ? g.tempRandomCard2 : g.tempRandomCard3;
      if (n < 1 || n > 6) continue;
      AnswerCard& c = card(n);
      if (c.touchable) {
        setCursorX(c.group->x + 30);
        setCursorY(c.group->y + 30);
        return;
      }
    }
  }
}

}  // namespace zintara
