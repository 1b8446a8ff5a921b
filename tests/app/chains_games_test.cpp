// The games' chains, pinned as tables: every transition a step starts (object, property,
// target, duration, easing) and every timer it sets, at its time, read from the trace; and a
// sample part-way through each transition whose easing a child sees.

#include <gtest/gtest.h>

#include <cmath>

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
  EXPECT_EQ(eventsBetween(r, "input", q.ask, q.ask + 7300).back()["t"].get<double>(), q.ask + 7230);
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

}  // namespace
