// The title, the select screen, and starting and leaving a game from them.

#include <gtest/gtest.h>

#include <cmath>

#include "app_support.hpp"

using namespace app_testing;
using engine::Json;

namespace {

// Offsets in engine milliseconds, added to the time of the tap that started the wait. The tests
// look one millisecond before and exactly at such an instant, so a change in the length of any
// step leading up to the input shows up here.
constexpr double kSelectInput = 3400;  // after "play" (3700 in remote mode)
constexpr double kFirstInput = 8430;   // after a category choice
// A third of the 20000 ms whack clock, about 6666.7 ms. Two thirds come to about 13333.3 ms, so a
// test that runs to 2 * kThird + 1 after the clock's start is just past the second check.
constexpr double kThird = 20000.0 / 3;

// Starts the app and runs to the title taking input; returns that time.
double toTitle(AppRun& r) {
  // A test that needs its own record writes it before calling this, and the guard keeps that
  // record. The settings have to be on disk before start().
  if (!std::filesystem::exists(r.documents / "savedData.txt")) writeQuietSettings(r);
  r.start();
  // The limit is a point on the engine's clock, not a duration, which is why later callers add
  // their own start time to it. Callers take a result above 0 as success.
  return runUntilInput(r, 12000);
}

// From the title taking input: taps "play" 100 ms later and returns the time of the tap.
double play(AppRun& r) {
  // Time moves on first, so the tap has an instant of its own, apart from the opening of the
  // input. A tap that finds no "play" gives -1, which callers catch with ASSERT_GT(..., 0).
  r.runTo(r.engine->getTimer() + 100);
  return tapNamed(r, "play") ? r.engine->getTimer() : -1;
}

// Looks for one fade by its start, channel, target and length. The start may be half a millisecond
// off, but the target and length must match exactly: volumeAt(r, c, 1, 0, 1000) wants channel 1
// sent to 0 over 1000 ms, beginning at c.
bool volumeAt(const AppRun& r, double t, int channel, double to, double ms) {
  for (const auto& v : eventsBetween(r, "volume", t - 0.5, t + 0.5))
    if (v["channel"] == channel && v["to"].get<double>() == to && v["ms"].get<double>() == ms) return true;
  return false;
}

// Reads what is on disk, not the record in memory, so a test can tell a value that was saved from
// one that was only set. Text that does not decode gives a null Json.
Json savedFile(const AppRun& r) {
  auto j = engine::decodeJson(testing_support::readText(r.documents / "savedData.txt"));
  return j ? *j : Json();
}

// ---- the title ----

TEST(Title, TheFirstTitleRisesAndTakesInputAsItsLogoFadesIn) {
  AppRun r;
  writeQuietSettings(r);
  r.start();
  auto& g = r.g();
  r.runTo(2200);
  EXPECT_EQ(g.underlineGroup->y, 770);
  EXPECT_FALSE(g.buttonsActive.get());
  r.runTo(2650);
  // 384 / 0.9688 is about 396.4. y grows downwards, so a value between that and 770 means the
  // group is still on its way up.
  EXPECT_GT(g.underlineGroup->y, 384 / 0.9688);
  EXPECT_LT(g.underlineGroup->y, 770);
  r.runTo(3100);
  EXPECT_DOUBLE_EQ(g.underlineGroup->y, 384 / 0.9688);
  const auto inputs = r.events("input");
  ASSERT_FALSE(inputs.empty());
  // The very first input event is the opening at 3100, so nothing opened or closed the input
  // earlier in the start-up.
  EXPECT_EQ(inputs[0]["t"], 3100);
  EXPECT_EQ(inputs[0]["open"], true);
  EXPECT_LT(g.playLogoButton->alpha, 0.05);
  // "play" is taken while the logo still fades in.
  r.runTo(3150);
  EXPECT_GT(g.playLogoButton->alpha, 0);
  EXPECT_LT(g.playLogoButton->alpha, 1);
  // The arrow swings 2.5 to either side of 473, driven by its own frame count and not by the
  // clock. 473 is 256 + 390 / 2 + 22.
  EXPECT_DOUBLE_EQ(g.playArrow->x, 473 + 2.5 * std::sin(g.playArrowFrame / 30.0));
  EXPECT_DOUBLE_EQ(g.forParentsButton->y, 24);  // the safe area's top + 24
  EXPECT_DOUBLE_EQ(g.backButton->x, 24);         // the safe area's corner + (24, 1)
  EXPECT_DOUBLE_EQ(g.backButton->y, 1);
  ASSERT_TRUE(tapNamed(r, "play"));
  // The state changes within the tap itself; no time has to pass before it reads "select".
  EXPECT_EQ(g.currentState.get(), "select");
  // Without the tap the logo, the arrow and the for-parents button are in by 3800 ms.
  AppRun r2;
  writeQuietSettings(r2);
  r2.start();
  r2.runTo(3800);
  EXPECT_EQ(r2.g().playLogoButton->alpha, 1);
  EXPECT_EQ(r2.g().playArrow->alpha, 1);
  EXPECT_EQ(r2.g().forParentsButton->alpha, 1);
  EXPECT_DOUBLE_EQ(r2.g().forParentsButton->x, 512 - 65);  // the safe area's right edge - 65
  EXPECT_EQ(r2.g().currentState.get(), "title");
}

TEST(Title, ThePlayArrowBobsAndGoesOnWhereItStopped) {
  AppRun r;
  ASSERT_GT(toTitle(r), 0);
  auto& g = r.g();
  EXPECT_DOUBLE_EQ(g.playArrowInitX, 256 + 390 / 2.0 + 22);
  EXPECT_DOUBLE_EQ(g.playArrow->y, 384 / 2.14);
  double lowest = 1e9, highest = -1e9;
  for (int n = 0; n < 200; ++n) {
    // The count is taken before the frame runs, so the next check proves exactly one step per
    // frame. A listener attached twice would step by two.
    const auto frame = g.playArrowFrame;
    runFrames(r, 1);
    ASSERT_EQ(g.playArrowFrame, frame + 1);
    EXPECT_DOUBLE_EQ(g.playArrow->x, 473 + 2.5 * std::sin(static_cast<double>(g.playArrowFrame) / 30));
    lowest = std::min(lowest, g.playArrow->x);
    highest = std::max(highest, g.playArrow->x);
  }
  EXPECT_NEAR(highest - lowest, 5, 0.01);  // a whole swing in 200 frames (one takes about 188)
  // "play" stops it; back on the title it goes on from the same frame.
  ASSERT_GT(play(r), 0);
  // Both the count and the place are kept: 30 frames on the select screen must move neither.
  const auto stoppedAt = g.playArrowFrame;
  const double x = g.playArrow->x;
  runFrames(r, 30);
  EXPECT_EQ(g.playArrowFrame, stoppedAt);
  EXPECT_EQ(g.playArrow->x, x);
  ASSERT_GT(runUntilInput(r, 10000), 0);
  ASSERT_TRUE(tapNamed(r, "back"));
  ASSERT_GT(runUntilInput(r, 12000), 0);
  runFrames(r, 1);
  // One frame after the title takes input again the count is just one higher. That rules out a
  // restart from zero and also any bobbing while the title was still coming in.
  EXPECT_EQ(g.playArrowFrame, stoppedAt + 1);
}

TEST(Title, InRemoteModeTheHandRestsOnThePlayArrow) {
  // Without the mouse the title puts the hand 20 right of and 20 below the arrow's resting place,
  // at 493 and about 199.4. In mouse mode it must leave the hand at 100, 90, though the selection
  // still becomes "playArrow".
  for (bool mouse : {false, true}) {
    RunSetup s;
    s.store = "Ouya";
    AppRun r(s);
    writeQuietSettings(r);
    r.start();
    auto& g = r.g();
    r.runTo(3000);
    if (mouse) {  // the mouse put the hand somewhere before the title
      // Set at 3000, before the title takes input at 3100 and places the hand; set later, it would
      // come too late to matter.
      g.G_isMouseMode = true;
      g.cursor->x = 100;
      g.cursor->y = 90;
    }
    r.runTo(3100);
    EXPECT_TRUE(g.buttonsActive.get());
    EXPECT_EQ(g.currentCursorSelect, "playArrow");
    EXPECT_DOUBLE_EQ(g.cursor->x, mouse ? 100 : 473 + 20) << mouse;
    EXPECT_DOUBLE_EQ(g.cursor->y, mouse ? 90 : 384 / 2.14 + 20) << mouse;
    // One millisecond into the fade the hand is still almost invisible; 700 ms later it is fully
    // in.
    r.runTo(3101);
    EXPECT_LT(g.cursor->alpha, 0.05);
    r.runTo(3801);
    EXPECT_EQ(g.cursor->alpha, 1);
    // No banner, no for-parents button.
    EXPECT_EQ(g.forParentsButton->alpha, 0);
    // Either no banner was made or it was made and stays invisible; both count as no banner.
    EXPECT_TRUE(!g.promo || g.promo->alpha == 0);
  }
}

// One start of the app: the record on disk before it, the window it should open and what the file
// should hold afterwards. promoAfter is compared with dumped JSON text, so "2" means the number 2
// and "true" the boolean, while an empty text means the key must be absent.
struct WindowCase {
  const char* name;
  const char* store;
  const char* platform;
  const char* saved;   // the saved record before the start (whose count it raises by one)
  const char* window;  // "promo", "rate" or "none"
  const char* promoAfter;  // showPromoUpfront in the file after the title ("" absent)
};

// GoogleTest finds this by the argument's namespace and uses it to name the case in its messages.
// Without it a struct like this is printed as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class StartWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(StartWindow, TheFirstTitleChoosesAndSaves) {
  const WindowCase& k = GetParam();
  RunSetup s;
  s.store = k.store;
  s.platform = k.platform;
  AppRun r(s);
  testing_support::writeText(r.documents / "savedData.txt", k.saved);
  r.start();
  // One millisecond past the plain title's opening of the input at 3100, and well before a window
  // would take it at about 3600.
  r.runTo(3101);
  const std::string window = k.window;
  // The plain title opens the input at once; a window opens 500 ms later and takes it then.
  EXPECT_EQ(r.g().buttonsActive.get(), window == "none");
  r.runTo(3700);
  // A window keeps the play logo hidden until it closes.
  EXPECT_EQ(r.g().playLogoButton->alpha > 0.5, window == "none");
  EXPECT_EQ(r.g().currentState.get(), window == "promo" ? "PromoMenu" : window == "rate" ? "RateMenu" : "title");
  // Read from the file, because the choice has to survive until the next start.
  const Json saved = savedFile(r);
  if (*k.promoAfter) { EXPECT_EQ(saved.value("showPromoUpfront", Json()).dump(), k.promoAfter); }
  else EXPECT_FALSE(saved.contains("showPromoUpfront")) << saved.dump();
  // The title sets an absent showRateUpfront; only a save writes it.
  EXPECT_TRUE(r.g().savedData.value("showRateUpfront", Json()).is_boolean());
}

