// Input scripts: every line is read in full, and a number the replay would cast or add to
// engine time is refused unless it fits.

#include <gtest/gtest.h>

#include "engine/driver.hpp"

using namespace engine;

namespace {

TEST(Script, EachLineIsCheckedInFullBeforeItIsReplayed) {
  struct Case {
    const char* line;
    const char* error;  // a part of the error; null: the line is taken
  };
  const Case cases[] = {
      {"100 tap CARD 3   # a comment", nullptr},
      {"0 touch 120.5 -3 began", nullptr},
      {"1e12 key back down 4", nullptr},
      {"2200 mouse 256 192 0", nullptr},
      {"2300 alert 0", nullptr},
      {"-1 tap play", "the time must be"},
      {"nan tap play", "the time must be"},
      {"1.5e12 tap play", "the time must be"},  // past what engine time is asked to reach
      {"100abc tap play", "the time must be"},
      {"100 tap", "tap needs the name"},
      {"100 touch nan 3 began", "touch needs x, y"},
      {"100 touch 1 2 sideways", "the phase must be"},
      {"100 touch 1 2", "touch needs x, y"},
      {"100 key space left", "the key phase"},
      {"100 key space down 19.5", "the native key code must be a whole number"},
      {"100 key space down 1e300", "the native key code must be a whole number"},
      {"100 mouse 1 2 1e300", "mouse needs"},
      {"100 mouse 1 2 -1", "mouse needs"},
      {"100 mouse inf 2 1", "mouse needs"},
      {"100 alert 1e300", "alert needs a button number"},
      {"100 alert", "alert needs a button number"},
      {"100 wave", "unknown verb \"wave\""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto events = parseScript(std::string("# first line\n") + c.line + "\n", error);
    if (!c.error) {
      ASSERT_TRUE(events) << c.line << ": " << error;
      ASSERT_EQ(events->size(), 1u) << c.line;
      EXPECT_EQ((*events)[0].line, 2) << c.line;
    } else {
      EXPECT_FALSE(events) << c.line;
      EXPECT_NE(error.find("line 2"), std::string::npos) << c.line << ": " << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
    }
  }
  std::string error;
  auto tap = parseScript("1500 tap CARD 3\n", error);
  ASSERT_TRUE(tap);
  EXPECT_EQ((*tap)[0].ms, 1500);
  EXPECT_EQ((*tap)[0].rest, "CARD 3");
}

}  // namespace
