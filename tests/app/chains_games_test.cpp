// The games' chains, pinned as tables: every transition a step starts (object, property,
// target, duration, easing) and every timer it sets, at its time, read from the trace; and a
// sample part-way through each transition whose easing a child sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "app_support.hpp"

using namespace app_testing;

namespace {

// The tests' default build is "Google Play": voice cues and music beds lead by 300 ms.
constexpr double S = 300;
// The cards' home x: the centre 256 - 197.5, - 118.5, - 39.5, + 39.5, + 118.5, + 197.5.
constexpr double kHome[6] = {58.5, 137.5, 216.5, 295.5, 374.5, 453.5};

double outExpo(double t) { return 1 - std::pow(2.0, -10 * t); }
double inExpo(double t) { return std::pow(2.0, 10 * (t - 1)); }

struct Question {
  std::unique_ptr<AppRun> run;
  double ask = -1;  // engine ms of its startGame
};

Question firstQuestion(const std::string& category, int item, int level = 3, RunSetup s = {}) {
  Question q;
  q.run = std::make_unique<AppRun>(s);
  writeQuietSettings(*q.run);
  q.ask = setUpFirstQuestion(*q.run, category, item, level);
  EXPECT_GE(q.ask, 0) << "the road to the category failed";
  return q;
}

// ---- the choice question (BANANA: item 27, "This", yellow) ----

TEST(GameChains, ChoiceQuestionFromStartGameToTheDeal) {
  Question q = firstQuestion("colors", 27);
  AppRun& r = *q.run;
  ASSERT_GE(q.ask, 0);
  r.runTo(q.ask + 7300);
  EXPECT_TRUE(startedTimers(r, q.ask, {
                                          {0, "startGameTimer", 500},
                                          {500, "gameMusic", 500 - S},
                                          {1000, "colorMorphTimer", 4, 256},
                                          {2000, "introAnimation4", 930},
                                          {5830, "questionAnimation5", 0},
                                          {6730, "hintTimer", 4000},
                                          {6730, "makeButtonsActive", 500},
                                          {6730, "fadeBass", 500},
                                      }));
  std::vector<TweenRow> rows{
      // startGameTimer: the picture slides down from -200 to its rest, the opener fades in
      {500, "Images/yellowBanana.png", "y", 192, 900, "outExpo", 0, -200},
      {500, "line1", "alpha", 1, 500, "outExpo", 0, 0},
      {1000, "line2", "alpha", 1, 500, "outExpo", 0, 0},  // introAnimation1: the item word
      {1500, "line3", "alpha", 1, 500, "outExpo", 0, 0},  // introAnimation2: the verb
      {2000, "line4", "alpha", 1, 500, "outExpo", 0, 0},  // introAnimation3: the colour word
      {2930, "line5", "alpha", 1, 900, "outExpo", 0, 0},  // introAnimation4: the tagline
      // questionAnimation1: the sentence and the picture fade
      {3830, "line5", "alpha", 0, 1000, "outExpo"},
      {3830, "line4", "alpha", 0, 500, "outExpo"},
      {3830, "line3", "alpha", 0, 500, "outExpo"},
      {3830, "line2", "alpha", 0, 500, "outExpo"},
      {3830, "line1", "alpha", 0, 500, "outExpo"},
      {3830, "Images/yellowBanana.png", "alpha", 0, 900, "outExpo"},
      {4830, "line6", "alpha", 1, 1000, "outExpo"},  // questionAnimation2: "What other"
      {5830, "line4", "alpha", 1, 920, "outExpo"},   // questionAnimation3: a colour fades in 920
      // questionAnimation5: the band rises to the middle
      {5830, "underlineGroup", "y", 384 / 0.9688, 900, "outExpo", 0, 384 / 0.8},
      {5830, "underlineGroup", "alpha", 1, 900, "outExpo"},
      {6750, "line8", "alpha", 1, 900, "outExpo", 0, 0},  // questionAnimation4: the ending
      {6730, "back", "alpha", 1, 1100, "outExpo"},         // questionAnimation6: the back button
  };
  for (int k = 1; k <= 6; ++k) {  // the cards slide in from 900 left of their homes
    rows.push_back({6730, "CARD " + std::to_string(k), "x", kHome[k - 1], 900, "outExpo", 0, kHome[k - 1] - 900});
    rows.push_back({6730, "CARD " + std::to_string(k), "alpha", 1, 900, "outExpo"});
  }
  EXPECT_TRUE(startedTweens(r, q.ask, rows));
  EXPECT_EQ(r.app->card(1).group->y, 320);  // the row, set at once at the deal
  // The gate opens 500 ms into the deal, not before.
  EXPECT_EQ(last(eventsBetween(r, "input", q.ask, q.ask + 7300))["t"].get<double>(), q.ask + 7230);
}

TEST(GameChains, ChoiceQuestionEasesOutItsFadesAndSlides) {
  Question q = firstQuestion("colors", 27);
  AppRun& r = *q.run;
  ASSERT_GE(q.ask, 0);
  // Half-way through the opener's 500 ms fade an ease-out has done 97%; a linear fade half.
  r.runTo(q.ask + 500 + 250);
  EXPECT_NEAR(r.g().line1->alpha, outExpo(0.5), 0.01);
  // Half-way through the picture's 900 ms slide from -200 to 192.
  r.runTo(q.ask + 500 + 450);
  ASSERT_TRUE(r.g().largeImage);
  EXPECT_NEAR(r.g().largeImage->y, -200 + 392 * outExpo(0.5), 2);
  // A tenth into the cards' 900 ms slide from 900 left of home.
  r.runTo(q.ask + 6730 + 90);
  EXPECT_NEAR(r.app->card(1).group->x, -841.5 + 900 * outExpo(0.1), 12);
  EXPECT_GT(r.app->card(1).group->x, -841.5 + 900 * 0.4);  // far ahead of a linear slide
}

TEST(GameChains, QuestionWordFadesByTheCodeOfTheAskedItem) {
  struct Case {
    int item;
    const char* category;
    double fade;  // line4's fade in the question
  };
  // Colours 920; square, circle, oval, star, heart and diamond 780; the other shapes 920.
  for (const Case c : {Case{43, "shapes", 780}, Case{71, "shapes", 780}, Case{59, "shapes", 780}, Case{51, "shapes", 920},
                       Case{79, "shapes", 920}, Case{9, "colors", 920}}) {
    SCOPED_TRACE(c.item);
    Question q = firstQuestion(c.category, c.item);
    AppRun& r = *q.run;
    ASSERT_GE(q.ask, 0);
    r.runTo(q.ask + 6000);
    EXPECT_TRUE(startedTweens(r, q.ask, {{5830, "line4", "alpha", 1, c.fade, "outExpo", 0, 0}}));
    r.runTo(q.ask + 5830 + c.fade + 1);
    EXPECT_TRUE(startedTweens(r, q.ask, {{5830 + c.fade, "line8", "alpha", 1, 900, "outExpo", 0, 0}}));
  }
}

// ---- picking a card ----

// The question on the table with its cards arrived; returns the engine ms it stands ready.
double readyToPick(Question& q) { q.run->runTo(q.ask + 7700); return q.ask + 7700; }

std::string cardName(int k) { return "CARD " + std::to_string(k); }

TEST(GameChains, RightPicksGrowSettleAndTheLastClosesTheQuestion) {
  Question q = firstQuestion("colors", 27);
  AppRun& r = *q.run;
  ASSERT_GE(q.ask, 0);
  const double t0 = readyToPick(q);
  const auto right = unpickedCards(r, true);
  ASSERT_EQ(right.size(), 3u);
  const double picks[3] = {t0, t0 + 300, t0 + 600};
  for (int i = 0; i < 3; ++i) {
    r.runTo(picks[i]);
    ASSERT_TRUE(tapCard(r, right[static_cast<std::size_t>(i)]));
    if (i == 0) {
      // Part-way through the 100 ms grow to 1.5, eased in: it has hardly begun.
      r.runTo(t0 + 50);
      EXPECT_NEAR(r.app->card(right[0]).group->xScale, 1 + 0.5 * inExpo(0.5), 0.03);
    }
  }
  r.runTo(t0 + 1000);
  std::vector<TweenRow> rows;
  for (int i = 0; i < 3; ++i) {
    const std::string c = cardName(right[static_cast<std::size_t>(i)]);
    const double t = picks[i] - t0;
    rows.push_back({t, c, "xScale", 1.5, 100, "inExpo"});
    rows.push_back({t, c, "yScale", 1.5, 100, "inExpo"});
    rows.push_back({t + 100, c, "xScale", 1.15, 100, "outExpo"});  // the highlight
    rows.push_back({t + 100, c, "yScale", 1.15, 100, "outExpo"});
    rows.push_back({t + 100, "Images/UI/cardCircle.png", "alpha", 1, 100, "outExpo", 0, 0, c});
  }
  // A pick that goes on lines every card still marked up on the row; the last pick's grow
  // brings its own card back to the row.
  for (int i = 0; i < 2; ++i)
    for (int j = i; j < 3; ++j) rows.push_back({picks[i] - t0, cardName(right[static_cast<std::size_t>(j)]), "y", 320, 100, "inExpo"});
  rows.push_back({600, cardName(right[2]), "y", 320, 100, "inExpo"});
  rows.push_back({600, "back", "alpha", 0, 700, "outExpo"});
  rows.push_back({600, "Images/UI/cursorHand.png", "alpha", 0, 400, "outExpo"});
  EXPECT_TRUE(startedTweens(r, t0, rows));
  EXPECT_TRUE(startedTimers(r, t0, {{0, "hintTimer", 4000}, {300, "hintTimer", 4000}, {600, "nextGameTimer", 1400}}));
  EXPECT_EQ(timerCancels(r, "hintTimer", t0, t0 + 1000), (std::vector<double>{t0, t0 + 300, t0 + 600}));
  EXPECT_EQ(plays(r, t0, t0 + 1000), (std::vector<Play>{{t0, 24, "Audio/tom1.mp3"},
                                                        {t0 + 300, 7, "Audio/tom2.mp3"},
                                                        {t0 + 600, 17, "Audio/crash.mp3"}}));
  // The drums stop at once at the last pick.
  bool drumsCut = false;
  for (const auto& v : eventsBetween(r, "volume", t0 + 600, t0 + 601)) drumsCut |= v["channel"] == 2 && v["ms"] == 0;
  EXPECT_TRUE(drumsCut);
}

TEST(GameChains, TheLastPickStopsAHintsBounce) {
  Question q = firstQuestion("colors", 27);
  AppRun& r = *q.run;
  ASSERT_GE(q.ask, 0);
  auto& g = r.g();
  double t = readyToPick(q);
  const auto right = unpickedCards(r, true);
  ASSERT_EQ(right.size(), 3u);
  ASSERT_TRUE(tapCard(r, right[0]));
  r.runTo(t += 300);
  ASSERT_TRUE(tapCard(r, right[1]));
  r.runTo(t += 4000 + 200);  // the hint bounces the card left
  const auto& bouncer = *r.app->card(right[2]).group;
  ASSERT_TRUE(r.engine->hasFrameListener("bounceCard"));
  ASSERT_NE(bouncer.y, 320);
  ASSERT_TRUE(tapCard(r, right[2]));
  EXPECT_FALSE(r.engine->hasFrameListener("bounceCard"));
  EXPECT_EQ(g.cardBounceYSpeed, -1.3);
  r.runTo(t + 100);
  EXPECT_EQ(bouncer.y, 320);  // the last pick's grow brings it back to the row
  runFrames(r, 30);
  EXPECT_EQ(bouncer.y, 320);
}

TEST(GameChains, AWrongPickFallsEasedInAndTheRowCloses) {
  Question q = firstQuestion("colors", 27);
  AppRun& r = *q.run;
  ASSERT_GE(q.ask, 0);
  const double t0 = readyToPick(q);
  const int wrong = unpickedCards(r, false).at(0);
  ASSERT_TRUE(tapCard(r, wrong));
  // Half-way through its 500 ms fall from the row to 900, eased in: still near the row.
  r.runTo(t0 + 250);
  EXPECT_NEAR(r.app->card(wrong).group->y, 320 + 580 * inExpo(0.5), 4);
  r.runTo(t0 + 1000);
  const std::string w = cardName(wrong);
  std::vector<TweenRow> rows{
      {0, "Images/UI/cardX.png", "alpha", 1, 100, "inExpo", 0, 0, w},
      {0, w, "y", 900, 500, "inExpo", 0, 320},
      {0, w, "alpha", 1, 500, "inExpo"},
      {0, "Images/UI/cursorHand.png", "alpha", 0, 400, "outExpo"},
  };
  // The five left close up on the slots of five, in card order.
  const double five[5] = {98, 177, 256, 335, 414};
  int slot = 0;
  for (int k = 1; k <= 6; ++k)
    if (k != wrong) rows.push_back({500, cardName(k), "x", five[slot++], 400, "outExpo"});
  EXPECT_TRUE(startedTweens(r, t0, rows));
  const auto spin = tweensOf(r, w, "rotation", t0, t0 + 1);
  ASSERT_EQ(spin.size(), 1u);
  EXPECT_EQ(spin[0].ms, 500);
  EXPECT_EQ(spin[0].ease, "inExpo");
  EXPECT_LE(std::abs(spin[0].to), 400);
  EXPECT_EQ(spin[0].to, std::round(spin[0].to));
  EXPECT_TRUE(timerCancels(r, "hintTimer", t0, t0 + 1000).empty());  // a wrong pick leaves the hint waiting
}

TEST(GameChains, TheRowClosesOnTheSlotsForTheCardsLeft) {
  // At the hardest level five of the six are wrong: each fall closes the row one slot more.
  Question q = firstQuestion("colors", 27, 1);
  AppRun& r = *q.run;
  ASSERT_GE(q.ask, 0);
  const std::vector<std::vector<double>> slots{{98, 177, 256, 335, 414},
                                               {137.5, 216.5, 295.5, 374.5},
                                               {177, 256, 335},
                                               {216.5, 295.5},
                                               {256}};
  double t = readyToPick(q);
  bool spunLeft = false, spunRight = false;
  for (const auto& want : slots) {
    SCOPED_TRACE(want.size());
    r.runTo(t);
    const auto wrong = unpickedCards(r, false);
    ASSERT_FALSE(wrong.empty());
    ASSERT_TRUE(tapCard(r, wrong.front()));
    r.runTo(t + 900);
    const auto spin = tweensOf(r, cardName(wrong.front()), "rotation", t, t + 1);
    ASSERT_EQ(spin.size(), 1u);
    spunLeft |= spin[0].to < 0;
    spunRight |= spin[0].to > 0;
    std::vector<TweenRow> rows;
    std::size_t slot = 0;
    for (int k = 1; k <= 6; ++k)
      if (!r.app->card(k).wrongChoice) rows.push_back({500, cardName(k), "x", want.at(slot++), 400, "outExpo"});
    EXPECT_EQ(slot, want.size());
    EXPECT_TRUE(startedTweens(r, t, rows));
    t += 1000;
  }
  // Each fall spins a random way, either way round.
  EXPECT_TRUE(spunLeft && spunRight);
}

TEST(GameChains, TheNextQuestionTakesTheCardsOutBlank) {
  Question q = firstQuestion("colors", 27);
  AppRun& r = *q.run;
  ASSERT_GE(q.ask, 0);
  double t = readyToPick(q);
  ASSERT_TRUE(tapCard(r, unpickedCards(r, false).at(0)));  // an X mark shows
  for (int k : unpickedCards(r, true)) {
    t += 300;
    r.runTo(t);
    ASSERT_TRUE(tapCard(r, k));
  }
  const double next = t + 1400;
  r.runTo(next - 1);
  int marks = 0;
  for (int k = 1; k <= 6; ++k) marks += (r.app->card(k).circle->alpha > 0) + (r.app->card(k).xImage->alpha > 0);
  ASSERT_EQ(marks, 4);  // the dirty moment: three circles and an X
  r.runTo(next);
  for (int k = 1; k <= 6; ++k) {  // hidden at once, the cards at their own size
    EXPECT_EQ(r.app->card(k).circle->alpha, 0) << k;
    EXPECT_EQ(r.app->card(k).xImage->alpha, 0) << k;
    EXPECT_EQ(r.app->card(k).group->xScale, 1) << k;
  }
  EXPECT_EQ(r.g().line4->alpha, 0);
  r.runTo(next + 1000);
  std::vector<TweenRow> rows{
      {0, "underlineGroup", "y", 384 / 0.8, 900, "outExpo"},
      {0, "underlineGroup", "alpha", 1, 900, "outExpo"},
      {0, "line8", "alpha", 0, 400, "outExpo"},
      {0, "line6", "alpha", 0, 400, "outExpo"},
      {0, "back", "alpha", 0, 700, "outExpo"},
  };
  for (int k = 1; k <= 6; ++k) {
    rows.push_back({0, cardName(k), "x", kHome[k - 1] - 900, 400, "outExpo"});
    rows.push_back({0, cardName(k), "y", 320, 400, "outExpo"});
  }
  EXPECT_TRUE(startedTweens(r, next, rows));
  EXPECT_TRUE(startedTimers(r, next, {{0, "startGameTimer", 500}}));
}

// ---- the remote hand after a pick ----

RunSetup tvBuild() {
  RunSetup s;
  s.store = "Amazon";
  s.model = "AFTMM";
  s.platform = "Android";
  return s;
}

TEST(GameChains, TheRemoteHandStepsOnAfterAPick) {
  Question q = firstQuestion("colors", 27, 3, tvBuild());
  AppRun& r = *q.run;
  ASSERT_GE(q.ask, 0);
  auto& g = r.g();
  ASSERT_TRUE(r.app->isTVMode());
  const double t0 = readyToPick(q);
  ASSERT_EQ(g.currentCursorSelect, "1");
  // At the deal the hand stands by card 1, hidden, and fades in from 900 ms on.
  EXPECT_TRUE(startedTweens(r, q.ask + 6730, {{900, "Images/UI/cursorHand.png", "alpha", 1, 700, "outExpo", 900, 0}}));
  // A right pick: the hand moves 100 ms later to the next card not yet picked.
  const auto right = unpickedCards(r, true);
  ASSERT_TRUE(tapCard(r, right[0]));
  int next = 2;
  while (r.app->card(next).selected) next = next % 6 + 1;
  const double x0 = g.cursor->x;
  r.runTo(t0 + 99);
  EXPECT_EQ(g.cursor->x, x0);
  r.runTo(t0 + 100);
  EXPECT_EQ(g.currentCursorSelect, std::to_string(next));
  EXPECT_EQ(g.cursor->x, kHome[next - 1] + 30);
  EXPECT_EQ(g.cursor->y, 350);
  EXPECT_TRUE(startedTimers(r, t0, {{0, "cursorStep", 100}}));
  // A wrong pick: the hand fades out, and 900 ms later, when the row has closed, it steps on
  // to the next card's new place and fades back in.
  const double t1 = t0 + 500;
  r.runTo(t1);
  const std::string focus = g.currentCursorSelect;
  const int wrong = unpickedCards(r, false).at(0);
  ASSERT_TRUE(tapCard(r, wrong));
  r.runTo(t1 + 899);
  EXPECT_EQ(g.currentCursorSelect, focus);
  r.runTo(t1 + 900);
  int after = std::stoi(focus) % 6 + 1;
  while (r.app->card(after).selected) after = after % 6 + 1;
  EXPECT_EQ(g.currentCursorSelect, std::to_string(after));
  EXPECT_NEAR(g.cursor->x, r.app->card(after).group->x + 30, 0.5);
  r.runTo(t1 + 1400);
  EXPECT_NEAR(g.cursor->x, r.app->card(after).group->x + 30, 0.5);
  EXPECT_TRUE(startedTimers(r, t1, {{0, "cursorStep", 900}}));
  EXPECT_TRUE(startedTweens(r, t1, {{0, "Images/UI/cursorHand.png", "alpha", 0, 400, "outExpo"},
                                    {900, "Images/UI/cursorHand.png", "alpha", 1, 400, "outExpo", 900}}));
  EXPECT_EQ(g.cursor->alpha, 1);
}

TEST(GameChains, InTvModeTheBackButtonFadesInAtTheDealOnlyOnADesktop) {
  for (const char* platform : {"Android", "Win"}) {
    SCOPED_TRACE(platform);
    RunSetup s = tvBuild();
    s.platform = platform;
    Question q = firstQuestion("colors", 27, 3, s);
    AppRun& r = *q.run;
    ASSERT_GE(q.ask, 0);
    readyToPick(q);
    if (std::string(platform) == "Win") {
      EXPECT_TRUE(startedTweens(r, q.ask + 6730, {{0, "back", "alpha", 1, 1100, "outExpo"}}));
    } else {
      EXPECT_TRUE(tweensOf(r, "back", "alpha", q.ask, q.ask + 8000).empty());
    }
  }
}

TEST(GameChains, InMouseModeASelectKeyPicksNoCardButTheRemotesSelectDoes) {
  Question q = firstQuestion("colors", 27, 3, tvBuild());
  AppRun& r = *q.run;
  ASSERT_GE(q.ask, 0);
  auto& g = r.g();
  r.runTo(q.ask - 1200 + 8800 + 1);  // the in-game keys are attached 8800 ms after the choice
  const auto right = unpickedCards(r, true);
  g.currentCursorSelect = std::to_string(right[0]);
  auto press = [&](const std::string& key) {
    engine::KeyEvent k;
    k.keyName = key;
    k.phase = "began";
    r.app->post("onFTVKey", k);
  };
  const double t = r.engine->getTimer();
  g.G_isMouseMode = true;
  for (const char* key : {"buttonA", "a", "enter", "numPadEnter", "space"}) {
    press(key);
    EXPECT_FALSE(r.app->card(right[0]).selected) << key;
  }
  EXPECT_TRUE(plays(r, t, t + 1).empty());
  press("select");  // not one of the select keys that mouse mode refuses
  EXPECT_TRUE(r.app->card(right[0]).selected);
  EXPECT_EQ(plays(r, t, t + 1), (std::vector<Play>{{t, 24, "Audio/tom1.mp3"}}));
  // Out of mouse mode the same keys pick.
  g.G_isMouseMode = false;
  g.currentCursorSelect = std::to_string(right[1]);
  press("enter");
  EXPECT_TRUE(r.app->card(right[1]).selected);
}

// ---- the whack game ----

struct Whack {
  std::unique_ptr<AppRun> run;
  double ask = -1;    // its startGame
  double clock = -1;  // whackGame1: the clock and the first set
};

Whack whackGame(RunSetup s = {}, const std::string& category = "colors") {
  Whack w;
  w.run = std::make_unique<AppRun>(s);
  const double c = chooseWhackGame(*w.run, category);
  EXPECT_GT(c, 0) << "the road to the whack game failed";
  w.ask = c + 1200;
  w.clock = w.ask + 5100;
  return w;
}

std::string pictureOf(AppRun& r, int item) {
  return r.g().choiceCardItems.at(static_cast<std::size_t>(item - 1)).image->requestedPath();
}

// The three live slots of the set now dealt: card numbers and items.
std::vector<std::pair<int, int>> liveSlots(AppRun& r) {
  const auto& g = r.g();
  return {{g.tempRandomCard, g.tempRandomItem}, {g.tempRandomCard2, g.tempRandomItem2}, {g.tempRandomCard3, g.tempRandomItem3}};
}

TEST(GameChains, WhackIntroFromStartGameToTheFirstSet) {
  Whack w = whackGame();
  AppRun& r = *w.run;
  ASSERT_GT(w.ask, 0);
  r.runTo(w.clock + 1);
  EXPECT_TRUE(startedTimers(r, w.ask, {
                                          {0, "startGameTimer", 500},
                                          {500, "startWhackGame", 300},
                                          {800, "whackAnimation1", 1600},
                                          {2400, "whackAnimation2", 1800},
                                          {2400, "whackMusic", 1800 - S},
                                          {4200, "makeButtonsActive", 901},
                                          {5100, "colorMorphTimer", 1, 256},
                                          {5100, "whackGameTimer", 20000},
                                          {5100, "whackGameNoCorrectTimer", 20000.0 / 3, 2},
                                      }));
  // whackGame1 starts a morph, and so does the first set's new word: two of them.
  EXPECT_EQ(timersStarted(r, "colorMorphTimer", w.clock, w.clock + 1).size(), 2u);
  std::vector<TweenRow> rows{
      {800, "line1", "alpha", 1, 1200, "outExpo", 0, 0},  // "When I say a color"
      {2400, "line3", "alpha", 1, 1200, "outExpo", 0, 0},  // "touch as many"
      {2400, "line5", "alpha", 1, 1200, "outExpo", 0, 0},  // "as you can!"
      {4200, "line1", "alpha", 0, 500, "outExpo"},
      {4200, "line3", "alpha", 0, 500, "outExpo"},
      {4200, "line5", "alpha", 0, 500, "outExpo"},
      {4200, "underlineGroup", "y", 384 / 1.21, 900, "outExpo", 0, 384 / 0.8},
      {4200, "underlineGroup", "alpha", 1, 900, "outExpo"},
      {4200, "back", "alpha", 1, 1100, "outExpo"},
      {5100, "line3", "alpha", 1, 500, "outExpo", 0, 0},  // the two lines a step higher
      {5100, "line5", "alpha", 1, 500, "outExpo", 0, 0},
      {5100, "line4", "alpha", 0, 600, "outExpo"},  // the word field that was current
      {5100, "line2", "alpha", 1, 600, "outExpo"},  // the target word
  };
  const double xs[3] = {177, 256, 335};
  for (int k = 1; k <= 6; ++k) {
    rows.push_back({4200, cardName(k), "x", xs[(k - 1) % 3], 900, "outExpo", 0, kHome[k - 1] - 900});
    rows.push_back({4200, cardName(k), "alpha", 1, 900, "outExpo"});
    if (k <= 3) rows.push_back({4200, cardName(k), "y", 241, 900, "outExpo", 0, 320});
  }
  for (auto [card, item] : liveSlots(r)) rows.push_back({5100, pictureOf(r, item), "alpha", 1, 500, "outExpo", 0, 0, cardName(card)});
  EXPECT_TRUE(startedTweens(r, w.ask, rows));
  EXPECT_TRUE(tweensOf(r, cardName(4), "y", w.ask, w.clock).empty());  // the bottom row stays on the card row
}


TEST(GameChains, WhackSetChangeFadesTheSetOutNamesAndColoursTheNextTarget) {
  Whack w = whackGame();
  AppRun& r = *w.run;
  ASSERT_GT(w.ask, 0);
  auto& g = r.g();
  const double h = w.clock + 300;
  r.runTo(h);
  const auto old = liveSlots(r);
  const auto right = liveCards(r, true);
  ASSERT_FALSE(right.empty());
  ASSERT_EQ(hitAllRight(r), static_cast<int>(right.size()));
  // The set is complete: its last hit sounds on channel 28.
  const auto heard = plays(r, h, h + 1);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), (Play{h, 28, "Audio/tom2.mp3"}));
  r.runTo(h + 1101);
  const auto sets = eventsBetween(r, "whackSet", h, h + 1101);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]["t"].get<double>(), h + 1100);
  EXPECT_TRUE(startedTimers(r, h, {{0, "continueWhackTimer", 600}, {1100, "colorMorphTimer", 1, 256}}));
  std::vector<TweenRow> rows{
      {1100, "line2", "alpha", 0, 600, "outExpo"},  // the old word out, the new one in
      {1100, "line4", "alpha", 1, 600, "outExpo"},
  };
  for (auto [card, item] : old) rows.push_back({600, pictureOf(r, item), "alpha", 0, 500, "outExpo", 0, kAny, cardName(card)});
  for (int k = 1; k <= 6; ++k) {
    rows.push_back({600, "Images/UI/cardCircle.png", "alpha", 0, 500, "outExpo", 0, kAny, cardName(k)});
    rows.push_back({600, "Images/UI/cardX.png", "alpha", 0, 500, "outExpo", 0, kAny, cardName(k)});
    rows.push_back({600, cardName(k), "xScale", 1, 100, "outExpo"});
    rows.push_back({600, cardName(k), "yScale", 1, 100, "outExpo"});
  }
  for (auto [card, item] : liveSlots(r)) rows.push_back({1100, pictureOf(r, item), "alpha", 1, 500, "outExpo", 0, 0, cardName(card)});
  EXPECT_TRUE(startedTweens(r, h, rows));
  // The next target's word is spoken as the change begins, 500 - S ahead of its deal.
  const auto named = plays(r, h + 600, h + 1101, 21);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].t, h + 600 + 500 - S);
  EXPECT_EQ(named[0].file, r.engine->audio().fileOf(r.app->colorSound((g.itemChoice + 3) / 4)));
}

