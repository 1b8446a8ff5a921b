// A touch inside an answer card is that card's alone: a found card at its pop or its highlight
// scale overlaps its neighbour, and a touch on that visible edge must not reach the card
// beneath it, in the choice row as in the whack game's grid.

#include <gtest/gtest.h>

#include <cmath>

#include "app_support.hpp"

using namespace app_testing;

namespace {

// The cards that can take a touch at p, topmost first.
std::vector<const engine::DisplayObject*> cardsAt(AppRun& r, engine::Point p) {
  std::vector<const engine::DisplayObject*> out;
  for (const auto& o : r.engine->display().touchCandidates(p))
    if (r.app->cardOf(o.get())) out.push_back(o.get());
  return out;
}

void touchAt(AppRun& r, engine::Point p) {
  r.engine->input().touch(engine::TouchPhase::began, p.x, p.y);
  r.engine->input().touch(engine::TouchPhase::ended, p.x, p.y);
}

TEST(CardTouch, AFoundCardTakesATouchOnItsEdgeOverItsNeighbour) {
  struct Moment {
    double after;  // ms after the pick
    double scale;  // the found card's scale then
    double inset;  // how far left of its centre the touch lands
  };
  // The pop to 1.5 at 100 ms, then the highlight at 1.15: cards stand 79 apart and are 75
  // wide, so the neighbour's edge lies 41.5 left of the found card's centre.
  const Moment moments[] = {{100, 1.5, 50}, {250, 1.15, 42.5}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(testing::Message() << m.after << " ms after the pick");
    AppRun r;
    const double ask = setUpFirstQuestion(r, "colors", 27, 3);
    ASSERT_GE(ask, 0);
    auto& g = r.g();
    r.runTo(ask + kInputAfterAsk + 100);
    // A right card with a card on its left.
    int k = 0;
    for (int c : unpickedCards(r, true))
      if (c >= 2) k = c;
    ASSERT_NE(k, 0);
    const auto& found = r.app->card(k);
    const auto& neighbour = r.app->card(k - 1);
    const double picked = r.engine->getTimer();
    ASSERT_TRUE(tapCard(r, k));
    r.runTo(picked + m.after);
    ASSERT_EQ(found.group->xScale, m.scale);
    const engine::Point edge{found.group->x - m.inset, found.group->y};
    // The fixture: the point is on both cards, the found one on top.
    ASSERT_EQ(cardsAt(r, edge), (std::vector<const engine::DisplayObject*>{found.group.get(), neighbour.group.get()}));
    const int count = g.correctCount;
    const bool canPlay = g.whackGameCanPlay;
    const auto heard = r.events("play").size();
    touchAt(r, edge);
    EXPECT_FALSE(neighbour.selected);
    EXPECT_FALSE(neighbour.wrongChoice);
    EXPECT_EQ(g.correctCount, count);
    EXPECT_EQ(g.numberOfCardsOnScreen, 6);
    EXPECT_EQ(g.whackGameCanPlay, canPlay);
    EXPECT_EQ(r.events("play").size(), heard);
    r.runTo(picked + 1000);
    EXPECT_EQ(neighbour.group->y, 320);
    EXPECT_EQ(neighbour.xImage->alpha, 0);
  }
}

TEST(CardTouch, AHitWhackCardTakesATouchOverItsNeighbourDuringItsPop) {
  AppRun r;
  const double chosen = chooseWhackGame(r);
  ASSERT_GT(chosen, 0);
  auto& g = r.g();
  auto& app = *r.app;
  // Sets come one after another (each ended by hitting its right cards) until one has a right
  // card drawn above another live card next to it (in its row, column or diagonal) and a
  // further right card, so that the first hit leaves the set open.
  int k = 0, j = 0;
  while (r.engine->getTimer() < chosen + 20000) {
    r.runTo(r.engine->getTimer() + 10);
    if (!g.buttonsActive.get() || g.fadingOut || liveCards(r, true).empty()) continue;
    const auto right = liveCards(r, true);
    std::vector<int> live = right;
    for (int w : liveCards(r, false)) live.push_back(w);
    for (int a : right)
      for (int b : live)
        if (b < a && std::abs(app.card(a).group->x - app.card(b).group->x) <= 79 &&
            std::abs(app.card(a).group->y - app.card(b).group->y) <= 79 && right.size() >= 2)
          k = a, j = b;
    if (k) break;
    for (int c : right) tapCard(r, c);
  }
  ASSERT_NE(k, 0) << "no set with neighbouring live cards";
  const auto& hit = app.card(k);
  const auto& neighbour = app.card(j);
  const double t = r.engine->getTimer();
  ASSERT_TRUE(tapCard(r, k));
  const int total = g.whackTotalCorrect;
  r.runTo(t + 100);
  ASSERT_EQ(hit.group->xScale, 1.5);
  // 50 units from the hit card's centre towards its neighbour: inside the popped card (56.25
  // to its edge) and inside the neighbour (29 from its centre).
  auto toward = [](double from, double to) { return to < from ? from - 50 : to > from ? from + 50 : from; };
  const engine::Point edge{toward(hit.group->x, neighbour.group->x), toward(hit.group->y, neighbour.group->y)};
  ASSERT_EQ(cardsAt(r, edge).front(), hit.group.get());
  ASSERT_EQ(cardsAt(r, edge).size(), 2u);
  const auto heard = r.events("play").size();
  touchAt(r, edge);
  EXPECT_TRUE(neighbour.touchable);
  EXPECT_EQ(g.whackTotalCorrect, total);
  EXPECT_FALSE(g.fadingOut);
  EXPECT_EQ(r.events("play").size(), heard);
  r.runTo(t + 300);
  EXPECT_EQ(neighbour.xImage->alpha, 0);
  EXPECT_EQ(neighbour.group->xScale, 1);
}

}  // namespace
