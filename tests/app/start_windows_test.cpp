// The start-up windows: which start opens which, their touch areas, the parental gate over
// them, the promotion window's video.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app_support.hpp"

using namespace app_testing;
using engine::Json;

namespace {

// The title's last entry step builds a window at 3100 ms; it opens 500 ms later and takes
// input once its 1100 ms fade-in has ended.
constexpr double kBuilt = 3100, kOpened = 3600, kInput = 4700;

// The saved count is the one before this start: 4 is stored, the program counts it up to 5 as it
// starts, and 5 is a rating start in the schedule test.
constexpr const char* kRateStart =  // start 5: the rate window
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 4, "showPopupAt": 0,
        "showPromoUpfront": false})";
// Counts up from 0 to 1. The showPromoUpfront entry is left out and the window still opens; it is
// a stored false that keeps the promotion away.
constexpr const char* kPromoStart =  // start 1: the promotion window
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 0, "showPopupAt": 0})";

double now(AppRun& r) { return r.engine->getTimer(); }
// Moves on by ms from the present engine time, whereas runTo takes an absolute time.
void wait(AppRun& r, double ms) { r.runTo(now(r) + ms); }

// The settings file has to be written before start(), so that the run begins from it. The run is
// then taken to the end of the fade-in, so callers can tap at once and count their times from 4700
// ms.
std::unique_ptr<AppRun> windowUp(const char* saved, RunSetup s = {}) {
  auto r = std::make_unique<AppRun>(s);
  testing_support::writeText(r->documents / "savedData.txt", saved);
  r->start();
  r->runTo(kInput);
  // Without its window the callers would reach into objects never made: fail here instead.
  const std::string state = r->g().currentState.get();
  // The ASSERT macros need a function that returns void, so a failure here is thrown; GoogleTest
  // reports the exception as a failure of the calling test.
  if (state != "PromoMenu" && state != "RateMenu") throw std::runtime_error("no start-up window, state " + state);
  return r;
}

// Reads the file rather than the settings in memory, so a check made with it also proves that the
// save took place. Text that does not decode gives a default Json instead of a dereferenced empty
// result.
Json savedOnDisk(AppRun& r) {
  auto j = engine::decodeJson(testing_support::readText(r.documents / "savedData.txt"));
  return j ? *j : Json();
}

// Counts from the trace of play events. The bound includes `since` itself, because a tap's sound
// may start at the very time read just before the tap.
int playsOn(AppRun& r, int channel, double since) {
  int n = 0;
  for (const auto& e : r.events("play"))
    if (e["channel"] == channel && e["t"].get<double>() >= since) ++n;
  return n;
}

// Enters the asked digits once the gate has begun to show (nothing takes touches at alpha 0).
void passGate(AppRun& r) {
  auto& g = r.g();
  r.runTo(r.engine->getTimer() + 50);
  // The outer loop keeps the order in which the gate asks for its digits, the inner one finds the
  // button by name: a 7 taps the button named "7", wherever it stands. The gate must already be
  // open. Callers read the time afterwards, as this function has moved it on by 50 ms.
  for (int d : g.gateRandomNumbers)
    for (const auto& b : g.gateNumberButtons)
      if (b->name == std::to_string(d)) r.engine->input().tap(b->x, b->y);
}

TEST(StartWindows, ScheduleOverConsecutiveStarts) {
  struct Case {
    const char* store;
    const char* seen;  // the window of starts 1 to 16
  };
  // Promotion at starts 1, 2, 3, 8 and 13, on the two stores that have it; rating at 5, 10 and 15.
  for (const Case c : {Case{"Google Play", "PPP.R..P.R..P.R."}, Case{"Amazon", "PPP.R..P.R..P.R."},
                       Case{"Samsung", "....R....R....R."}}) {
    SCOPED_TRACE(c.store);
    // One folder serves all 16 starts of a store, so the count passes from run to run only through
    // the saved file. Each AppRun ends with its loop pass, before the next one starts on the same
    // folder.
    testing_support::TempDir docs;
    testing_support::writeText(docs / "savedData.txt", R"({"enableSounds": true, "enableMusic": true,
        "enablePromo": true, "appOpenNum": 0, "showPopupAt": 0})");
    std::string seen;
    for (int start = 1; start <= 16; ++start) {
      RunSetup s;
      s.store = c.store;
      s.documents = docs.path();
      AppRun r(s);
      r.start();
      r.runTo(kInput);
      const std::string& state = r.g().currentState.get();
      // One letter per start, so a mismatch shows which start went wrong: the eighth letter is
      // start 8. A state that is none of the three expected ones becomes '?', which matches no
      // schedule.
      seen += state == "PromoMenu" ? 'P' : state == "RateMenu" ? 'R' : state == "title" ? '.' : '?';
      ASSERT_EQ(r.g().savedData["appOpenNum"], start);
    }
    EXPECT_EQ(seen, c.seen);
  }
}

