// The whack game: how a run leads to it, its intro, the grid, the sets and hits, the two
// checks, the end of play and the way back to the choice game.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app_support.hpp"

using namespace app_testing;
using zintara::codeOf;

namespace {

// Times of a whack game that opens a category, from the choice.
constexpr double kAsk = 1200;      // startGame
constexpr double kLine1 = 2000;    // "When I say a color"
constexpr double kLines35 = 3600;  // "touch as many" / "as you can!"
constexpr double kLayout = 5400;   // the cards move into the grid
constexpr double kClock = 6300;    // the clock starts with the first set
constexpr double kThird = 20000.0 / 3;

// The target word of each colour-or-shape code, 1 to 20.
const char* const kCodeWord[21] = {"",         "PINK",   "BLUE",  "ORANGE",   "GREEN",     "PURPLE", "RED",
                                   "YELLOW",   "BROWN",  "BLACK", "GRAY",     "SQUARE",    "CIRCLE", "TRIANGLE",
                                   "RECTANGLE", "OVAL",  "STAR",  "HEART",    "DIAMOND",   "PENTAGON", "OCTAGON"};

std::vector<Play> playsOn(const AppRun& r, int channel, double from = 0, double to = 1e9) {
  return plays(r, from, to, channel);
}

std::string fileOf(AppRun& r, engine::SoundHandle s) { return r.engine->audio().fileOf(s); }

bool isRight(AppRun& r, int item) {
  const auto& g = r.g();
  return item == g.itemChoice || std::count(g.correctAnswers.begin(), g.correctAnswers.end(), item) > 0;
}


TEST(WhackGame, ThreeCleanQuestionsEndingAtLevelOneLeadToIt) {
  AppRun r;
  const double c = chooseCategory(r, "colors");
  ASSERT_GT(c, 0);
  double ask = c + kAskAfterChoice;
  for (int level : {3, 2, 1}) {
    r.runTo(ask + kInputAfterAsk);
    ASSERT_EQ(r.g().currentState.get(), "choiceGame");
    const auto deal = eventsBetween(r, "deal", ask, ask + kInputAfterAsk);
    ASSERT_EQ(deal.size(), 1u);
    int right = 0;
    for (int item : deal[0]["items"]) right += codeOf(item) == codeOf(r.g().itemChoice);
    EXPECT_EQ(right, level);
    for (int k : unpickedCards(r, true)) ASSERT_TRUE(tapCard(r, k));
    ask = r.engine->getTimer() + kNextAskAfterLastPick;
  }
  // The next start is the whack game: no deal, the grid 4200 ms later, the first set and
  // input 900 and 901 ms after that.
  r.runTo(ask + 4200);
  EXPECT_EQ(r.g().gameType, "whack");
  EXPECT_EQ(eventsBetween(r, "ask", ask, ask + 1).size(), 1u);
  EXPECT_TRUE(eventsBetween(r, "deal", ask - 1, ask + 4200).empty());
  EXPECT_EQ(r.g().currentState.get(), "whackGame");
  r.runTo(ask + 4200 + 901);
  const auto sets = eventsBetween(r, "whackSet", ask, ask + 6400);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_DOUBLE_EQ(sets[0]["t"].get<double>(), ask + 4200 + 900);
  EXPECT_TRUE(r.g().buttonsActive.get());
}

struct IntroCase {
  const char* name;
  const char* store;
  const char* category;
  bool sounds, music;
  double delay;  // soundDelay of the store
  const char* line1;
};

void PrintTo(const IntroCase& c, std::ostream* os) { *os << c.name; }

class WhackIntro : public ::testing::TestWithParam<IntroCase> {};

TEST_P(WhackIntro, TimesTextsCuesAndTheGrid) {
  const IntroCase& k = GetParam();
  RunSetup s;
  s.store = k.store;
  AppRun r(s);
  writeQuietSettings(r, k.sounds, k.music);
  const double c = chooseWhackGame(r, k.category);
  ASSERT_GT(c, 0);
  auto& g = r.g();
  const auto& app = r.app;

  r.runTo(c + kAsk);
  ASSERT_EQ(eventsBetween(r, "ask", c, c + kAsk + 1).size(), 1u);
  r.runTo(c + kLine1);
  EXPECT_EQ(g.line1->text(), k.line1);
  EXPECT_DOUBLE_EQ(g.line1->y, 384 / 3.4);
  EXPECT_EQ(g.line1->alpha, 0);
  r.runTo(c + kLine1 + 1200);
  EXPECT_EQ(g.line1->alpha, 1);
  r.runTo(c + kLines35);
  EXPECT_EQ(g.line3->text(), "touch as many");
  EXPECT_DOUBLE_EQ(g.line3->y, 384 / 2.4);
  EXPECT_EQ(g.line5->text(), "as you can!");
  EXPECT_DOUBLE_EQ(g.line5->y, 384 / 1.875);
  EXPECT_EQ(g.currentState.get(), "none");
  r.runTo(c + kLines35 + 1200);
  EXPECT_EQ(g.line3->alpha, 1);
  EXPECT_EQ(g.line5->alpha, 1);
  EXPECT_FALSE(g.buttonsActive.get());

  r.runTo(c + kLayout);
  EXPECT_EQ(g.currentState.get(), "whackGame");
  const auto states = eventsBetween(r, "state", c + 1, c + kLayout + 1);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_DOUBLE_EQ(states[0]["t"].get<double>(), c + kLayout);
  // The entry that startGame took is passed over: the first target is the next one.
  const int target = (*g.itemSequence)[static_cast<std::size_t>(g.nextItem - 1)];
  EXPECT_EQ(g.itemChoice, target);

  r.runTo(c + kClock);
  const double xs[3] = {256 - 79, 256, 256 + 79};
  for (int n = 1; n <= 6; ++n) {
    EXPECT_DOUBLE_EQ(app->card(n).group->x, xs[(n - 1) % 3]) << n;
    EXPECT_DOUBLE_EQ(app->card(n).group->y, n <= 3 ? 241 : 320) << n;
    EXPECT_EQ(app->card(n).group->alpha, 1) << n;
  }
  const auto sets = eventsBetween(r, "whackSet", c, c + kClock + 1);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_DOUBLE_EQ(sets[0]["t"].get<double>(), c + kClock);
  EXPECT_FALSE(g.buttonsActive.get());
  r.runTo(c + kClock + 1);
  EXPECT_TRUE(g.buttonsActive.get());

  // The two lines stay a step higher for the whole game, below the target word.
  r.runTo(c + kClock + 600);
  EXPECT_EQ(g.line3->text(), "touch as many");
  EXPECT_DOUBLE_EQ(g.line3->y, 384 / 3.4);
  EXPECT_DOUBLE_EQ(g.line5->y, 384 / 2.4);
  EXPECT_EQ(g.line3->alpha, 1);
  EXPECT_EQ(g.line1->alpha, 0);
  const auto& word = app->currentTargetField();
  EXPECT_EQ(word, g.line2);
  EXPECT_DOUBLE_EQ(word->x, 256);
  EXPECT_DOUBLE_EQ(word->y, 65);
  EXPECT_EQ(word->alpha, 1);
  EXPECT_EQ(word->text(), kCodeWord[codeOf(target)]);
  EXPECT_EQ(g.backButton->alpha, 1);

  // What was heard, and when: each cue soundDelay ahead of the step it belongs to.
  std::vector<Play> want;
  if (k.sounds) {
    want.push_back({c + kLine1 - k.delay, 23,
                    std::string(k.category) == "colors" ? "Audio/whenISay.mp3" : "Audio/whenISayAShape.mp3"});
    want.push_back({c + kLines35 - k.delay, 22, "Audio/touchAsMany.mp3"});
  }
  if (k.music) want.push_back({c + kLayout - k.delay, 4, "Audio/zintaraTimer.mp3"});
  if (k.sounds) want.push_back({c + kClock - k.delay, 21, fileOf(r, app->colorSound(codeOf(target)))});
  EXPECT_EQ(plays(r, c + 1, c + kClock + 600), want);
}

const IntroCase kIntros[] = {
    {"ColoursWithTheStoreDelay", "Google Play", "colors", true, true, 300, "When I say a color"},
    {"ShapesWithoutDelay", "iTunes", "shapes", true, true, 0, "When I say a shape"},
    {"SoundsOffKeepTheTimes", "Google Play", "colors", false, true, 300, "When I say a color"},
    {"MusicOffNoTimerMusic", "Google Play", "colors", true, false, 300, "When I say a color"},
};

INSTANTIATE_TEST_SUITE_P(WhackGame, WhackIntro, ::testing::ValuesIn(kIntros),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WhackGame, SetsHitsAndTheirSounds) {
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  r.runTo(c + kClock + 1);
  const int category = g.gameCategory;
  std::size_t seen = 0;
  int previousEntry = g.nextItem;
  int sets = 0, totalHits = 0;
  bool sawOneRight = false, sawTwoRight = false;
  std::set<int> slotCards[3];                 // the cards each slot was dealt on
  bool slotRight[3] = {}, slotWrong[3] = {};  // what each slot has shown
  while (r.engine->getTimer() < c + kClock + 19000) {
    const auto all = r.events("whackSet");
    if (all.size() > seen) {
      seen = all.size();
      const auto& set = all.back();
      ++sets;
      // Three live slots: top left or middle, top right or bottom left, bottom middle or right.
      const int cards[3] = {set["cards"][0], set["cards"][1], set["cards"][2]};
      const int items[3] = {set["items"][0], set["items"][1], set["items"][2]};
      EXPECT_TRUE(cards[0] == 1 || cards[0] == 2);
      EXPECT_TRUE(cards[1] == 3 || cards[1] == 4);
      EXPECT_TRUE(cards[2] == 5 || cards[2] == 6);
      EXPECT_TRUE(items[0] != items[1] && items[1] != items[2] && items[0] != items[2]);
      int right = 0;
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i] <= 40 ? 1 : 2, category);
        EXPECT_EQ(r.app->card(cards[i]).currentlyShowing, items[i]);
        EXPECT_TRUE(r.app->card(cards[i]).touchable);
        right += isRight(r, items[i]);
        slotCards[i].insert(cards[i]);
        (isRight(r, items[i]) ? slotRight : slotWrong)[i] = true;
      }
      EXPECT_GE(right, 1);
      EXPECT_EQ(g.correctCount, 3 - right);
      int live = 0;
      for (int n = 1; n <= 6; ++n) live += r.app->card(n).touchable;
      EXPECT_EQ(live, 3);
      // Each set's target is the next entry of the sequence.
      if (sets > 1) { EXPECT_EQ(g.nextItem, previousEntry % g.categoryNumber + 1); }
      previousEntry = g.nextItem;
      sawOneRight |= right == 1;
      sawTwoRight |= right == 2;

