// The trace's animation rows: what tests of whole game chains read back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {

// Moves an engine's clock by hand and reads back what its transitions and timers wrote to the
// trace. Each test builds an AnimatedEngine, starts or cancels something, and picks out one kind
// of event with rows. Rows are compared as dumped JSON text, so key order and number form count as
// well as the values. Their t is the sum of the advances so far, in milliseconds.
struct AnimatedEngine {
  // Declared before the engine, so they are destroyed after it and outlive it.
  testing_support::TempDir resources, documents;
  std::unique_ptr<Engine> engine;
  explicit AnimatedEngine(bool animations = true) {
    EngineConfig c;
    c.resourceDir = resources.path();
    c.documentsDir = documents.path();
    c.epoch = 1767225600;
    c.captureTrace = true;
    c.traceAnimations = animations;
    engine = std::make_unique<Engine>(c);
  }
  // Keeps the order in which the events were written; the list is empty when none has this ev.
  std::vector<std::string> rows(const std::string& ev) const {
    std::vector<std::string> out;
    for (const auto& e : engine->trace().events())
      if (e["ev"] == ev) out.push_back(e.dump());
    return out;
  }
};

TEST(TraceAnimations, ATransitionWritesOneRowPerPropertyWhenItsDelayEnds) {
  AnimatedEngine a;
  Engine& e = *a.engine;
  auto card = e.display().newRect(nullptr, 0, 0, 10, 10);
  card->name = "CARD 2";
  card->x = 40;
  e.advanceBy(100);
  // Alpha is 1 already and still gets its row, from 1.0 to 1.0: an unchanged property is not left
  // out.
  e.transitions().to(card, {.time = 900, .delay = 250, .easing = Easing::outExpo, .x = 137.5, .alpha = 1});
  EXPECT_TRUE(a.rows("tween").empty());  // nothing has started yet
  card->x = 60;                           // the start value is read when the delay ends
  // 100 + 250 = 350 is the very moment the delay ends, which is enough for both rows to be
  // written.
  e.advanceBy(250);
  EXPECT_EQ(a.rows("tween"),
            (std::vector<std::string>{
                R"({"t":350,"ev":"tween","name":"CARD 2","prop":"x","from":60.0,"to":137.5,"ms":900.0,"delay":250.0,"ease":"outExpo"})",
                R"({"t":350,"ev":"tween","name":"CARD 2","prop":"alpha","from":1.0,"to":1.0,"ms":900.0,"delay":250.0,"ease":"outExpo"})"}));
}

TEST(TraceAnimations, AnUnnamedObjectIsNamedByItsPictureOrKindAndItsNamedAncestor) {
  AnimatedEngine a;
  Engine& e = *a.engine;
  auto card = e.display().newGroup();
  card->name = "CARD 1";
  auto inner = e.display().newGroup(card.get());
  testing_support::writePng(a.resources / "Images/UI/cardX.png", 4, 4);
  auto mark = e.display().newImageRect(inner.get(), "Images/UI/cardX.png", 59, 50);
  ASSERT_TRUE(mark);
  auto label = e.display().newText(nullptr, {.text = "PINK"});
  // With no delay the rows are there without moving the clock. The group inner has no name, so the
  // "in" part comes from card, one level further up.
  e.transitions().to(mark, {.time = 100, .easing = Easing::inExpo, .alpha = 1});
  e.transitions().to(label, {.time = 500, .rotation = 10});
  const auto rows = a.rows("tween");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find(R"("name":"Images/UI/cardX.png","in":"CARD 1","prop":"alpha")"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find(R"("ease":"inExpo")"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find(R"("name":"text","prop":"rotation")"), std::string::npos) << rows[1];
  EXPECT_NE(rows[1].find(R"("ease":"linear")"), std::string::npos) << rows[1];
}

TEST(TraceAnimations, ATransitionCancelledBeforeItStartsWritesNothing) {
  AnimatedEngine a;
  Engine& e = *a.engine;
  auto obj = e.display().newRect(nullptr, 0, 0, 10, 10);
  auto h = e.transitions().to(obj, {.time = 100, .delay = 50, .alpha = 0});
  e.advanceBy(20);
  e.transitions().cancel(h);
  // Runs to 220, past the delay's end at 50 and the transition's at 150, so a row written late
  // would show.
  e.advanceBy(200);
  EXPECT_TRUE(a.rows("tween").empty());
}

TEST(TraceAnimations, LabelledTimersAreWrittenAsTheyStartAndWhenCancelledWhilePending) {
  AnimatedEngine a;
  Engine& e = *a.engine;
  e.advanceBy(10);
  auto hint = e.timers().after(4000, [] {}, "hint");
  e.timers().after(500, [] {});  // unlabelled: not written
  auto checks = e.timers().every(20000.0 / 3, 2, [] {}, "whackChecks");
  auto done = e.timers().after(5, [] {}, "short");
  // At 110 "short" has run out (10 + 5 = 15), while "hint" (due at 4010) and "whackChecks" (first
  // due at about 6677) are still pending.
  e.advanceBy(100);
  EXPECT_FALSE(e.timers().cancel(done));  // ran out: no row
  EXPECT_TRUE(e.timers().cancel(hint));
  EXPECT_FALSE(e.timers().cancel(hint));  // a second cancel: no second row
  e.timers().cancel(checks);
  EXPECT_EQ(a.rows("timer"), (std::vector<std::string>{R"({"t":10,"ev":"timer","label":"hint","ms":4000.0})",
                                                       R"({"t":10,"ev":"timer","label":"whackChecks","ms":6666.666666666667,"count":2})",
                                                       R"({"t":10,"ev":"timer","label":"short","ms":5.0})"}));
  EXPECT_EQ(a.rows("timerCancel"), (std::vector<std::string>{R"({"t":110,"ev":"timerCancel","label":"hint"})",
                                                             R"({"t":110,"ev":"timerCancel","label":"whackChecks"})"}));
}

TEST(TraceAnimations, AreOffUnlessTheEngineIsAskedForThem) {
  AnimatedEngine a(false);
  Engine& e = *a.engine;
  auto obj = e.display().newRect(nullptr, 0, 0, 10, 10);
  e.transitions().to(obj, {.time = 100, .alpha = 0});
  auto h = e.timers().after(100, [] {}, "hint");
  e.timers().cancel(h);
  e.advanceBy(200);
  // Looks at the whole trace, not at one ev: captureTrace is still on, so only traceAnimations
  // differs from the other tests.
  EXPECT_TRUE(e.trace().events().empty());
}

}  // namespace