// The saved count is one less than the start being tested: appOpenNum 7 is the eighth start. A
// number in showPromoUpfront names the start that promotes, so 2 promotes at start 2 and is
// replaced by true, while 9 at start 5 stays and leaves the turn to the rate window. With true,
// start 8 promotes and start 6 does not. False in either key keeps that key's window shut.
const WindowCase kWindows[] = {
    {"FirstStartPromotes", "Google Play", "Android", R"({"enablePromo": true, "appOpenNum": 0})", "promo", "2"},
    {"ItsStartNumberReached", "Google Play", "Android", R"({"enablePromo": true, "appOpenNum": 1, "showPromoUpfront": 2})", "promo", "true"},
    {"NumberNotYetReachedTriesTheRate", "Google Play", "Android",
     R"({"enablePromo": true, "appOpenNum": 4, "showPromoUpfront": 9, "showRateUpfront": true})", "rate", "9"},
    {"TrueAtTheEighthStart", "Google Play", "Android", R"({"enablePromo": true, "appOpenNum": 7, "showPromoUpfront": true})", "promo", "true"},
    {"TrueAtTheSixthStartIsPlain", "Google Play", "Android",
     R"({"enablePromo": true, "appOpenNum": 5, "showPromoUpfront": true, "showRateUpfront": true})", "none", "true"},
    {"RateAtTheTenthStart", "Google Play", "Android",
     R"({"enablePromo": true, "appOpenNum": 9, "showPromoUpfront": true, "showRateUpfront": true})", "rate", "true"},
    {"RateIgnoresThePromotionSwitch", "Google Play", "Android", R"({"enablePromo": false, "appOpenNum": 4})", "rate", ""},
    {"RateNeverAfterItsLink", "Google Play", "Android",
     R"({"enablePromo": true, "appOpenNum": 4, "showPromoUpfront": false, "showRateUpfront": false})", "none", "false"},
    {"PromotionSwitchedOff", "Google Play", "Android", R"({"enablePromo": false, "appOpenNum": 0})", "none", ""},
    {"PromotionNeverAgain", "Google Play", "Android", R"({"enablePromo": true, "appOpenNum": 2, "showPromoUpfront": false})", "none", "false"},
    {"AmazonPromotes", "Amazon", "Android", R"({"enablePromo": true, "appOpenNum": 0})", "promo", "2"},
    {"OtherStoresNeverPromote", "iTunes", "iPhone OS", R"({"enablePromo": true, "appOpenNum": 0})", "none", ""},
    {"OtherStoresRate", "iTunes", "iPhone OS", R"({"enablePromo": true, "appOpenNum": 4})", "rate", ""},
    {"RemoteModeOpensNone", "Ouya", "Android", R"({"enablePromo": true, "appOpenNum": 4})", "none", ""},
    {"DesktopsHaveNoPromotion", "Google Play", "Win", R"({"enablePromo": true, "appOpenNum": 4})", "none", ""},
};