// Makes the live set hold that many right pictures: the group's slot keeps its item, the
// others show the target itself and its partners, or items of another group.
void makeRightPictures(AppRun& r, int rightPictures) {
  auto& g = r.g();
  std::vector<int> right{g.itemChoice, g.correctAnswers.at(0), g.correctAnswers.at(1), g.correctAnswers.at(2)};
  const int fromGroup = g.randomCorrectItem == 1 ? g.tempRandomCard : g.randomCorrectItem == 2 ? g.tempRandomCard2 : g.tempRandomCard3;
  std::erase(right, r.app->card(fromGroup).currentlyShowing);
  const int wrongItem = g.itemChoice <= 36 ? g.itemChoice + 4 : g.itemChoice - 8;  // another colour
  int made = 1;
  for (int card : {g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3}) {
    if (card == fromGroup) continue;
    r.app->card(card).currentlyShowing = made < rightPictures ? right.at(static_cast<std::size_t>(made - 1)) : wrongItem + made;
    ++made;
  }
  g.correctCount = 3 - rightPictures;
}

TEST(GameChains, WhackHitsSoundByTheCountTheyBringTheSetTo) {
  struct Case {
    int rightPictures;  // in the set
    std::vector<int> channels;
  };
  // The set's count starts at 3 minus its right pictures; the hit that brings it to 3 ends it.
  for (const Case& c : {Case{1, {28}}, Case{2, {24, 28}}, Case{3, {7, 24, 28}}}) {
    SCOPED_TRACE(c.rightPictures);
    Whack w = whackGame();
    AppRun& r = *w.run;
    ASSERT_GT(w.ask, 0);
    auto& g = r.g();
    r.runTo(w.clock + 300);
    makeRightPictures(r, c.rightPictures);
    ASSERT_EQ(static_cast<int>(liveCards(r, true).size()), c.rightPictures);
    const double t = r.engine->getTimer();
    hitAllRight(r);
    std::vector<int> channels;
    for (const auto& p : plays(r, t, t + 1)) channels.push_back(p.channel);
    EXPECT_EQ(channels, c.channels);
    EXPECT_TRUE(g.fadingOut);
  }
}

