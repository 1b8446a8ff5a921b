// The answer cards: the deal by difficulty, the wrong pool, the pictures on the cards, and the
// hand-over from one question to the next, on the real road.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app_support.hpp"

using namespace app_testing;

namespace {

// Home positions of the row: the centres stand 79 apart and lie evenly about 256, so 58.5 + 5 * 79
// = 453.5. The tests compare against them exactly, with no tolerance.
constexpr double kRowY = 320;
constexpr double kHomes[6] = {58.5, 137.5, 216.5, 295.5, 374.5, 453.5};

// The pictures shown (alpha above 0) among a card's children.
std::vector<engine::DisplayObject*> shownPictures(AppRun& r, int k) {
  std::vector<engine::DisplayObject*> out;
  // A card's children also include its circle and X marks, so a visible child counts only if it is
  // the very image object of an entry in the item table.
  const auto& pictures = r.g().choiceCardItems;
  for (const auto& child : r.app->card(k).group->children())
    if (child->alpha > 0 && std::any_of(pictures.begin(), pictures.end(), [&](const auto& p) { return p.image == child; }))
      out.push_back(child.get());
  return out;
}

// Walks the item table instead of the cards' children, so a picture left visible off the six cards
// is counted too. Entries with no image are skipped.
int picturesShownAnywhere(AppRun& r) {
  int n = 0;
  for (const auto& p : r.g().choiceCardItems)
    if (p.image && p.image->alpha > 0) ++n;
  return n;
}

TEST(Deal, PartnersPresetAndEligibilityByLevel) {
  // BANANA (27): p1 26, p2 25, p3 28.
  struct Case {
    int level;
    std::set<int> partners;
    int correctCount;
    bool whackGameCanPlay;
  };
  // The level decides how many partners are dealt: p1 alone at 1, p1 and p2 at 2, all three at 3
  // and 4. The count starts at 3 minus that number, so one partner gives 2, and three right picks'
  // worth is reached whatever the level.
  const Case cases[] = {
      {3, {26, 25, 28}, 0, false},
      {2, {26, 25}, 1, false},
      {1, {26}, 2, true},
      {4, {26, 25, 28}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    AppRun r;
    const double ask = setUpFirstQuestion(r, "colors", 27, c.level);
    ASSERT_GE(ask, 0);
    auto& g = r.g();
    // Stops on the deal's own millisecond: the pictures are already set, but the cards have not
    // begun to move, which the check of x at home - 900 below relies on.
    r.runTo(ask + kDealAfterAsk);
    auto deals = r.events("deal");
    ASSERT_EQ(deals.size(), 1u);
    const auto dealt = deals[0]["items"].get<std::vector<int>>();
    ASSERT_EQ(dealt.size(), 6u);
    EXPECT_EQ(dealt, g.possibleAnswers);
    std::set<int> partners, distinct(dealt.begin(), dealt.end());
    EXPECT_EQ(distinct.size(), 6u);
    for (int k = 1; k <= 6; ++k) {
      const auto& card = r.app->card(k);
      // Cards are numbered from 1 and the dealt list from 0.
      const int item = dealt[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(card.currentlyShowing, item) << "card " << k;
      EXPECT_NE(item, 27);
      EXPECT_GE(item, 1);
      EXPECT_LE(item, 40);
      // Items come in groups of four, and 27 belongs to 25..28. The asked item itself is ruled out
      // just above, so an item in this range has to be a partner.
      const bool isPartner = item >= 25 && item <= 28;
      EXPECT_EQ(card.correct, isPartner) << "card " << k;
      if (isPartner) partners.insert(item);
      // Exactly one picture on each card: the one of its item.
      auto shown = shownPictures(r, k);
      ASSERT_EQ(shown.size(), 1u) << "card " << k;
      EXPECT_EQ(shown[0], g.choiceCardItems[static_cast<std::size_t>(item - 1)].image.get());
      EXPECT_EQ(card.group->children().back().get(), shown[0]);  // on top of the marks
    }
    // With one picture already proved on each card, a total of 6 means that no other picture is
    // showing elsewhere.
    EXPECT_EQ(picturesShownAnywhere(r), 6);
    EXPECT_EQ(partners, c.partners);
    EXPECT_EQ(g.correctCount, c.correctCount);
    EXPECT_EQ(g.whackGameCanPlay, c.whackGameCanPlay);
    // The cards come in from 900 left of their homes, on the row.
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(r.app->card(k).group->x, kHomes[k - 1] - 900);
      EXPECT_EQ(r.app->card(k).group->y, kRowY);
    }
    r.runTo(ask + kDealAfterAsk + 900);
    for (int k = 1; k <= 6; ++k) {
      const auto& grp = *r.app->card(k).group;
      EXPECT_EQ(grp.x, kHomes[k - 1]) << "card " << k;
      EXPECT_EQ(grp.y, kRowY);
      EXPECT_EQ(grp.alpha, 1);
      EXPECT_EQ(grp.rotation, 0);
      EXPECT_EQ(grp.xScale, 1);
    }
  }
}

TEST(Deal, WrongPoolIsTheOther36OfTheCategoryAtItsEdges) {
  struct Case {
    const char* category;
    int item, first, last;
  };
  // The first and last item of each category, where a range that is off by one would reach into
  // the other category or past the ends.
  for (const Case c : {Case{"colors", 1, 1, 40}, Case{"colors", 40, 1, 40}, Case{"shapes", 41, 41, 80},
                       Case{"shapes", 80, 41, 80}}) {
    SCOPED_TRACE(c.item);
    AppRun r;
    const double ask = setUpFirstQuestion(r, c.category, c.item);
    ASSERT_GE(ask, 0);
    auto& g = r.g();
    // Late enough for the pool to be built, yet before the deal, so its order can still be
    // checked.
    r.runTo(ask + 500);
    // Integer division finds the first item of the group of four: 40 gives 39 / 4 * 4 + 1 = 37,
    // and 41 gives 40 / 4 * 4 + 1 = 41. Leaving out that group takes the 40 items of a category
    // down to 36.
    const int groupFirst = (c.item - 1) / 4 * 4 + 1;
    std::vector<int> expected;
    for (int n = c.first; n <= c.last; ++n)
      if (n < groupFirst || n > groupFirst + 3) expected.push_back(n);
    ASSERT_EQ(expected.size(), 36u);
    EXPECT_EQ(g.incorrectAnswers, expected);  // in ascending order until the deal shuffles it
    r.runTo(ask + kDealAfterAsk);
    auto shuffled = g.incorrectAnswers;
    EXPECT_NE(shuffled, expected);  // the wrong cards are drawn from the whole pool
    // Sorting this copy shows that the shuffle neither lost nor doubled an item, and leaves the
    // game's own pool as dealt.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, expected);
    EXPECT_EQ(std::count(g.possibleAnswers.begin(), g.possibleAnswers.end(), c.item), 0);
  }
}

TEST(RunCounter, BackFromACleanHardestQuestionAndAnotherCategoryOpenWithTheWhackGame) {
  AppRun r;
  const double ask = setUpFirstQuestion(r, "colors", 27, 1);
  ASSERT_GE(ask, 0);
  auto& g = r.g();
  // The counter goes 1 at the first question, 2 on the way back and 3 at the next choice, where
  // the whack game opens. The level 1 deal has to set whackGameCanPlay first.
  EXPECT_EQ(g.choiceGamesInARow, 1);
  r.runTo(ask + kDealAfterAsk);
  EXPECT_TRUE(g.whackGameCanPlay);
  r.runTo(ask + kInputAfterAsk + 700);
  ASSERT_TRUE(tapNamed(r, "back"));
  EXPECT_EQ(g.choiceGamesInARow, 2);
  EXPECT_EQ(g.gameType, "choice");
  EXPECT_EQ(g.choiceNumberToShow, 1);  // back keeps the level
  const double chosen = tapWhenOpen(r, "select", "shapes", r.engine->getTimer(), r.engine->getTimer() + 8000);
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(g.choiceGamesInARow, 3);
  EXPECT_EQ(g.gameType, "whack");
  r.runTo(chosen + kAskAfterChoice + 1000);
  auto asks = r.events("ask");
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(asks[1]["t"].get<double>(), chosen + kAskAfterChoice);
  EXPECT_TRUE(r.events("deal").size() == 1u);  // no second choice deal
  auto intro = eventsBetween(r, "play", chosen + kAskAfterChoice, chosen + kAskAfterChoice + 1000);
  ASSERT_EQ(intro.size(), 1u);
  EXPECT_EQ(intro[0]["file"], "Audio/whenISayAShape.mp3");
  EXPECT_EQ(intro[0]["t"].get<double>(), chosen + kAskAfterChoice + 500);
}

TEST(NextGameScreen, TakesTheCardsOutAndAsksTheNextItem1400msAfterTheLastPick) {
  AppRun r;
  const double ask = setUpFirstQuestion(r, "colors", 27, 2);
  ASSERT_GE(ask, 0);
  auto& g = r.g();
  // The sequence counts from 0, so entry 1 is the item due after the first question's.
  const int nextItemInSequence = g.cat1Sequence.at(1);
  r.runTo(ask + kInputAfterAsk + 100);
  const int wrong = unpickedCards(r, false).at(0);
  ASSERT_TRUE(tapCard(r, wrong));
  // The wrong card was tapped 1000 ms earlier, which covers its fall of 500 ms and the 400 ms the
  // row then takes to close.
  r.runTo(ask + kInputAfterAsk + 1100);  // fallen, the row closed
  const double fallenRotation = r.app->card(wrong).group->rotation;
  EXPECT_EQ(r.app->card(wrong).group->y, 900);
  // Level 2 deals two right cards, so the second of these taps is the one that ends the question.
  const auto right = unpickedCards(r, true);
  ASSERT_EQ(right.size(), 2u);
  ASSERT_TRUE(tapCard(r, right[0]));
  r.runTo(ask + kInputAfterAsk + 1300);
  const double lastPick = ask + kInputAfterAsk + 1300;
  ASSERT_TRUE(tapCard(r, right[1]));
  EXPECT_FALSE(g.buttonsActive.get());
  const int runBefore = g.choiceGamesInARow;
  // One millisecond early, nothing may have changed yet. Together with the same checks at the full
  // delay, this pins the hand-over to its exact time.
  r.runTo(lastPick + kNextAskAfterLastPick - 1);
  EXPECT_EQ(g.currentState.get(), "choiceGame");
  EXPECT_EQ(r.events("ask").size(), 1u);
  r.runTo(lastPick + kNextAskAfterLastPick);
  auto asks = r.events("ask");
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(asks[1]["t"].get<double>(), lastPick + kNextAskAfterLastPick);
  EXPECT_EQ(asks[1]["item"], nextItemInSequence);
  EXPECT_EQ(g.currentState.get(), "none");
  EXPECT_FALSE(g.buttonsActive.get());
  EXPECT_EQ(g.choiceGamesInARow, runBefore + 1);
  // Back to 6 although one card fell, since all six are used again in the next deal.
  EXPECT_EQ(g.numberOfCardsOnScreen, 6);
  EXPECT_EQ(g.line4->alpha, 0);
  EXPECT_EQ(picturesShownAnywhere(r), 0);
  for (int k = 1; k <= 6; ++k) {
    const auto& c = r.app->card(k);
    EXPECT_FALSE(c.selected);
    EXPECT_FALSE(c.wrongChoice);
    EXPECT_EQ(c.circle->alpha, 0);
    EXPECT_EQ(c.xImage->alpha, 0);
    EXPECT_EQ(c.group->xScale, 1);
  }
  // The blank cards leave to the left; the fallen one comes back up to the row as it goes.
  r.runTo(lastPick + kNextAskAfterLastPick + 400);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(r.app->card(k).group->x, kHomes[k - 1] - 900) << "card " << k;
    EXPECT_EQ(r.app->card(k).group->y, kRowY) << "card " << k;
  }
  // The exit moves the fallen card back to the row but leaves its random tilt, so the angle saved
  // after the fall must still match here. Only the next deal sets it to 0.
  EXPECT_EQ(r.app->card(wrong).group->rotation, fallenRotation);
  EXPECT_EQ(g.line6->alpha, 0);
  EXPECT_EQ(g.line8->alpha, 0);
  r.runTo(lastPick + kNextAskAfterLastPick + 900);
  EXPECT_EQ(g.underlineGroup->y, 384 / 0.8);  // lowered, out of sight
  EXPECT_EQ(g.backButton->alpha, 0);
  // The next deal stands every card up again.
  r.runTo(lastPick + kNextAskAfterLastPick + kDealAfterAsk);
  EXPECT_EQ(r.app->card(wrong).group->rotation, 0);
}

}  // namespace
