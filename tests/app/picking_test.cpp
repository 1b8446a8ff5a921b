// Picking a card in the choice game, by touch on the real road: the marks, sounds and
// channels of right and wrong picks, the row closing after a fall, the difficulty step, the
// hint bounce, the run that leads to the whack game, and ten questions in a row.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app_support.hpp"

using namespace app_testing;

namespace {

constexpr double kRowY = 320;
constexpr double kHomes[6] = {58.5, 137.5, 216.5, 295.5, 374.5, 453.5};

struct Sound {
  int channel;
  std::string file;
  friend bool operator==(const Sound&, const Sound&) = default;
};

std::ostream& operator<<(std::ostream& o, const Sound& s) { return o << "{ch " << s.channel << ", " << s.file << "}"; }

// What started to play at exactly t.
std::vector<Sound> soundsAt(const AppRun& r, double t) {
  std::vector<Sound> out;
  for (const auto& e : eventsBetween(r, "play", t, t + 0.5))
    out.push_back({e["channel"].get<int>(), e["file"].get<std::string>()});
  return out;
}

const Sound kTom1{24, "Audio/tom1.mp3"}, kTom2{7, "Audio/tom2.mp3"}, kCrash{17, "Audio/crash.mp3"},
    kBwip{25, "Audio/bwip.mp3"};

engine::Color altColour(AppRun& r) {
  const auto& a = r.g().altRgb;
  return {a[0] / 255.0, a[1] / 255.0, a[2] / 255.0, 1};
}

TEST(Picking, AFullQuestionByTouchAtEachLevel) {
  struct Case {
    int level;
    bool sounds;
    std::vector<Sound> heard;  // one per right pick, in order
    int levelAfter;
  };
  const Case cases[] = {
      {3, true, {kTom1, kTom2, kCrash}, 2},
      {2, true, {kTom2, kCrash}, 1},
      {1, true, {kCrash}, 1},
      {3, false, {{}, {}, {}}, 2},  // silent, and otherwise the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.sounds ? "" : ", sounds off"));
    AppRun r;
    writeQuietSettings(r, c.sounds, true);
    const double ask = setUpFirstQuestion(r, "colors", 27, c.level);
    ASSERT_GE(ask, 0);
    auto& g = r.g();
    const double open = ask + kInputAfterAsk;
    r.runTo(open);
    const auto right = unpickedCards(r, true);
    ASSERT_EQ(right.size(), c.heard.size());
    double t = open + 300;
    for (std::size_t i = 0; i < right.size(); ++i) {
      const int k = right[i];
      const auto& card = r.app->card(k);
      const bool last = i + 1 == right.size();
      r.runTo(t);
      ASSERT_TRUE(tapCard(r, k));
      EXPECT_EQ(soundsAt(r, t), c.sounds ? std::vector<Sound>{c.heard[i]} : std::vector<Sound>{}) << "pick " << i + 1;
      EXPECT_TRUE(card.selected);
      EXPECT_EQ(g.buttonsActive.get(), !last);
      r.runTo(t + 100);
      EXPECT_EQ(card.group->xScale, 1.5);  // the pop ...
      r.runTo(t + 200);
      EXPECT_EQ(card.group->xScale, 1.15);  // ... and the highlight
      EXPECT_EQ(card.group->yScale, 1.15);
      EXPECT_EQ(card.circle->alpha, 1);
      EXPECT_EQ(card.circle->fillColor(), altColour(r));
      EXPECT_EQ(card.group->y, kRowY);
      if (!last) {
        EXPECT_FALSE(card.correct);
        EXPECT_TRUE(r.engine->timers().isPending(g.hintTimer));
      }
      t += 500;
    }
    const double lastPick = t - 500;
    // The question is over: every card out of play, the gate closed, the drums stopped.
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(r.app->card(k).selected);
    EXPECT_FALSE(r.engine->timers().isPending(g.hintTimer));
    EXPECT_EQ(g.correctCount, 0);
    EXPECT_EQ(g.choiceNumberToShow, c.levelAfter);
    auto stops = eventsBetween(r, "stop", lastPick, lastPick + 1000);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]["channel"], 2);
    EXPECT_EQ(stops[0]["t"].get<double>(), lastPick + 1);
    EXPECT_FALSE(r.engine->audio().isChannelPlaying(2));
    r.runTo(lastPick + 700);
    EXPECT_EQ(g.backButton->alpha, 0);
    EXPECT_EQ(r.firstTime("ask"), ask);
    r.runTo(lastPick + kNextAskAfterLastPick);
    EXPECT_EQ(r.events("ask").size(), 2u);
  }
}

