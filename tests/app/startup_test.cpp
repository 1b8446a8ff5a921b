// Start-up: the timeline from launch to the second stage, the platform and build switches,
// and the first start's saved settings.

#include <gtest/gtest.h>

#include "app_support.hpp"
#include "kit_server.hpp"

using namespace app_testing;
using engine::Json;

namespace {

// When the second start-up stage ran: it ends with the first save of the settings.
double secondStageAt(const AppRun& r) {
  // Takes the first matching save, since later ones may follow. With none the result is -1, far
  // from each expected time, so the comparison fails rather than passing by chance.
  for (const auto& e : r.events("save"))
    if (e["file"] == "savedData.txt") return e["t"].get<double>();
  return -1;
}

struct TimelineCase {
  const char* name;
  RunSetup setup;
  int serverDelayMs;   // -1: no server; -2: a server that never answers
  double expectedMs;   // when the second stage runs
  // 0 demands the exact millisecond. With 400 around 2000, anything from 1600 to 2400 ms passes.
  double toleranceMs;  // real-time pacing while a request is out
  bool expectRequest;
};

class StartTimeline : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(StartTimeline, SecondStageRunsOnceAtItsTime) {
  const TimelineCase& c = GetParam();
  std::unique_ptr<KitServer> server;
  RunSetup s = c.setup;
  // Only -1 leaves the run without a server. For -2 one is made with its delay raised to 0 and
  // hang set, so it takes the request but gives no answer. The server is declared before the run
  // and therefore outlives it.
  if (c.serverDelayMs != -1) {
    server = std::make_unique<KitServer>();
    server->settingsBody = kitDocument(s.store);
    server->settingsDelayMs = std::max(0, c.serverDelayMs);
    server->hang = c.serverDelayMs == -2;
    s.promoServer = server->address();
  }
  AppRun r(s);
  r.start();
  // Runs 2500 ms beyond the latest time allowed, so that a second pass through the stage would
  // show in the count below: to 3600 ms for the plain cases, to 12500 ms for the one that times
  // out.
  r.runTo(c.expectedMs + c.toleranceMs + 2500);
  EXPECT_NEAR(secondStageAt(r), c.expectedMs, c.toleranceMs);
  EXPECT_EQ(r.app->finishInitCount(), 1);
  EXPECT_EQ(!r.events("request").empty(), c.expectRequest);
}

// This and the next two helpers change one field of a default setup, so each case differs from the
// normal start in a single point.
RunSetup on(const char* platform) {
  RunSetup s;
  s.platform = platform;
  return s;
}
RunSetup withBundle(const char* id) {
  RunSetup s;
  s.bundleID = id;
  return s;
}
RunSetup withKey(const char* key) {
  RunSetup s;
  s.vantleID = key;
  return s;
}

// 1100 ms is the earliest time: an answer after 300 ms does not bring the stage forward, one after
// 2000 ms holds it back, and silence holds it until 10000 ms. The first four cases send no request
// at all, while ServerDown sends one and still goes on at 1100.
const TimelineCase kTimelines[] = {
    {"Windows", on("Win"), -1, 1100, 0, false},
    {"MacOS", on("Mac OS X"), -1, 1100, 0, false},
    {"PromotionOffBundle", withBundle("com.quorvel.zintaracolorsshapes.school"), -1, 1100, 0, false},
    {"KeyNone", withKey("none"), -1, 1100, 0, false},
    {"ServerDown", RunSetup{}, -1, 1100, 0, true},
    {"AnswerAfter300ms", RunSetup{}, 300, 1100, 0, true},
    {"AnswerAfter2000ms", RunSetup{}, 2000, 2000, 400, true},
    {"NoAnswerTimesOut", RunSetup{}, -2, 10000, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Startup, StartTimeline, ::testing::ValuesIn(kTimelines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, FirstStartSavesTheDefaultsWithTheStartCounted) {
  AppRun r;
  r.start();
  // The two times lie on either side of the second stage at 1100 ms, which writes the file.
  r.runTo(1000);
  EXPECT_FALSE(std::filesystem::exists(r.documents / "savedData.txt"));
  r.runTo(1200);
  auto saved = engine::decodeJson(testing_support::readText(r.documents / "savedData.txt"));
  ASSERT_TRUE(saved);
  auto defaults = engine::decodeJson(testing_support::readText(testing_support::builtResources() / "parentsDefaults.txt"));
  ASSERT_TRUE(defaults);
  // The whole object is compared, so a missing, extra or altered setting fails too; only the start
  // count may differ from the shipped defaults.
  Json expected = *defaults;
  expected["appOpenNum"] = (*defaults)["appOpenNum"].get<int>() + 1;
  EXPECT_EQ(*saved, expected);
  // The next start counts on from the saved file.
  RunSetup again;
  // Sharing the folder is what makes this the second start: the count goes from the default to one
  // more in the first run and to two more here.
  again.documents = r.documents;
  AppRun second(again);
  second.start();
  second.runTo(1200);
  EXPECT_EQ(second.g().savedData["appOpenNum"], (*defaults)["appOpenNum"].get<int>() + 2);
}

// With music off the track is started all the same and its volume set to 0 at the same time, so
// the channel counts as playing.
TEST(Startup, TitleMusicPlaysFromTheStartSilentlyWhenMusicIsOff) {
  RunSetup s;
  AppRun r(s);
  testing_support::writeText(r.documents / "savedData.txt",
                             R"({"enableSounds": false, "enableMusic": false, "enablePromo": true, "appOpenNum": 3, "showPopupAt": 0})");
  r.start();
  r.runTo(100);
  auto plays = r.events("play");
  ASSERT_EQ(plays.size(), 1u);
  // Comparing the dumped text also fixes the order of the keys and the form of the numbers, such
  // as 0.0 for the volume but 0 for the time.
  EXPECT_EQ(plays[0].dump(), R"({"t":0,"ev":"play","channel":1,"file":"Audio/zintaraGuitar.mp3","loops":-1})");
  auto volumes = r.events("volume");
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].dump(), R"({"t":0,"ev":"volume","channel":1,"to":0.0,"ms":0})");
  EXPECT_TRUE(r.engine->audio().isChannelPlaying(1));
}

TEST(Startup, LogoFadesInThenOutAndTheScreenWaitsForTheTitle) {
  AppRun r;
  r.start();
  ASSERT_TRUE(r.g().logo);
  EXPECT_EQ(r.g().logo->alpha, 0);
  EXPECT_NEAR(r.g().logo->x, 256.2, 1e-9);
  EXPECT_NEAR(r.g().logo->y, 186.1, 1e-9);
  // Half of the 1100 ms fade-in, hence about half the alpha. The fade-out takes the next 1100 ms
  // and ends at 2200, where the state is already "title" but input is still shut.
  r.runTo(550);
  EXPECT_NEAR(r.g().logo->alpha, 0.5, 0.02);
  r.runTo(1100);
  EXPECT_EQ(r.g().logo->alpha, 1);
  r.runTo(2200);
  EXPECT_EQ(r.g().logo->alpha, 0);
  EXPECT_EQ(r.g().currentState.get(), "title");
  EXPECT_FALSE(r.g().buttonsActive.get());
  // The background lies at the very back.
  EXPECT_EQ(r.engine->display().stage().child(0), r.g().bg);
}

struct SwitchCase {
  const char* store;
  const char* model;
  const char* platform;
  bool tv, tvMode, promo;
  double soundDelay;
  const char* itemFont;
};

// Store, model and platform act together. The model AFTMM counts as a TV with the store "Amazon"
// but not with "Google Play", while "Amazon FTV" makes one even of a phone. "Ouya" gives TV mode
// without isFireTV, so the two flags must stay separate.
TEST(Startup, PlatformAndBuildSwitches) {
  const SwitchCase cases[] = {
      {"Amazon", "AFTMM", "Android", true, true, true, 300, "Chubby"},
      {"Google Play", "AFTMM", "Android", false, false, true, 300, "Chubby"},
      {"Amazon FTV", "Phone", "Android", true, true, true, 0, "Chubby"},
      {"iTunes", "Nexus Player", "iPhone OS", true, true, true, 0, "Chubby Cheeks"},
      {"Ouya", "Ouya", "Android", false, true, true, 0, "Chubby"},
      {"Samsung", "SM-T510", "Android", false, false, true, 300, "Chubby"},
      {"Google Play", "Test PC", "Win", false, false, false, 300, "Chubby.ttf"},
      {"Amazon", "KFTT", "Mac OS X", false, false, false, 300, "Chubby Cheeks"},
  };
  for (const auto& c : cases) {
    RunSetup s;
    s.store = c.store;
    s.model = c.model;
    s.platform = c.platform;
    // With this key the start sends no settings request, as the timeline cases show, so the
    // switches are read without one.
    s.vantleID = "none";
    AppRun r(s);
    r.start();
    const std::string what = std::string(c.store) + " / " + c.model + " / " + c.platform;
    EXPECT_EQ(r.app->myData.isFireTV, c.tv) << what;
    EXPECT_EQ(r.app->isTVMode(), c.tvMode) << what;
    EXPECT_EQ(r.g().promoEnabled, c.promo) << what;
    EXPECT_EQ(r.g().soundDelay, c.soundDelay) << what;
    EXPECT_EQ(r.g().itemFont, c.itemFont) << what;
    EXPECT_FALSE(r.g().logToAnalytics) << what;
    const bool desktop = std::string(c.platform) == "Win" || std::string(c.platform) == "Mac OS X";
    EXPECT_EQ(r.g().G_isHideNativeCursor, desktop) << what;
    EXPECT_EQ(r.engine->native().cursorVisible(), !desktop) << what;
  }
}

TEST(Startup, ScreenMetricsAndGroupsInTheirOrder) {
  RunSetup s;
  s.screenWidth = 1280;
  s.screenHeight = 1024;  // 5:4 fills, cutting left and right
  AppRun r(s);
  r.start();
  EXPECT_TRUE(r.engine->display().statusBarHidden);  // the game fills the screen
  EXPECT_EQ(r.g().center, 256);
  EXPECT_EQ(r.g().halfH, 192);
  EXPECT_NEAR(r.g().underlinePositionMid, 396.37, 0.01);
  EXPECT_NEAR(r.g().underlinePositionHigh, 317.36, 0.01);
  EXPECT_EQ(r.g().screenOriginY, 0);
  EXPECT_EQ(r.g().screenEdgeY, 384);
  // The content is 512 x 384. Filling 1280 x 1024 scales it by 1024 / 384 = 2.667, which leaves
  // 480 of the 512 units visible: 16 are lost on each side and none at top or bottom.
  EXPECT_NEAR(r.g().safeScreenOriginX, 16, 1e-9);
  EXPECT_EQ(r.g().cardLocator, (std::vector<double>{98, 177, 256, 335, 414}));
  // Later objects go below the promotion window and the parental gate.
  const auto& kids = r.engine->display().stage().children();
  // Children later in the list are drawn in front, so the gate comes last, directly over the
  // promotion window.
  EXPECT_EQ(kids[kids.size() - 1], r.g().parentalGateGroup);
  EXPECT_EQ(kids[kids.size() - 2], r.g().promoUpfrontGroup);
  auto idx = [&](const engine::ObjectPtr& o) { return *r.engine->display().stage().indexOf(o.get()); };
  EXPECT_LT(idx(r.g().itemCard[5].group), idx(r.g().underlineGroup));
  EXPECT_LT(idx(r.g().underlineGroup), idx(r.g().cards));
  EXPECT_LT(idx(r.g().explosions), idx(r.g().rateUpfrontGroup));

  RunSetup cut;
  cut.screenWidth = 1400;
  cut.screenHeight = 1000;  // 1.4: fills, cutting top and bottom
  AppRun r2(cut);
  r2.start();
  // Here the width sets the scale, 1400 / 512 = 2.734, and 1000 pixels show 365.71 of the 384
  // units. The 18.29 left over are split in two, which puts the edges at 9.14 and 374.86.
  EXPECT_NEAR(r2.g().screenOriginY, 9.14, 0.01);
  EXPECT_NEAR(r2.g().screenEdgeY, 374.86, 0.01);  // the screen's true bottom edge
}

TEST(Startup, EmptyPromotionKeyWarnsAndGoesOn) {
  RunSetup s;
  s.vantleID = "";
  AppRun r(s);
  r.start();
  // The alert is read before any time is run, so it must come from start() itself. It does not
  // hold up the second stage, which still runs at 1100 ms.
  auto alerts = r.events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["title"], "WARNING");
  EXPECT_EQ(alerts[0]["message"], "No Key Set for Vantle!");
  EXPECT_EQ(alerts[0]["buttons"].dump(), R"(["OK"])");
  r.runTo(1500);
  EXPECT_EQ(secondStageAt(r), 1100);
  EXPECT_TRUE(r.app->vantle.settings.has_value());
}

TEST(ScreenStates, EveryChangeOfStateAndGateIsTraced) {
  AppRun r;
  r.start();
  r.g().currentState = "select";
  r.g().currentState = "select";  // no change, no line
  r.app->makeButtonsActive();
  r.g().buttonsActive = false;
  // The list must hold exactly the three changes made above, in their order, so it also shows that
  // start() alone traces no state or input change. Time has not been run, hence t is 0 in each
  // line.
  std::vector<std::string> lines;
  for (const auto& e : r.engine->trace().events())
    if (e["ev"] == "state" || e["ev"] == "input") lines.push_back(e.dump());
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"t":0,"ev":"state","value":"select"})",
                                             R"({"t":0,"ev":"input","open":true})",
                                             R"({"t":0,"ev":"input","open":false})"}));
}

}  // namespace