      // Hit them: the sound follows the count the hit brings the set to.
      const double at = r.engine->getTimer() + 300;
      r.runTo(at);
      const int before = g.correctCount;
      const int hits = hitAllRight(r);
      EXPECT_EQ(hits, right);
      totalHits += hits;
      std::vector<int> channels;
      for (const auto& p : plays(r, at, at + 1)) channels.push_back(p.channel);
      std::vector<int> want;
      for (int count = before + 1; count <= 3; ++count)
        want.push_back(count == 1 ? 7 : count == 2 ? 24 : 28);
      EXPECT_EQ(channels, want) << "set " << sets;
      EXPECT_TRUE(g.fadingOut);
      EXPECT_EQ(g.correctCount, 0);
      // The next set follows 600 ms later with a 500 ms fade.
      r.runTo(at + 1099);
      EXPECT_EQ(r.events("whackSet").size(), seen);
      r.runTo(at + 1100);
      EXPECT_EQ(r.events("whackSet").size(), seen + 1);
      continue;
    }
    r.runTo(r.engine->getTimer() + 1);
  }
  EXPECT_GE(sets, 10);
  EXPECT_TRUE(sawOneRight && sawTwoRight);
  EXPECT_EQ(g.whackTotalCorrect, totalHits);
  // The live card of each pair and the slot sure to hold a right picture are drawn anew at
  // each set: over the game every slot uses both its cards and shows right and wrong pictures.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(slotCards[i].size(), 2u) << "slot " << i + 1;
    EXPECT_TRUE(slotRight[i] && slotWrong[i]) << "slot " << i + 1;
  }
}

