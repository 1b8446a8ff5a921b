// The accent colour and the drifting background shapes.

#include <gtest/gtest.h>

#include <cmath>

#include "app_support.hpp"

using namespace app_testing;
using zintara::Rgb;

namespace {

std::unique_ptr<AppRun> started(std::int64_t epoch = 1767225600) {
  RunSetup s;
  s.epoch = epoch;
  auto r = std::make_unique<AppRun>(s);
  r->start();
  r->runTo(1200);
  return r;
}

TEST(ColourLookup, EveryItemAndTheFallbacks) {
  auto r = started();
  auto& g = r->g();
  struct Case {
    int item;
    Rgb rgb, alt;
  };
  const Case cases[] = {
      {1, {239, 171, 205}, {167, 234, 179}}, {2, {236, 0, 140}, {12, 237, 0}},   {16, {123, 157, 41}, {79, 34, 112}},
      {25, {255, 206, 39}, {103, 38, 172}},  {56, {255, 206, 39}, {103, 38, 172}}, {40, {188, 190, 191}, {144, 148, 149}},
      {41, {163, 207, 94}, {128, 71, 149}},  {77, {163, 207, 94}, {128, 71, 149}}, {78, {247, 149, 42}, {86, 61, 45}},
      {52, {94, 192, 235}, {244, 221, 48}},  {80, {237, 28, 38}, {40, 198, 23}},
  };
  for (const auto& c : cases) {
    g.itemChoice = c.item;
    r->app->updateCurrentColorRGB();
    EXPECT_EQ(g.rgb, c.rgb) << c.item;
    EXPECT_EQ(g.altRgb, c.alt) << c.item;
  }
  // Every item has a colour of its own entry (none falls back).
  for (int n = 1; n <= 80; ++n) {
    g.itemChoice = n;
    r->app->updateCurrentColorRGB();
    EXPECT_NE(g.rgb, (Rgb{54, 184, 234})) << n;
  }
  // A word that is not among its code's four falls back; under code 19 with a brown highlight.
  auto& rows = r->app->items.itemTexts;
  rows[0].description = "NOTHING";
  g.itemChoice = 1;
  r->app->updateCurrentColorRGB();
  EXPECT_EQ(g.rgb, (Rgb{54, 184, 234}));
  EXPECT_EQ(g.altRgb, (Rgb{255, 167, 213}));
  rows[74].description = "NOTHING";
  g.itemChoice = 75;
  r->app->updateCurrentColorRGB();
  EXPECT_EQ(g.altRgb, (Rgb{86, 61, 45}));
  // A code outside 1..20 changes nothing.
  rows[2].color = 42;
  g.itemChoice = 3;
  r->app->updateCurrentColorRGB();
  EXPECT_EQ(g.altRgb, (Rgb{86, 61, 45}));
}

// Runs a morph and counts its tints of the shapes.
struct MorphRun {
  int ticks = 0;
  double doneAt = -1;
};

MorphRun morph(AppRun& r, Rgb from, Rgb to, double period, double rate) {
  auto& g = r.g();
  g.lastRgb = from;
  g.rgb = to;
  MorphRun out;
  const double t0 = r.engine->getTimer();
  r.app->startColorMorph(period, rate);
  for (int i = 0; i < 10000 && r.engine->timers().isPending(g.colorMorphTimer); ++i) {
    r.engine->advanceBy(1);
    out.ticks = r.engine->timers().ticks(g.colorMorphTimer);
  }
  out.doneAt = r.engine->getTimer() - t0;
  return out;
}

TEST(Morph, ReachesItsTargetAndStops) {
  auto r = started();
  auto& g = r->g();
  // Rate 1: the longest channel distance in ticks, one a frame after the first at 4 ms.
  auto slow = morph(*r, {54, 184, 234}, {239, 171, 205}, 4, 1);
  EXPECT_EQ(g.lastRgb, (Rgb{239, 171, 205}));
  EXPECT_NEAR(slow.doneAt, 4 + (185 - 1) * 1000.0 / 60, 17);  // 185 ticks: about 3.07 s
  // Rate 20 reaches 255 away within 13 ticks.
  auto fast = morph(*r, {0, 0, 0}, {255, 255, 255}, 1, 20);
  EXPECT_EQ(g.lastRgb, (Rgb{255, 255, 255}));
  EXPECT_LT(fast.doneAt, 13 * 1000.0 / 60 + 2);
  // Towards the colour already shown: one tint, then it stops.
  auto none = morph(*r, {10, 20, 30}, {10, 20, 30}, 4, 1);
  EXPECT_LE(none.doneAt, 5);
  // The shapes take the colour.
  ASSERT_TRUE(g.bgAnimationGroup);
  EXPECT_EQ(g.bgAnimationGroup->child(0)->fillColor(), (engine::Color{10 / 255.0, 20 / 255.0, 30 / 255.0, 1}));
}

TEST(Morph, TwoOverlappingMorphsEndOnTheNewerTarget) {
  auto r = started();
  auto& g = r->g();
  g.lastRgb = {0, 0, 0};
  g.rgb = {100, 100, 100};
  r->app->startColorMorph(4, 1);
  r->engine->advanceBy(500);
  auto first = g.colorMorphTimer;
  g.rgb = {40, 40, 40};
  r->app->startColorMorph(1, 20);
  r->engine->advanceBy(6000);
  EXPECT_EQ(g.lastRgb, (Rgb{40, 40, 40}));
  EXPECT_FALSE(r->engine->timers().isPending(g.colorMorphTimer));
  EXPECT_FALSE(r->engine->timers().isPending(first));  // ran out its ticks
}

TEST(Shapes, TenStarsForColoursAndFiveKindsForShapes) {
  auto r = started();
  auto& g = r->g();
  r->runTo(2300);  // the logo's fade has built the first set
  ASSERT_TRUE(g.bgAnimationGroup);
  ASSERT_EQ(g.bgAnimationGroup->numChildren(), 10u);
  for (auto& s : g.cir1) EXPECT_EQ(s->requestedPath(), "Images/UI/bgStar.png");
  // The background, then the shapes, then everything else.
  EXPECT_EQ(r->engine->display().stage().child(0), g.bg);
  EXPECT_EQ(r->engine->display().stage().child(1), g.bgAnimationGroup);

  for (auto it = g.cir1.rbegin(); it != g.cir1.rend(); ++it) (*it)->removeSelf();
  g.cir1.clear();
  g.gameCategory = 2;
  g.lastRgb = {10, 20, 30};  // whatever the band shows, new shapes start in the default tint
  r->app->bgAnimationStart();
  std::vector<std::string> names;
  for (auto& s : g.cir1) names.push_back(s->requestedPath().substr(10));
  EXPECT_EQ(names, (std::vector<std::string>{"bgCircle.png", "bgStar.png", "bgSquare.png", "bgTriangle.png",
                                             "bgHeart.png", "bgCircle.png", "bgStar.png", "bgSquare.png",
                                             "bgTriangle.png", "bgHeart.png"}));
  for (auto& s : g.cir1) {
    EXPECT_EQ(s->fillColor(), (engine::Color{54 / 255.0, 184 / 255.0, 234 / 255.0, 1}));
    EXPECT_LT(s->alpha, 0.5);
    EXPECT_GE(s->width(), 40);
    EXPECT_LE(s->width(), 220);
  }
}

TEST(Shapes, EveryDriftStartsRightOfTheScreenAndEndsLeftOfIt) {
  auto r = started();
  auto& g = r->g();
  r->runTo(2300);
  std::map<const engine::DisplayObject*, double> lastX;
  int drifts = 0;
  for (int step = 0; step < 240; ++step) {  // two minutes, every half second
    r->engine->advanceBy(500);
    for (auto& s : g.cir1) {
      auto it = lastX.find(s.get());
      if (it != lastX.end() && s->x > it->second + 1) {
        // A new drift began: the shape jumped back to the right.
        EXPECT_GE(s->x, 512 + 300) << "a drift began on screen";
        ++drifts;
      }
      lastX[s.get()] = s->x;
      EXPECT_GE(s->x, -1000.0);
    }
  }
  EXPECT_GE(drifts, 10);
}

TEST(Shapes, DriftsEndingInOneSecondDrawTheSameAndStepAside) {
  auto r = started();
  auto& g = r->g();
  r->runTo(2300);
  auto a = g.cir1[0], b = g.cir1[1];
  // Same draws would put b on a: it steps 150 to the right, and 70 down when a lies above
  // y 100, else 70 up. Seconds go by until both cases have come.
  bool down = false, up = false;
  for (int second = 1; second <= 40 && !(down && up); ++second) {
    r->runTo(2300 + 1000.0 * second);
    for (auto& other : g.cir1) other->x = -5000;  // only a can stand in b's way
    r->app->repeatBgAnimation(a);
    const double ax = a->x, ay = a->y, aw = a->width(), aAlpha = a->alpha;
    r->app->repeatBgAnimation(b);
    EXPECT_EQ(b->width(), aw);
    EXPECT_EQ(b->alpha, aAlpha);
    EXPECT_EQ(b->x, ax + 150);
    EXPECT_EQ(b->y, ay < 100 ? ay + 70 : ay - 70) << "a at y " << ay;
    (ay < 100 ? down : up) = true;
  }
  EXPECT_TRUE(down && up);
}

TEST(Shapes, EveryDriftIsLinearAndEndsBeyondTheLeftEdge) {
  auto r = started();
  r->runTo(2300 + 120000);  // the first drifts (at most 38 s) and the next ones have begun
  int first = 0, later = 0;
  for (const auto& w : tweens(*r)) {
    if (w.name.rfind("Images/UI/bg", 0) != 0 || w.name == "Images/UI/bgWide.png") continue;
    EXPECT_EQ(w.ease, "linear") << w;
    const bool isFirst = w.t < 2300;  // built as the logo's fade ended
    if (isFirst) {
      EXPECT_GE(w.ms, 2000) << w;
      EXPECT_LE(w.ms, 38000) << w;
    } else {
      EXPECT_GE(w.ms, 48000) << w;
      EXPECT_LE(w.ms, 50000) << w;
    }
    if (w.prop == "x") {
      ++(isFirst ? first : later);
      if (isFirst) {
        EXPECT_GE(w.to, -500) << w;
        EXPECT_LE(w.to, -300) << w;
        EXPECT_GE(w.from, 640) << w;
      } else {
        EXPECT_GE(w.to, -1000) << w;
        EXPECT_LE(w.to, -912) << w;
        EXPECT_GE(w.from, 912) << w;  // beyond the right edge, stepped aside or not
      }
    } else if (w.prop == "rotation") {
      EXPECT_TRUE(isFirst) << "a later drift turns: " << w;
      EXPECT_LE(std::abs(w.to), 130) << w;
    } else if (w.prop == "width" || w.prop == "height") {
      EXPECT_GE(w.to, 40) << w;
      EXPECT_LE(w.to, isFirst ? 220 : 200) << w;
    } else if (w.prop == "alpha") {
      EXPECT_LT(w.to, 0.5) << w;
    }
  }
  EXPECT_EQ(first, 10);
  EXPECT_GE(later, 10);
}

}  // namespace