// The last argument turns the name field into the test's name, as in
// Title/StartWindow.TheFirstTitleChoosesAndSaves/FirstStartPromotes. GoogleTest needs these names
// to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Title, StartWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// Eighteen separate app runs share one documents folder, so the saved file is all that passes from
// one start to the next. The folder is declared outside the loop because it has to outlive every
// run.
TEST(Title, StartWindowsOverEighteenStartsFromTheFirstStartDefaults) {
  testing_support::TempDir docs;
  std::vector<int> promo, rate;
  for (int start = 1; start <= 18; ++start) {
    RunSetup s;
    s.documents = docs.path();
    AppRun r(s);
    r.start();
    r.runTo(3700);
    // Stops at once if the count was not carried over, since the later starts would then test the
    // wrong numbers.
    ASSERT_EQ(r.g().savedData["appOpenNum"], start);
    if (r.g().currentState.get() == "PromoMenu") promo.push_back(start);
    if (r.g().currentState.get() == "RateMenu") rate.push_back(start);
  }
  // Start 1 promotes and stores 2, start 2 promotes and stores true, and from then on it is every
  // fifth start from 3: 8, 13 and 18. The rate window falls on the multiples of five, so the two
  // do not meet.
  EXPECT_EQ(promo, (std::vector<int>{1, 2, 3, 8, 13, 18}));
  EXPECT_EQ(rate, (std::vector<int>{5, 10, 15}));
}

// exists says whether a banner object is made at all, slidesIn whether it comes into view. With
// the promotion switched off it is made but stays above the screen.
struct BannerCase {
  const char* name;
  const char* store;
  int width, height;
  bool enablePromo;
  bool exists, slidesIn;
};

void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }

class Banner : public ::testing::TestWithParam<BannerCase> {};

TEST_P(Banner, TheKitsOptionInItsPlace) {
  const BannerCase& k = GetParam();
  RunSetup s;
  s.store = k.store;
  s.screenWidth = k.width;
  s.screenHeight = k.height;
  AppRun r(s);
  // Both start windows are switched off and the count becomes 6, so the plain title comes up and
  // nothing holds the banner back.
  Json saved{{"enableSounds", true}, {"enableMusic", true}, {"enablePromo", k.enablePromo}, {"appOpenNum", 5},
             {"showPromoUpfront", false}, {"showRateUpfront", false}};
  testing_support::writeText(r.documents / "savedData.txt", saved.dump());
  r.start();
  // Just before the title takes input: the banner is already built but still waits at -100,
  // transparent.
  r.runTo(3000);
  auto& g = r.g();
  if (!k.exists) {
    EXPECT_FALSE(g.promo);
    r.runTo(3800);
    EXPECT_EQ(g.currentState.get(), "title");
    return;
  }
  ASSERT_TRUE(g.promo);
  // The only option of the built-in settings (the server is down).
  const auto kit = engine::decodeJson(testing_support::readText(testing_support::builtResources() / "vantleDefaults.txt"));
  ASSERT_TRUE(kit);
  const Json& option = (*kit)[k.store]["mainmenuPromo"][0];
  EXPECT_EQ(g.promo->name, "promo");
  EXPECT_EQ(g.promoLink, option["promoURL"].get<std::string>());
  EXPECT_EQ(g.promoTrackingID, option["trackingID"].get<std::string>());
  EXPECT_DOUBLE_EQ(g.promo->width(), option["width"].get<double>());
  EXPECT_DOUBLE_EQ(g.promo->height(), option["height"].get<double>());
  // The expected place is worked out from the display's own safe origin, so the 2400 by 1080 case
  // needs no numbers of its own.
  const auto& m = r.engine->display().metrics();
  EXPECT_DOUBLE_EQ(g.promo->x, m.safeScreenOriginX + option["x"].get<double>());
  // promoY is where the banner will rest and is known before the slide, while y still holds the
  // waiting place.
  EXPECT_DOUBLE_EQ(g.promoY, m.safeScreenOriginY + option["y"].get<double>());
  EXPECT_EQ(g.promo->y, -100);
  EXPECT_EQ(g.promo->alpha, 0);
  r.runTo(3800);
  EXPECT_DOUBLE_EQ(g.promo->y, k.slidesIn ? g.promoY : -100);
  EXPECT_EQ(g.promo->alpha, k.slidesIn ? 1 : 0);
  // It leaves with "play".
  const double p = play(r);
  ASSERT_GT(p, 0);
  // The slide out takes 700 ms. In the switched-off case the banner is at -100 already, and this
  // checks that leaving the title does not bring it in.
  r.runTo(p + 700);
  EXPECT_EQ(g.promo->y, -100);
  EXPECT_EQ(g.promo->alpha, 0);
}