TEST(WhackGame, ASetWithThreeRightPicturesEndsAtTheThirdHit) {
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  r.runTo(c + kClock + 500);
  // Make every slot right, as a lucky draw would: the slot of the target's group keeps its
  // item, the others show the target item itself and another of its group.
  const int fromGroup = g.randomCorrectItem == 1 ? g.tempRandomCard : g.randomCorrectItem == 2 ? g.tempRandomCard2 : g.tempRandomCard3;
  std::vector<int> right{g.itemChoice, g.correctAnswers[0], g.correctAnswers[1], g.correctAnswers[2]};
  std::erase(right, r.app->card(fromGroup).currentlyShowing);
  for (int card : {g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3}) {
    if (card == fromGroup) continue;
    r.app->card(card).currentlyShowing = right.front();
    right.erase(right.begin());
  }
  g.correctCount = 0;
  const double t0 = r.engine->getTimer();
  for (int card : {g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3}) {
    EXPECT_FALSE(g.fadingOut);
    ASSERT_TRUE(tapCard(r, card));
    r.runTo(r.engine->getTimer() + 200);
  }
  const auto heard = plays(r, t0, t0 + 600);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0], (Play{t0, 7, "Audio/tom2.mp3"}));
  EXPECT_EQ(heard[1], (Play{t0 + 200, 24, "Audio/tom1.mp3"}));
  EXPECT_EQ(heard[2], (Play{t0 + 400, 28, "Audio/tom2.mp3"}));
  EXPECT_TRUE(g.fadingOut);
  EXPECT_EQ(g.whackTotalCorrect, 3);
  // Each found card settles at 1.15 with its circle showing.
  for (int card : {g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3}) {
    EXPECT_NEAR(r.app->card(card).group->xScale, 1.15, 1e-9);
    EXPECT_EQ(r.app->card(card).circle->alpha, 1);
  }
}

