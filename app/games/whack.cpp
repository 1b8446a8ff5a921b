// The whack game: 20 seconds of sets of three live cards under a target word.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

namespace {
// Runs the whack game as a chain of timed steps: the spoken instructions, the cards' move into a
// grid, play, and the close that leads on to the choice game. During play, whackGame2 fades out
// the old set and whackGame3 deals the next. The steps share their state through g: tempRandomCard
// is 0 until a first set is dealt, whackGameOver freezes the target, and whackClosing, set a
// second later, stops further deals. That second leaves room for a half-second set change to
// finish.
constexpr double kRowY = kContentHeight / 1.2;  // 320: the bottom row
constexpr double kTopRowY = kRowY - 79;         // 241
}  // namespace

// nextItem counts from 1 and wraps within the shorter of categoryNumber and the sequence: with a
// length of 5, 5 is followed by 1. An empty sequence leaves itemChoice and correctAnswers as they
// were. Only the data changes here; the word on screen follows in advanceWhackGame.
void App::advanceWhackTarget() {
  g.nextItem += 1;
  const int length = std::min<int>(g.categoryNumber, static_cast<int>(g.itemSequence->size()));
  if (g.nextItem > length) g.nextItem = 1;
  if (length <= 0) return;
  g.itemChoice = (*g.itemSequence)[static_cast<std::size_t>(g.nextItem - 1)];
  const ItemText& t = items.text(g.itemChoice);
  g.correctAnswers = {t.p1, t.p2, t.p3};
}

void App::startWhackGame() {
  // Has to be cleared before a new round, since whackGame3 deals nothing while it is set.
  g.whackClosing = false;
  updateText(g.gameCategory == 1 ? "When I say a color" : "When I say a shape");
  e.transitions().to(g.line1, {.time = 1200, .easing = Easing::outExpo, .alpha = 1});
  e.timers().after(1600, [this] { whackAnimation1(); }, "whackAnimation1");
  cueSound(1600, g.touchAsManySound, ch::touchAsMany);
}

void App::whackAnimation1() {
  updateText(isTVMode() ? "pickAsMany1" : "touchAsMany1");
  updateText("asYouCan1");
  e.transitions().to(g.line3, {.time = 1200, .easing = Easing::outExpo, .alpha = 1});
  e.transitions().to(g.line5, {.time = 1200, .easing = Easing::outExpo, .alpha = 1});
  e.timers().after(1800, [this] { whackAnimation2(); }, "whackAnimation2");
  // Starts ahead of whackAnimation2 by soundDelay. The music setting is read when the timer fires,
  // so a change made during the wait still counts.
  e.timers().after(1800 - g.soundDelay, [this] {
    if (savedBool("enableMusic")) playReservedChannel(g.zintaraTimerSound, ch::whackMusic, 0);
  }, "whackMusic");
}

void App::whackAnimation2() {
  auto& tr = e.transitions();
  for (auto* line : {&g.line1, &g.line3, &g.line5}) tr.to(*line, {.time = 500, .easing = Easing::outExpo, .alpha = 0});
  advanceWhackTarget();
  // The cards' moves are made before the band's, so that they have landed in the grid when the
  // band's arrival deals the first set (both end at the same moment).
  const double xs[3] = {g.center - 79, g.center, g.center + 79};
  for (int k = 1; k <= 3; ++k)
    tr.to(card(k).group, {.time = 900, .easing = Easing::outExpo, .x = xs[k - 1], .y = kTopRowY, .alpha = 1});
  // No y is given: these three keep their height and only spread out sideways, while cards 1 to 3
  // go up to form the top row.
  for (int k = 4; k <= 6; ++k) tr.to(card(k).group, {.time = 900, .easing = Easing::outExpo, .x = xs[k - 4], .alpha = 1});
  tr.to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionHigh, .alpha = 1,
                           .onComplete = [this] { whackGame1(); }});
  if (g.tempRandomCard == 0) cueSound(900, colorSound(codeOf(g.itemChoice)), ch::whackTarget);
  g.currentState = "whackGame";
  const bool desktop = g.G_platformName == "Mac OS X" || g.G_platformName == "Win";
  if (g.backButton && (!isTVMode() || desktop))
    tr.to(g.backButton, {.time = 1100, .easing = Easing::outExpo, .alpha = 1});
  // One millisecond after the band's arrival, so the buttons are switched on after whackGame1 has
  // dealt the first set.
  e.timers().after(901, [this] { makeButtonsActive(); }, "makeButtonsActive");
}