TEST(GameChains, AfterAWhackHitTheRemoteHandStepsOverTheSlotsAlreadyHit) {
  Whack w = whackGame(tvBuild());
  AppRun& r = *w.run;
  ASSERT_GT(w.ask, 0);
  auto& g = r.g();
  r.runTo(w.clock + 1300);  // the hand stands on slot 1
  makeRightPictures(r, 3);
  ASSERT_EQ(g.currentCursorSelect, "1");
  // Slot 2 is hit by touch: 100 ms later the hand goes from slot 1 past it to slot 3.
  const double hit = r.engine->getTimer();
  ASSERT_TRUE(tapCard(r, g.tempRandomCard2));
  r.runTo(hit + 100);
  EXPECT_TRUE(startedTimers(r, hit, {{0, "cursorStep", 100}}));
  EXPECT_EQ(g.currentCursorSelect, "3");
  EXPECT_EQ(g.cursor->x, r.app->card(g.tempRandomCard3).group->x + 30);
  EXPECT_EQ(g.cursor->y, r.app->card(g.tempRandomCard3).group->y + 30);
}

TEST(GameChains, AWhackMissMarksTheCardAndFadesTheHandOut) {
  Whack w = whackGame(tvBuild());
  AppRun& r = *w.run;
  ASSERT_GT(w.ask, 0);
  double t = w.clock + 1300;
  r.runTo(t);
  while (liveCards(r, false).empty()) {  // a set with a wrong picture
    hitAllRight(r);
    t += 1200;
    r.runTo(t);
  }
  r.runTo(t + 300);  // the hand has faded in over the new set
  t += 300;
  // At every deal the hand fades in over 700 ms after 500.
  const auto sets = eventsBetween(r, "whackSet", w.clock, t);
  ASSERT_FALSE(sets.empty());
  EXPECT_TRUE(startedTweens(r, sets.back()["t"].get<double>(), {{500, "Images/UI/cursorHand.png", "alpha", 1, 700, "outExpo", 500}}));
  ASSERT_EQ(r.g().cursor->alpha, 1);
  const int wrong = liveCards(r, false).front();
  ASSERT_TRUE(tapCard(r, wrong));
  EXPECT_EQ(plays(r, t, t + 1), (std::vector<Play>{{t, 25, "Audio/bwip.mp3"}}));
  r.runTo(t + 500);
  EXPECT_TRUE(startedTweens(r, t, {{0, "Images/UI/cardX.png", "alpha", 1, 100, "inExpo", 0, 0, cardName(wrong)},
                                   {0, "Images/UI/cursorHand.png", "alpha", 0, 400, "outExpo", 0, 1}}));
  EXPECT_TRUE(startedTimers(r, t, {{0, "continueWhackTimer", 600}}));
  EXPECT_TRUE(timersStarted(r, "cursorStep", t, t + 500).empty());  // a miss moves the hand nowhere
  EXPECT_EQ(r.g().cursor->alpha, 0);
}

