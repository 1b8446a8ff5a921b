// The display list: hit-testing and touch delivery, picture densities, content scaling.

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "test_support.hpp"

using namespace engine;
using testing_support::makeTestEngine;
using testing_support::writePng;

namespace {

// Adds a listener that records its name and claims or passes.
void listen(const ObjectPtr& o, std::vector<std::string>& hits, bool claim) {
  // The name is copied when the listener is added, so an object must be named before it is passed
  // here. The list is held by reference and must outlive the taps. Recording only the began phase
  // keeps one touch from adding a second entry.
  o->addTouchListener([&hits, claim, name = o->name](TouchEvent& e) {
    if (e.phase == TouchPhase::began) hits.push_back(name);
    return claim;
  });
}

// The order expected is a child, then the group holding it, then whatever lies beneath. The two
// objects that cannot be touched are made last and would claim, so if either were hit the pass
// would stop there and the list would differ.
TEST(Touch, TopmostShownListenerFirstAndUnclaimedTouchesPassDown) {
  auto t = makeTestEngine();
  Display& d = t->engine->display();
  auto back = d.newRect(nullptr, 100, 100, 200, 200);
  back->name = "back";
  auto group = d.newGroup();
  group->x = 100;
  group->y = 100;
  group->rotation = 45;
  group->name = "group";
  auto inner = d.newRect(group.get(), 0, 0, 20, 20);
  inner->name = "inner";
  auto hidden = d.newRect(nullptr, 100, 100, 50, 50);
  hidden->name = "hidden";
  hidden->alpha = 0;  // alpha 0 takes no touches
  auto invisible = d.newRect(nullptr, 100, 100, 50, 50);
  invisible->name = "invisible";
  invisible->isVisible = false;
  std::vector<std::string> hits;
  listen(back, hits, true);
  listen(group, hits, false);
  listen(inner, hits, false);
  listen(hidden, hits, true);
  listen(invisible, hits, true);

  t->engine->input().tap(100, 100);
  EXPECT_EQ(hits, (std::vector<std::string>{"inner", "group", "back"}));

  // The square is turned by 45 degrees: (110, 110) lies in its unturned box but not on it.
  hits.clear();
  // The tap is (10, 10) from the group's origin, about 14.14 units along the diagonal. Turned back
  // by 45 degrees it falls on an axis at 14.14, past the square's half side of 10, while "back"
  // still covers 0 to 200.
  t->engine->input().tap(110, 110);
  EXPECT_EQ(hits, (std::vector<std::string>{"back"}));
}

TEST(Touch, GroupIsHitOnlyOnItsShownChildren) {
  auto t = makeTestEngine();
  Display& d = t->engine->display();
  auto group = d.newGroup();
  group->name = "g";
  d.newRect(group.get(), 0, 0, 10, 10);
  // Its box runs from 195 to 205, so the tap at (200, 0) meets its centre and only the zero alpha
  // can make it miss.
  auto far = d.newRect(group.get(), 200, 0, 10, 10);
  far->alpha = 0;  // hidden: the group does not reach out there
  std::vector<std::string> hits;
  listen(group, hits, true);
  t->engine->input().tap(200, 0);
  t->engine->input().tap(100, 0);  // between the two: no union box
  EXPECT_TRUE(hits.empty());
  // Rectangles are centred on their position: this one covers -5 to 5 on both axes, so a negative
  // coordinate still hits.
  t->engine->input().tap(3, -4);
  EXPECT_EQ(hits.size(), 1u);
}

TEST(Touch, FocusSendsEveryPhaseToOneObject) {
  auto t = makeTestEngine();
  Display& d = t->engine->display();
  auto a = d.newRect(nullptr, 0, 0, 10, 10);
  std::vector<TouchPhase> phases;
  // Focus is taken and released from inside the listener, while the event is being delivered. The
  // ended phase that releases it is still recorded.
  a->addTouchListener([&](TouchEvent& e) {
    phases.push_back(e.phase);
    if (e.phase == TouchPhase::began) t->engine->display().setFocus(a);
    if (e.phase == TouchPhase::ended) t->engine->display().setFocus(nullptr);
    return true;
  });
  Input& in = t->engine->input();
  in.touch(TouchPhase::began, 0, 0);
  in.touch(TouchPhase::moved, 300, 300);  // far away, still focused
  in.touch(TouchPhase::ended, 300, 300);
  // Without focus the touch is hit-tested again, and the rectangle only reaches 5 units from the
  // origin, so the list stays at three phases.
  in.touch(TouchPhase::began, 300, 300);  // focus released
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::began, TouchPhase::moved, TouchPhase::ended}));
}