// Builds its run by hand because windowUp would already stand at 4700 ms, past the moments checked
// here. The state changes at 3600 ms while input stays shut for the 1100 ms of the fade, and each
// change is tested one millisecond before and on its time.
TEST(StartWindows, RateWindowOpensFadesInAndTakesInputAtItsEnd) {
  auto r = std::make_unique<AppRun>();
  testing_support::writeText(r->documents / "savedData.txt", kRateStart);
  r->start();
  auto& g = r->g();
  r->runTo(kOpened - 1);
  EXPECT_EQ(g.currentState.get(), "title");
  EXPECT_EQ(g.rateUpfrontGroup->alpha, 0);
  r->runTo(kOpened);
  EXPECT_EQ(g.currentState.get(), "RateMenu");
  r->runTo(kInput - 1);
  EXPECT_FALSE(g.buttonsActive.get());
  r->runTo(kInput);
  EXPECT_TRUE(g.buttonsActive.get());
  EXPECT_EQ(g.rateUpfrontGroup->alpha, 1);
  EXPECT_EQ(g.playLogoButton->alpha, 0);  // the logo waits for the window to close
  EXPECT_EQ(g.forParentsButton->alpha, 1);
  // The panel is a black see-through card over the title.
  int panels = 0;
  // The panels are counted because the checks inside the loop would pass unnoticed if no child
  // bore the name.
  for (const auto& o : g.rateUpfrontGroup->children())
    if (o->name == "rateApp") {
      ++panels;
      EXPECT_EQ(o->alpha, 0.75);
      EXPECT_EQ(o->fillColor().r + o->fillColor().g + o->fillColor().b, 0);
    }
  EXPECT_EQ(panels, 1);
  // The message names the edition.
  bool found = false;
  // The kind is tested before the cast, so only text objects are read as text. The search is for
  // part of the message, leaving the words around it free to change.
  for (const auto& o : g.rateUpfrontGroup->children())
    if (o->kind() == engine::ObjectKind::text) {
      const std::string& text = static_cast<engine::Text&>(*o).text();
      if (text.find("Taking a few seconds to rate " + zintara::editionName(4) + " is very important") !=
          std::string::npos)
        found = true;
    }
  EXPECT_TRUE(found);
}

// accept leads to the parental gate, close leads back to the title, and nothing leaves the window
// up, input open and channel 8 silent.
enum class Outcome { accept, close, nothing };

struct TouchCase {
  // Becomes the test's name, so it must be unique within the table and hold only letters, digits
  // and underscores.
  const char* what;
  bool promoWindow;
  double dx, dy;  // from the content centre
  Outcome outcome;
};

class WindowTouch : public ::testing::TestWithParam<TouchCase> {};

// The state is read straight after the tap, with no time run in between: the change must happen
// inside the touch itself. Later effects are measured from t, taken just before the tap.
TEST_P(WindowTouch, AcceptsClosesOrIgnores) {
  const TouchCase& c = GetParam();
  auto r = windowUp(c.promoWindow ? kPromoStart : kRateStart);
  auto& g = r->g();
  const std::string up = c.promoWindow ? "PromoMenu" : "RateMenu";
  const auto& window = c.promoWindow ? g.promoUpfrontGroup : g.rateUpfrontGroup;
  ASSERT_EQ(g.currentState.get(), up);
  const double t = now(*r);
  r->engine->input().tap(256 + c.dx, 192 + c.dy);
  switch (c.outcome) {
    case Outcome::accept:
      EXPECT_EQ(g.currentState.get(), "parentalGate");
      EXPECT_EQ(g.prevState, up);
      EXPECT_EQ(g.nextScene, c.promoWindow ? "promoApp" : "rateApp");
      EXPECT_TRUE(g.buttonsActive.get());
      EXPECT_EQ(playsOn(*r, 8, t), 1);
      wait(*r, 500);
      EXPECT_EQ(window->alpha, 1);  // the window stays up under the gate
      break;
    case Outcome::close:
      EXPECT_EQ(g.currentState.get(), "title");
      EXPECT_FALSE(g.buttonsActive.get());
      EXPECT_EQ(playsOn(*r, 8, t), 1);
      // Closing shuts input for exactly 100 ms, much less than the 700 ms after which the window
      // must be gone and the play logo and arrow fully shown.
      r->runTo(t + 99);
      EXPECT_FALSE(g.buttonsActive.get());
      r->runTo(t + 100);
      EXPECT_TRUE(g.buttonsActive.get());
      r->runTo(t + 700);
      EXPECT_EQ(window->alpha, 0);
      EXPECT_EQ(g.playLogoButton->alpha, 1);
      EXPECT_EQ(g.playArrow->alpha, 1);
      EXPECT_TRUE(r->engine->hasFrameListener("playArrowFloat"));
      break;
    case Outcome::nothing:
      EXPECT_EQ(g.currentState.get(), up);
      EXPECT_TRUE(g.buttonsActive.get());
      EXPECT_EQ(playsOn(*r, 8, t), 0);
      break;
  }
}

