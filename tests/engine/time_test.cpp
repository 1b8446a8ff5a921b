// Engine time: the order of timers, frames and transitions that every game flow relies on.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "test_support.hpp"

using namespace engine;
using testing_support::makeTestEngine;

namespace {

// Records what ran and when, as pairs of engine time in microseconds and a label. `s` starts null
// and add() reads the clock through it, so it has to be set before the first callback runs.
struct Log {
  std::vector<std::pair<Micros, std::string>> entries;
  Scheduler* s = nullptr;
  void add(const std::string& what) { entries.emplace_back(s->now(), what); }
};

// One row of the table. `setup` only registers timers or listeners; they run later, inside
// advanceTo(). Delays given to after() and every() are in milliseconds, while `runTo` and
// `expected` are in microseconds, so after(10) shows up as 10000.
struct TimelineCase {
  const char* name;
  std::function<void(Engine&, Log&)> setup;
  Micros runTo;
  std::vector<std::pair<Micros, std::string>> expected;
};

class Timeline : public ::testing::TestWithParam<TimelineCase> {};

// Each row gets a fresh engine, whose clock starts at 0. The whole log is compared, so a missing,
// extra or reordered entry fails as much as a wrong time does.
TEST_P(Timeline, RunsInOrder) {
  auto t = makeTestEngine();
  Log log;
  log.s = &t->engine->timers();
  GetParam().setup(**t, log);
  t->engine->advanceTo(GetParam().runTo);
  EXPECT_EQ(log.entries, GetParam().expected);
}

const TimelineCase kTimelines[] = {
    {"SameTimeRunsInCreationOrder",
     [](Engine& e, Log& l) {
       e.timers().after(10, [&] { l.add("a"); });
       e.timers().after(5, [&] {
         l.add("b");
         e.timers().after(5, [&] { l.add("d"); });  // also due at 10 ms, made later
       });
       e.timers().after(10, [&] { l.add("c"); });
     },
     20'000,
     {{5000, "b"}, {10000, "a"}, {10000, "c"}, {10000, "d"}}},
    {"ZeroDelayRunsAfterTheCurrentCallback",
     [](Engine& e, Log& l) {
       e.timers().after(1, [&] {
         // Registered before "caller" is logged, yet expected after it: a zero delay is due at the
         // same 1000 µs but does not run inside the callback that made it.
         e.timers().after(0, [&] { l.add("deferred"); });
         l.add("caller");
       });
     },
     5'000,
     {{1000, "caller"}, {1000, "deferred"}}},
    {"FractionalPeriodDoesNotDrift",
     [](Engine& e, Log& l) {
       // 100/3 ms: longer than a frame, so every tick lands on start + k * period exactly.
       e.timers().every(100.0 / 3.0, 4, [&] { l.add("tick"); });
     },
     200'000,
     {{33333, "tick"}, {66667, "tick"}, {100000, "tick"}, {133333, "tick"}}},
    {"ShortPeriodTicksOncePerFrame",
     [](Engine& e, Log& l) { e.timers().every(4, 4, [&] { l.add("tick"); }); },
     100'000,
     // First tick at 4 ms, then each waits for the next frame after the one before.
     {{4000, "tick"}, {16666, "tick"}, {33333, "tick"}, {50000, "tick"}}},
    {"CancelInsideACallbackStopsAnAlreadyDueTimer",
     [](Engine& e, Log& l) {
       // Static because setup has returned by the time the callback reads it; a plain local
       // captured by reference would be gone. It is also filled in only after "first" is
       // registered, which works since that callback looks at it at 10 ms.
       static TimerHandle victim;
       e.timers().after(10, [&] {
         l.add("first");
         e.timers().cancel(victim);
       });
       victim = e.timers().after(10, [&] { l.add("victim"); });
     },
     20'000,
     {{10000, "first"}}},
    {"RepeatingTimerCancelsItself",
     [](Engine& e, Log& l) {
       static TimerHandle self;
       static int n;
       // Statics outlive one run, so the count is reset here in case the test is repeated in the
       // same process.
       n = 0;
       // A count of 0 sets no limit: by 1 s there would be ten ticks, and the cancel from inside
       // the second leaves two.
       self = e.timers().every(100, 0, [&] {
         l.add("tick");
         if (++n == 2) e.timers().cancel(self);
       });
     },
     1'000'000,
     {{100000, "tick"}, {200000, "tick"}}},
    {"StaleHandlesDoNothing",
     [](Engine& e, Log& l) {
       TimerHandle done = e.timers().after(1, [&] { l.add("once"); });
       // `done` is captured by value since it is a local of setup. At 2 ms its timer has already
       // fired, so cancelling it returns false, as does cancelling a default handle.
       e.timers().after(2, [&, done] {
         EXPECT_FALSE(e.timers().cancel(done));
         EXPECT_FALSE(e.timers().cancel(TimerHandle{}));
         l.add("after");
       });
     },
     5'000,
     {{1000, "once"}, {2000, "after"}}},
    {"FramesAreAtSixtyHertz",
     [](Engine& e, Log& l) {
       // Frame 0 falls at time 0, and a frame due exactly at `runTo` is still run. Frame times are
       // cut to whole microseconds: 1/60 s is 16666, not 16667.
       e.addFrameListener("f", [&](const FrameEvent&) { l.add("frame"); });
     },
     50'000,
     {{0, "frame"}, {16666, "frame"}, {33333, "frame"}, {50000, "frame"}}},
};

// The row's name becomes the end of the test's name, so GoogleTest needs it unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scheduler, Timeline, ::testing::ValuesIn(kTimelines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scheduler, ColourMorphOfTwoHundredFiftySixTicksTakesTwoHundredFiftySixFrames) {
  auto t = makeTestEngine();
  int ticks = 0;
  Micros last = 0;
  t->engine->timers().every(4, 256, [&] {
    ++ticks;
    last = t->engine->now();
  });
  t->engine->advanceTo(10'000'000);
  EXPECT_EQ(ticks, 256);
  // Tick 2 comes with frame 1, so tick 256 comes with frame 255, at 4.25 s; 256 periods of 4 ms
  // would be only 1.024 s.
  EXPECT_EQ(last, frameTime(255));  // the first at 4 ms, then one a frame
}