TEST(Picking, AWrongPickFallsWithItsMarkAndTheRowCloses) {
  AppRun r;
  const double ask = setUpFirstQuestion(r, "colors", 27, 3);
  ASSERT_GE(ask, 0);
  auto& g = r.g();
  const double pick = ask + kInputAfterAsk + 200;
  r.runTo(pick);
  const int wrong = unpickedCards(r, false).at(1);
  const auto& card = r.app->card(wrong);
  ASSERT_TRUE(tapCard(r, wrong));
  EXPECT_EQ(soundsAt(r, pick), std::vector<Sound>{kBwip});
  EXPECT_TRUE(card.selected);
  EXPECT_TRUE(card.wrongChoice);
  EXPECT_FALSE(g.whackGameCanPlay);
  EXPECT_EQ(g.choiceNumberWrong, 1);
  EXPECT_EQ(g.numberOfCardsOnScreen, 5);
  EXPECT_EQ(g.correctCount, 0);
  EXPECT_TRUE(g.buttonsActive.get());
  EXPECT_EQ(card.group->children().back(), card.xImage);  // the X on top of the picture
  r.runTo(pick + 100);
  EXPECT_EQ(card.xImage->alpha, 1);
  r.runTo(pick + 500);
  EXPECT_EQ(card.group->y, 900);
  EXPECT_EQ(card.group->alpha, 1);
  EXPECT_GE(card.group->rotation, -400);
  EXPECT_LE(card.group->rotation, 400);
  EXPECT_EQ(card.group->rotation, std::round(card.group->rotation));
  // The five left close up, in card order, on the five-card slots.
  r.runTo(pick + 900);
  const double slots[] = {98, 177, 256, 335, 414};
  std::size_t slot = 0;
  for (int k = 1; k <= 6; ++k) {
    if (k == wrong) continue;
    EXPECT_EQ(r.app->card(k).group->x, slots[slot++]) << "card " << k;
    EXPECT_EQ(r.app->card(k).group->y, kRowY);
  }
  // The thrown-out card, down below the screen, takes no second pick.
  ASSERT_TRUE(tapCard(r, wrong));
  EXPECT_TRUE(soundsAt(r, pick + 900).empty());
  EXPECT_EQ(g.choiceNumberWrong, 1);
}

TEST(Picking, FiveWrongAtTheHardestLevelLeaveOneCardInTheMiddleThenLevelSix) {
  AppRun r;
  const double ask = setUpFirstQuestion(r, "colors", 27, 1);
  ASSERT_GE(ask, 0);
  auto& g = r.g();
  double t = ask + kInputAfterAsk + 100;
  r.runTo(t);
  const auto wrong = unpickedCards(r, false);
  ASSERT_EQ(wrong.size(), 5u);
  // Picked 150 ms apart, so that the falls overlap.
  for (int k : wrong) {
    r.runTo(t);
    ASSERT_TRUE(tapCard(r, k));
    EXPECT_EQ(soundsAt(r, t), std::vector<Sound>{kBwip});
    t += 150;
  }
  r.runTo(t + 1000);
  const int right = unpickedCards(r, true).at(0);
  EXPECT_EQ(r.app->card(right).group->x, 256);
  EXPECT_EQ(g.cardLocator, std::vector<double>{256});
  EXPECT_EQ(g.numberOfCardsOnScreen, 1);
  EXPECT_EQ(g.choiceNumberWrong, 5);
  const double last = t + 1000;
  ASSERT_TRUE(tapCard(r, right));
  EXPECT_EQ(soundsAt(r, last), std::vector<Sound>{kCrash});
  EXPECT_FALSE(g.buttonsActive.get());
  EXPECT_EQ(g.choiceNumberToShow, 6);
  EXPECT_EQ(g.choiceNumberWrong, 0);
  EXPECT_FALSE(g.whackGameCanPlay);
  // Level 6 deals like the easiest level: three correct cards.
  r.runTo(last + kNextAskAfterLastPick + kDealAfterAsk);
  EXPECT_EQ(unpickedCards(r, true).size(), 3u);
  EXPECT_EQ(g.correctCount, 0);
}