TEST(GameChains, WhackChecksAndTheEarlyClose) {
  Whack w = whackGame();
  AppRun& r = *w.run;
  ASSERT_GT(w.ask, 0);
  auto& g = r.g();
  const double first = w.clock + 20000.0 / 3, second = w.clock + 40000.0 / 3;
  r.runTo(second + 1);
  const std::string word = r.app->currentTargetField()->name;  // the field showing the target
  r.runTo(second + 2100);
  // No hit: "touch as many" again at the first check; at the second the music fades over 800
  // and play ends; the cards leave 1000 ms later, and the close hands on 100 ms after that.
  const auto prompts = plays(r, w.clock + 1, second + 1, 22);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NEAR(prompts[0].t, first, 0.01);
  bool faded = false;
  for (const auto& v : eventsBetween(r, "volume", second - 1, second + 1)) faded |= v["channel"] == 4 && v["ms"] == 800 && v["to"] == 0;
  EXPECT_TRUE(faded);
  EXPECT_TRUE(startedTimers(r, second, {{0, "closeWhackTimer", 1000}, {1000, "goodJobSequenceClose", 100}}));
  EXPECT_EQ(timerCancels(r, "whackGameTimer", second - 1, second + 1).size(), 1u);
  const double close = second + 1000;
  std::vector<TweenRow> rows{
      {0, "underlineGroup", "y", 384 / 0.8, 900, "outExpo"},
      {0, "line3", "alpha", 0, 600, "outExpo"},
      {0, "line5", "alpha", 0, 600, "outExpo"},
      {0, word, "alpha", 0, 600, "outExpo"},
      {0, "back", "alpha", 0, 700, "outExpo"},
      {0, "Images/UI/cursorHand.png", "alpha", 0, 400, "outExpo"},
      {100, "line5", "alpha", 0, 900, "outExpo"},  // goodJobSequenceClose, with no reward
  };
  for (int k = 1; k <= 6; ++k) {
    rows.push_back({0, cardName(k), "x", kHome[k - 1] - 900, 400, "outExpo"});
    rows.push_back({0, cardName(k), "y", 320, 400, "outExpo"});
  }
  EXPECT_TRUE(startedTweens(r, close, rows));
  EXPECT_TRUE(g.balloons.empty());
  // 900 ms later the next choice question starts.
  EXPECT_TRUE(startedTimers(r, close, {{1000, "startGameTimer", 500}}));
}