void App::whackGame1() {
  for (auto& c : g.itemCard) c.touchable = false;
  // Must be false before whackGame2 is called, or the first deal would leave the target word
  // unchanged.
  g.whackGameOver = false;
  updateText(isTVMode() ? "pickAsMany2" : "touchAsMany2");
  updateText("asYouCan2");
  e.transitions().to(g.line3, {.time = 500, .easing = Easing::outExpo, .alpha = 1});
  e.transitions().to(g.line5, {.time = 500, .easing = Easing::outExpo, .alpha = 1});
  updateCurrentColorRGB();
  startColorMorph(1, 20);
  whackGame2();
  g.whackGameTimer = e.timers().after(g.whackGameTime, [this] { whackGameTimesUp(); }, "whackGameTimer");
  // For 20 seconds of play the two checks come at about 6.7 and 13.3 seconds, both before the game
  // timer.
  g.whackGameNoCorrectTimer = e.timers().every(g.whackGameTime / 3, 2, [this] { checkForCorrectAnswers(); }, "whackGameNoCorrectTimer");
}

// Swaps the dealt set for a new one. With no set on the cards yet it deals at once; otherwise
// everything fades for 500 ms and the deal follows. fadingOut stays true until whackGame3 clears
// it.
void App::whackGame2() {
  if (g.tempRandomCard == 0) {
    whackGame3();
    return;
  }
  auto& tr = e.transitions();
  g.fadingOut = true;
  auto picture = [&](int item) -> std::shared_ptr<engine::Image> {
    return item >= 1 && item <= static_cast<int>(g.choiceCardItems.size()) ? g.choiceCardItems[item - 1].image : nullptr;
  };
  // A change that took the next target on before time ran out shows that target's word and
  // colour with its set, also when the set comes just after the end of play (a deal then
  // leaves the word as it is).
  const bool advanced = !g.whackGameOver;
  // Say a change starts at 19.8 seconds and time runs out at 20. The deal at 20.3 finds the game
  // over, so whackGame3 will not show the new word, and this call does. While play goes on,
  // whackGame3 does it alone, so the word changes once either way.
  auto deal = [this, advanced] {
    if (advanced && g.whackGameOver && !g.whackClosing) advanceWhackGame();
    whackGame3();
  };
  // Exactly one of the two branches schedules the deal, and both take 500 ms, so a set without a
  // first picture keeps the same pace.
  if (auto p = picture(g.tempRandomItem))
    tr.to(p, {.time = 500, .easing = Easing::outExpo, .alpha = 0, .onComplete = deal});
  else
    e.timers().after(500, deal, "whackGame3");
  if (!g.whackGameOver) {
    // The target changes now, but its word and colour come with the deal. The cards are marked
    // untouchable in the loop below for that half second.
    advanceWhackTarget();
    cueSound(500, colorSound(codeOf(g.itemChoice)), ch::whackTarget);
  }
  for (int item : {g.tempRandomItem2, g.tempRandomItem3})
    if (auto p = picture(item)) tr.to(p, {.time = 500, .easing = Easing::outExpo, .alpha = 0});
  for (auto& c : g.itemCard) {
    c.touchable = false;
    if (c.circle) tr.to(c.circle, {.time = 500, .easing = Easing::outExpo, .alpha = 0});
    if (c.xImage) tr.to(c.xImage, {.time = 500, .easing = Easing::outExpo, .alpha = 0});
    tr.to(c.group, {.time = 100, .easing = Easing::outExpo, .xScale = 1, .yScale = 1});
  }
}