TEST(Picking, AFallEndingAfterBackLeavesTheRowAloneAndTheWrongPickCounts) {
  AppRun r;
  const double ask = setUpFirstQuestion(r, "colors", 27, 2);
  ASSERT_GE(ask, 0);
  auto& g = r.g();
  const double pick = ask + kInputAfterAsk + 200;
  r.runTo(pick);
  ASSERT_TRUE(tapCard(r, unpickedCards(r, false).at(0)));
  r.runTo(pick + 100);
  ASSERT_TRUE(tapNamed(r, "back"));
  EXPECT_EQ(g.currentState.get(), "select");
  // The fall ends at 500 ms; the cards go on to their parking places.
  r.runTo(pick + 1000);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(r.app->card(k).group->x, kHomes[k - 1] - 900) << "card " << k;
    EXPECT_EQ(r.app->card(k).group->y, kRowY) << "card " << k;
  }
  // The wrong pick is kept for the next question's difficulty step.
  EXPECT_EQ(g.choiceNumberWrong, 1);
  EXPECT_EQ(g.choiceNumberToShow, 2);
}

TEST(Picking, DifficultyStep) {
  struct Case {
    int level, wrong, after;
  };
  const Case cases[] = {
      {3, 0, 2}, {2, 0, 1}, {1, 0, 1}, {1, 1, 2}, {1, 5, 6}, {2, 2, 4},
      {3, 2, 3}, {4, 0, 3}, {6, 0, 5}, {5, 1, 5},
  };
  AppRun r;
  r.start();
  r.runTo(1200);
  auto& g = r.g();
  for (const Case& c : cases) {
    g.choiceNumberToShow = c.level;
    g.choiceNumberWrong = c.wrong;
    r.app->adjustDifficulty();
    EXPECT_EQ(g.choiceNumberToShow, c.after) << c.level << " with " << c.wrong << " wrong";
    EXPECT_EQ(g.choiceNumberWrong, 0);
  }
}

TEST(Picking, TouchesThatAreNotAPickDoNothing) {
  AppRun r;
  const double ask = setUpFirstQuestion(r, "colors", 27, 3);
  ASSERT_GE(ask, 0);
  auto& g = r.g();
  auto nothingHappened = [&](double from, const char* what) {
    EXPECT_TRUE(eventsBetween(r, "play", from, r.engine->getTimer() + 1).empty()) << what;
    EXPECT_EQ(g.correctCount, 0) << what;
    EXPECT_EQ(g.choiceNumberWrong, 0) << what;
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(r.app->card(k).selected) << what << ", card " << k;
  };
  // While the cards slide in the gate is still closed.
  const double deal = ask + kDealAfterAsk;
  r.runTo(deal + 300);
  const int right = unpickedCards(r, true).at(0), wrong = unpickedCards(r, false).at(0);
  ASSERT_TRUE(tapCard(r, right));
  ASSERT_TRUE(tapCard(r, wrong));
  nothingHappened(deal + 300, "gate closed");
  // Open: touches that move or end on a card, without beginning there.
  const double open = ask + kInputAfterAsk;
  r.runTo(open + 100);
  for (int k : {right, wrong}) {
    const auto& grp = *r.app->card(k).group;
    r.engine->input().touch(engine::TouchPhase::moved, grp.x, grp.y);
    r.engine->input().touch(engine::TouchPhase::ended, grp.x, grp.y);
  }
  nothingHappened(open + 100, "moved and ended");
  // A card already found takes no second pick.
  r.runTo(open + 200);
  ASSERT_TRUE(tapCard(r, right));
  EXPECT_EQ(soundsAt(r, open + 200), std::vector<Sound>{kTom1});
  r.runTo(open + 600);
  ASSERT_TRUE(tapCard(r, right));
  EXPECT_TRUE(eventsBetween(r, "play", open + 600, open + 601).empty());
  EXPECT_EQ(g.correctCount, 1);
  r.runTo(open + 700);
  EXPECT_EQ(r.app->card(right).group->xScale, 1.15);
}