const BannerCase kBanners[] = {
    {"SlidesIn", "Google Play", 1024, 768, true, true, true},
    {"OnAWideScreenFromTheSafeOrigin", "Google Play", 2400, 1080, true, true, true},
    {"StaysAwayWhileSwitchedOff", "Google Play", 1024, 768, false, true, false},
    {"NoneOnSamsung", "Samsung", 1024, 768, true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Title, Banner, ::testing::ValuesIn(kBanners),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the select screen ----

struct SelectCase {
  // delay is how many milliseconds ahead of its picture a voice is started. It is 300 in the touch
  // case and 0 in both remote ones, and the expected play times subtract it.
  const char* name;
  const char* store;
  const char* platform;
  bool remote;
  double delay;  // soundDelay
  bool backShows;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class SelectOpening : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectOpening, VoicesTimesAndInput) {
  const SelectCase& k = GetParam();
  RunSetup s;
  s.store = k.store;
  s.platform = k.platform;
  AppRun r(s);
  ASSERT_GT(toTitle(r), 0);
  const double p = play(r);
  ASSERT_GT(p, 0);
  auto& g = r.g();
  // The opening runs as a chain from the tap: heading 700 to 1400, buttons 2300 to 3000, input at
  // 3400. In remote mode the hand fades in after the buttons, from 3000 to 3700, and input waits
  // for it.
  const double input = p + (k.remote ? 3700 : kSelectInput);
  r.runTo(p + 700);
  EXPECT_EQ(g.whatDoYouWant->y, -400);
  r.runTo(p + 1400);
  EXPECT_DOUBLE_EQ(g.whatDoYouWant->y, 384 / 2.5);
  EXPECT_EQ(g.whatDoYouWant->alpha, 1);
  r.runTo(p + 2300);
  EXPECT_DOUBLE_EQ(g.underlineGroup->y, 384 / 0.9688);
  EXPECT_EQ(g.selectButtons->x, -900);
  r.runTo(p + 3000);
  EXPECT_EQ(g.selectButtons->x, 0);
  EXPECT_EQ(g.selectButtons->alpha, 1);
  // A touch before the screen takes input does nothing.
  r.runTo(p + 3100);
  // The tap has to find the button for the next check to mean anything, hence the ASSERT: the
  // touch was delivered and the screen ignored it.
  ASSERT_TRUE(tapNamed(r, "colors"));
  EXPECT_EQ(g.currentState.get(), "select");
  r.runTo(input - 1);
  EXPECT_FALSE(g.buttonsActive.get());
  r.runTo(input);
  EXPECT_TRUE(g.buttonsActive.get());
  const auto inputs = r.events("input");
  ASSERT_FALSE(inputs.empty());
  EXPECT_DOUBLE_EQ(inputs.back()["t"].get<double>(), input);
  EXPECT_EQ(g.backButton->alpha, k.backShows ? 1 : 0);
  // The span starts 1 ms after the tap to leave out sounds made by the tap itself. With a delay of
  // 300 the voices are due at p + 400 and p + 2000, with 0 at p + 700 and p + 2300.
  EXPECT_EQ(plays(r, p + 1, input + 1, 0),
            (std::vector<Play>{{p + 700 - k.delay, 18, "Audio/whatDoYouWantToPlay.mp3"},
                               {p + 2300 - k.delay, 19, "Audio/colorsOrShapes.mp3"}}));
  if (k.remote) {
    // The hand rests on the colours button and fades in after the buttons.
    EXPECT_EQ(g.currentCursorSelect, "colors");
    EXPECT_DOUBLE_EQ(g.cursor->x, g.colorsSelectButton->x + 68);
    EXPECT_DOUBLE_EQ(g.cursor->y, g.colorsSelectButton->y + 32);
    EXPECT_EQ(g.cursor->alpha, 1);
  }
}

const SelectCase kSelects[] = {
    {"Touch", "Google Play", "Android", false, 300, true},
    {"RemoteOnATvBox", "Ouya", "Android", true, 0, false},
    {"RemoteOnADesktop", "Ouya", "Win", true, 0, true},
};

INSTANTIATE_TEST_SUITE_P(SelectScreen, SelectOpening, ::testing::ValuesIn(kSelects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelectScreen, InRemoteModeTheHandStaysAwayUntilTheButtonsAreIn) {
  RunSetup s;
  s.store = "Amazon FTV";
  AppRun r(s);
  ASSERT_GT(toTitle(r), 0);
  auto& g = r.g();
  // "play" while the hand is still fading in on the title.
  r.runTo(3200);
  // Both bounds matter: the test is only worth something if the title's fade is really under way
  // when "play" is pressed.
  ASSERT_GT(g.cursor->alpha, 0);
  ASSERT_LT(g.cursor->alpha, 1);
  engine::KeyEvent key;
  key.name = "onFTVKey";
  key.keyName = "select";
  key.phase = "began";
  r.engine->input().post(key);
  ASSERT_EQ(g.currentState.get(), "select");
  const double p = r.engine->getTimer();
  // The interrupted fade would have ended around 3800, some 600 ms after the key. The samples from
  // 700 on would therefore catch a fade that was left running and brought the hand in over the
  // empty screen.
  for (double t : {400.0, 700.0, 1000.0, 2000.0, 2300.0, 3000.0}) {
    r.runTo(p + t);
    EXPECT_EQ(g.cursor->alpha, 0) << t;
  }
  r.runTo(p + 3700);
  EXPECT_EQ(g.cursor->alpha, 1);
  EXPECT_DOUBLE_EQ(g.cursor->x, g.colorsSelectButton->x + 68);
}

TEST(SelectScreen, BackGivesThePlainTitleAndTheNextOpeningNewButtons) {
  // A fifth start: the first title opens the rate window, which is closed first.
  AppRun r;
  testing_support::writeText(r.documents / "savedData.txt",
                             R"({"enableSounds": true, "enableMusic": true, "enablePromo": false, "appOpenNum": 4})");
  r.start();
  r.runTo(3700);
  ASSERT_EQ(r.g().currentState.get(), "RateMenu");
  ASSERT_GT(runUntilInput(r, 6000), 0);
  r.engine->input().tap(20, 20);  // the backdrop, outside the window
  ASSERT_GT(runUntilInput(r, 7000), 0);
  auto& g = r.g();
  const double p = play(r);
  ASSERT_GT(p, 0);
  ASSERT_GT(runUntilInput(r, p + 4000), 0);
  // Kept so the old buttons can still be asked whether they were removed once g names the new
  // ones.
  const auto oldColors = g.colorsSelectButton, oldShapes = g.shapesSelectButton;
  const double b = r.engine->getTimer();
  ASSERT_TRUE(tapNamed(r, "back"));
  EXPECT_EQ(g.currentState.get(), "title");
  EXPECT_FALSE(g.buttonsActive.get());
  r.runTo(b + 700);
  EXPECT_EQ(g.selectButtons->x, -900);
  EXPECT_EQ(g.selectButtons->alpha, 0);
  EXPECT_EQ(g.whatDoYouWant->alpha, 0);
  EXPECT_EQ(g.whatDoYouWant->y, -400);
  EXPECT_EQ(g.backButton->alpha, 0);
  r.runTo(b + 899);
  EXPECT_FALSE(g.buttonsActive.get());
  r.runTo(b + 900);
  EXPECT_TRUE(g.buttonsActive.get());
  EXPECT_DOUBLE_EQ(g.underlineGroup->y, 384 / 0.9688);
  // A start window opens 500 ms after the title would take input, here at b + 1400. Looking at b +
  // 1500 is late enough to see one if it came.
  r.runTo(b + 1500);
  EXPECT_EQ(g.currentState.get(), "title");  // no start-up window this time
  EXPECT_EQ(g.rateUpfrontGroup->alpha, 0);
  // Opened again: two new buttons, the old ones gone, the heading from above, the voice again.
  const double p2 = play(r);
  ASSERT_GT(p2, 0);
  r.runTo(p2 + 700);
  EXPECT_EQ(g.whatDoYouWant->y, -400);
  EXPECT_NE(g.colorsSelectButton, oldColors);
  EXPECT_NE(g.shapesSelectButton, oldShapes);
  EXPECT_TRUE(oldColors->isRemoved());
  EXPECT_TRUE(oldShapes->isRemoved());
  EXPECT_EQ(g.colorsSelectButton->name, "colors");
  EXPECT_EQ(g.selectButtons->numChildren(), 3u);  // the "or" picture and the two buttons
  EXPECT_EQ(plays(r, p2, p2 + 701, 18).size(), 1u);
  ASSERT_GT(runUntilInput(r, p2 + 4000), 0);
  // The new buttons must work as well as look right: the tap has to reach the game and choose
  // category 2.
  EXPECT_TRUE(tapNamed(r, "shapes"));
  EXPECT_EQ(g.gameCategory, 2);
}

// ---- starting and leaving a game ----

struct CategoryCase {
  const char* name;
  const char* button;
  int category;
  const char* voice;
  std::vector<std::string> shapes;  // the background shapes' pictures
};

void PrintTo(const CategoryCase& c, std::ostream* os) { *os << c.name; }

class CategoryChoice : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryChoice, StartsItsGame) {
  const CategoryCase& k = GetParam();
  AppRun r;
  ASSERT_GT(toTitle(r), 0);
  ASSERT_GT(play(r), 0);
  ASSERT_GT(runUntilInput(r, 10000), 0);
  auto& g = r.g();
  // A copy of the whole set, taken before the tap, because the choice fills cir1 with new shapes
  // and the old ones must then be found removed.
  const auto oldShapes = g.cir1;
  // entryBefore is the place in the item sequence. The tap leaves it alone; the item is taken from
  // that place only when the question is asked, by c + 1200.
  const int runBefore = g.choiceGamesInARow, entryBefore = g.nextItem;
  const double c = r.engine->getTimer();
  ASSERT_TRUE(tapNamed(r, k.button));
  EXPECT_EQ(g.currentState.get(), "none");
  EXPECT_FALSE(g.buttonsActive.get());
  EXPECT_EQ(g.gameCategory, k.category);
  EXPECT_EQ(g.categoryNumber, 40);
  // Each category owns 40 consecutive item numbers: 1 to 40 for category 1 and 41 to 80 for
  // category 2.
  EXPECT_EQ(g.categorySetStart, k.category == 1 ? 1 : 41);
  EXPECT_EQ(g.categorySetEnd, k.category == 1 ? 40 : 80);
  // itemSequence points at one of two sequences kept side by side, so changing category switches
  // the pointer and leaves both lists as they were.
  EXPECT_EQ(g.itemSequence, k.category == 1 ? &g.cat1Sequence : &g.cat2Sequence);
  EXPECT_EQ(g.choiceGamesInARow, runBefore + 1);
  EXPECT_EQ(g.nextItem, entryBefore);
  EXPECT_EQ(plays(r, c, c + 1), (std::vector<Play>{{c, 6, k.voice}, {c, 29, "Audio/click.mp3"}}));
  EXPECT_TRUE(volumeAt(r, c, 1, 0, 1000));
  // Ten new background shapes for the category.
  ASSERT_EQ(g.cir1.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    ASSERT_TRUE(g.cir1[i]);
    EXPECT_EQ(g.cir1[i]->requestedPath(), "Images/UI/" + k.shapes[i]) << i;
    EXPECT_TRUE(oldShapes[i] && oldShapes[i]->isRemoved()) << i;
  }
  r.runTo(c + 700);
  EXPECT_EQ(g.backButton->alpha, 0);
  EXPECT_EQ(g.selectButtons->x, -900);
  r.runTo(c + 1200);
  EXPECT_EQ(eventsBetween(r, "ask", c, c + 1201).size(), 1u);
  EXPECT_EQ(g.itemChoice, (*g.itemSequence)[static_cast<std::size_t>(entryBefore)]);
  r.runTo(c + kFirstInput - 1);
  EXPECT_FALSE(g.buttonsActive.get());
  EXPECT_EQ(g.currentState.get(), "choiceGame");
  r.runTo(c + kFirstInput);
  EXPECT_TRUE(g.buttonsActive.get());
}

// The shapes category goes through five pictures twice to fill its ten places; colours uses the
// same star ten times.
const CategoryCase kCategories[] = {
    {"Colours", "colors", 1, "Audio/colors.mp3", std::vector<std::string>(10, "bgStar.png")},
    {"Shapes", "shapes", 2, "Audio/shapes.mp3",
     {"bgCircle.png", "bgStar.png", "bgSquare.png", "bgTriangle.png", "bgHeart.png", "bgCircle.png", "bgStar.png",
      "bgSquare.png", "bgTriangle.png", "bgHeart.png"}},
};

INSTANTIATE_TEST_SUITE_P(StartGame, CategoryChoice, ::testing::ValuesIn(kCategories),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeaveGame, BackFromAChoiceGameKeepsTheRun) {
  AppRun r;
  const double c = chooseCategorySoon(r, "colors");
  ASSERT_GT(c, 0);
  auto& g = r.g();
  r.runTo(c + kFirstInput + 300);
  // One right and one wrong pick leave marks on the cards, counters and sounds behind, so the
  // checks after "back" have something to find cleared.
  ASSERT_TRUE(tapCard(r, unpickedCards(r, true).at(0)));
  ASSERT_TRUE(tapCard(r, unpickedCards(r, false).at(0)));
  r.runTo(c + kFirstInput + 1500);
  // Taken just before "back", to tell what leaving may change (the run, by one) from what it must
  // keep.
  const int level = g.choiceNumberToShow, entry = g.nextItem, run = g.choiceGamesInARow, wrong = g.choiceNumberWrong;
  const bool canPlay = g.whackGameCanPlay;
  const double b = r.engine->getTimer();
  ASSERT_TRUE(tapNamed(r, "back"));
  EXPECT_EQ(g.currentState.get(), "select");
  EXPECT_FALSE(g.buttonsActive.get());
  EXPECT_EQ(plays(r, b, b + 1), (std::vector<Play>{{b, 29, "Audio/click.mp3"}}));
  // Counted as one more question of the run; difficulty, eligibility and position stay.
  EXPECT_EQ(g.choiceGamesInARow, run + 1);
  EXPECT_EQ(g.choiceNumberToShow, level);
  EXPECT_EQ(g.choiceNumberWrong, wrong);
  EXPECT_EQ(g.whackGameCanPlay, canPlay);
  EXPECT_EQ(g.nextItem, entry);
  EXPECT_EQ(g.correctCount, 0);
  EXPECT_EQ(g.gameType, "choice");
  for (int n = 1; n <= 6; ++n) {
    EXPECT_FALSE(r.app->card(n).selected);
    EXPECT_FALSE(r.app->card(n).wrongChoice);
  }
  EXPECT_EQ(g.rgb, (zintara::Rgb{54, 184, 234}));
  EXPECT_EQ(g.morphRate, 1);
  EXPECT_TRUE(r.engine->timers().isPending(g.colorMorphTimer));
  EXPECT_TRUE(volumeAt(r, b, 1, 1, 1000));
  EXPECT_TRUE(volumeAt(r, b, 2, 0, 400));
  EXPECT_TRUE(volumeAt(r, b, 3, 0, 400));
  EXPECT_EQ(g.line4->alpha, 0);
  r.runTo(b + 400);
  // Cards are numbered from 1 but cardHome is indexed from 0. 400 ms after "back" the six cards
  // sit 900 to the left of their homes.
  for (int n = 1; n <= 6; ++n) {
    EXPECT_DOUBLE_EQ(r.app->card(n).group->x, g.cardHome[n - 1] - 900) << n;
    EXPECT_DOUBLE_EQ(r.app->card(n).group->y, 320) << n;
  }
  EXPECT_EQ(g.line6->alpha, 0);
  EXPECT_EQ(g.line8->alpha, 0);
  // No hint bounces any more; the select screen opens with its voice.
  r.runTo(b + 3399);
  EXPECT_FALSE(r.engine->audio().isChannelPlaying(2));
  EXPECT_FALSE(r.engine->hasFrameListener("bounceCard"));
  EXPECT_FALSE(g.buttonsActive.get());
  r.runTo(b + 3400);
  EXPECT_TRUE(g.buttonsActive.get());
  // The voice comes at b + 400 because the heading follows at b + 700 and the sound is started 300
  // ms ahead of it.
  EXPECT_EQ(plays(r, b + 1, b + 3401, 18), (std::vector<Play>{{b + 400, 18, "Audio/whatDoYouWantToPlay.mp3"}}));
  r.runTo(b + 8000);
  // Eight seconds with no new question show that the next one was cancelled and not merely
  // delayed.
  EXPECT_TRUE(eventsBetween(r, "ask", b, b + 8000).empty());
}

TEST(LeaveGame, BackFromAWhackGameEndsTheRunAndTheNextStartsAfresh) {
  AppRun r;
  const double c = chooseWhackGame(r);
  ASSERT_GT(c, 0);
  auto& g = r.g();
  // The whack clock starts 6300 ms after the choice, together with the first set of cards; the
  // later times in this test count from there.
  const double clock = c + 6300;
  r.runTo(clock + 300);
  for (int k : liveCards(r, true)) ASSERT_TRUE(tapCard(r, k));
  // Makes sure there is a score to wipe, or the zero expected after "back" would prove nothing.
  ASSERT_GT(g.whackTotalCorrect, 0);
  r.runTo(clock + 3000);
  const double b = r.engine->getTimer();
  ASSERT_TRUE(tapNamed(r, "back"));
  EXPECT_EQ(g.currentState.get(), "select");
  EXPECT_FALSE(g.buttonsActive.get());
  EXPECT_EQ(g.choiceGamesInARow, 0);
  // Unlike leaving a choice game, which keeps the level, leaving a whack game puts the number of
  // cards back to 3 and the run back to 0.
  EXPECT_EQ(g.choiceNumberToShow, 3);
  EXPECT_FALSE(g.whackGameCanPlay);
  EXPECT_EQ(g.gameType, "choice");
  EXPECT_TRUE(g.whackGameOver);
  EXPECT_EQ(g.whackTotalCorrect, 0);
  EXPECT_EQ(g.whackNoResponse, 0);
  EXPECT_EQ(g.correctCount, 0);
  EXPECT_EQ(g.altColorNumber, 1);
  EXPECT_FALSE(g.skipToChoiceGame);
  EXPECT_EQ(g.tempRandomCard + g.tempRandomCard2 + g.tempRandomCard3, 0);
  EXPECT_EQ(g.tempRandomItem + g.tempRandomItem2 + g.tempRandomItem3, 0);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(r.app->card(n).circle->alpha, 0);
    EXPECT_EQ(r.app->card(n).xImage->alpha, 0);
  }
  EXPECT_TRUE(volumeAt(r, b, 4, 0, 400));
  EXPECT_TRUE(volumeAt(r, b, 1, 1, 1000));
  r.runTo(b + 600);
  EXPECT_EQ(g.line3->alpha, 0);
  EXPECT_EQ(g.line5->alpha, 0);
  EXPECT_EQ(g.line2->alpha, 0);
  EXPECT_EQ(g.line4->alpha, 0);
  // The back button's fade leads into the select screen.
  r.runTo(b + 700);
  EXPECT_EQ(g.whatDoYouWant->y, -400);
  r.runTo(b + 1400);
  EXPECT_DOUBLE_EQ(g.whatDoYouWant->y, 384 / 2.5);
  r.runTo(b + 3400);
  EXPECT_TRUE(g.buttonsActive.get());
  // Nothing of the game runs on: no set, no check, no close, no tally.
  r.runTo(clock + 23000);
  EXPECT_TRUE(eventsBetween(r, "whackSet", b, clock + 23000).empty());
  EXPECT_TRUE(plays(r, b + 1, clock + 23000, 22).empty());
  EXPECT_TRUE(plays(r, b + 1, clock + 23000, 5).empty());
  EXPECT_TRUE(g.balloons.empty());
  EXPECT_EQ(g.currentState.get(), "select");

  // The next whack game starts as any does: target spoken, first set with the clock, the
  // checks counted from the first (no hit: the prompt, then the early end).
  const double c2 = r.engine->getTimer();
  ASSERT_TRUE(tapNamed(r, "colors"));
  // Leaving has put the type back to "choice", so the test asks for a whack game by hand, after
  // the tap and before the game is dealt.
  g.gameType = "whack";
  const double clock2 = c2 + 6300;
  r.runTo(clock2);
  // The target is spoken 300 ms before the clock starts; the 2 ms span allows for nothing else.
  EXPECT_EQ(plays(r, clock2 - 301, clock2 - 299, 21).size(), 1u);
  EXPECT_EQ(eventsBetween(r, "whackSet", c2, clock2 + 1).size(), 1u);
  // Nothing is tapped in this game. The check at about 6666.7 ms gives the prompt and the one at
  // about 13333.3 ms ends the game, which fits only if the count of checks began again at zero.
  r.runTo(clock2 + 2 * kThird + 1);
  EXPECT_EQ(plays(r, clock2, clock2 + 2 * kThird, 22).size(), 1u);
  EXPECT_TRUE(g.whackGameOver);
  EXPECT_TRUE(g.skipToChoiceGame);
}

// After the last right card the set waits 600 ms and then fades for 500, so 300 falls in the wait
// and 800 in the fade. The next set would be due 1100 ms after the hit, well inside the 3000 ms
// watched.
struct SetChangeCase {
  const char* name;
  double backAfterTheHit;  // in the 600 ms wait, or in the 500 ms fade after it
};

void PrintTo(const SetChangeCase& c, std::ostream* os) { *os << c.name; }

class BackDuringASetChange : public ::testing::TestWithParam<SetChangeCase> {};

TEST_P(BackDuringASetChange, DealsNoFurtherSet) {
  AppRun r;
  const double c = chooseWhackGame(r);
  ASSERT_GT(c, 0);
  auto& g = r.g();
  r.runTo(c + 6300 + 300);
  for (int k : liveCards(r, true)) ASSERT_TRUE(tapCard(r, k));
  // Confirms that the taps finished the set and its change has begun.
  ASSERT_TRUE(g.fadingOut);
  const double hit = r.engine->getTimer();
  r.runTo(hit + GetParam().backAfterTheHit);
  ASSERT_TRUE(tapNamed(r, "back"));
  r.runTo(hit + 3000);
  EXPECT_TRUE(eventsBetween(r, "whackSet", hit, hit + 3000).empty());
  EXPECT_EQ(g.tempRandomCard, 0);
  EXPECT_EQ(g.currentState.get(), "select");
}

const SetChangeCase kSetChanges[] = {{"InTheWait", 300}, {"InTheFade", 800}};

INSTANTIATE_TEST_SUITE_P(LeaveGame, BackDuringASetChange, ::testing::ValuesIn(kSetChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeaveGame, BackInTheSecondAfterTheClockSkipsTheReward) {
  AppRun r;
  const double c = chooseWhackGame(r);
  ASSERT_GT(c, 0);
  auto& g = r.g();
  // The reward starts one second after the clock ends; "back" at end + 500 lands in the middle of
  // that gap, when the game is over but input is still open.
  const double clock = c + 6300, end = clock + 20000;
  r.runTo(clock + 300);
  // The hits keep the game from ending early at the second check, so it really lasts until the
  // clock runs out.
  for (int k : liveCards(r, true)) ASSERT_TRUE(tapCard(r, k));
  r.runTo(end + 500);
  ASSERT_TRUE(g.whackGameOver);
  ASSERT_TRUE(g.buttonsActive.get());
  ASSERT_TRUE(tapNamed(r, "back"));
  EXPECT_EQ(g.currentState.get(), "select");
  r.runTo(end + 4000);
  EXPECT_TRUE(g.balloons.empty());
  EXPECT_TRUE(plays(r, end, end + 4000, 5).empty());
  // Click and applause share channel 29, so exactly one play there accounts for the click and
  // leaves no room for the applause.
  EXPECT_TRUE(plays(r, end, end + 4000, 29).size() == 1u);  // the back click, no applause
  EXPECT_TRUE(g.buttonsActive.get());
  EXPECT_EQ(g.currentState.get(), "select");
  EXPECT_EQ(g.line5->alpha, 0);
}

struct IntroBackCase {
  const char* name;
  bool whack;
  double after;  // ms after the choice (< 0: that far into the reward)
};

void PrintTo(const IntroBackCase& c, std::ostream* os) { *os << c.name; }

class BackDuringAnIntro : public ::testing::TestWithParam<IntroBackCase> {};

TEST_P(BackDuringAnIntro, DoesNothing) {
  const IntroBackCase& k = GetParam();
  RunSetup s;
  s.store = "Amazon";
  s.model = "KFTT";
  AppRun r(s);
  const double c = k.whack ? chooseWhackGame(r) : chooseCategorySoon(r, "colors");
  ASSERT_GT(c, 0);
  auto& g = r.g();
  double at = c + k.after;
  if (k.after < 0) {
    // A full whack game first (one hit keeps it going), then into its reward.
    r.runTo(c + 6300 + 300);
    for (int n : liveCards(r, true)) tapCard(r, n);
    // Minus a negative number adds: with after at -3000 the key comes at c + 6300 + 21000 + 3000,
    // or c + 30300. The 21000 is the 20000 ms clock and the second before the reward.
    at = c + 6300 + 21000 - k.after;
  }
  r.runTo(at);
  // The state is compared with what it was just before the key, so the one test serves an intro
  // and a reward alike.
  const std::string state = g.currentState.get();
  engine::KeyEvent key;
  key.keyName = "back";
  EXPECT_TRUE(r.engine->input().key(key));  // claimed on this build, so the app stays
  EXPECT_EQ(g.currentState.get(), state);
  EXPECT_TRUE(plays(r, at, at + 1, 29).empty());
  // Balloons on screen prove that the key was pressed during the reward and not before or after
  // it.
  if (k.after < 0) { EXPECT_FALSE(g.balloons.empty()); }
}

const IntroBackCase kIntroBacks[] = {
    {"QuestionIntro", false, 4000},
    {"WhackIntro", true, 4000},
    {"Reward", true, -3000},
};

INSTANTIATE_TEST_SUITE_P(LeaveGame, BackDuringAnIntro, ::testing::ValuesIn(kIntroBacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeaveGame, TheTitleMusicIsFadedByVolumeOnly) {
  for (bool music : {true, false}) {
    AppRun r;
    writeQuietSettings(r, true, music);
    const double c = chooseCategorySoon(r, "colors");
    ASSERT_GT(c, 0);
    // The fade down is made whether or not music is switched on; only the fade back up after
    // "back" depends on the setting.
    EXPECT_TRUE(volumeAt(r, c, 1, 0, 1000)) << music;
    r.runTo(c + kFirstInput);
    const double b = r.engine->getTimer();
    ASSERT_TRUE(tapNamed(r, "back"));
    EXPECT_EQ(volumeAt(r, b, 1, 1, 1000), music);
    r.runTo(b + 1000);
    EXPECT_DOUBLE_EQ(r.engine->audio().getVolume(1), music ? 1 : 0);
    // The channel goes on playing even at volume 0, and no stop is ever recorded for it, so the
    // music returns without being started again.
    EXPECT_TRUE(r.engine->audio().isChannelPlaying(1));
    for (const auto& stop : r.events("stop")) EXPECT_NE(stop["channel"], 1);
  }
}

TEST(LeaveGame, AfterBackTheNextCategoryCanOpenWithTheWhackGame) {
  AppRun r;
  const double c = chooseCategorySoon(r, "colors");
  ASSERT_GT(c, 0);
  auto& g = r.g();
  // Set after the choice but before the question is dealt, which makes the whack game possible by
  // the time input opens.
  g.choiceNumberToShow = 1;  // the first question is dealt at the one-right-card level
  r.runTo(c + kFirstInput);
  ASSERT_TRUE(g.whackGameCanPlay);
  ASSERT_EQ(g.choiceGamesInARow, 1);
  ASSERT_TRUE(tapNamed(r, "back"));  // before any pick
  // Leaving counts as one question and the next choice as another, so the run goes from 1 to 2 to
  // 3, and at 3 with whackGameCanPlay still true the whack game comes first.
  EXPECT_EQ(g.choiceGamesInARow, 2);
  EXPECT_TRUE(g.whackGameCanPlay);
  ASSERT_GT(runUntilInput(r, r.engine->getTimer() + 4000), 0);
  const double c2 = r.engine->getTimer();
  ASSERT_TRUE(tapNamed(r, "shapes"));
  EXPECT_EQ(g.choiceGamesInARow, 3);
  EXPECT_EQ(g.gameType, "whack");
  r.runTo(c2 + 5400);
  EXPECT_EQ(g.currentState.get(), "whackGame");
  EXPECT_TRUE(eventsBetween(r, "deal", c2, c2 + 5400).empty());
  r.runTo(c2 + 6300);
  EXPECT_EQ(eventsBetween(r, "whackSet", c2, c2 + 6301).size(), 1u);
}

TEST(LeaveGame, ANewCategoryGoesOnFromTheSamePosition) {
  AppRun r;
  const double c = chooseCategorySoon(r, "colors");
  ASSERT_GT(c, 0);
  auto& g = r.g();
  r.runTo(c + kFirstInput);
  const int entry = g.nextItem;
  ASSERT_TRUE(tapNamed(r, "back"));
  ASSERT_GT(runUntilInput(r, r.engine->getTimer() + 4000), 0);
  const double c2 = r.engine->getTimer();
  ASSERT_TRUE(tapNamed(r, "shapes"));
  r.runTo(c2 + 1200);
  EXPECT_EQ(g.nextItem, entry + 1);
  const auto asks = eventsBetween(r, "ask", c2, c2 + 1201);
  ASSERT_EQ(asks.size(), 1u);
  // The place in the sequence is shared by both categories: the entry reached in colours is looked
  // up in the shapes' list, and the place then moves on by one.
  EXPECT_EQ(asks[0]["item"], g.cat2Sequence.at(static_cast<std::size_t>(entry)));
}

struct CursorStepCase {
  const char* name;
  bool rightPick;
  double backAfter;  // before the hand's step (100 ms after a right pick, 900 after a wrong)
};

void PrintTo(const CursorStepCase& c, std::ostream* os) { *os << c.name; }

class BackBeforeTheHandsStep : public ::testing::TestWithParam<CursorStepCase> {};

// The hand's step is a delayed action that would still fire on the select screen if "back" did not
// cancel it. At picked + 1500 both delays, 100 and 900 ms, are over, and the hand must not have
// moved.
TEST_P(BackBeforeTheHandsStep, DropsTheStepAndTheKeysToCome) {
  const CursorStepCase& k = GetParam();
  RunSetup s;
  s.store = "Amazon FTV";
  AppRun r(s);
  const double c = chooseCategorySoon(r, "colors");
  ASSERT_GT(c, 0);
  auto& g = r.g();
  r.runTo(c + kFirstInput);
  ASSERT_TRUE(g.buttonsActive.get());
  ASSERT_EQ(g.currentCursorSelect, "1");
  ASSERT_TRUE(tapCard(r, unpickedCards(r, k.rightPick).at(0)));
  const double picked = r.engine->getTimer();
  const double x = g.cursor->x, y = g.cursor->y;
  r.runTo(picked + k.backAfter);
  engine::KeyEvent back;
  back.name = "onFTVKey";
  back.keyName = "back";
  back.phase = "began";
  r.engine->input().post(back);
  ASSERT_EQ(g.currentState.get(), "select");
  r.runTo(picked + 1500);
  EXPECT_EQ(g.currentCursorSelect, "1");
  EXPECT_EQ(g.cursor->x, x);
  EXPECT_EQ(g.cursor->y, y);
  // Left before 8800 ms: the in-game keys are never attached.
  r.runTo(c + 10000);
  EXPECT_FALSE(r.engine->input().hasEventListener("onFTVKey", "touched"));
  EXPECT_FALSE(r.engine->input().hasEventListener("onFTVKey", "trackCursor"));
}

// Both cases leave the game before c + 8800: 8430 + 50 is 8480 and 8430 + 300 is 8730. A longer
// wait would let the in-game keys attach and break the last two checks.
const CursorStepCase kCursorSteps[] = {{"AfterARightPick", true, 50}, {"AfterAWrongPick", false, 300}};

INSTANTIATE_TEST_SUITE_P(LeaveGame, BackBeforeTheHandsStep, ::testing::ValuesIn(kCursorSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