TEST(Display, InsertMovesOnTopKeepingLocalPositionAndRemovedObjectsAreSafe) {
  auto t = makeTestEngine();
  Display& d = t->engine->display();
  auto g1 = d.newGroup(), g2 = d.newGroup();
  g2->x = 50;
  auto a = d.newRect(g1.get(), 5, 6, 1, 1);
  auto b = d.newRect(g2.get(), 0, 0, 1, 1);
  g2->insert(a);
  EXPECT_EQ(a->parent(), g2.get());
  EXPECT_EQ(g2->child(1), a);
  EXPECT_EQ(g1->numChildren(), 0u);
  EXPECT_EQ(a->x, 5);
  // The local x of 5 is kept and the new group's x of 50 is added, so on screen the object moves
  // from 5 to 55.
  EXPECT_DOUBLE_EQ(a->localToContent().apply({0, 0}).x, 55);
  // After the insert the order is b, a. Each toBack puts its object at index 0, giving a, b and
  // then b, a.
  a->toBack();
  EXPECT_EQ(g2->child(0), a);
  b->toBack();
  EXPECT_EQ(g2->child(0), b);
  // Removing a group removes its children with it. The pointers held here keep the objects
  // readable afterwards.
  g2->removeSelf();
  EXPECT_TRUE(a->isRemoved());
  a->x = 3;  // holding and changing a removed object is fine
  g1->insert(a);  // but it never comes back
  EXPECT_EQ(g1->numChildren(), 0u);
  EXPECT_FALSE(a->isShown());
}

TEST(Display, GroupAlphaMultipliesInTheDrawList) {
  auto t = makeTestEngine();
  Display& d = t->engine->display();
  auto g = d.newGroup();
  g->alpha = 0.5;
  auto r = d.newRect(g.get(), 0, 0, 4, 4);
  r->setFillColor(1, 0, 0, 0.5);
  auto list = d.drawList();
  // The group adds no entry of its own, only the rectangle does. The assertion ends the test
  // before an empty list could be indexed.
  ASSERT_EQ(list.size(), 1u);
  // Group alpha 0.5 times fill alpha 0.5 gives 0.25.
  EXPECT_DOUBLE_EQ(list[0].color.a, 0.25);
}

struct DensityCase {
  int w, h;
  const char* files;  // which variants exist: "1", "12", "124"...
  int expected;
};

// The scale in these cases is the screen height over 384 content units, for example 576 / 384 =
// 1.5. Density 2 starts at 1.5 and density 4 at 3, both bounds included, and a lower density is
// used when the wanted file is absent.
TEST(Pictures, DensityFollowsTheContentScale) {
  const DensityCase cases[] = {
      {640, 480, "124", 1},    // scale 1.25
      {768, 576, "124", 2},    // exactly 1.5
      {1024, 768, "124", 2},   // 2
      {1536, 1152, "124", 4},  // exactly 3
      {2048, 1536, "12", 2},   // 4, but no @4x file: the next lower one
      {2048, 1536, "1", 1},
  };
  for (const auto& c : cases) {
    auto t = makeTestEngine(c.w, c.h);
    const std::string f = c.files;
    // Each variant has pixels in proportion to its density, so dividing one by the other gives 4
    // by 2 for all three, as 16 / 4 and 8 / 4 do.
    if (f.find('1') != std::string::npos) writePng(t->resources / "Images/UI/logo.png", 4, 2);
    if (f.find('2') != std::string::npos) writePng(t->resources / "Images/UI/logo@2x.png", 8, 4);
    if (f.find('4') != std::string::npos) writePng(t->resources / "Images/UI/logo@4x.png", 16, 8);
    auto img = t->engine->display().newImageRect(nullptr, "Images/UI/logo.png", 4, 2);
    ASSERT_TRUE(img) << c.w << "x" << c.h;
    EXPECT_EQ(img->density(), c.expected) << c.w << "x" << c.h << " " << c.files;
    EXPECT_EQ(img->width(), 4);
    // Natural size of the same file, whatever density was picked.
    auto nat = t->engine->display().newImage(nullptr, "Images/UI/logo.png");
    ASSERT_TRUE(nat);
    EXPECT_EQ(nat->width(), 4);
    EXPECT_EQ(nat->height(), 2);
  }
}

TEST(Pictures, AMissingFileGivesABlankPictureThatKeepsItsPlaceAndPathsStayInside) {
  auto t = makeTestEngine();
  Display& d = t->engine->display();
  // This file exists, so the blank result for its absolute path shows that the path was refused,
  // not that nothing was found.
  writePng(t->documents / "x.png", 2, 2);
  for (const std::string& path : {std::string("Images/none.png"), std::string("../x.png"), (t->documents / "x.png").string()}) {
    auto img = d.newImageRect(nullptr, path, 10, 20);
    ASSERT_TRUE(img) << path;
    EXPECT_TRUE(img->isBlank()) << path;  // never read from outside the folder
    EXPECT_EQ(img->width(), 10);
    EXPECT_EQ(img->height(), 20);
  }
  auto found = d.newImageRect(nullptr, "x.png", 10, 10, BaseDir::documents);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->isBlank());
  // Three blank pictures and the one found: a blank is a child of the stage like any other.
  EXPECT_EQ(d.stage().numChildren(), 4u);

  // A blank picture takes its touches where the picture would be, and moves as it would.
  auto blank = d.newImageRect(nullptr, "Images/gone.png", 100, 50);
  // Centred here, the box spans 150 to 250 across and 75 to 125 down, so x = 245 is inside and x =
  // 255 is 5 units out.
  blank->x = 200;
  blank->y = 100;
  int touches = 0;
  // The comma expression adds 1 for a began phase and then returns true, so every phase is
  // claimed.
  blank->addTouchListener([&](TouchEvent& e) { return touches += e.phase == TouchPhase::began, true; });
  t->engine->input().tap(245, 120);
  t->engine->input().tap(255, 100);  // outside its box
  EXPECT_EQ(touches, 1);
  bool ended = false;
  t->engine->transitions().to(blank, {.time = 700, .alpha = 0, .onComplete = [&] { ended = true; }});
  // Advancing by exactly the transition's time is enough to finish it and run onComplete before
  // the call returns.
  t->engine->advanceBy(700);
  EXPECT_TRUE(ended);
}