void App::whackGame3() {
  // Once the close has begun, or the game was left, a set change still under way ends here.
  if (g.whackClosing) return;
  if (!g.whackGameOver) advanceWhackGame();
  g.fadingOut = false;
  reseed();
  // One card from each of the pairs 1-2, 3-4 and 5-6, so the three can never coincide.
  g.tempRandomCard = random.range(1, 2);
  g.tempRandomCard2 = random.range(3, 4);
  g.tempRandomCard3 = random.range(5, 6);
  g.randomCorrectItem = random.range(1, 3);
  reseed();
  // Each pick is handed to the next as a number to avoid, which keeps the three items different.
  // Items start at 1, so a 0 avoids nothing. The slot named by randomCorrectItem draws from the
  // correct answers; the others may still match by chance.
  g.tempRandomItem = chooseRandomItem(0, 0, 0, g.randomCorrectItem == 1);
  g.tempRandomItem2 = chooseRandomItem(g.tempRandomItem, 0, 0, g.randomCorrectItem == 2);
  g.tempRandomItem3 = chooseRandomItem(g.tempRandomItem, g.tempRandomItem2, 0, g.randomCorrectItem == 3);
  auto isCorrect = [&](int item) {
    return item == g.itemChoice || std::find(g.correctAnswers.begin(), g.correctAnswers.end(), item) != g.correctAnswers.end();
  };
  // Starts as the number of dealt cards that do not match: 2 when one matches, 0 when all three
  // do.
  g.correctCount = 3 - isCorrect(g.tempRandomItem) - isCorrect(g.tempRandomItem2) - isCorrect(g.tempRandomItem3);
  const std::pair<int, int> slots[3] = {{g.tempRandomCard, g.tempRandomItem},
                                        {g.tempRandomCard2, g.tempRandomItem2},
                                        {g.tempRandomCard3, g.tempRandomItem3}};
  for (auto [number, item] : slots) {
    AnswerCard& c = card(number);
    c.currentlyShowing = item;
    c.touchable = true;
    if (auto p = g.choiceCardItems[static_cast<std::size_t>(item - 1)].image) {
      c.group->insert(p);
      p->alpha = 0;
      e.transitions().to(p, {.time = 500, .easing = Easing::outExpo, .alpha = 1});
    }
    c.group->rotation = 0;
  }
  e.trace().emit("whackSet", {{"cards", {g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3}},
                              {"items", {g.tempRandomItem, g.tempRandomItem2, g.tempRandomItem3}}});
  if (isTVMode() && g.cursor) {
    g.cursor->toFront();
    // In this game the focus is a slot from 1 to 3, not a card number; trackCursor translates it
    // through the tempRandomCard fields.
    g.currentCursorSelect = std::to_string(1);
    if (!g.G_isMouseMode) {
      // Forced, because the first set is dealt just before makeButtonsActive runs and the cursor's
      // own gate could still refuse the move.
      setCursorX(card(g.tempRandomCard).group->x + 30, true);
      setCursorY(card(g.tempRandomCard).group->y + 30, true);
    }
    g.cursorTrans = e.transitions().to(g.cursor, {.time = 700, .delay = 500, .easing = Easing::outExpo, .alpha = 1});
  }
}

// Draws until the number is not an avoided one. With answers 7, 18 and 30 and 7 avoided, a 7 is
// drawn again and 18 or 30 comes back. Without exactly three answers, fromCorrect falls back to
// the category's whole range.
int App::chooseRandomItem(int a1, int a2, int a3, bool fromCorrect) {
  auto avoided = [&](int n) { return n == a1 || n == a2 || n == a3; };
  for (int attempt = 0; attempt < 10000; ++attempt) {
    int n;
    if (fromCorrect && g.correctAnswers.size() == 3) n = g.correctAnswers[static_cast<std::size_t>(random.range(1, 3) - 1)];
    else n = g.gameCategory == 1 ? random.range(1, 40) : random.range(41, g.numberOfItems);
    if (!avoided(n)) return n;
  }
  // Unreachable with three partners and two avoided numbers; a plain search keeps it total.
  for (int n = g.gameCategory == 1 ? 1 : 41; n <= (g.gameCategory == 1 ? 40 : g.numberOfItems); ++n)
    if (!avoided(n)) return n;
  return 1;
}