// ---- the reward ----

// Plays a whack game with one set hit, so that it runs its full time; returns the moment of
// its close (the cards leave, the balloons rise), or -1.
double toReward(Whack& w) {
  if (w.ask < 0) return -1;
  w.run->runTo(w.clock + 300);
  if (hitAllRight(*w.run) == 0) return -1;
  return w.clock + 20000 + 1000;
}

TEST(GameChains, TallyAndGoodJob) {
  Whack w = whackGame();
  AppRun& r = *w.run;
  const double T = toReward(w);  // the close: the cards leave, the balloons rise
  ASSERT_GT(T, 0);
  r.runTo(T + 5900);
  EXPECT_TRUE(startedTimers(r, T, {{2600, "tallyAnimation4", 1400}, {4000, "goodJobAnimation1", 900}}));
  EXPECT_TRUE(startedTweens(r, T, {
                                      {0, "line3", "alpha", 0, 600, "outExpo"},
                                      {600, "line5", "alpha", 1, 1000, "outExpo"},  // "You touched"
                                      {1600, "numberText", "alpha", 1, 1000, "outExpo", 0, 0},
                                      {2600, "line8", "alpha", 1, 1000, "outExpo", 0, 0},  // "correct colors!"
                                      {4000, "line5", "alpha", 0, 900, "outExpo"},
                                      {4000, "numberText", "alpha", 0, 900, "outExpo"},
                                      {4000, "line8", "alpha", 0, 900, "outExpo"},
                                      {4900, "line5", "alpha", 1, 900, "outExpo", 0, 0},  // "Good job!"
                                  }));
  EXPECT_EQ(r.g().line5->text(), "Good job!");
  // The balloons end on the 701st frame: "Good job!" fades over 900 ms 100 ms later.
  r.runTo(T + 13000);
  const auto closes = timersStarted(r, "goodJobSequenceClose", T, T + 13000);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_TRUE(startedTweens(r, closes[0].t, {{100, "line5", "alpha", 0, 900, "outExpo", 0, 1}}));
  bool applause = false;
  for (const auto& v : eventsBetween(r, "volume", closes[0].t + 100, closes[0].t + 101))
    applause |= v["channel"] == 29 && v["ms"] == 1000 && v["to"] == 0;
  EXPECT_TRUE(applause);
}