TEST(Picking, HintBouncesTheFirstCorrectCardAfter4sAndStopsAtARightPick) {
  AppRun r;
  const double ask = setUpFirstQuestion(r, "colors", 27, 3);
  ASSERT_GE(ask, 0);
  auto& g = r.g();
  const double deal = ask + kDealAfterAsk;
  r.runTo(deal);
  const auto right = unpickedCards(r, true);
  ASSERT_EQ(right.size(), 3u);
  const auto& bouncer = *r.app->card(right[0]).group;
  // A wrong pick while waiting leaves the hint timer running.
  r.runTo(deal + 3000);
  ASSERT_TRUE(tapCard(r, unpickedCards(r, false).at(0)));
  r.runTo(deal + 4000 - 1);
  EXPECT_EQ(bouncer.y, kRowY);
  EXPECT_FALSE(r.engine->hasFrameListener("bounceCard"));
  // From 4000 ms on, one step a frame: up at 1.3 a frame, gravity 0.1, back up past 326.
  r.runTo(deal + 4000);
  double y = kRowY, speed = -1.3, lowest = kRowY, highest = kRowY;
  std::vector<int> turns;  // frames at which it starts to rise again
  for (int i = 0; i < 120; ++i) {
    const std::int64_t frame = r.engine->frameCount();
    while (r.engine->frameCount() == frame) r.engine->advanceBy(1);
    y += speed;
    speed += 0.1;
    if (y > 326) {
      speed = -speed;
      turns.push_back(i);
    }
    if (speed < -1.7) speed = -1.7;
    ASSERT_NEAR(bouncer.y, y, 1e-9) << "frame " << i;
    lowest = std::min(lowest, bouncer.y);
    highest = std::max(highest, bouncer.y);
  }
  EXPECT_NEAR(lowest, 310.9, 0.1);
  EXPECT_GT(highest, 326);
  EXPECT_LT(highest, 328);
  ASSERT_GE(turns.size(), 3u);
  EXPECT_NEAR(turns[2] - turns[1], 35, 2);
  // Another right pick stops it and lines the correct cards up again.
  const double pick = r.engine->getTimer();
  ASSERT_TRUE(tapCard(r, right[1]));
  EXPECT_FALSE(r.engine->hasFrameListener("bounceCard"));
  EXPECT_EQ(g.cardBounceYSpeed, -1.3);
  r.runTo(pick + 100);
  EXPECT_EQ(bouncer.y, kRowY);
  r.runTo(pick + 3990);
  EXPECT_EQ(bouncer.y, kRowY);
  // 4000 ms after the right pick the first card still marked correct bounces.
  r.runTo(pick + 4100);
  EXPECT_TRUE(r.engine->hasFrameListener("bounceCard"));
  EXPECT_LT(bouncer.y, kRowY);
  ASSERT_EQ(g.currentFloaters.size(), 1u);
  EXPECT_EQ(g.currentFloaters[0].get(), &bouncer);
  // The last pick ends it for good.
  const double last = r.engine->getTimer();
  ASSERT_TRUE(tapCard(r, right[0]));
  EXPECT_FALSE(r.engine->hasFrameListener("bounceCard"));
  r.runTo(last + 100);
  EXPECT_EQ(bouncer.y, kRowY);
}

// Plays the question now on the table: the wrong cards first (as many as asked), then every
// right one, each pick `gap` ms after the one before. Returns the time of the last pick.
double playQuestion(AppRun& r, double from, int wrongPicks, double gap = 400) {
  double t = from;
  for (int i = 0; i < wrongPicks; ++i) {
    r.runTo(t);
    const auto wrong = unpickedCards(r, false);
    if (wrong.empty() || !tapCard(r, wrong.front())) return -1;
    t += gap;
  }
  for (;;) {
    r.runTo(t);
    const auto right = unpickedCards(r, true);
    if (right.empty()) return -1;
    if (!tapCard(r, right.front())) return -1;
    if (right.size() == 1) return t;
    t += gap;
  }
}