TEST(WhackGame, AMissEndsTheSetAtOnce) {
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  // A set with a wrong card: the first that has one.
  double t = c + kClock + 300;
  r.runTo(t);
  while (liveCards(r, false).empty()) {
    hitAllRight(r);
    t += 1400;
    r.runTo(t);
  }
  const int entry = g.nextItem;
  const int hitsBefore = g.whackTotalCorrect;
  const std::size_t setsBefore = r.events("whackSet").size();
  const int wrong = liveCards(r, false).front();
  const auto right = liveCards(r, true);
  ASSERT_TRUE(tapCard(r, wrong));
  EXPECT_EQ(plays(r, t, t + 1), (std::vector<Play>{{t, 25, "Audio/bwip.mp3"}}));
  EXPECT_TRUE(g.fadingOut);
  r.runTo(t + 100);
  EXPECT_EQ(r.app->card(wrong).xImage->alpha, 1);
  // The right cards still live take nothing now.
  ASSERT_FALSE(right.empty());
  ASSERT_TRUE(tapCard(r, right.front()));
  EXPECT_TRUE(plays(r, t + 100, t + 101).empty());
  EXPECT_EQ(g.whackTotalCorrect, hitsBefore);
  // The next set, for the next target, is dealt 1100 ms after the miss.
  r.runTo(t + 1099);
  EXPECT_EQ(r.events("whackSet").size(), setsBefore);
  r.runTo(t + 1100);
  EXPECT_EQ(r.events("whackSet").size(), setsBefore + 1);
  EXPECT_EQ(g.nextItem, entry % g.categoryNumber + 1);
  EXPECT_EQ(r.app->card(wrong).xImage->alpha, 0);
}

