// Starting a game from the select screen, and leaving either game by back.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

// Category 1 is colors and any other value is shapes. The choice is stored at once, but the game
// itself starts 1200 ms later; until then the buttons are off and the state is "none".
void App::startCategory(int category) {
  auto& tr = e.transitions();
  logAnalyticEvent(category == 1 ? "Pressed Colors Button" : "Pressed Shapes Button");
  fadeCursorOut();
  detachMenuCursorKeys();
  // A timer left from an earlier start is dropped first, so two of them cannot both attach the
  // keys.
  e.timers().cancel(g.inGameKeysTimer);
  if (isTVMode()) g.inGameKeysTimer = e.timers().after(8800, [this] { attachGameKeys(); }, "attachGameKeys");
  // The title music keeps playing, silent, through the game.
  e.audio().fade(ch::titleMusic, 0, 1000);
  g.gameCategory = category;
  // This points at the list inside `g` and copies nothing, so later changes to that list show
  // through. `categoryNumber` below is its size at this moment and does not follow them.
  g.itemSequence = category == 1 ? &g.cat1Sequence : &g.cat2Sequence;
  g.categoryNumber = static_cast<int>(g.itemSequence->size());
  g.categorySetStart = category == 1 ? g.cat1SetStart : g.cat2SetStart;
  g.categorySetEnd = category == 1 ? g.cat1SetEnd : g.cat2SetEnd;
  playReservedChannel(category == 1 ? g.colorsSound : g.shapesSound, ch::category);
  closeSelectScreen();
  e.timers().after(1200, [this] { startGame(); }, "startGame");
  if (g.backButton) tr.to(g.backButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
  g.buttonsActive = false;
  g.currentState = "none";
  resetChoiceValues();
  // New shapes for the category; the state is no longer "title", so the title is not entered.
  for (auto it = g.cir1.rbegin(); it != g.cir1.rend(); ++it)
    if (*it) (*it)->removeSelf();
  g.cir1.clear();
  bgAnimationStart();
  click(ch::click);
}

// The way back from the choice game to the select screen: cards and band move out, sounds fade,
// pending timers are dropped and the choice values are reset. `selectAnimation1` follows after 700
// ms.
void App::leaveChoiceGame() {
  auto& tr = e.transitions();
  // `card` counts from 1 and `cardHome` from 0, hence the `k - 1`. Each card ends 900 to the left
  // of its home place.
  for (int k = 1; k <= 6; ++k)
    tr.to(card(k).group, {.time = 400, .easing = Easing::outExpo, .x = g.cardHome[k - 1] - 900,
                          .y = kContentHeight / 1.2, .alpha = 1});
  tr.to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionLow, .alpha = 1});
  for (auto& c : g.itemCard) c.wrongChoice = c.selected = false;
  g.rgb = kDefaultRgb;
  startColorMorph(4, 1);
  if (savedBool("enableMusic")) e.audio().fade(ch::titleMusic, 1, 1000);
  fadeReservedChannel(ch::drums, 400);
  fadeReservedChannel(ch::bass, 400);
  // Both timers outlive the screen unless cancelled, and would then fire over the select screen.
  e.timers().cancel(g.nextGameTimer);
  e.timers().cancel(g.hintTimer);
  stopBouncing();
  g.correctCount = 0;
  tr.to(g.line8, {.time = 400, .easing = Easing::outExpo, .alpha = 0});
  tr.to(g.line6, {.time = 400, .easing = Easing::outExpo, .alpha = 0});
  g.line4->alpha = 0;
  resetChoiceValues();
  // Either branch reaches `selectAnimation1` after 700 ms: the logo's fade carries the call when
  // there is a logo, a plain timer when there is none.
  if (g.playLogoButton)
    tr.to(g.playLogoButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0, .onComplete = [this] { selectAnimation1(); }});
  else
    e.timers().after(700, [this] { selectAnimation1(); }, "selectAnimation1");
  cueSound(700, g.whatWouldYouLikeSound, ch::whatToPlay);
  // The state changes now, while the select screen is still on its way; the buttons are switched
  // off for that time.
  g.currentState = "select";
  if (g.backButton) tr.to(g.backButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
  g.buttonsActive = false;
  hideCursorHand();
  // The hand's pending steps after a pick and the in-game keys go with the game.
  for (auto h : g.pendingCursorSteps) e.timers().cancel(h);
  g.pendingCursorSteps.clear();
  // Detaching is not enough by itself, because the timer from `startCategory` may still be
  // waiting. A game left after 5000 ms has 3800 ms of the 8800 to go, and the keys would then be
  // attached on the select screen.
  detachGameKeys();
  e.timers().cancel(g.inGameKeysTimer);
}

// Leaves by the same card and band movements as `leaveChoiceGame`, and also puts the whack game's
// counters and flags back, so that the next category starts with the "choice" type.
void App::leaveWhackGame() {
  auto& tr = e.transitions();
  if (savedBool("enableMusic")) e.audio().fade(ch::titleMusic, 1, 1000);
  fadeReservedChannel(ch::whackMusic, 400);
  for (int k = 1; k <= 6; ++k)
    tr.to(card(k).group, {.time = 400, .easing = Easing::outExpo, .x = g.cardHome[k - 1] - 900,
                          .y = kContentHeight / 1.2, .alpha = 1});
  tr.to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionLow, .alpha = 1});
  for (auto& c : g.itemCard) c.wrongChoice = c.selected = false;
  e.timers().cancel(g.continueWhackTimer);
  e.timers().cancel(g.whackGameTimer);
  e.timers().cancel(g.whackGameNoCorrectTimer);
  e.timers().cancel(g.closeWhackTimer);
  g.whackGameOver = true;
  g.whackClosing = true;  // a set change still under way deals nothing
  for (const auto& f : {currentTargetField(), g.line3, g.line5})
    if (f) tr.to(f, {.time = 600, .easing = Easing::outExpo, .alpha = 0});
  g.correctCount = 0;
  g.altColorNumber = 1;
  g.choiceGamesInARow = 0;
  g.choiceNumberToShow = 3;
  g.whackGameCanPlay = false;
  // The marks on the cards vanish at once, with no transition, while the cards themselves are
  // still sliding out.
  for (auto& c : g.itemCard) {
    if (c.circle) c.circle->alpha = 0;
    if (c.xImage) c.xImage->alpha = 0;
  }
  g.whackTotalCorrect = 0;
  g.gameType = "choice";
  g.tempRandomCard = g.tempRandomCard2 = g.tempRandomCard3 = 0;
  g.tempRandomItem = g.tempRandomItem2 = g.tempRandomItem3 = 0;
  g.whackNoResponse = 0;
  g.skipToChoiceGame = false;
  g.currentState = "select";
  // Here the back button's fade carries the call to `selectAnimation1`, where `leaveChoiceGame`
  // uses the logo's. The timer stands in when there is no back button.
  if (g.backButton)
    tr.to(g.backButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0, .onComplete = [this] { selectAnimation1(); }});
  else
    e.timers().after(700, [this] { selectAnimation1(); }, "selectAnimation1");
  cueSound(700, g.whatWouldYouLikeSound, ch::whatToPlay);
  g.buttonsActive = false;
  g.rgb = kDefaultRgb;
  startColorMorph(4, 1);
  hideCursorHand();
  for (auto h : g.pendingCursorSteps) e.timers().cancel(h);
  g.pendingCursorSteps.clear();
  detachGameKeys();
  e.timers().cancel(g.inGameKeysTimer);
}

}  // namespace zintara