TEST(RunOfQuestions, ThreeCleanQuestionsEndingAtTheHardestLevelTurnToTheWhackGame) {
  struct Case {
    int wrongInThird;
    const char* gameAfter;
    int levelAfter;
  };
  for (const Case c : {Case{0, "whack", 1}, Case{1, "choice", 2}}) {
    SCOPED_TRACE(c.wrongInThird);
    AppRun r;
    double ask = setUpFirstQuestion(r, "colors", 27, 3);
    ASSERT_GE(ask, 0);
    auto& g = r.g();
    EXPECT_EQ(g.choiceGamesInARow, 1);  // the category choice counts
    const int levels[] = {3, 2, 1};
    for (int q = 0; q < 3; ++q) {
      SCOPED_TRACE(q + 1);
      r.runTo(ask + kDealAfterAsk);
      EXPECT_EQ(g.gameType, "choice");
      EXPECT_EQ(unpickedCards(r, true).size(), static_cast<std::size_t>(levels[q]));
      EXPECT_EQ(g.whackGameCanPlay, levels[q] == 1);
      const double last = playQuestion(r, ask + kInputAfterAsk + 100, q == 2 ? c.wrongInThird : 0);
      ASSERT_GE(last, 0);
      ask = last + kNextAskAfterLastPick;
      r.runTo(ask);
      EXPECT_EQ(g.choiceGamesInARow, q + 2);
    }
    EXPECT_EQ(g.gameType, c.gameAfter);
    EXPECT_EQ(g.choiceNumberToShow, c.levelAfter);
    // The whack game's intro speaks instead of a sentence.
    r.runTo(ask + 1000);
    auto plays = eventsBetween(r, "play", ask, ask + 1000);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays[0]["file"], std::string(c.gameAfter) == "whack" ? "Audio/whenISay.mp3" : "Audio/this.mp3");
  }
}

