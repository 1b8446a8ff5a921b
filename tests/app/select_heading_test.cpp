// The select screen's heading waits out of sight at alpha 0 and slides down while fading in,
// on the first opening as on every later one.

#include <gtest/gtest.h>

#include <cmath>

#include "app_support.hpp"

using namespace app_testing;

namespace {

TEST(SelectHeading, FadesInFromZeroOnEveryOpening) {
  AppRun r;
  writeQuietSettings(r);
  r.start();
  auto& g = r.g();
  r.runTo(3000);
  ASSERT_TRUE(g.whatDoYouWant);
  // Parked above the screen, unseen, from the start.
  EXPECT_EQ(g.whatDoYouWant->alpha, 0);
  EXPECT_EQ(g.whatDoYouWant->y, -400);
  // Where a 700 ms exponential ease-out that began at `start` stands at `t`, as the last
  // frame (60 a second) drew it.
  auto easedAt = [](double start, double t) {
    const double frame = std::floor(std::floor(t * 60 / 1000) * 1000'000 / 60) / 1000;
    return 1 - std::pow(2.0, -10 * (frame - start) / 700);
  };
  double play = tapWhenOpen(r, "title", "play", 3100, 8000);
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(testing::Message() << "opening " << opening);
    ASSERT_GT(play, 0);
    // The play logo fades for 700 ms; then the heading comes in.
    r.runTo(play + 700);
    EXPECT_EQ(g.whatDoYouWant->alpha, 0);
    EXPECT_EQ(g.whatDoYouWant->y, -400);
    r.runTo(play + 800);
    const double part = easedAt(play + 700, play + 800);
    ASSERT_GT(part, 0.5);
    EXPECT_NEAR(g.whatDoYouWant->alpha, part, 1e-6);
    EXPECT_NEAR(g.whatDoYouWant->y, -400 + (384 / 2.5 + 400) * part, 1e-3);
    r.runTo(play + 1400);
    EXPECT_EQ(g.whatDoYouWant->alpha, 1);
    EXPECT_EQ(g.whatDoYouWant->y, 384 / 2.5);
    // Back to the title: the heading fades out and is parked again.
    ASSERT_GT(tapWhenOpen(r, "select", "back", play + 1400, play + 6000), 0);
    r.runTo(r.engine->getTimer() + 800);
    EXPECT_EQ(g.whatDoYouWant->alpha, 0);
    EXPECT_EQ(g.whatDoYouWant->y, -400);
    play = tapWhenOpen(r, "title", "play", r.engine->getTimer(), r.engine->getTimer() + 6000);
  }
}

}  // namespace