// Offsets are added to (256, 192), so the rate button is tapped at (256, 284). Pairs of rows
// enclose an edge: at 80 above the centre, 60 to the right accepts and 80 does nothing, so the
// upper box ends between x 316 and 336. A point on a panel may accept, do nothing or even close,
// so changes to the touch areas should be checked against all three.
const TouchCase kTouches[] = {
    {"RateButton", false, 0, 92, Outcome::accept},
    {"RateButtonRightEnd", false, 130, 92, Outcome::nothing},
    {"RatePanelInTheUpperAcceptBox", false, 60, -80, Outcome::accept},
    {"RatePanelRightOfTheUpperAcceptBox", false, 80, -80, Outcome::nothing},
    {"RatePanelAboveTheAcceptArea", false, 0, -120, Outcome::nothing},
    {"RatePanelLeftEdgeOutsideTheInnerBox", false, -171, 0, Outcome::accept},
    {"RateBandBelowTheInnerBox", false, 0, 143, Outcome::accept},
    {"RatePanelRimRightOfTheInnerBox", false, 150, 100, Outcome::close},
    {"RateCloseButton", false, 160, -144, Outcome::close},
    {"RateBackdrop", false, -240, -180, Outcome::close},
    {"PromoPanelLeftMargin", true, -200, 0, Outcome::accept},
    {"PromoPanelRightOfTheAcceptArea", true, 125, 0, Outcome::nothing},
    {"PromoPanelTopInsideTheInnerBox", true, 0, -140, Outcome::nothing},
    {"PromoPanelTopRight", true, 200, -160, Outcome::close},
    {"PromoBackdrop", true, 0, 185, Outcome::close},
};

INSTANTIATE_TEST_SUITE_P(StartWindows, WindowTouch, ::testing::ValuesIn(kTouches),
                         [](const auto& info) { return std::string(info.param.what); });