TEST(RunOfQuestions, TenQuestionsByTouchWithRightAndWrongPicks) {
  struct Step {
    int level;  // dealt at
    int wrongPicks;
  };
  // From the end of the sequence round to its start; never clean at level 1, so no whack game.
  const Step steps[] = {{3, 0}, {2, 1}, {3, 2}, {3, 0}, {2, 0}, {1, 1}, {2, 0}, {1, 5}, {6, 0}, {5, 1}};
  AppRun r;
  const double chosen = chooseCategory(r, "colors");
  ASSERT_GE(chosen, 0);
  auto& g = r.g();
  g.nextItem = 36;
  const std::vector<int> sequence = g.cat1Sequence;
  double ask = chosen + kAskAfterChoice;
  for (int q = 0; q < 10; ++q) {
    SCOPED_TRACE(testing::Message() << "question " << q + 1);
    const Step& s = steps[q];
    const int position = (36 + q) % 40 + 1;
    const int item = sequence.at(static_cast<std::size_t>(position - 1));
    const int groupFirst = (item - 1) / 4 * 4 + 1;
    r.runTo(ask);
    ASSERT_EQ(r.events("ask").size(), static_cast<std::size_t>(q + 1));
    EXPECT_EQ(last(r.events("ask"))["item"], item);
    EXPECT_EQ(g.nextItem, position);
    EXPECT_EQ(g.currentState.get(), "none");
    EXPECT_EQ(g.choiceNumberToShow, s.level);
    r.runTo(ask + kDealAfterAsk);
    EXPECT_EQ(g.currentState.get(), "choiceGame");
    const auto deals = r.events("deal");
    ASSERT_EQ(deals.size(), static_cast<std::size_t>(q + 1));
    auto dealt = deals.back()["items"].get<std::vector<int>>();
    ASSERT_EQ(dealt.size(), 6u);
    EXPECT_EQ(std::set<int>(dealt.begin(), dealt.end()).size(), 6u);
    int partners = 0;
    for (int k = 1; k <= 6; ++k) {
      const int shown = dealt[static_cast<std::size_t>(k - 1)];
      EXPECT_NE(shown, item);
      if (shown >= groupFirst && shown < groupFirst + 4) ++partners;
      EXPECT_EQ(r.app->card(k).currentlyShowing, shown);
      int pictures = 0;
      for (const auto& child : r.app->card(k).group->children())
        if (child->alpha > 0 &&
            std::any_of(g.choiceCardItems.begin(), g.choiceCardItems.end(), [&](const auto& p) { return p.image == child; }))
          ++pictures;
      EXPECT_EQ(pictures, 1) << "card " << k;
    }
    EXPECT_EQ(partners, s.level == 1 || s.level == 2 ? s.level : 3);
    const double open = ask + kInputAfterAsk;
    r.runTo(open);
    EXPECT_TRUE(g.buttonsActive.get());
    r.runTo(ask + kDealAfterAsk + 900);  // the cards have arrived
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(r.app->card(k).group->x, kHomes[k - 1]);
    const double last = playQuestion(r, ask + kDealAfterAsk + 900, s.wrongPicks, 1000);
    ASSERT_GE(last, 0);
    // What the child heard: a bwip for each wrong pick, then the drums of the count.
    std::vector<Sound> heard;
    for (const auto& e : eventsBetween(r, "play", open, last + 1))
      heard.push_back({e["channel"].get<int>(), e["file"].get<std::string>()});
    std::vector<Sound> expected(static_cast<std::size_t>(s.wrongPicks), kBwip);
    const std::vector<Sound> counts =
        s.level == 1 ? std::vector<Sound>{kCrash} : s.level == 2 ? std::vector<Sound>{kTom2, kCrash} : std::vector<Sound>{kTom1, kTom2, kCrash};
    expected.insert(expected.end(), counts.begin(), counts.end());
    EXPECT_EQ(heard, expected);
    // The row stands closed up on the slots for the cards left in it (the last card's pop
    // brings it back to the row from a hint's bounce).
    r.runTo(last + 100);
    // The row's slots by the cards left: 79 apart, centred on 256.
    const std::vector<std::vector<double>> kSlots{{},
                                                  {256},
                                                  {216.5, 295.5},
                                                  {177, 256, 335},
                                                  {137.5, 216.5, 295.5, 374.5},
                                                  {98, 177, 256, 335, 414},
                                                  {58.5, 137.5, 216.5, 295.5, 374.5, 453.5}};
    const auto& slots = kSlots.at(static_cast<std::size_t>(6 - s.wrongPicks));
    std::size_t slot = 0;
    for (int k = 1; k <= 6; ++k) {
      const auto& c = r.app->card(k);
      if (c.wrongChoice) {
        EXPECT_EQ(c.group->y, 900) << "card " << k;
        continue;
      }
      EXPECT_EQ(c.group->y, kRowY) << "card " << k;
      if (s.wrongPicks > 0) {
        EXPECT_EQ(c.group->x, slots.at(slot)) << "card " << k;
      }
      ++slot;
    }
    EXPECT_FALSE(g.buttonsActive.get());
    // The drums play from the sentence's first word to the last pick.
    auto drums = eventsBetween(r, "play", ask, last + 1);
    drums.erase(std::remove_if(drums.begin(), drums.end(), [](const auto& e) { return e["channel"] != 2; }), drums.end());
    ASSERT_EQ(drums.size(), 1u);
    EXPECT_EQ(drums[0]["t"].get<double>(), ask + 1000 - 300);  // led by the build's 300 ms
    auto stops = eventsBetween(r, "stop", ask, last + 2);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0]["channel"], 3);
    EXPECT_EQ(stops[1]["channel"], 2);
    EXPECT_EQ(stops[1]["t"].get<double>(), last + 1);
    ask = last + kNextAskAfterLastPick;
  }
  r.runTo(ask);
  EXPECT_EQ(g.choiceNumberToShow, 5);
  EXPECT_EQ(g.gameType, "choice");
  EXPECT_EQ(g.nextItem, 7);
}

}  // namespace