void App::advanceWhackGame() {
  auto& tr = e.transitions();
  if (auto& old = currentTargetField()) tr.to(old, {.time = 600, .easing = Easing::outExpo, .alpha = 0});
  updateCurrentColorRGB();
  g.colorMorphTimer = e.timers().every(1, 256, [this] { morphColor(); }, "colorMorphTimer");
  // Must stand between the two currentTargetField calls: the first yields the field to fade out,
  // the second the one to fill and fade in, so the words cross over.
  g.altColorNumber = g.altColorNumber == 1 ? 2 : 1;
  if (auto& field = currentTargetField()) {
    updateColorText(*field, g.center, g.whackGameLine1Height, false);
    tr.to(field, {.time = 600, .easing = Easing::outExpo, .alpha = 1});
  }
}

// whackNoResponse counts the checks, not the misses. With no hit so far, the first check repeats
// the instruction and the second ends the game early; a single hit turns both into no-ops.
void App::checkForCorrectAnswers() {
  g.whackNoResponse += 1;
  if (g.whackTotalCorrect != 0) return;
  if (g.whackNoResponse == 1) {
    playReservedChannel(g.touchAsManySound, ch::touchAsMany);
  } else if (g.whackNoResponse == 2) {
    fadeReservedChannel(ch::whackMusic, 800);
    g.skipToChoiceGame = true;
    whackGameTimesUp();
  }
}

void App::whackGameTimesUp() {
  g.whackNoResponse = 0;
  // Reached by the game timer or by the second check. Cancelling both keeps the other one from
  // scheduling a second close.
  e.timers().cancel(g.whackGameTimer);
  e.timers().cancel(g.whackGameNoCorrectTimer);
  e.timers().cancel(g.continueWhackTimer);
  g.whackGameOver = true;
  g.closeWhackTimer = e.timers().after(1000, [this] { closeWhackGameSequence(); }, "closeWhackTimer");
}

void App::closeWhackGameSequence() {
  // Set first, so that a deal still waiting on a fade returns without touching the cards that are
  // leaving.
  g.whackClosing = true;
  auto& tr = e.transitions();
  for (int k = 1; k <= 6; ++k)
    tr.to(card(k).group, {.time = 400, .easing = Easing::outExpo, .x = g.cardHome[k - 1] - 900, .y = kRowY, .alpha = 1});
  tr.to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionLow});
  if (auto& field = currentTargetField()) tr.to(field, {.time = 600, .easing = Easing::outExpo, .alpha = 0});
  // Also cancels the delayed fade-in from the last deal, which could otherwise bring the hand
  // back.
  hideCursorHand();
  if (g.skipToChoiceGame) {
    tr.to(g.line3, {.time = 600, .easing = Easing::outExpo, .alpha = 0});
    e.timers().after(100, [this] { goodJobSequenceClose(); }, "goodJobSequenceClose");
  } else {
    tr.to(g.line3, {.time = 600, .easing = Easing::outExpo, .alpha = 0, .onComplete = [this] { tallyAnimation1(); }});
    cueSound(600, g.youTouchedSound, ch::youTouched);
    goodJobSequence();
  }
  tr.to(g.line5, {.time = 600, .easing = Easing::outExpo, .alpha = 0});
  // Cleared only after the branch above has read it, so the next round starts without it.
  g.skipToChoiceGame = false;
  g.correctCount = 0;
  g.altColorNumber = 1;
  g.choiceGamesInARow = 0;
  g.choiceNumberToShow = 3;
  g.whackGameCanPlay = false;
  if (g.backButton) tr.to(g.backButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
  g.buttonsActive = false;
}

void App::resetWhackGame() {
  // Zero marks that no set is dealt, so the next round's whackGame2 deals without a fade.
  g.tempRandomCard = g.tempRandomCard2 = g.tempRandomCard3 = 0;
  g.tempRandomItem = g.tempRandomItem2 = g.tempRandomItem3 = 0;
  for (auto& c : g.itemCard) {
    if (c.circle) c.circle->alpha = 0;
    if (c.xImage) c.xImage->alpha = 0;
    c.group->xScale = c.group->yScale = 1;
  }
  g.whackTotalCorrect = 0;
  g.correctCount = 0;
  g.choiceGamesInARow = 0;
  g.gameType = "choice";
  startGame();
}

}  // namespace zintara