// The windows' places by platform and screen: the rate button's label sits 3 units lower on
// "Android"; on screens whose long side is 960 pixels the promotion window is scaled to 0.9
// and its video to 39/43; the video stands half a unit further right on "Android".
TEST(StartWindows, LayoutByPlatformAndScreen) {
  struct Case {
    const char* platform;
    int width, height;
    double labelY, promoScale, videoX, videoW, videoH;
  };
  // The video's box is 160 by 213.33, or 145.12 by 193.49 when multiplied by 39/43. The 960 x 640
  // and 540 x 960 rows expect the same sizes, which shows that the longer side decides, whichever
  // way the screen is turned.
  const Case cases[] = {
      {"Android", 1024, 768, 192 + 95, 1, 256.5, 160, 640.0 / 3},
      {"iPhone OS", 1024, 768, 192 + 92, 1, 256, 160, 640.0 / 3},
      {"Android", 960, 640, 192 + 95, 0.9, 256.5, 160 * 39.0 / 43, 640.0 / 3 * 39.0 / 43},
      {"Android", 540, 960, 192 + 95, 0.9, 256.5, 160 * 39.0 / 43, 640.0 / 3 * 39.0 / 43},
      {"Android", 1920, 1080, 192 + 95, 1, 256.5, 160, 640.0 / 3},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.platform) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
    for (bool promotion : {false, true}) {
      RunSetup s;
      s.platform = c.platform;
      s.screenWidth = c.width;
      s.screenHeight = c.height;
      AppRun r(s);
      testing_support::writeText(r.documents / "savedData.txt", promotion ? kPromoStart : kRateStart);
      r.start();
      // Late enough for the window's objects to exist, but before it opens at 3600 ms, which is
      // why the state is still "title" in the rate case.
      r.runTo(3200);  // built at 3100
      auto& g = r.g();
      if (!promotion) {
        ASSERT_EQ(g.currentState.get(), "title") << what;
        std::shared_ptr<engine::Text> label, message;
        // Children that are not text give a null cast and are skipped. The button's label is known
        // by its exact words, and other text counts as the message; both must be found before they
        // are read below.
        for (std::size_t i = 0; i < g.rateUpfrontGroup->numChildren(); ++i)
          if (auto t = std::dynamic_pointer_cast<engine::Text>(g.rateUpfrontGroup->child(i)))
            (t->text() == "Sure, I'll rate" ? label : message) = t;
        ASSERT_TRUE(label && message) << what;
        EXPECT_DOUBLE_EQ(label->x, 256) << what;
        EXPECT_DOUBLE_EQ(label->y, c.labelY) << what;
        EXPECT_DOUBLE_EQ(message->x, 256 + 4.5) << what;
        EXPECT_DOUBLE_EQ(message->y, 192 - 40) << what;
      } else {
        ASSERT_TRUE(g.promoVideo) << what;
        EXPECT_DOUBLE_EQ(g.promoUpfrontGroup->x, 256) << what;
        EXPECT_DOUBLE_EQ(g.promoUpfrontGroup->y, 192 + 5) << what;
        EXPECT_DOUBLE_EQ(g.promoUpfrontGroup->xScale, c.promoScale) << what;
        EXPECT_DOUBLE_EQ(g.promoUpfrontGroup->yScale, c.promoScale) << what;
        EXPECT_DOUBLE_EQ(g.promoVideo->x, c.videoX) << what;
        EXPECT_DOUBLE_EQ(g.promoVideo->y, 192 + 9) << what;
        // This is the box set aside for the video, not the clip's final size: a 640 x 480 clip in
        // a 160-wide box ends up 120 high, as the video test checks. The small tolerance allows
        // for rounding in the 39/43 products.
        EXPECT_NEAR(g.vidWidth, c.videoW, 1e-9) << what;
        EXPECT_NEAR(g.vidHeight, c.videoH, 1e-9) << what;
      }
    }
  }
}

TEST(StartWindows, AClosedWindowTakesNoTouchWhileItFadesOut) {
  auto r = windowUp(kRateStart);
  auto& g = r->g();
  // (10, 10) lies on the backdrop, so this tap closes the window. At 200 ms later the 100 ms input
  // lock is over but the 700 ms fade is not, the only stretch in which a fading window could still
  // catch a touch.
  r->engine->input().tap(10, 10);
  wait(*r, 200);
  ASSERT_GT(g.rateUpfrontGroup->alpha, 0);
  ASSERT_TRUE(g.buttonsActive.get());
  // A tap on the play logo under the fading panel starts the game, it does not open the gate.
  r->engine->input().tap(g.playLogoButton->x, g.playLogoButton->y);
  EXPECT_EQ(g.currentState.get(), "select");
}

// Follows the accepted path to its end. Times count from the last digit: by 500 ms the title is
// back, the link opened and the choice saved, by 600 ms input is open, and by 1200 ms the window
// has given way to the play logo.
TEST(StartWindows, RateWindowPassedThroughTheGateOpensTheRateLinkForGood) {
  auto r = windowUp(kRateStart);
  auto& g = r->g();
  r->engine->input().tap(256, 192 + 92);
  ASSERT_EQ(g.currentState.get(), "parentalGate");
  passGate(*r);
  const double t = now(*r);
  r->runTo(t + 500);
  EXPECT_EQ(g.currentState.get(), "title");
  auto urls = r->events("url");
  ASSERT_EQ(urls.size(), 1u);
  // The expected address is read from the run's own settings, so this checks which link is used,
  // not its wording.
  EXPECT_EQ(urls[0]["url"].get<std::string>(), (*r->app->vantle.settings)["links"]["rateThisAppURL"].get<std::string>());
  EXPECT_EQ(savedOnDisk(*r)["showRateUpfront"], false);
  r->runTo(t + 600);
  EXPECT_TRUE(g.buttonsActive.get());
  r->runTo(t + 1200);
  EXPECT_EQ(g.rateUpfrontGroup->alpha, 0);
  EXPECT_EQ(g.playLogoButton->alpha, 1);
}