struct CheckCase {
  const char* name;
  double hitAfterClock;  // < 0: no hit
  bool promptAtFirstCheck;
  bool endsEarly;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class WhackChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WhackChecks, AtAThirdAndTwoThirdsOfTheClock) {
  const CheckCase& k = GetParam();
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  const double clock = c + kClock;
  if (k.hitAfterClock >= 0) {
    // Waits for a set dealt before the hit time and hits one right card of it.
    r.runTo(clock + k.hitAfterClock);
    while (g.fadingOut || liveCards(r, true).empty()) r.runTo(r.engine->getTimer() + 1);
    ASSERT_TRUE(tapCard(r, liveCards(r, true).front()));
    ASSERT_EQ(g.whackTotalCorrect, 1);
  }
  r.runTo(clock + 2 * kThird + 1);
  const auto prompts = playsOn(r, 22, clock, clock + 2 * kThird + 1);
  if (k.promptAtFirstCheck) {
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NEAR(prompts[0].t, clock + kThird, 0.01);
  } else {
    EXPECT_TRUE(prompts.empty());
  }
  const double end = k.endsEarly ? clock + 2 * kThird : clock + 20000;
  EXPECT_EQ(g.whackGameOver, k.endsEarly);
  r.runTo(end + 999);
  EXPECT_TRUE(g.buttonsActive.get());  // input stays open in the second after the end
  const std::size_t sets = r.events("whackSet").size();
  r.runTo(end + 1000);
  EXPECT_FALSE(g.buttonsActive.get());
  r.runTo(end + 1400);
  const double homes[6] = {58.5, 137.5, 216.5, 295.5, 374.5, 453.5};
  for (int n = 1; n <= 6; ++n) EXPECT_DOUBLE_EQ(r.app->card(n).group->x, homes[n - 1] - 900);
  r.runTo(end + 4000);
  EXPECT_EQ(r.events("whackSet").size(), sets);
  // The timer music fades over 800 ms at an early end; a full game has the tally.
  bool faded = false;
  for (const auto& v : eventsBetween(r, "volume", end - 1, end + 1))
    faded |= v["channel"] == 4 && v["to"] == 0.0 && v["ms"] == 800;
  EXPECT_EQ(faded, k.endsEarly);
  EXPECT_EQ(playsOn(r, 5, end, end + 4000).empty(), k.endsEarly);
  EXPECT_EQ(g.balloons.empty(), k.endsEarly);
  if (k.endsEarly) {
    // Straight on to the next question, with three right cards.
    const auto asks = eventsBetween(r, "ask", end, end + 4000);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_NEAR(asks[0]["t"].get<double>(), end + 2000, 0.01);
    EXPECT_EQ(g.currentState.get(), "whackGame");
    r.runTo(end + 2000 + kDealAfterAsk);
    EXPECT_EQ(g.currentState.get(), "choiceGame");
    EXPECT_EQ(unpickedCards(r, true).size(), 3u);
  }
}

const CheckCase kChecks[] = {
    {"NoHitEndsAtTwoThirds", -1, true, true},
    {"AHitBeforeTheFirstCheckKeepsBothSilent", 100, false, false},
    {"AHitBetweenTheChecksPlaysTheFullTime", kThird + 500, true, false},
};

