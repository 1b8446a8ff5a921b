// What the games set back, tested where the value is dirty: the whack game's check count at
// the end of play, the colour of each whack set, the morph back when a game is left.

#include <gtest/gtest.h>

#include <cmath>

#include "app_support.hpp"

using namespace app_testing;
using zintara::Rgb;

namespace {

constexpr double kThird = 20000.0 / 3;


// Runs on until the state is `state` (at most to `limit`); the engine ms, or -1.
double runUntilState(AppRun& r, const std::string& state, double limit) {
  while (r.g().currentState.get() != state) {
    if (r.engine->getTimer() >= limit) return -1;
    r.runTo(r.engine->getTimer() + 1);
  }
  return r.engine->getTimer();
}

// Plays the choice question now being dealt and makes a whack game follow it, as a run of
// clean questions would. Returns the engine ms of that whack game's clock start, or -1.
double playOnIntoAWhackGame(AppRun& r, double from) {
  const double dealt = runUntilState(r, "choiceGame", from + 30000);
  if (dealt < 0) return -1;
  r.runTo(dealt + 1000);
  EXPECT_EQ(unpickedCards(r, true).size(), 3u) << "the question after a whack game deals three right cards";
  double last = -1;
  for (int k : unpickedCards(r, true)) {
    last = r.engine->getTimer();
    if (!tapCard(r, k)) return -1;
    r.runTo(last + 200);
  }
  r.g().gameType = "whack";  // what the run counter does after three clean questions
  const double ask = last + 1400;
  r.runTo(ask);
  if (eventsBetween(r, "ask", ask, ask + 1).size() != 1) return -1;
  return ask + 5100;
}

// Waits for a live set with a right picture and hits one; false when none came in time.
bool hitOne(AppRun& r, double limit) {
  auto& g = r.g();
  while (g.fadingOut || liveCards(r, true).empty()) {
    if (r.engine->getTimer() >= limit) return false;
    r.runTo(r.engine->getTimer() + 1);
  }
  return tapCard(r, liveCards(r, true).front());
}

TEST(Resets, TheNextWhackGamePlaysAsAFreshOne) {
  struct Case {
    const char* name;
    bool hit;  // a hit after the first check: the full time; none: an early end
  };
  for (const Case c : {Case{"one check, then a hit: the full time", true}, Case{"no hit: an early end", false}}) {
    SCOPED_TRACE(c.name);
    AppRun r;
    const double choice = chooseWhackGame(r);
    ASSERT_GT(choice, 0);
    auto& g = r.g();
    // As after a run of three clean questions, the last at the hardest level.
    g.choiceNumberToShow = 1;
    g.whackGameCanPlay = true;
    g.choiceGamesInARow = 3;
    const double clock = choice + 1200 + 5100;
    if (c.hit) {
      r.runTo(clock + kThird + 400);
      ASSERT_TRUE(hitOne(r, clock + 2 * kThird - 100));
    }
    r.runTo(clock + 2 * kThird - 1);
    ASSERT_EQ(g.whackNoResponse, 1);  // dirty: the first check has counted
    const double end = c.hit ? clock + 20000 : clock + 2 * kThird;
    r.runTo(end + 1);
    EXPECT_EQ(g.whackNoResponse, 0);
    r.runTo(end + 1000);  // the close
    EXPECT_FALSE(g.skipToChoiceGame);
    EXPECT_EQ(g.altColorNumber, 1);
    EXPECT_EQ(g.choiceNumberToShow, 3);
    EXPECT_FALSE(g.whackGameCanPlay);
    EXPECT_EQ(g.choiceGamesInARow, 0);
    // On to a choice question, and from it into the next whack game, which must play as a
    // fresh one: its word in its first field, "touch as many" again at its first check, the
    // full time after a hit, and then the tally and the balloons.
    const double next = playOnIntoAWhackGame(r, end + 1000);
    ASSERT_GT(next, 0);
    r.runTo(next + 1);
    EXPECT_TRUE(startedTweens(r, next, {{0, "line2", "alpha", 1, 600, "outExpo"}}));
    r.runTo(next + kThird + 400);
    const auto prompts = plays(r, next, next + kThird + 1, 22);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NEAR(prompts[0].t, next + kThird, 0.01);
    ASSERT_TRUE(hitOne(r, next + 2 * kThird - 100));
    r.runTo(next + 20000 + 1000 + 1);
    EXPECT_EQ(timerCancels(r, "whackGameTimer", next, next + 20000).size(), 0u);  // no early end
    EXPECT_FALSE(g.balloons.empty());
    EXPECT_TRUE(startedTweens(r, next + 21000, {{0, "line3", "alpha", 0, 600, "outExpo"}}));
    r.runTo(next + 21000 + 600);
    EXPECT_EQ(g.line5->text(), "You touched");
  }
}

TEST(Resets, EachWhackSetTurnsTheBandToItsTargetsColour) {
  AppRun r;
  const double choice = chooseWhackGame(r);
  ASSERT_GT(choice, 0);
  auto& g = r.g();
  const double clock = choice + 1200 + 5100;
  r.runTo(clock + 600);
  const Rgb first = g.rgb;
  ASSERT_EQ(g.lastRgb, first);  // the first target's colour has been reached
  // Make the next target one of another colour group.
  auto& seq = *g.itemSequence;
  const auto next = static_cast<std::size_t>(g.nextItem % g.categoryNumber);
  for (auto& entry : seq) {
    g.itemChoice = entry;
    r.app->updateCurrentColorRGB();
    if (g.rgb != first && (entry + 3) / 4 != (seq.at(static_cast<std::size_t>(g.nextItem - 1)) + 3) / 4) {
      std::swap(entry, seq.at(next));
      break;
    }
  }
  g.itemChoice = seq.at(static_cast<std::size_t>(g.nextItem - 1));
  r.app->updateCurrentColorRGB();
  ASSERT_EQ(g.rgb, first);
  const double h = r.engine->getTimer();
  ASSERT_GT(hitAllRight(r), 0);
  r.runTo(h + 1100 + 300);  // the next set has been dealt for a while
  ASSERT_NE(g.rgb, first);
  EXPECT_EQ(g.lastRgb, g.rgb);
  EXPECT_EQ(g.underline->fillColor(), (engine::Color{g.rgb[0] / 255.0, g.rgb[1] / 255.0, g.rgb[2] / 255.0, 1}));
  EXPECT_EQ(g.bgAnimationGroup->child(9)->fillColor(), g.underline->fillColor());
}

// The colour steps of one morph tick: each channel by the rate, or onto its target.
Rgb stepped(Rgb from, Rgb to, int rate) {
  for (std::size_t i = 0; i < 3; ++i)
    from[i] = from[i] < to[i] ? std::min(to[i], from[i] + rate) : std::max(to[i], from[i] - rate);
  return from;
}

TEST(Resets, AChoiceQuestionMorphsAtOneAndAWhackGameAtTwenty) {
  {
    AppRun r;
    const double ask = setUpFirstQuestion(r, "colors", 27);  // BANANA, (250, 225, 41)
    ASSERT_GE(ask, 0);
    r.runTo(ask + 1000);
    ASSERT_EQ(r.g().lastRgb, (Rgb{54, 184, 234}));
    r.runTo(ask + 1004);  // the first tick, 4 ms after the morph begins
    EXPECT_EQ(r.g().lastRgb, (Rgb{55, 185, 233}));
    EXPECT_EQ(r.g().morphRate, 1);
  }
  {
    AppRun r;
    const double choice = chooseWhackGame(r);
    ASSERT_GT(choice, 0);
    const double clock = choice + 1200 + 5100;
    r.runTo(clock);
    const Rgb start = r.g().lastRgb, target = r.g().rgb;
    ASSERT_EQ(start, (Rgb{54, 184, 234}));
    r.runTo(clock + 1);  // the clock's morph and the first set's each tick once at rate 20
    EXPECT_EQ(r.g().lastRgb, stepped(stepped(start, target, 20), target, 20));
    EXPECT_EQ(r.g().morphRate, 20);
  }
}

TEST(Resets, LeavingEitherGameMorphsTheColourBackAtOne) {
  struct Case {
    const char* name;
    bool whack;
  };
  for (const Case c : {Case{"choice", false}, Case{"whack", true}}) {
    SCOPED_TRACE(c.name);
    AppRun r;
    double back = -1;
    if (c.whack) {
      const double choice = chooseWhackGame(r);
      ASSERT_GT(choice, 0);
      back = choice + 1200 + 5100 + 1000;  // play runs, in the first target's colour
    } else {
      const double ask = setUpFirstQuestion(r, "colors", 27);
      ASSERT_GE(ask, 0);
      back = ask + 7230 + 500;  // the question's colour has been reached by then
    }
    r.runTo(back);
    const Rgb dirty = r.g().lastRgb;
    ASSERT_NE(dirty, (Rgb{54, 184, 234}));
    ASSERT_TRUE(tapNamed(r, "back"));
    EXPECT_TRUE(startedTimers(r, back, {{0, "colorMorphTimer", 4, 256}}));
    r.runTo(back + 4);
    EXPECT_EQ(r.g().lastRgb, stepped(dirty, {54, 184, 234}, 1));
    r.runTo(back + 5000);  // 256 ticks reach any colour
    EXPECT_EQ(r.g().lastRgb, (Rgb{54, 184, 234}));
    EXPECT_EQ(r.g().underline->fillColor(), (engine::Color{54 / 255.0, 184 / 255.0, 234 / 255.0, 1}));
  }
}

}  // namespace