// The same point is tapped three times with three results: the first leaves the gate, the second
// is ignored while the gate fades, the third closes the window.
TEST(StartWindows, LeavingTheGateReturnsToTheWindowOnceTheGateHasFaded) {
  auto r = windowUp(kRateStart);
  auto& g = r->g();
  r->engine->input().tap(256, 192 + 92);
  wait(*r, 300);
  const double t = now(*r);
  r->engine->input().tap(10, 10);  // outside the gate's frame
  EXPECT_EQ(g.currentState.get(), "RateMenu");
  r->runTo(t + 400);
  // Input must be open here; otherwise the tap below would be ignored for that reason and would
  // prove nothing about the fading gate.
  ASSERT_TRUE(g.buttonsActive.get());
  // Still fading: the window under the gate does nothing yet.
  r->engine->input().tap(10, 10);
  EXPECT_EQ(g.currentState.get(), "RateMenu");
  r->runTo(t + 1100);
  r->engine->input().tap(10, 10);
  EXPECT_EQ(g.currentState.get(), "title");
}

TEST(StartWindows, PromotionVideoStartsWithTheWindowAndLoops) {
  auto r = std::make_unique<AppRun>();
  testing_support::writeText(r->documents / "savedData.txt", kPromoStart);
  r->start();
  auto& g = r->g();
  // The video object exists as soon as the window is built, but is not loaded; playback begins
  // only at 4700 ms, when the fade-in ends. The cover image stays over it for another 1000 ms.
  r->runTo(kBuilt);
  ASSERT_TRUE(g.promoVideo);
  EXPECT_FALSE(g.promoVideo->isLoaded());
  EXPECT_EQ(g.promoVideo->x, 256);
  EXPECT_EQ(g.promoVideo->y, 201);
  EXPECT_EQ(g.promoUpfrontGroup->y, 192 + 5);
  r->runTo(kInput - 1);
  EXPECT_FALSE(g.promoVideo->isPlaying());
  r->runTo(kInput);
  EXPECT_TRUE(g.promoVideo->isPlaying());
  EXPECT_EQ(g.promoVideo->path(), "vid.mp4");
  // The 640 x 480 clip fills its 160-wide box at its own shape: no black bars over the cover.
  EXPECT_DOUBLE_EQ(g.promoVideo->width, 160);
  EXPECT_DOUBLE_EQ(g.promoVideo->height, 120);
  EXPECT_EQ(g.vidImage->alpha, 1);
  r->runTo(kInput + 999);
  EXPECT_EQ(g.vidImage->alpha, 1);
  r->runTo(kInput + 1000);
  EXPECT_EQ(g.vidImage->alpha, 0);
  const double clip = engine::microsToMs(g.promoVideo->duration());
  ASSERT_GT(clip, 0);
  // 50 ms past the clip's end a looping video is back near its beginning, so the position must be
  // under 100 ms; without the loop it would have stopped.
  r->runTo(kInput + clip + 50);
  EXPECT_TRUE(g.promoVideo->isPlaying());
  EXPECT_LT(engine::microsToMs(g.promoVideo->position()), 100);
  EXPECT_TRUE(r->events("alert").empty());
}

TEST(StartWindows, AVideoErrorAlertsAndLeavesTheWindowUsable) {
  auto r = std::make_unique<AppRun>();
  // Removed before start(), so that no video can be opened when its time comes.
  r->engine->native().videoOpener = nullptr;
  testing_support::writeText(r->documents / "savedData.txt", kPromoStart);
  r->start();
  // 6700 ms is past 5700 ms, when a working video would have lost its cover, so a cover at full
  // alpha below means it was kept and not merely still waiting.
  r->runTo(kInput + 2000);
  auto& g = r->g();
  auto alerts = r->events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["title"], "Error!");
  EXPECT_FALSE(alerts[0]["message"].get<std::string>().empty());
  EXPECT_EQ(alerts[0]["buttons"].dump(), R"(["OK"])");
  EXPECT_EQ(g.vidImage->alpha, 1);
  EXPECT_FALSE(g.promoVideo->isVisible);  // no black box over the cover
  r->engine->input().tap(10, 10);
  EXPECT_EQ(g.currentState.get(), "title");
}

