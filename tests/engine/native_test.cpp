// Native services: alerts, links, and the video view in engine time.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine.hpp"
#include "test_support.hpp"

using namespace engine;
using testing_support::makeTestEngine;

namespace {

TEST(Alerts, AnsweredByIndexOrCancelledWithZero) {
  auto t = makeTestEngine();
  Native& n = t->engine->native();
  std::vector<int> answers;
  n.showAlert("WARNING", "No Key Set!", {"OK"}, [&](int i) { answers.push_back(i); });
  // Adding 10 shows which alert answered: button 2 here is recorded as 12.
  auto second = n.showAlert("Rate", "Would you?", {"Sure", "No"}, [&](int i) { answers.push_back(10 + i); });
  EXPECT_EQ(n.openAlerts().size(), 2u);
  // Button numbers start at 1, and an answer goes to the alert opened last.
  EXPECT_TRUE(n.answerAlert(2));  // the newest
  // The handle is out of date by now. Cancelling through it must neither call the callback again
  // nor touch the first alert.
  n.cancelAlert(second);          // already answered: nothing
  // The remaining alert has one button, so 7 is out of range and its callback gets 0.
  EXPECT_TRUE(n.answerAlert(7));  // past the buttons counts as cancelled
  // No alert is open any more, so there is nothing to answer.
  EXPECT_FALSE(n.answerAlert(1));
  EXPECT_EQ(answers, (std::vector<int>{12, 0}));
  EXPECT_EQ(t->engine->trace().events().front().dump(),
            R"({"t":0,"ev":"alert","title":"WARNING","message":"No Key Set!","buttons":["OK"]})");
}

TEST(Links, OnlyWellFormedHttpAndAllowedSchemesOpen) {
  auto t = makeTestEngine();
  Native& n = t->engine->native();
  // Schemes other than http and https have to be allowed by name first. The table's itms-apps link
  // is refused because it was not.
  n.allowUrlScheme("market");
  struct Case {
    std::string url;
    bool opens;
  };
  const Case cases[] = {
      {"https://www.example.com/privacy", true},
      {"http://www.example.com/?a=1&b=2", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"market://details?id=com.quorvel.zintara", true},
      {"itms-apps://x", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https://exa mple.com", false},
      {"https://example.com/\n", false},
      {"https://example.com/" + std::string(2100, 'a'), false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(n.openURL(c.url), c.opens) << c.url;
  // Refused links are not recorded, so the list holds just the four rows that open.
  EXPECT_EQ(n.openedUrls().size(), 4u);
}

// Makes a real clip before each test, in the engine's resource folder where load looks for it.
// Without a working ffmpeg the tests are skipped, not failed.
class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto out = t->resources / "clip.mp4";
    // Ten frames a second for one second, 64 x 48 pixels.
    const std::string cmd = "ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -pix_fmt yuv420p '" +
                            out.string() + "'";
    if (std::system("command -v ffmpeg >/dev/null") != 0 || std::system(cmd.c_str()) != 0)
      GTEST_SKIP() << "ffmpeg cannot make a test clip";
  }
  std::unique_ptr<testing_support::TestEngine> t = makeTestEngine(1024, 768, /*platformServices=*/true);
};

TEST_F(Video, ReadyThenEndedInEngineTimeAndPlaysAgain) {
  auto v = t->engine->native().newVideo(256, 192, 160, 120);
  std::vector<std::pair<Micros, std::string>> events;
  v->addEventListener([&](const VideoEvent& e) { events.emplace_back(t->engine->now(), e.phase); });
  v->load("clip.mp4");
  // Load does not call back itself; news comes when engine time advances. A caller can finish its
  // own set-up after load.
  EXPECT_TRUE(events.empty());  // never inside load
  t->engine->advanceBy(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, "ready");
  // Durations are in microseconds, so one second is 1e6. The tolerance of 1e5 is one frame at ten
  // a second.
  EXPECT_NEAR(static_cast<double>(v->duration()), 1e6, 1e5);
  v->play();
  const Micros start = t->engine->now();
  t->engine->advanceBy(500);
  // frameAt fills this in through a reference. It rises when there is a new picture.
  std::uint64_t serial = 0;
  const unsigned char* px = v->source()->frameAt(v->position(), serial);
  EXPECT_NE(px, nullptr);
  EXPECT_GT(serial, 0u);
  t->engine->advanceBy(2000);
  ASSERT_EQ(events.size(), 2u);
  // The step of 2000 ms runs well past the end, yet the event carries the exact end time, not the
  // time the step stopped at.
  EXPECT_EQ(events[1], (std::pair<Micros, std::string>{start + v->duration(), "ended"}));
  v->play();  // from the start again
  EXPECT_EQ(v->position(), 0);
  std::uint64_t again = 0;
  v->source()->frameAt(0, again);  // rewinding the decoder works
  // The numbering goes on across a rewind. If it began again, the first picture could be taken for
  // one already seen.
  EXPECT_GT(again, serial);
  v->removeSelf();
  // The view was playing when removed, and this is long enough to pass its end, so an "ended"
  // event would show up here.
  t->engine->advanceBy(2000);
  EXPECT_EQ(events.size(), 2u);  // a removed view says nothing more
  EXPECT_TRUE(t->engine->native().videos().empty());
}

TEST_F(Video, MissingOrBrokenFilesReportAnError) {
  testing_support::writeText(t->resources / "broken.mp4", "this is not a video");
  // One file does not exist and the other exists but cannot be decoded. Both are reported the same
  // way, through the listener after load has returned.
  for (const char* file : {"none.mp4", "broken.mp4"}) {
    auto v = t->engine->native().newVideo(0, 0, 10, 10);
    std::string phase, message;
    v->addEventListener([&](const VideoEvent& e) {
      phase = e.phase;
      message = e.errorMessage;
    });
    v->load(file);
    t->engine->advanceBy(1);
    EXPECT_EQ(phase, "error") << file;
    EXPECT_FALSE(message.empty()) << file;
  }
}

}  // namespace
