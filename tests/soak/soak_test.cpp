// The soak test: every build mode played by a seeded random player for a few minutes of engine
// time, its invariants checked after every event.
//
// Longer runs by hand, for instance two engine hours of every mode with a seed of one's own:
//   ZINTARA_SOAK_MINUTES=120 ZINTARA_SOAK_SEED=7 build/tests/soak/soak_tests
// and ZINTARA_SOAK_RUNS=N plays N seeds in a row (SEED, SEED+1, ...). A failure prints the
// mode, the seed and the minutes that replay it, with the last events before it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "soak.hpp"

namespace soak {
// The mode's name stands for it in the test's messages.
void PrintTo(const BuildMode& m, std::ostream* os) { *os << m.name; }
}  // namespace soak

namespace {

double envNumber(const char* name, double fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const double d = std::strtod(v, &end);
  return end && *end == '\0' && d >= 0 ? d : fallback;
}

constexpr std::uint64_t kSuiteSeed = 20260101;
constexpr double kSuiteMinutes = 30;

class Soak : public testing::TestWithParam<soak::BuildMode> {};

TEST_P(Soak, PlaysEveryScreenWithoutAFault) {
  const auto& mode = GetParam();
  const auto seed = static_cast<std::uint64_t>(envNumber("ZINTARA_SOAK_SEED", kSuiteSeed));
  const double minutes = envNumber("ZINTARA_SOAK_MINUTES", kSuiteMinutes);
  const int runs = std::max(1, static_cast<int>(envNumber("ZINTARA_SOAK_RUNS", 1)));
  for (int i = 0; i < runs; ++i) {
    soak::Options o;
    o.seed = seed + static_cast<std::uint64_t>(i);
    o.engineMinutes = minutes;
    const soak::Result r = soak::run(mode, o);
    std::string reached;
    for (const auto& [s, n] : r.visits) reached += " " + s + " " + std::to_string(n);
    std::printf("soak %s seed %llu: %.1f engine minutes, %d launches, %d actions, %d leave checks; reached%s\n",
                mode.name.c_str(), static_cast<unsigned long long>(o.seed), r.engineMs / 60000, r.launches,
                r.actions, r.leaveChecks, reached.c_str());
    ASSERT_FALSE(r.failed) << r.failure << "replay: ZINTARA_SOAK_SEED=" << o.seed << " ZINTARA_SOAK_MINUTES=" << minutes
                           << " build/tests/soak/soak_tests --gtest_filter='*/" << mode.name << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(BuildModes, Soak, testing::ValuesIn(soak::buildModes()),
                         [](const testing::TestParamInfo<soak::BuildMode>& info) { return info.param.name; });

// A seed fixes the run: the same seed plays the same events and ends in the same place, and
// another seed plays differently.
TEST(SoakReplay, TheSameSeedPlaysTheSameRun) {
  const auto& mode = soak::buildModes().front();
  soak::Options o;
  o.seed = 99;
  o.engineMinutes = 1;
  o.requireEveryScreen = false;
  const soak::Result a = soak::run(mode, o), b = soak::run(mode, o);
  ASSERT_FALSE(a.failed) << a.failure;
  EXPECT_EQ(a.digest, b.digest);
  EXPECT_EQ(a.counts, b.counts);
  EXPECT_EQ(a.reached, b.reached);
  o.seed = 100;
  EXPECT_NE(soak::run(mode, o).digest, a.digest);
}

}  // namespace