TEST(StartWindows, TheVideoTimerStartsNothingOnceTheWindowHasClosed) {
  auto r = std::make_unique<AppRun>();
  testing_support::writeText(r->documents / "savedData.txt", kPromoStart);
  r->start();
  r->runTo(kOpened + 500);
  auto& g = r->g();
  ASSERT_TRUE(g.promoVideo && g.vidImage);
  // Called directly because at 4100 ms input is still shut and a tap could not close the window.
  // The timer due at 4700 ms is still pending, and the run to 6700 ms passes both it and the time
  // the cover would have gone.
  r->app->closePromoUpfront();
  EXPECT_FALSE(g.promoVideo);
  r->runTo(kInput + 2000);
  EXPECT_FALSE(g.promoVideo);
  EXPECT_TRUE(r->engine->native().videos().empty());
  EXPECT_TRUE(r->events("alert").empty());
  EXPECT_EQ(g.vidImage->alpha, 1);
}

TEST(StartWindows, PromotionGateLeftRestartsTheVideoPassedOpensTheLink) {
  auto r = windowUp(kPromoStart);
  auto& g = r->g();
  // Brings the run to 6200 ms, past the cover's removal at 5700 ms, so that its return on entering
  // the gate can be seen.
  wait(*r, 1500);
  ASSERT_EQ(g.vidImage->alpha, 0);
  r->engine->input().tap(256, 192);
  ASSERT_EQ(g.currentState.get(), "parentalGate");
  EXPECT_EQ(g.vidImage->alpha, 1);
  EXPECT_FALSE(g.promoVideo);
  EXPECT_TRUE(r->engine->native().videos().empty());
  // Left: a new view plays at once, the cover goes 1000 ms later.
  wait(*r, 200);
  double t = now(*r);
  r->engine->input().tap(10, 10);
  EXPECT_EQ(g.currentState.get(), "PromoMenu");
  ASSERT_TRUE(g.promoVideo);
  EXPECT_TRUE(g.promoVideo->isPlaying());
  EXPECT_EQ(g.promoVideo->x, g.vidX);
  EXPECT_EQ(g.promoVideo->y, g.vidY);
  // Exactly one view: the one dropped on entering the gate must not linger beside the new one.
  EXPECT_EQ(r->engine->native().videos().size(), 1u);
  r->runTo(t + 999);
  EXPECT_EQ(g.vidImage->alpha, 1);
  r->runTo(t + 1000);
  EXPECT_EQ(g.vidImage->alpha, 0);
  // Accepted again and passed: the promoted game's page, and never this window again.
  r->runTo(t + 1200);
  r->engine->input().tap(256 - 200, 192);
  ASSERT_EQ(g.currentState.get(), "parentalGate");
  passGate(*r);
  t = now(*r);
  r->runTo(t + 500);
  EXPECT_EQ(g.currentState.get(), "title");
  auto urls = r->events("url");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0]["url"], "https://play.google.com/store/apps/details?id=com.quorvel.zintaraletters");
  EXPECT_EQ(savedOnDisk(*r)["showPromoUpfront"], false);
  EXPECT_TRUE(r->engine->native().videos().empty());

  // The saved file is kept whole apart from the count, so the stored false for showPromoUpfront
  // goes with it. The next run counts 7 up to 8, a promotion start in the schedule, and ends on
  // the title only because of that entry. The file must be written before next.start().
  Json saved = savedOnDisk(*r);
  saved["appOpenNum"] = 7;  // start 8 would have shown it
  RunSetup again;
  again.documents = r->documents;
  AppRun next(again);
  testing_support::writeText(next.documents / "savedData.txt", saved.dump());
  next.start();
  next.runTo(kInput);
  EXPECT_EQ(next.g().currentState.get(), "title");
}

TEST(StartWindows, OnAmazonTheWindowsLinkAndABackKeyCloseIt) {
  RunSetup amazon;
  amazon.store = "Amazon";
  auto r = windowUp(kPromoStart, amazon);
  auto& g = r->g();
  ASSERT_EQ(g.currentState.get(), "PromoMenu");
  EXPECT_EQ(g.promoUpfrontLink, "https://www.amazon.com/s?i=mobile-apps&k=Quorvel");
  engine::KeyEvent back;
  back.keyName = "back";
  // The key acts like a tap on the backdrop: the state returns to the title and the video is
  // removed, both within the call.
  EXPECT_TRUE(r->engine->input().key(back));  // claimed: the system does not leave the app
  EXPECT_EQ(g.currentState.get(), "title");
  EXPECT_FALSE(g.promoVideo);
}

}  // namespace