struct ScalingCase {
  int w, h;
  bool fit;
  double scale, originX, originY;
};

// Content is 512 by 384. Above a ratio of 1.5 the smaller of the two axis scales is used,
// otherwise the larger. At 1920 by 1080 that is 1080 / 384 = 2.8125, showing 682.67 units across;
// half the extra 170.67 lies left of zero, hence -85.33. A positive origin means content is cut
// instead.
TEST(ContentScaling, FitsWithMarginsAboveOneAndAHalfElseFills) {
  const ScalingCase cases[] = {
      {1024, 768, false, 2.0, 0, 0},                   // 4:3: exact
      {1920, 1080, true, 2.8125, -85.333333, 0},       // 16:9: margins left and right
      {1536, 1024, false, 3.0, 0, 21.333333},          // exactly 1.5: fills, cut top and bottom
      {1600, 1000, true, 1000.0 / 384, -51.2, 0},      // 1.6: all of it, with margins
      {1280, 1024, false, 2.6666667, 16, 0},           // 5:4: cut left and right
  };
  for (const auto& c : cases) {
    ScreenMetrics m = computeMetrics(c.w, c.h);
    EXPECT_EQ(m.fit, c.fit) << c.w << "x" << c.h;
    EXPECT_NEAR(m.scale, c.scale, 1e-6) << c.w << "x" << c.h;
    EXPECT_NEAR(m.screenOriginX, c.originX, 1e-5) << c.w << "x" << c.h;
    EXPECT_NEAR(m.screenOriginY, c.originY, 1e-5) << c.w << "x" << c.h;
    // The screen's edges in content units.
    EXPECT_NEAR(m.toContentX(0), c.originX, 1e-5);
    // The bottom edge mirrors the top: at 1536 by 1024, 21.33 + 1024 / 3 = 362.67, which is 384 -
    // 21.33.
    EXPECT_NEAR(m.toContentY(c.h), 384 - c.originY, 1e-5);
  }
}

TEST(Text, LaysOutAndWrapsWithTheRealFontMeasurer) {
  auto t = makeTestEngine(1024, 768, /*platformServices=*/true);
  auto one = t->engine->display().newText(nullptr, {.text = "Good job!", .fontSize = 50});
  // Measured widths depend on the font, so the test gives a range, not an exact number.
  EXPECT_GT(one->width(), 100);
  EXPECT_LT(one->width(), 400);
  auto wrapped = t->engine->display().newText(
      nullptr, {.text = "Your rating is very important to us. Would you mind rating", .width = 200, .fontSize = 20});
  // With a width given, the object reports that width and not the length of its longest line.
  EXPECT_EQ(wrapped->width(), 200);
  EXPECT_GE(wrapped->layout().lines.size(), 2u);
  for (const auto& l : wrapped->layout().lines) EXPECT_LE(l.width, 200);
  // The height is saved first because setSize lays out the same object again.
  const double h1 = wrapped->height();
  wrapped->setSize(40);
  EXPECT_GT(wrapped->height(), h1);
}

}  // namespace

namespace {

TEST(Display, PinnedLayersStayOnTopOfWhatComesLater) {
  auto t = makeTestEngine();
  Display& d = t->engine->display();
  auto lower = d.newGroup(), upper = d.newGroup();
  d.stage().pinOnTop({lower, upper});
  auto later = d.newRect(nullptr, 0, 0, 1, 1);
  auto& kids = d.stage().children();
  ASSERT_EQ(kids.size(), 3u);
  // Though made after both layers, it goes beneath them, and the layers keep the order in which
  // they were pinned.
  EXPECT_EQ(kids[0], later);
  EXPECT_EQ(kids[1], lower);
  EXPECT_EQ(kids[2], upper);
  // Even toFront stops below the pinned layers.
  later->toFront();
  EXPECT_EQ(d.stage().children().back(), upper);
  later->toBack();
  upper->removeSelf();  // a removed layer is simply gone
  // The layer that remains is still pinned, so a new object goes under it.
  auto another = d.newRect(nullptr, 0, 0, 1, 1);
  EXPECT_EQ(d.stage().children().back(), lower);
}

}  // namespace