TEST(GameChains, AMissAsPlayEndsLeavesNoXOnTheNextQuestionsCards) {
  Whack w = whackGame();
  AppRun& r = *w.run;
  auto& g = r.g();
  const double T = toReward(w);
  ASSERT_GT(T, 0);
  // In the last half second of play, a miss: the end cancels the set change that would have
  // faded its X, so the X shows through the close and the reward.
  r.runTo(w.clock + 19400);
  while (g.fadingOut && r.engine->getTimer() < w.clock + 19900) runFrames(r, 1);
  ASSERT_FALSE(g.fadingOut);
  makeRightPictures(r, 1);
  const int wrong = liveCards(r, false).at(0);
  ASSERT_TRUE(tapCard(r, wrong));
  r.runTo(T + 100);
  ASSERT_EQ(r.app->card(wrong).xImage->alpha, 1);
  // The next question is dealt on clean cards.
  const std::size_t asked = r.events("ask").size();
  while (r.events("ask").size() == asked && r.engine->getTimer() < T + 30000) r.runTo(r.engine->getTimer() + 100);
  const double ask = last(r.events("ask"))["t"].get<double>();
  r.runTo(ask + kDealAfterAsk + 1);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(r.app->card(k).xImage->alpha, 0) << k;
    EXPECT_EQ(r.app->card(k).circle->alpha, 0) << k;
  }
}