INSTANTIATE_TEST_SUITE_P(WhackGame, WhackChecks, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// Plays the first set, then lets the second stand until `hitAt`, where its right cards are
// hit; false when that set was not live then.
bool hitSecondSetAt(AppRun& r, double clock, double hitAt) {
  r.runTo(clock + 300);
  hitAllRight(r);
  r.runTo(hitAt);
  return !r.g().fadingOut && hitAllRight(r) > 0;
}

TEST(WhackGame, EndOfPlayDuringASetChangeDealsNoFurtherSet) {
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  const double clock = c + kClock, end = clock + 20000;
  ASSERT_TRUE(hitSecondSetAt(r, clock, end - 300));
  const int target = g.itemChoice;
  const std::vector<int> live{g.tempRandomItem, g.tempRandomItem2, g.tempRandomItem3};
  r.runTo(end + 999);
  // The change's 600 ms timer was dropped: the finished set stays until the cards leave.
  EXPECT_TRUE(eventsBetween(r, "whackSet", end - 300, end + 999).empty());
  EXPECT_EQ(g.itemChoice, target);
  for (int item : live) EXPECT_EQ(g.choiceCardItems[static_cast<std::size_t>(item - 1)].image->alpha, 1);
  r.runTo(end + 3000);
  EXPECT_TRUE(eventsBetween(r, "whackSet", end - 300, end + 3000).empty());
}

TEST(WhackGame, ASetChangeOverTheEndOfPlayShowsItsTargetsWord) {
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  const double clock = c + kClock, end = clock + 20000;
  // The set ends 800 ms before time is up: the change takes the next target on before the
  // end and deals its set after it.
  ASSERT_TRUE(hitSecondSetAt(r, clock, end - 800));
  const int old = g.itemChoice;
  auto& seq = *g.itemSequence;
  const auto next = static_cast<std::size_t>(g.nextItem % g.categoryNumber);
  for (auto& entry : seq)
    if (codeOf(entry) != codeOf(old)) {
      std::swap(entry, seq[next]);
      break;
    }
  r.runTo(end + 400);
  const int target = g.itemChoice;
  ASSERT_NE(codeOf(target), codeOf(old));
  ASSERT_EQ(eventsBetween(r, "whackSet", end, end + 400).size(), 1u);
  EXPECT_TRUE(g.whackGameOver);
  r.runTo(end + 999);
  // The word, its colour and the voice all name the target the live cards are dealt for.
  const auto& word = r.app->currentTargetField();
  EXPECT_EQ(word->text(), kCodeWord[codeOf(target)]);
  EXPECT_EQ(word->alpha, 1);
  const zintara::Rgb shown = g.rgb;
  r.app->updateCurrentColorRGB();
  EXPECT_EQ(shown, g.rgb);
  const auto named = plays(r, end - 800, end + 999, 21);
  ASSERT_FALSE(named.empty()) << "the target's word was not spoken on channel 21";
  EXPECT_EQ(named.back().file, fileOf(r, r.app->colorSound(codeOf(target))));
  for (int k : liveCards(r, true)) EXPECT_TRUE(isRight(r, r.app->card(k).currentlyShowing));
}

TEST(WhackGame, HitsInTheSecondAfterTheEndCountAndTheCloseDealsNothing) {
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  const double clock = c + kClock, end = clock + 20000;
  ASSERT_TRUE(hitSecondSetAt(r, clock, end + 100));
  const int hits = g.whackTotalCorrect;
  const int target = g.itemChoice;
  EXPECT_TRUE(g.whackGameOver);
  // The set change it starts is still under way when the cards leave: no new set, no new
  // target, no new word.
  r.runTo(end + 3000);
  EXPECT_TRUE(eventsBetween(r, "whackSet", end, end + 3000).empty());
  EXPECT_TRUE(playsOn(r, 21, end - 300, end + 3000).empty());
  EXPECT_EQ(g.itemChoice, target);
  // The tally counts them.
  r.runTo(end + 1000 + 1600);
  EXPECT_EQ(g.numberText->text(), std::to_string(hits));
}

TEST(WhackGame, TargetsGoOnFromTheLastEntryToTheFirst) {
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  g.nextItem = 39;  // startGame takes the 40th entry, the last
  r.runTo(c + kLayout);
  EXPECT_EQ(g.nextItem, 1);
  EXPECT_EQ(g.itemChoice, g.itemSequence->at(0));
  r.runTo(c + kClock + 300);
  hitAllRight(r);
  r.runTo(c + kClock + 300 + 1100);
  EXPECT_EQ(g.nextItem, 2);
  EXPECT_EQ(g.itemChoice, g.itemSequence->at(1));
}

TEST(WhackGame, SetsDealtWithinOneSecondShowTheSameCards) {
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  r.runTo(c + kClock);  // the first set
  const auto second = r.engine->wallClockSeconds();
  const std::vector<int> first{g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3};
  r.runTo(c + kClock + 50);
  ASSERT_EQ(r.engine->wallClockSeconds(), second);
  r.app->whackGame3();
  EXPECT_EQ((std::vector<int>{g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3}), first);
  // Later seconds draw anew.
  bool differs = false;
  for (int i = 0; i < 20 && !differs; ++i) {
    r.runTo(r.engine->getTimer() + 1000);
    r.app->whackGame3();
    differs = std::vector<int>{g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3} != first;
  }
  EXPECT_TRUE(differs);
}

TEST(WhackGame, AfterTheRewardTheRunStartsAgainWithThreeRightCards) {
  AppRun r;
  const double c = chooseWhackGame(r);
  auto& g = r.g();
  const double clock = c + kClock, end = clock + 20000;
  // Hit every set, the last one just before time is up, so that its cards are still enlarged
  // when the reward begins.
  r.runTo(clock + 1);
  while (r.engine->getTimer() < end - 1500) {
    if (!g.fadingOut && !liveCards(r, true).empty()) hitAllRight(r);
    r.runTo(r.engine->getTimer() + 50);
  }
  r.runTo(end - 300);
  ASSERT_FALSE(g.fadingOut);
  const int last = liveCards(r, true).at(0);
  hitAllRight(r);
  r.runTo(end + 1000);
  ASSERT_FALSE(g.balloons.empty());
  EXPECT_NEAR(r.app->card(last).group->xScale, 1.15, 1e-9);
  EXPECT_EQ(g.choiceGamesInARow, 0);
  EXPECT_EQ(g.choiceNumberToShow, 3);
  EXPECT_FALSE(g.whackGameCanPlay);
  // The reward runs to its 701st frame; then "Good job!" fades and the next question starts.
  r.runTo(end + 1000 + 14000);
  const auto asks = eventsBetween(r, "ask", end, end + 15000);
  ASSERT_EQ(asks.size(), 1u);
  const double ask = asks[0]["t"].get<double>();
  EXPECT_EQ(g.gameType, "choice");
  EXPECT_EQ(g.whackTotalCorrect, 0);
  EXPECT_EQ(g.correctCount, 0);
  EXPECT_EQ(g.tempRandomCard + g.tempRandomCard2 + g.tempRandomCard3, 0);
  EXPECT_EQ(g.tempRandomItem + g.tempRandomItem2 + g.tempRandomItem3, 0);
  EXPECT_EQ(g.currentState.get(), "whackGame");
  r.runTo(ask + kDealAfterAsk);
  EXPECT_EQ(g.currentState.get(), "choiceGame");
  EXPECT_EQ(unpickedCards(r, true).size(), 3u);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(r.app->card(n).group->xScale, 1) << n;
    EXPECT_EQ(r.app->card(n).circle->alpha, 0) << n;
    EXPECT_EQ(r.app->card(n).xImage->alpha, 0) << n;
  }
}