TEST(Scheduler, ExceptionInACallbackDoesNotStopTheClockAndIsReported) {
  auto t = makeTestEngine();
  std::vector<std::pair<bool, std::string>> lines;
  log::setQuiet(true);
  // The observer still receives messages while the log is quiet. It holds a reference to `lines`
  // and the log is shared by the process, so it must be cleared before this test returns.
  log::setObserver([&](bool isError, std::string_view msg) { lines.emplace_back(isError, msg); });
  bool later = false;
  t->engine->timers().after(1, [] { throw std::runtime_error("boom"); });
  t->engine->timers().after(2, [&] { later = true; });
  t->engine->addFrameListener("bad", [](const FrameEvent& f) {
    if (f.frame == 1) throw std::runtime_error("bad frame");
  });
  t->engine->advanceTo(40'000);
  log::warn("a warning");
  log::setObserver({});
  log::error("not seen");
  log::setQuiet(false);
  EXPECT_TRUE(later);
  EXPECT_GT(t->engine->frameCount(), 1);
  const std::vector<std::pair<bool, std::string>> expected = {
      {true, "a callback failed: boom"}, {true, "a frame listener failed: bad frame"}, {false, "a warning"}};
  EXPECT_EQ(lines, expected);
}

// ---- transitions ----

struct Probe {
  // `t` must stay declared before `obj`, whose initializer uses the engine. at() takes an absolute
  // engine time, not a step from the current one.
  std::unique_ptr<testing_support::TestEngine> t = makeTestEngine();
  std::shared_ptr<Rect> obj = t->engine->display().newRect(nullptr, 0, 0, 10, 10);
  Transitions& tr() { return t->engine->transitions(); }
  void at(double ms) { t->engine->advanceTo(msToMicros(ms)); }
};

TEST(Transitions, StartValuesAreReadWhenTheDelayEnds) {
  Probe p;
  p.tr().to(p.obj, {.time = 100, .delay = 100, .x = 100});
  p.at(50);
  p.obj->x = 50;  // moved before the delay ends: the transition starts from here
  p.at(150);
  // Halfway from 50 to 100 is 75; a start value read when the transition was made would give 50.
  EXPECT_NEAR(p.obj->x, 75, 1.0);
  p.at(200);
  EXPECT_EQ(p.obj->x, 100);
}

TEST(Transitions, LandExactlyOnTheEndValueAtTheEndTimeThenComplete) {
  Probe p;
  // -1 stands for "not completed", as 0 is a valid engine time.
  Micros completedAt = -1;
  double xAtCompletion = 0;
  p.tr().to(p.obj, {.time = 1100, .easing = Easing::outExpo, .x = 33.3, .onComplete = [&] {
                      completedAt = p.t->engine->now();
                      xAtCompletion = p.obj->x;
                    }});
  p.at(1099.9);
  EXPECT_EQ(completedAt, -1);
  p.at(2000);
  EXPECT_EQ(completedAt, 1'100'000);
  // Compared exactly: the end value itself must be in place before onComplete runs, not a result
  // of the curve that is merely close.
  EXPECT_EQ(xAtCompletion, 33.3);
}

TEST(Transitions, LaterTransitionWinsOnAProperty) {
  Probe p;
  p.tr().to(p.obj, {.time = 1000, .x = 100});
  p.tr().to(p.obj, {.time = 500, .x = -100, .y = 10});
  p.at(250);
  // Both write x at 250 ms: the earlier alone would give 25, the later gives -50.
  EXPECT_NEAR(p.obj->x, -50, 2);
  EXPECT_NEAR(p.obj->y, 5, 0.2);
  p.at(750);
  EXPECT_NEAR(p.obj->x, 75, 2);  // the earlier one goes on once the later one is done
  p.at(1000);
  EXPECT_EQ(p.obj->x, 100);
}

TEST(Transitions, EarlierEndDoesNotOverwriteALaterRunningTransition) {
  Probe p;
  p.tr().to(p.obj, {.time = 100, .alpha = 0});
  p.tr().to(p.obj, {.time = 1000, .alpha = 1});
  p.at(100);
  // The first ends here with alpha 0 while the second holds it at 1, so the end value of the first
  // must not be written over it.
  EXPECT_NEAR(p.obj->alpha, 1.0, 1e-9);
}

TEST(Transitions, RemovalCancelsSilentlyForDescendantsToo) {
  auto t = makeTestEngine();
  auto group = t->engine->display().newGroup();
  auto child = t->engine->display().newRect(group.get(), 0, 0, 5, 5);
  bool completed = false;
  t->engine->transitions().to(child, {.time = 100, .x = 50, .onComplete = [&] { completed = true; }});
  t->engine->transitions().to(group, {.time = 100, .delay = 50, .y = 50, .onComplete = [&] { completed = true; }});
  t->engine->advanceTo(40'000);
  // At 40 ms the child's transition is under way and the group's is still in its delay, so removal
  // is tested on both states.
  group->removeSelf();
  t->engine->advanceTo(500'000);
  EXPECT_FALSE(completed);
  EXPECT_EQ(t->engine->transitions().count(), 0u);
  EXPECT_LT(child->x, 50);  // stopped where it was
}

TEST(Transitions, CancelByHandleAndOfAllOfAnObject) {
  Probe p;
  int completions = 0;
  auto h = p.tr().to(p.obj, {.time = 100, .x = 10, .onComplete = [&] { ++completions; }});
  p.tr().to(p.obj, {.time = 100, .y = 10, .onComplete = [&] { ++completions; }});
  p.tr().cancel(h);
  p.tr().cancel(h);  // twice: nothing
  p.at(50);
  p.tr().cancelAll(p.obj.get());
  p.at(200);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(p.obj->x, 0);
}

TEST(Transitions, NoChangeStillTakesItsTimeAndZeroTimeCompletesAfterTheCaller) {
  Probe p;
  Micros done = -1;
  p.tr().to(p.obj, {.time = 300, .x = 0, .onComplete = [&] { done = p.t->engine->now(); }});
  p.at(299);
  EXPECT_EQ(done, -1);
  p.at(300);
  EXPECT_EQ(done, 300'000);

  bool inside = true, completed = false;
  p.t->engine->timers().after(10, [&] {
    // `inside` is still true until to() returns, so a completion called from within to() would
    // leave `completed` false.
    p.tr().to(p.obj, {.time = 0, .alpha = 0.5, .onComplete = [&] { completed = !inside; }});
    inside = false;
  });
  p.at(400);
  EXPECT_TRUE(completed);
  EXPECT_EQ(p.obj->alpha, 0.5);
}

// `t` is the fraction of the time that has passed, from 0 to 1, and `want` the fraction of the
// change made by then.
struct EaseCase {
  Easing e;
  double t, want;
};

// At half time outExpo has 2^-5 = 1/32 left to go. The bare power would still leave 1/1024 at t =
// 1, so the exact 0 and 1 at the ends matter.
TEST(Transitions, EasingCurves) {
  const EaseCase cases[] = {
      {Easing::linear, 0, 0},           {Easing::linear, 0.5, 0.5},     {Easing::linear, 1, 1},
      {Easing::outExpo, 0, 0},          {Easing::outExpo, 0.5, 1 - 1.0 / 32}, {Easing::outExpo, 1, 1},
      {Easing::inExpo, 0, 0},           {Easing::inExpo, 0.5, 1.0 / 32}, {Easing::inExpo, 1, 1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ease(c.e, c.t), c.want) << static_cast<int>(c.e) << " at " << c.t;
}

TEST(Transitions, UpdateAtFramesFollowsTheEasing) {
  Probe p;
  p.tr().to(p.obj, {.time = 1000, .easing = Easing::outExpo, .alpha = 0});
  p.at(500);  // frame 30 is at exactly 500 ms
  // Alpha goes from 1 to 0 and 31/32 of the change is done. The tight tolerance holds only because
  // a frame falls on this very time.
  EXPECT_NEAR(p.obj->alpha, 1.0 / 32, 1e-9);
}

}  // namespace