TEST(GameChains, APoppedBalloonStretchesAndItsStarsFallSpinning) {
  Whack w = whackGame();
  AppRun& r = *w.run;
  auto& g = r.g();
  const double T = toReward(w);
  ASSERT_GT(T, 0);
  r.runTo(T + 5000);  // the small balloons are on the screen by now
  ASSERT_EQ(g.balloons.size(), 10u);
  const auto& b = g.balloons[0];
  ASSERT_LT(b.image->y, 384);
  const double t = r.engine->getTimer();
  ASSERT_TRUE(tapNamed(r, "balloon1"));
  ASSERT_TRUE(b.popped);
  EXPECT_TRUE(startedTweens(r, t, {{0, "balloon1", "width", 140, 100, "inExpo"},
                                   {0, "balloon1", "height", 140, 100, "inExpo"},
                                   {0, "balloon1", "alpha", 0, 100, "inExpo"},
                                   {0, "Images/reflection.png", "width", 140, 100, "inExpo"},
                                   {0, "Images/reflection.png", "alpha", 0, 100, "inExpo"}}));
  // Ten stars of the balloon's colour, 32 by 32, thrown out from its centre.
  const auto& stars = r.app->particles.particles();
  ASSERT_EQ(stars.size(), 10u);
  struct Star {
    double x, y, rotation, xSpeed, ySpeed;
  };
  std::vector<Star> before;
  for (const auto& p : stars) {
    EXPECT_EQ(p.image->requestedPath(), "Images/star.png");
    EXPECT_EQ(p.image->width(), 32);
    EXPECT_EQ(p.image->fillColor().r, b.rgb[0]);
    EXPECT_GE(p.particleXSpeed, -4);
    EXPECT_LT(p.particleXSpeed, 4);
    EXPECT_GE(p.particleYSpeed, -16);
    EXPECT_LT(p.particleYSpeed, 6);
    before.push_back({p.image->x, p.image->y, p.image->rotation, p.particleXSpeed, p.particleYSpeed});
  }
  // Each star starts turned its own random way.
  std::set<double> turns;
  for (const Star& s : before) turns.insert(s.rotation);
  EXPECT_GE(turns.size(), 8u);
  // Every frame: 0.5 more downward speed, then the move, and 3 degrees of spin.
  for (int frame = 1; frame <= 3; ++frame) {
    runFrames(r, 1);
    for (std::size_t i = 0; i < stars.size(); ++i) {
      Star& s = before[i];
      s.ySpeed += 0.5;
      s.x += s.xSpeed;
      s.y += s.ySpeed;
      s.rotation += 3;
      EXPECT_NEAR(stars[i].image->x, s.x, 1e-9) << "star " << i << " frame " << frame;
      EXPECT_NEAR(stars[i].image->y, s.y, 1e-9) << "star " << i << " frame " << frame;
      EXPECT_NEAR(stars[i].image->rotation, s.rotation, 1e-9) << "star " << i << " frame " << frame;
      EXPECT_NEAR(stars[i].particleYSpeed, s.ySpeed, 1e-9);
    }
  }
}