struct RemoteCase {
  const char* name;
  const char* platform;
  bool backButtonShows;
};

void PrintTo(const RemoteCase& c, std::ostream* os) { *os << c.name; }

class WhackRemote : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(WhackRemote, SaysPickAndPutsTheHandOnTheFirstSlot) {
  const RemoteCase& k = GetParam();
  RunSetup s;
  s.store = "Ouya";
  s.platform = k.platform;
  AppRun r(s);
  const double c = chooseWhackGame(r);
  ASSERT_GT(c, 0);
  auto& g = r.g();
  r.runTo(c + kLines35);
  EXPECT_EQ(g.line3->text(), "pick as many");
  r.runTo(c + kClock);
  EXPECT_EQ(g.line3->text(), "pick as many");
  EXPECT_EQ(playsOn(r, 22, c, c + kClock).at(0).file, "Audio/pickAsMany.mp3");
  // At every deal the hand stands on slot 1; hidden since the choice, it fades in after 500 ms.
  for (int set = 0; set < 3; ++set) {
    const auto sets = r.events("whackSet");
    ASSERT_FALSE(sets.empty());
    const double dealt = sets.back()["t"].get<double>();
    r.runTo(dealt + 1);
    EXPECT_EQ(g.currentCursorSelect, "1");
    // The first deal comes in the instant the cards land in the grid, a frame's step short.
    const double slack = set == 0 ? 1.2 : 0;
    EXPECT_NEAR(g.cursor->x, r.app->card(g.tempRandomCard).group->x + 30, slack);
    EXPECT_NEAR(g.cursor->y, r.app->card(g.tempRandomCard).group->y + 30, slack);
    if (set == 0) {
      r.runTo(dealt + 500);
      EXPECT_EQ(g.cursor->alpha, 0);
      r.runTo(dealt + 1200);
      EXPECT_EQ(g.cursor->alpha, 1);
      EXPECT_EQ(g.backButton->alpha, k.backButtonShows ? 1 : 0);
    }
    hitAllRight(r);
    r.runTo(r.engine->getTimer() + 1100);
  }
  // The tally says "You picked".
  r.runTo(c + kClock + 20000 + 1000 + 600);
  EXPECT_EQ(g.line5->text(), "You picked");
  EXPECT_EQ(playsOn(r, 5).at(0).file, "Audio/youPicked.mp3");
}

const RemoteCase kRemotes[] = {
    {"OnATvBox", "Android", false},
    {"OnADesktop", "Win", true},
    {"OnAMac", "Mac OS X", true},
};

INSTANTIATE_TEST_SUITE_P(WhackGame, WhackRemote, ::testing::ValuesIn(kRemotes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