TEST(GameChains, ASelectKeyPopsABalloonDrawnAtRandomAmongThoseOnTheScreen) {
  Whack w = whackGame(tvBuild());
  AppRun& r = *w.run;
  auto& g = r.g();
  const double T = toReward(w);
  ASSERT_GT(T, 0);
  r.runTo(T + 100);
  ASSERT_EQ(g.balloons.size(), 10u);
  // All ten on the screen but two, one below it and one risen past its top: a key never
  // picks those.
  for (std::size_t i = 0; i < 10; ++i) {
    g.balloons[i].image->y = i < 8 ? 100 + 20.0 * static_cast<double>(i) : i == 8 ? 500 : g.screenOriginY - 60;
    g.balloons[i].reflection->y = g.balloons[i].image->y;
  }
  std::vector<int> order;
  std::set<std::string> popSounds;
  for (int press = 0; press < 8; ++press) {
    engine::KeyEvent k;
    k.keyName = "select";
    k.phase = "began";
    const double t = r.engine->getTimer();
    r.app->post("onFTVKey", k);
    for (const Play& p : plays(r, t, t + 1))
      if (p.channel == 30 || p.channel == 31) popSounds.insert(p.file);
    int popped = 0;
    for (std::size_t i = 0; i < 10; ++i)
      if (g.balloons[i].popped && std::find(order.begin(), order.end(), static_cast<int>(i + 1)) == order.end()) {
        order.push_back(static_cast<int>(i + 1));
        ++popped;
      }
    EXPECT_EQ(popped, 1) << "press " << press + 1;
  }
  EXPECT_EQ(g.totalBalloons, 2);
  EXPECT_FALSE(g.balloons[8].popped || g.balloons[9].popped);
  // Drawn at random: not in the order they lie in the group, either way.
  EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
  EXPECT_FALSE(std::is_sorted(order.rbegin(), order.rend()));
  // Each pop sounds one of the three pops, drawn at random.
  EXPECT_GE(popSounds.size(), 2u);
  for (const auto& s : popSounds) EXPECT_TRUE(s == "Audio/pop1.mp3" || s == "Audio/pop2.mp3" || s == "Audio/pop3.mp3") << s;
  // With no balloon left on the screen a key pops nothing.
  engine::KeyEvent k;
  k.keyName = "select";
  k.phase = "began";
  r.app->post("onFTVKey", k);
  EXPECT_EQ(g.totalBalloons, 2);
}

// ---- start-up ----

TEST(GameChains, TheLogoFadesInLinearlyAndOutEasedIn) {
  struct Case {
    const char* platform;
    bool timer;  // no promotion: a plain timer calls the second stage
  };
  for (const Case c : {Case{"Linux", false}, Case{"Win", true}}) {
    SCOPED_TRACE(c.platform);
    RunSetup s;
    s.platform = c.platform;
    AppRun r(s);
    writeQuietSettings(r);
    r.start();
    r.runTo(550);
    EXPECT_NEAR(r.g().logo->alpha, 0.5, 0.02);
    r.runTo(1100 + 550);
    EXPECT_NEAR(r.g().logo->alpha, 1 - inExpo(0.5), 0.02);  // an ease-in has hardly begun
    r.runTo(2300);
    EXPECT_TRUE(startedTweens(r, 0, {{0, "Images/UI/logo.png", "alpha", 1, 1100, "linear", 0, 0},
                                     {1100, "Images/UI/logo.png", "alpha", 0, 1100, "inExpo", 0, 1}}));
    EXPECT_EQ(timersStarted(r, "finishInit").size(), c.timer ? 1u : 0u);
    if (c.timer) { EXPECT_TRUE(startedTimers(r, 0, {{0, "finishInit", 1100}})); }
  }
}

TEST(GameChains, TheDisplayGroupsStandInTheirOrder) {
  AppRun r;
  writeQuietSettings(r);
  r.start();
  const auto& stage = r.engine->display().stage();
  auto& g = r.g();
  std::vector<engine::ObjectPtr> order;
  for (auto& c : g.itemCard) order.push_back(c.group);
  for (const auto& grp : {g.underlineGroup, g.cards, g.largeCards, g.selectButtons, g.parentsMenuGroup, g.balloonGroup,
                          g.explosions, g.rateUpfrontGroup, g.promoUpfrontGroup, g.parentalGateGroup})
    order.push_back(grp);
  std::vector<std::size_t> at;
  for (const auto& o : order) {
    const auto i = stage.indexOf(o.get());
    ASSERT_TRUE(i.has_value());
    at.push_back(*i);
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_EQ(stage.children().back(), g.parentalGateGroup);
  // Built, the cards sit in `cards` in their order; the gate, its backdrop, the hand and the
  // promotion window stay on top, the gate highest.
  r.runTo(1200);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(g.cards->child(static_cast<std::size_t>(k - 1)), r.app->card(k).group) << k;
  const auto& kids = stage.children();
  ASSERT_GE(kids.size(), 4u);
  EXPECT_EQ(kids[kids.size() - 1], g.parentalGateGroup);
  EXPECT_EQ(kids[kids.size() - 2], g.gateBG);
  EXPECT_EQ(kids[kids.size() - 3], g.cursor);
  EXPECT_EQ(kids[kids.size() - 4], g.promoUpfrontGroup);
}

}  // namespace
