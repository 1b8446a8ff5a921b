// The screens' chains, pinned as tables: every transition a step starts (object, property,
// target, duration, easing), every timer it sets and every sound and volume change it makes,
// at its time, read from the trace; and a sample part-way through each transition whose
// easing a child sees. Every number is written out as the screens use it.

#include <gtest/gtest.h>

#include <cmath>

#include "app_support.hpp"

using namespace app_testing;
using engine::Json;

namespace {

// Ease-out curve the samples are held against. It covers half the way in the first tenth (1 - 2^-1
// = 0.5) and about 0.969 at half time, so a sample at a tenth tells it clearly from a linear move.
// At t = 1 it gives 0.999, not 1, so end values are compared with the target itself and not
// through this function.
double outExpo(double t) { return 1 - std::pow(2.0, -10 * t); }

// Transitions move at frames (every 1/60 s of engine time). Runs to the first frame at or after
// base + ms and returns how far that frame is through a transition of `duration` ms begun at
// base.
double progressAt(AppRun& r, double base, double ms, double duration) {
  // The frame time comes back in microseconds and is turned into ms. With frames at multiples of
  // 1/60 s, base 2200 and ms 90 ask for 2290, the first frame from there is at 2300, and the
  // result is 100 / 900 = 0.111 and not 0.1. Expected values must therefore be worked out from the
  // returned fraction.
  const double t = engine::frameTime(engine::firstFrameAtOrAfter(engine::msToMicros(base + ms))) / 1000.0;
  // Moves the run forward to that frame, so a test takes its samples in rising order of time, and
  // reads the objects after this call and before the next one.
  r.runTo(t);
  return (t - base) / duration;
}

// Content units of the 512 x 384 screen (a 4:3 window, so the safe area is the screen).
constexpr double kUnderlineLow = 384 / 0.8;     // 480
constexpr double kUnderlineMid = 384 / 0.9688;  // 396.37
constexpr double kForParentsX = 512 - 65;       // the safe area's right edge - 65
// Rest x of cards 1 to 6, 79 units apart and symmetrical about the screen's middle, 256. Card k is
// at index k - 1; when a game is left it goes to this x - 900, for card 1 from 58.5 to -841.5.
constexpr double kHome[6] = {58.5, 137.5, 216.5, 295.5, 374.5, 453.5};
constexpr const char* kHand = "Images/UI/cursorHand.png";  // the cursor hand, as the trace names it

// Start 4 with promotion on: no start-up window, the banner slides in.
constexpr const char* kPlainTitle =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 3, "showPopupAt": 0,
        "showPromoUpfront": false})";

// Builds a run whose saved settings are on disk before start() is called, so the title comes up
// according to `saved`. The run is handed over in a unique_ptr, and the objects reached through
// g() are used while the caller holds it.
std::unique_ptr<AppRun> launch(const char* saved = kPlainTitle, RunSetup s = {}) {
  auto r = std::make_unique<AppRun>(s);
  testing_support::writeText(r->documents / "savedData.txt", saved);
  r->start();
  return r;
}

// The banner's rest y: the safe area's top + the built-in option's y (the server is down).
double bannerY(const char* store = "Google Play") {
  // Reads y from the built defaults file, so the expected value follows that file. If the text
  // can't be decoded the result is -1, and the rows that use it then fail on their target instead
  // of the test reading through an empty result.
  const auto kit = engine::decodeJson(testing_support::readText(testing_support::builtResources() / "vantleDefaults.txt"));
  return kit ? (*kit)[store]["mainmenuPromo"][0]["y"].get<double>() : -1;
}

// ---- volumes and the input gate, as the trace tells them ----

struct VolumeRow {
  // One expected volume change: t is in ms after the base passed to startedVolumes, `to` is the
  // volume aimed at, and ms is how long the change takes.
  double t;
  int channel;
  double to, ms;
};

// Looks for each wanted row among all the volume events of the trace. The time may be off by up to
// 0.5 ms, while channel, target and length must match exactly. Volume events that no row asks for
// don't make it fail, and two equal rows would be satisfied by one event.
testing::AssertionResult startedVolumes(const AppRun& r, double base, const std::vector<VolumeRow>& rows) {
  std::ostringstream bad;
  int failures = 0;
  for (const VolumeRow& want : rows) {
    bool found = false;
    for (const auto& e : r.events("volume"))
      found = found || (std::abs(e["t"].get<double>() - (base + want.t)) <= 0.5 && e["channel"] == want.channel &&
                        e["to"].get<double>() == want.to && e["ms"].get<double>() == want.ms);
    if (found) continue;
    // A missing row is noted and the search goes on, so one failure message tells about all
    // missing rows, each followed by what did start on its channel.
    ++failures;
    bad << "\n  channel " << want.channel << " to " << want.to << " over " << want.ms << " at " << base + want.t
        << " did not start; on that channel:";
    for (const auto& e : r.events("volume"))
      if (e["channel"] == want.channel) bad << "\n      " << e.dump();
  }
  if (failures == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << failures << " volume rows did not match:" << bad.str();
}

// When the input gate opened, from <= t < to.
std::vector<double> inputOpened(const AppRun& r, double from, double to) {
  // Keeps the openings and drops the closings. Tests compare the whole list with a single time,
  // which also proves that the gate did not open earlier or a second time within the range.
  std::vector<double> out;
  for (const auto& e : eventsBetween(r, "input", from, to))
    if (e["open"] == true) out.push_back(e["t"].get<double>());
  return out;
}

// The play logo and the play arrow share the dispatcher's name "play": both must start.
std::size_t playFades(const AppRun& r, double at, double to, double ms) {
  // Counts the alpha transitions that start within half a millisecond of `at` with this target,
  // length and easing. A table row by name could be met by one of the two objects alone; a count
  // of 2 shows that both started.
  std::size_t n = 0;
  for (const auto& w : tweensOf(r, "play", "alpha", at - 0.5, at + 0.5)) n += w.to == to && w.ms == ms && w.ease == "outExpo";
  return n;
}

// ASSERT_TRUE returns from the function it stands in, so a failed tap marks the test as failed but
// ends this helper alone, and the test's next lines still run. It also requires the function to
// return void.
void tap(AppRun& r, const std::string& name) { ASSERT_TRUE(tapNamed(r, name)) << name; }

// ---- the first title (start-up's logo is pinned with the games' chains) ----

TEST(ScreenChains, TheFirstTitleRisesAndBringsItsButtons) {
  auto r = launch();
  auto& g = r->g();
  double f = progressAt(*r, 2200, 90, 900);
  // The band comes up from y 770. With the sample falling at 0.111 of the 900 ms, outExpo gives
  // about 0.537 and y is about 770 - 373.63 * 0.537 = 569.3.
  EXPECT_NEAR(g.underlineGroup->y, 770 + (kUnderlineMid - 770) * outExpo(f), 0.1);
  // 3100 is 2200 + 900: the second step starts as the band's move ends.
  f = progressAt(*r, 3100, 70, 700);
  EXPECT_NEAR(g.playLogoButton->alpha, outExpo(f), 0.001);
  EXPECT_NEAR(g.playArrow->alpha, outExpo(f), 0.001);
  EXPECT_NEAR(g.forParentsButton->x, 912 + (kForParentsX - 912) * outExpo(f), 0.1);
  // The last of these transitions ends at 3100 + 700 = 3800, so at 3900 the whole chain is in the
  // trace. The rows below use base 0, which makes their times engine times. The last two numbers
  // of a longer row are the delay and the value the transition starts from.
  r->runTo(3900);
  EXPECT_TRUE(startedTweens(*r, 0, {
                                       // title: the band rises from below the screen
                                       {2200, "underlineGroup", "y", kUnderlineMid, 900, "outExpo", 0, 770},
                                       {2200, "underlineGroup", "alpha", 1, 900, "outExpo"},
                                       // titleAnimation2: the for-parents button and the banner
                                       {3100, "openParentsMenu", "x", kForParentsX, 700, "outExpo", 0, 912},
                                       {3100, "openParentsMenu", "alpha", 1, 700, "outExpo", 0, 0},
                                       {3100, "promo", "y", bannerY(), 700, "outExpo", 0, -100},
                                       {3100, "promo", "alpha", 1, 700, "outExpo", 0, 0},
                                   }));
  EXPECT_EQ(playFades(*r, 3100, 1, 700), 2u) << "the logo and the arrow fade in";
  EXPECT_EQ(inputOpened(*r, 0, 3900), (std::vector<double>{3100})) << "input from the start of the logo's fade";
  EXPECT_TRUE(r->engine->hasFrameListener("playArrowFloat"));
}

// The Ouya store puts the run into remote mode. The logo and the arrow fade in as on touch
// devices, but the for-parents button and the banner must not move at all, and the cursor hand
// fades in instead.
TEST(ScreenChains, InRemoteModeTheTitleBringsOnlyTheHand) {
  RunSetup s;
  s.store = "Ouya";
  auto r = launch(kPlainTitle, s);
  // A tenth into the hand's fade-in.
  const double f = progressAt(*r, 3101, 70, 700);
  EXPECT_NEAR(r->g().cursor->alpha, outExpo(f), 0.001);
  // 384 / 2.14 + 20 is about 199.44, the height at which the hand waits on the title.
  EXPECT_DOUBLE_EQ(r->g().cursor->y, 384 / 2.14 + 20);
  r->runTo(3900);
  EXPECT_TRUE(startedTweens(*r, 0, {{3101, kHand, "alpha", 1, 700, "outExpo", 1, 0}}));
  EXPECT_EQ(playFades(*r, 3100, 1, 700), 2u);
  EXPECT_TRUE(tweensOf(*r, "openParentsMenu", "", 3000, 3900).empty());
  EXPECT_TRUE(tweensOf(*r, "promo", "", 3000, 3900).empty());
  EXPECT_EQ(inputOpened(*r, 0, 3900), (std::vector<double>{3100}));
}

// ---- "play" and the select screen ----

struct SelectCase {
  const char* name;
  const char* store;
  const char* platform;
  // How many ms the two spoken cues come before the step they belong to: with 300 the heading's
  // cue plays at 700 - 300 = 400 after the tap, with 0 right on the step.
  double soundDelay;
  // Two separate flags, because remote mode alone does not settle whether the back button shows:
  // the two Ouya cases differ in that, and in nothing but their platform.
  bool remote, backShows;
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages,
// where it would otherwise dump the struct's bytes.
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class SelectChain : public ::testing::TestWithParam<SelectCase> {};

// Follows the opening of the select screen from the tap on "play" to the moment input opens, once
// for each store and platform. The steps hang on each other: 700 ms for the logo's fade, 700 for
// the heading, 900 for the band, then the buttons. A change to one length shifts all the later
// rows.
TEST_P(SelectChain, FromPlayToItsInput) {
  const SelectCase& k = GetParam();
  RunSetup s;
  s.store = k.store;
  s.platform = k.platform;
  auto r = launch(kPlainTitle, s);
  r->runTo(3900);  // the title is in
  // Taken before the tap and used as base for the whole table. Engine time moves in runTo, so the
  // tap and everything it starts at once carry this same time.
  const double p = r->engine->getTimer();
  tap(*r, "play");
  r->runTo(p + 4000);
  const double S = k.soundDelay;
  std::vector<TweenRow> rows{
      // "play": the band goes down, the title's objects leave
      {0, "underlineGroup", "y", kUnderlineLow, 900, "outExpo", 0, kUnderlineMid},
      {0, "underlineGroup", "alpha", 1, 900, "outExpo"},
      {0, kHand, "alpha", 0, 400, "outExpo"},
      // selectAnimation1, at the end of the logo's 700 ms fade: the heading slides down
      {700, "whatDoYouWant", "x", 256, 700, "outExpo"},
      {700, "whatDoYouWant", "y", 384 / 2.5, 700, "outExpo", 0, -400},
      {700, "whatDoYouWant", "alpha", 1, 700, "outExpo"},
      // selectAnimation2: the band rises to the middle
      {1400, "underlineGroup", "y", kUnderlineMid, 900, "outExpo", 0, kUnderlineLow},
      {1400, "underlineGroup", "alpha", 1, 900, "outExpo"},
      // selectAnimation3: the buttons slide in from the left
      {2300, "selectButtons", "x", 0, 700, "outExpo", 0, -900},
      {2300, "selectButtons", "alpha", 1, 700, "outExpo", 0, 0},
  };
  // Touch runs brought in the for-parents button and the banner on the title, so both must leave.
  // In remote mode they never came; there the hand returns instead, once the buttons' slide ends
  // at 2300 + 700 = 3000. Its row holds a delay of 700, as the transition is made at 2300.
  if (!k.remote) {
    rows.push_back({0, "openParentsMenu", "x", 912, 700, "outExpo", 0, kForParentsX});
    rows.push_back({0, "openParentsMenu", "alpha", 0, 700, "outExpo", 0, 1});
    rows.push_back({0, "promo", "y", -100, 700, "outExpo"});
    rows.push_back({0, "promo", "alpha", 0, 700, "outExpo"});
  } else {
    rows.push_back({3000, kHand, "alpha", 1, 700, "outExpo", 700, 0});
  }
  // The back button starts together with the select buttons but takes 1100 ms to their 700, so it
  // is the last to finish on a touch device.
  if (k.backShows) rows.push_back({2300, "back", "alpha", 1, 1100, "outExpo", 0, 0});
  EXPECT_TRUE(startedTweens(*r, p, rows));
  EXPECT_EQ(playFades(*r, p, 0, 700), 2u) << "the logo and the arrow fade out";
  if (!k.backShows) { EXPECT_TRUE(tweensOf(*r, "back", "", p, p + 4000).empty()); }
  // Input opens at the end of the last transition. On touch that is the back button's fade, 700 +
  // 700 + 900 + 1100 = 3400 after the tap. In remote mode it is the hand's fade, 3700 after the
  // tap, also in the case where the back button shows and is done at 3400.
  const double input = p + (k.remote ? 700 + 700 + 900 + 700 + 700 : 700 + 700 + 900 + 1100);
  EXPECT_EQ(inputOpened(*r, p, p + 4000), (std::vector<double>{input}));
  // The list must match completely: the click at the tap, then the two cues moved forward by S. In
  // the Touch case they come at 400 and 2000, in the others at 700 and 2300.
  EXPECT_EQ(plays(*r, p, p + 4000), (std::vector<Play>{{p, 29, "Audio/click.mp3"},
                                                       {p + 700 - S, 18, "Audio/whatDoYouWantToPlay.mp3"},
                                                       {p + 2300 - S, 19, "Audio/colorsOrShapes.mp3"}}));
}

const SelectCase kSelectCases[] = {
    {"Touch", "Google Play", "Android", 300, false, true},
    {"ItunesCuesOnTheStep", "iTunes", "iPhone OS", 0, false, true},
    {"RemoteOnATvBox", "Ouya", "Android", 0, true, false},
    {"RemoteOnADesktopShowsBack", "Ouya", "Win", 0, true, true},
};

// The last argument turns a case into the ending of its test's name. GoogleTest accepts letters,
// digits and underscores there and needs the endings to differ, so new cases have to be named
// accordingly.
INSTANTIATE_TEST_SUITE_P(ScreenChains, SelectChain, ::testing::ValuesIn(kSelectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenChains, TheSelectScreenEasesOutItsSlides) {
  auto r = launch();
  auto& g = r->g();
  // Input is open since 3100 although the title's fades last until 3800, so this tap comes while
  // the logo and the arrow are still fading in.
  r->runTo(3200);
  const double p = r->engine->getTimer();
  tap(*r, "play");
  // A tenth into the heading's 700 ms slide down from -400.
  double f = progressAt(*r, p + 700, 70, 700);
  // The heading goes from -400 to 384 / 2.5 = 153.6, a way of 553.6. At a tenth of the time it is
  // half-way, at about -123.
  EXPECT_NEAR(g.whatDoYouWant->y, -400 + 553.6 * outExpo(f), 0.1);
  // A tenth into the buttons' 700 ms slide an ease-out has gone half the way; linear a tenth.
  f = progressAt(*r, p + 2300, 70, 700);
  EXPECT_NEAR(g.selectButtons->x, -900 + 900 * outExpo(f), 0.1);
  EXPECT_NEAR(g.selectButtons->alpha, outExpo(f), 0.001);
  // A tenth into the back button's 1100 ms fade-in.
  f = progressAt(*r, p + 2300, 110, 1100);
  EXPECT_NEAR(g.backButton->alpha, outExpo(f), 0.001);
  // A second sample of the same slide at half time, where outExpo is 0.969 and x about -28. Two
  // points on the curve fix its shape better than one.
  f = progressAt(*r, p + 2300, 350, 700);
  EXPECT_NEAR(g.selectButtons->x, -900 + 900 * outExpo(f), 0.1);
  r->runTo(p + 3400);
  // Back can be tapped once the buttons are active, which the opening reaches at p + 3400. A
  // failure here ends the test, so the closing is not measured on a screen that never took the
  // tap.
  ASSERT_TRUE(g.buttonsActive.get());
  // Back: half-way through the buttons' 700 ms slide out.
  const double b = r->engine->getTimer();
  tap(*r, "back");
  f = progressAt(*r, b, 70, 700);
  EXPECT_NEAR(g.selectButtons->x, -900 * outExpo(f), 0.1);
  EXPECT_NEAR(g.whatDoYouWant->alpha, 1 - outExpo(f), 0.001);
  EXPECT_NEAR(g.backButton->alpha, 1 - outExpo(f), 0.001);
  // Two moves of the band start at the tap, one down to 480 and one to 396.37. The one made last
  // holds, and as the band already stands at 396.37 it must not move visibly at all.
  EXPECT_NEAR(g.underlineGroup->y, kUnderlineMid, 0.001) << "the title's move of the band wins";
  // Opened again, the heading comes down from its parking place.
  r->runTo(b + 1000);
  // By b + 1000 the title has taken input again (at b + 900) and the heading has been parked (at b
  // + 700). An earlier tap would meet a closed gate or a heading still in its old place.
  const double p2 = r->engine->getTimer();
  tap(*r, "play");
  f = progressAt(*r, p2 + 700, 70, 700);
  EXPECT_NEAR(g.whatDoYouWant->y, -400 + 553.6 * outExpo(f), 0.1);
  EXPECT_NEAR(g.whatDoYouWant->alpha, outExpo(f), 0.001);
}

// The heading is parked out of sight at alpha 0 like every object off screen, so its first
// opening fades it in as every later one does.
TEST(ScreenChains, TheHeadingFadesInFromAlphaZeroAtItsFirstOpening) {
  auto r = launch();
  r->runTo(3200);
  const double p = r->engine->getTimer();
  // Read before the tap, so it shows the state the heading was created with and not something the
  // opening set.
  EXPECT_EQ(r->g().whatDoYouWant->alpha, 0);
  tap(*r, "play");
  r->runTo(p + 800);
  EXPECT_TRUE(startedTweens(*r, p, {{700, "whatDoYouWant", "alpha", 1, 700, "outExpo", 0, 0}}));
}

TEST(ScreenChains, BackFromTheSelectScreenGivesThePlainTitle) {
  auto r = launch();
  auto& g = r->g();
  r->runTo(3200);
  tap(*r, "play");
  // Runs on until input opens, waiting at most 8000 ms. A result that is not above 0 fails the
  // test here, before a tap that nothing would answer.
  ASSERT_GT(runUntilInput(*r, 8000), 0);
  const double b = r->engine->getTimer();
  tap(*r, "back");
  // One millisecond before the 700 ms fade ends the heading still has its place. Parking it sooner
  // would make it vanish in the middle of the fade, since only its alpha is meant to change until
  // then.
  r->runTo(b + 699);
  EXPECT_DOUBLE_EQ(g.whatDoYouWant->y, 384 / 2.5);
  r->runTo(b + 700);
  EXPECT_EQ(g.whatDoYouWant->y, -400) << "parked as its fade ends";
  r->runTo(b + 2000);
  EXPECT_TRUE(startedTweens(*r, b, {
                                       // closeSelectScreen
                                       {0, "underlineGroup", "y", kUnderlineLow, 900, "outExpo", 0, kUnderlineMid},
                                       {0, "selectButtons", "x", -900, 700, "outExpo", 0, 0},
                                       {0, "selectButtons", "alpha", 0, 700, "outExpo", 0, 1},
                                       {0, "whatDoYouWant", "alpha", 0, 700, "outExpo", 0, 1},
                                       {0, "back", "alpha", 0, 700, "outExpo", 0, 1},
                                       {0, kHand, "alpha", 0, 400, "outExpo"},
                                       // title, made after the close: its move of the band wins
                                       {0, "underlineGroup", "y", kUnderlineMid, 900, "outExpo"},
                                       {0, "underlineGroup", "alpha", 1, 900, "outExpo"},
                                       // titleAnimation2: the plain title, never a window
                                       {900, "openParentsMenu", "x", kForParentsX, 700, "outExpo", 0, 912},
                                       {900, "openParentsMenu", "alpha", 1, 700, "outExpo", 0, 0},
                                       {900, "promo", "y", bannerY(), 700, "outExpo", 0, -100},
                                       {900, "promo", "alpha", 1, 700, "outExpo", 0, 0},
                                   }));
  EXPECT_EQ(playFades(*r, b + 900, 1, 700), 2u);
  EXPECT_DOUBLE_EQ(g.underlineGroup->y, kUnderlineMid);
  // The range begins half a millisecond after b because b is itself the time at which
  // runUntilInput saw the gate open. That opening belongs to the select screen; the title's own
  // comes at b + 900, as the band's 900 ms end.
  EXPECT_EQ(inputOpened(*r, b + 0.5, b + 2000), (std::vector<double>{b + 900}));
  EXPECT_EQ(plays(*r, b, b + 2000), (std::vector<Play>{{b, 29, "Audio/click.mp3"}}));
  EXPECT_EQ(g.currentState.get(), "title");
}

// ---- starting a game ----

class CategoryChain : public ::testing::TestWithParam<bool> {};  // remote mode (a TV box)

// Follows a tap on "shapes" up to the game's first step. The select screen leaves at once, while
// the game waits for a 1200 ms timer, which outlasts the longest of the leaving transitions (900
// ms) and the music's fade (1000 ms).
TEST_P(CategoryChain, FromTheChoiceToTheFirstStep) {
  const bool remote = GetParam();
  RunSetup s;
  if (remote) {
    s.store = "Amazon FTV";
    s.model = "AFTMM";
  }
  auto r = launch(kPlainTitle, s);
  r->runTo(3200);
  tap(*r, "play");
  ASSERT_GT(runUntilInput(*r, 8000), 0);
  const double c = r->engine->getTimer();
  tap(*r, "shapes");
  // The title music fades by volume: half-way at 500 ms, silent and still playing at 1000.
  r->runTo(c + 500);
  // Volume changes run linearly, unlike the screen's transitions. With outExpo only about 0.03
  // would be left at half time, far outside the tolerance of 0.02 around 0.5.
  EXPECT_NEAR(r->engine->audio().getVolume(1), 0.5, 0.02);
  r->runTo(c + 1000);
  EXPECT_EQ(r->engine->audio().getVolume(1), 0);
  // At volume 0 the channel must go on playing, because leaving the game brings the music back
  // with a volume change and not with a new start.
  EXPECT_TRUE(r->engine->audio().isChannelPlaying(1));
  r->runTo(c + 1300);
  EXPECT_TRUE(startedTweens(*r, c, {
                                       {0, kHand, "alpha", 0, 400, "outExpo"},
                                       {0, "underlineGroup", "y", kUnderlineLow, 900, "outExpo"},
                                       {0, "selectButtons", "x", -900, 700, "outExpo"},
                                       {0, "selectButtons", "alpha", 0, 700, "outExpo"},
                                       {0, "whatDoYouWant", "alpha", 0, 700, "outExpo"},
                                       {0, "back", "alpha", 0, 700, "outExpo"},
                                   }));
  std::vector<TimerStart> timers{{0, "startGame", 1200}};
  // The keys of the game are attached by a timer in remote mode alone; the touch run must show no
  // timer of that name at any time.
  if (remote) timers.push_back({0, "attachGameKeys", 8800});
  EXPECT_TRUE(startedTimers(*r, c, timers));
  if (!remote) { EXPECT_TRUE(timersStarted(*r, "attachGameKeys").empty()); }
  EXPECT_TRUE(startedVolumes(*r, c, {{0, 1, 0, 1000}}));
  // The range ends 1 ms after the tap, which keeps it to the two sounds that the tap itself sets
  // off.
  EXPECT_EQ(plays(*r, c, c + 1), (std::vector<Play>{{c, 6, "Audio/shapes.mp3"}, {c, 29, "Audio/click.mp3"}}));
  const auto asks = eventsBetween(*r, "ask", c, c + 1300);
  // The size is asserted first, because asks[0] may be read only if there is an entry. Exactly one
  // question is asked, at the moment the startGame timer runs out.
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0]["t"].get<double>(), c + 1200);
}

INSTANTIATE_TEST_SUITE_P(ScreenChains, CategoryChain, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RemoteMode" : "Touch"; });

// ---- leaving a game ----

// The select screen's opening after back at `b`, counted from back.
std::vector<TweenRow> selectOpeningAfterBack() {
  // Shared by both kinds of game. The times count from back: the fade that leads over takes 700,
  // the heading another 700 (1400), the band 900 (2300), and the back button's 1100 end at 3400,
  // where both tests expect input. The heading's start values show that it was parked again while
  // the game ran.
  return {
      {700, "whatDoYouWant", "y", 384 / 2.5, 700, "outExpo", 0, -400},
      {700, "whatDoYouWant", "alpha", 1, 700, "outExpo", 0, 0},
      {1400, "underlineGroup", "y", kUnderlineMid, 900, "outExpo"},
      {2300, "selectButtons", "x", 0, 700, "outExpo", 0, -900},
      {2300, "back", "alpha", 1, 1100, "outExpo"},
  };
}

TEST(ScreenChains, LeavingAChoiceGame) {
  AppRun r;
  writeQuietSettings(r);
  const double c = chooseCategorySoon(r, "colors");
  ASSERT_GT(c, 0);
  // 1200 ms is the startGame timer seen in the category test, and 6730 ms more lead to the dealing
  // of the cards. The game is left a full second after that, when the cards stand at their home
  // places.
  const double deal = c + 1200 + 6730;
  r.runTo(deal + 1000);
  const double b = r.engine->getTimer();
  tap(r, "back");
  r.runTo(b + 3500);
  std::vector<TweenRow> rows{
      {0, "underlineGroup", "y", kUnderlineLow, 900, "outExpo"},
      {0, "underlineGroup", "alpha", 1, 900, "outExpo"},
      {0, "line8", "alpha", 0, 400, "outExpo"},
      {0, "line6", "alpha", 0, 400, "outExpo"},
      {0, "play", "alpha", 0, 700, "outExpo"},  // the logo's fade leads into the select screen
      {0, "back", "alpha", 0, 700, "outExpo"},
      {0, kHand, "alpha", 0, 400, "outExpo"},
  };
  // All six cards leave together to the left, each by 900 units, so they keep their spacing on the
  // way out.
  for (int k = 1; k <= 6; ++k) {
    rows.push_back({0, "CARD " + std::to_string(k), "x", kHome[k - 1] - 900, 400, "outExpo"});
    rows.push_back({0, "CARD " + std::to_string(k), "y", 320, 400, "outExpo"});
    rows.push_back({0, "CARD " + std::to_string(k), "alpha", 1, 400, "outExpo"});
  }
  for (auto& row : selectOpeningAfterBack()) rows.push_back(row);
  EXPECT_TRUE(startedTweens(r, b, rows));
  EXPECT_EQ(r.g().line4->alpha, 0);
  // The title music on channel 1 comes back over a full second, while channels 2 and 3 are
  // silenced in 400 ms, the time the cards need to leave.
  EXPECT_TRUE(startedVolumes(r, b, {{0, 1, 1, 1000}, {0, 2, 0, 400}, {0, 3, 0, 400}}));
  EXPECT_TRUE(startedTimers(r, b, {{0, "colorMorphTimer", 4, 256}}));
  // The hint timer has to be cancelled once, at the tap itself; left running, it could still go
  // off over the select screen.
  EXPECT_EQ(timerCancels(r, "hintTimer", b, b + 1), (std::vector<double>{b}));
  EXPECT_EQ(inputOpened(r, b, b + 3500), (std::vector<double>{b + 3400}));
  // This run's cues come 300 ms ahead of their steps, as in the Touch case: 700 - 300 = 400 for
  // the heading and 2300 - 300 = 2000 for the buttons.
  EXPECT_EQ(plays(r, b, b + 3500), (std::vector<Play>{{b, 29, "Audio/click.mp3"},
                                                      {b + 400, 18, "Audio/whatDoYouWantToPlay.mp3"},
                                                      {b + 2000, 19, "Audio/colorsOrShapes.mp3"}}));
  for (const auto& stop : eventsBetween(r, "stop", b, b + 3500))
    EXPECT_NE(stop["channel"], 1) << "the title music is never stopped";
}

TEST(ScreenChains, LeavingAChoiceGameEasesItsCardsOutAndTheMusicBack) {
  AppRun r;
  writeQuietSettings(r);
  const double c = chooseCategorySoon(r, "colors");
  ASSERT_GT(c, 0);
  r.runTo(c + 1200 + 6730 + 1000);
  // Makes sure that card 1 really stands at 58.5, as the expected curve below starts from there.
  // If it were still arriving, the sample would say nothing about the way out.
  ASSERT_DOUBLE_EQ(r.app->card(1).group->x, kHome[0]);
  const double b = r.engine->getTimer();
  tap(r, "back");
  const double f = progressAt(r, b, 40, 400);
  EXPECT_NEAR(r.app->card(1).group->x, kHome[0] - 900 * outExpo(f), 0.1);
  r.runTo(b + 500);
  // The music climbs linearly from 0 to 1 in 1000 ms, the reverse of the fade at the start of a
  // game, so half of it is back at 500 ms.
  EXPECT_NEAR(r.engine->audio().getVolume(1), 0.5, 0.02);
  r.runTo(b + 1000);
  EXPECT_EQ(r.engine->audio().getVolume(1), 1);
}

TEST(ScreenChains, LeavingAWhackGame) {
  AppRun r;
  writeQuietSettings(r);
  const double c = chooseWhackGame(r);
  ASSERT_GT(c, 0);
  // The whack game's clock starts 6300 ms after the choice; two seconds later the game is well
  // under way and its timers are running when back is tapped.
  const double clock = c + 6300;
  r.runTo(clock + 2000);
  const double b = r.engine->getTimer();
  // The target word shows in line4 and line2 by turns.
  const std::string target = r.g().altColorNumber == 1 ? "line4" : "line2";
  tap(r, "back");
  r.runTo(b + 3500);
  std::vector<TweenRow> rows{
      {0, "underlineGroup", "y", kUnderlineLow, 900, "outExpo"},
      {0, target, "alpha", 0, 600, "outExpo"},  // the target word
      {0, "line3", "alpha", 0, 600, "outExpo"},
      {0, "line5", "alpha", 0, 600, "outExpo"},
      {0, "back", "alpha", 0, 700, "outExpo"},  // its end leads into the select screen
      {0, kHand, "alpha", 0, 400, "outExpo"},
  };
  for (int k = 1; k <= 6; ++k) {
    rows.push_back({0, "CARD " + std::to_string(k), "x", kHome[k - 1] - 900, 400, "outExpo"});
    rows.push_back({0, "CARD " + std::to_string(k), "y", 320, 400, "outExpo"});
  }
  for (auto& row : selectOpeningAfterBack()) rows.push_back(row);
  EXPECT_TRUE(startedTweens(r, b, rows));
  EXPECT_TRUE(startedVolumes(r, b, {{0, 1, 1, 1000}, {0, 4, 0, 400}}));
  EXPECT_TRUE(startedTimers(r, b, {{0, "colorMorphTimer", 4, 256}}));
  // Both timers of the running game must be cancelled once and at the tap, so that neither fires
  // after the game has gone.
  for (const char* timer : {"whackGameTimer", "whackGameNoCorrectTimer"})
    EXPECT_EQ(timerCancels(r, timer, b, b + 1), (std::vector<double>{b})) << timer;
  EXPECT_EQ(inputOpened(r, b, b + 3500), (std::vector<double>{b + 3400}));
  EXPECT_EQ(plays(r, b, b + 3500), (std::vector<Play>{{b, 29, "Audio/click.mp3"},
                                                      {b + 400, 18, "Audio/whatDoYouWantToPlay.mp3"},
                                                      {b + 2000, 19, "Audio/colorsOrShapes.mp3"}}));
  // The back button's fade, not the logo's, leads into the select screen: nothing of the
  // title moves.
  EXPECT_TRUE(tweensOf(r, "play", "", b, b + 3500).empty());
}

// ---- the parents' menu, through the gate ----

// Enters the asked digits on the open gate.
void enterGateDigits(AppRun& r, bool right) {
  auto& g = r.g();
  // A copy, so that spoiling a digit below leaves the gate's own numbers as they are.
  std::array<int, 3> digits = g.gateRandomNumbers;
  // Adds one to the last digit and wraps 9 round to 0, so the entry is wrong whatever digits were
  // asked, and wrong in the last place alone: 4 7 9 becomes 4 7 0.
  if (!right) digits[2] = (digits[2] + 1) % 10;
  // Finds the button by its name, the digit as text, and taps at its position. A button's x counts
  // from the gate's group, so the group's x is added. The three taps happen without engine time
  // passing; a digit asked twice taps the same button twice.
  for (int d : digits)
    for (const auto& button : g.gateNumberButtons)
      if (button->name == std::to_string(d)) r.engine->input().tap(button->x + g.parentalGateGroup->x, button->y);
}

TEST(ScreenChains, ParentsMenuInAndOut) {
  auto r = launch();
  auto& g = r->g();
  r->runTo(3900);
  const double o = r->engine->getTimer();
  tap(*r, "openParentsMenu");
  // 50 ms into the gate's fade-in of 1100 ms: digits are taken from a gate that is still
  // appearing.
  r->runTo(o + 50);
  enterGateDigits(*r, true);
  const double q = r->engine->getTimer();
  // The right entry starts a 500 ms timer, and the parents' menu opens when it ends. q equals o +
  // 50, since entering the digits takes no engine time.
  const double s = q + 500;  // goToScene
  double f = progressAt(*r, s, 70, 700);
  EXPECT_NEAR(g.parentsMenuGroup->x, 712 * (1 - outExpo(f)), 0.1);
  EXPECT_NEAR(g.stripes->alpha, outExpo(f), 0.001);
  EXPECT_NEAR(g.stripes2->alpha, outExpo(f), 0.001);
  r->runTo(s + 1500);
  EXPECT_TRUE(startedTweens(*r, o, {
                                       {0, "gateExit", "alpha", 1, 1100, "outExpo", 0, 0},
                                       {0, "parentalGateGroup", "alpha", 1, 1100, "outExpo", 0, 0},
                                   }));
  EXPECT_TRUE(startedTweens(*r, q, {
                                       {0, "gateExit", "alpha", 0, 1100, "outExpo"},
                                       {0, "parentalGateGroup", "alpha", 0, 1100, "outExpo"},
                                   }));
  EXPECT_TRUE(startedTimers(*r, q, {{0, "goToScene", 500}}));
  EXPECT_TRUE(startedTweens(*r, s, {
                                       {0, "openParentsMenu", "x", 912, 700, "outExpo"},
                                       {0, "openParentsMenu", "alpha", 0, 700, "outExpo"},
                                       {0, "stripes", "alpha", 1, 700, "outExpo", 0, 0},
                                       {0, "stripes2", "alpha", 1, 700, "outExpo", 0, 0},
                                       {0, "parentsMenuGroup", "x", 0, 700, "outExpo", 0, 712},
                                       {0, "parentsMenuGroup", "alpha", 1, 700, "outExpo", 0, 0},
                                       {0, "underlineGroup", "y", kUnderlineLow, 700, "outExpo"},
                                       {0, "promo", "y", -100, 700, "outExpo"},
                                       {0, "promo", "alpha", 0, 700, "outExpo"},
                                       {350, "back", "alpha", 1, 1100, "outExpo", 0, 0},
                                   }));
  EXPECT_EQ(playFades(*r, s, 0, 700), 2u) << "the logo fades and closeMenu fades the arrow";
  EXPECT_TRUE(startedTimers(*r, s, {{0, "updateBottomMenuButtons", 350}}));
  // Input opens when the back button is in: 350 ms until its fade starts plus 1100 ms of fading
  // make 1450 after the scene change.
  EXPECT_EQ(inputOpened(*r, q, s + 1500), (std::vector<double>{s + 1450}));
  EXPECT_EQ(g.currentState.get(), "parentsMenu");
  EXPECT_EQ(plays(*r, o, s + 1500),
            (std::vector<Play>{{o, 29, "Audio/click.mp3"},
                               {o + 50, 8, "Audio/click.mp3"},
                               {o + 50, 8, "Audio/click.mp3"},
                               {o + 50, 8, "Audio/click.mp3"},
                               {o + 50, 10, "Audio/xyloUp.mp3"}}));

  // Back to the title.
  const double b = r->engine->getTimer();
  tap(*r, "back");
  f = progressAt(*r, b, 70, 700);
  EXPECT_NEAR(g.stripes->alpha, 1 - outExpo(f), 0.001);
  EXPECT_NEAR(g.parentsMenuGroup->x, 712 * outExpo(f), 0.1);
  // The way back gives the for-parents button 1100 ms where the title's normal entry gives it 700,
  // so a tenth is 110 ms here.
  f = progressAt(*r, b, 110, 1100);
  EXPECT_NEAR(g.forParentsButton->x, 912 + (kForParentsX - 912) * outExpo(f), 0.1);
  r->runTo(b + 1700);
  EXPECT_TRUE(startedTweens(*r, b, {
                                       {0, "promo", "y", bannerY(), 700, "outExpo"},
                                       {0, "promo", "alpha", 1, 700, "outExpo"},
                                       {0, "stripes", "alpha", 0, 700, "outExpo", 0, 1},
                                       {0, "stripes2", "alpha", 0, 700, "outExpo", 0, 1},
                                       {0, "play", "alpha", 1, 900, "outExpo"},
                                       {0, "openParentsMenu", "x", kForParentsX, 1100, "outExpo", 0, 912},
                                       {0, "openParentsMenu", "alpha", 1, 1100, "outExpo"},
                                       {0, "back", "alpha", 0, 700, "outExpo", 0, 1},
                                       {0, "parentsMenuGroup", "x", 712, 700, "outExpo", 0, 0},
                                       {0, "parentsMenuGroup", "alpha", 0, 700, "outExpo", 0, 1},
                                       {0, "underlineGroup", "y", kUnderlineMid, 900, "outExpo"},
                                   }));
  // Input opens as the logo's 900 ms fade ends, 200 ms before the for-parents button has finished
  // its slide.
  EXPECT_EQ(inputOpened(*r, b, b + 1700), (std::vector<double>{b + 900}));
  EXPECT_EQ(plays(*r, b, b + 1700), (std::vector<Play>{{b, 29, "Audio/click.mp3"}}));
  EXPECT_EQ(g.currentState.get(), "title");
}

// Uses the same saved settings as the touch runs, with promotion enabled; the platform is what
// differs. "stripes" must come in as usual while "stripes2" gets no transition at all.
TEST(ScreenChains, WithoutPromotionTheParentsMenuKeepsItsLowerBandAway) {
  RunSetup s;
  s.platform = "Win";
  auto r = launch(kPlainTitle, s);
  r->runTo(3900);
  r->engine->input().tap(r->g().forParentsButton->x, r->g().forParentsButton->y);
  r->runTo(r->engine->getTimer() + 50);
  enterGateDigits(*r, true);
  const double s2 = r->engine->getTimer() + 500;
  r->runTo(s2 + 1500);
  EXPECT_TRUE(startedTweens(*r, s2, {{0, "stripes", "alpha", 1, 700, "outExpo", 0, 0}}));
  EXPECT_TRUE(tweensOf(*r, "stripes2", "", s2, s2 + 1500).empty());
  EXPECT_EQ(r->g().currentState.get(), "parentsMenu");
}

// ---- the gate: a wrong entry, and leaving it ----

TEST(ScreenChains, TheGatesShakeAndExit) {
  auto r = launch();
  auto& g = r->g();
  r->runTo(3900);
  tap(*r, "openParentsMenu");
  // The gate's fade-in lasts 1100 ms. Waiting for its end lets the shake start from x 0 and,
  // later, the exit from alpha 1, the start values that the tables give.
  r->runTo(r->engine->getTimer() + 1200);  // the gate stands
  enterGateDigits(*r, false);
  const double w = r->engine->getTimer();
  // The first swing to the right begins 40 ms after the wrong entry, when the short move to -5 is
  // done. The sample is asked for a tenth into its 70 ms; the next frame is at most some 17 ms
  // further on, so it still falls within this swing.
  const double f = progressAt(*r, w + 40, 7, 70);
  EXPECT_NEAR(g.parentalGateGroup->x, -5 + 10 * outExpo(f), 0.01) << "in the first swing to the right";
  // The digits stay readable through the whole shake. They are cleared at 740 + 40 = 780, together
  // with the end of the last move, so 779 must still show them.
  r->runTo(w + 779);
  EXPECT_FALSE(g.gateNumbers[0]->text().empty());
  r->runTo(w + 780);
  EXPECT_TRUE(g.gateNumbers[0]->text().empty());
  r->runTo(w + 800);
  std::vector<TweenRow> rows{{0, "parentalGateGroup", "x", -5, 40, "outExpo", 0, 0}};
  for (int swing = 0; swing < 5; ++swing) {  // five swings to +5 and back, 70 ms each way
    // The opening move takes 40 ms and a swing there and back 140. The fifth starts at 40 + 560 =
    // 600, turns at 670 and ends at 740, where the closing move to 0 takes over.
    rows.push_back({40.0 + 140 * swing, "parentalGateGroup", "x", 5, 70, "outExpo", 0, -5});
    rows.push_back({110.0 + 140 * swing, "parentalGateGroup", "x", -5, 70, "outExpo", 0, 5});
  }
  rows.push_back({740, "parentalGateGroup", "x", 0, 40, "outExpo", 0, -5});
  EXPECT_TRUE(startedTweens(*r, w, rows));
  // One opening move, ten swing moves and one closing move make 12. The count shows that no
  // further move of x was started.
  EXPECT_EQ(tweensOf(*r, "parentalGateGroup", "x", w, w + 800).size(), 12u);
  EXPECT_TRUE(startedTimers(*r, w, {{740, "gateClearTimer", 40}}));
  // Limited to channel 10: the clicks of the three digits come at the same moment on channel 8 and
  // don't belong to the answer.
  EXPECT_EQ(plays(*r, w, w + 1, 10), (std::vector<Play>{{w, 10, "Audio/bwip.mp3"}}));

  // A touch outside the frame leaves it.
  const double x = r->engine->getTimer();
  // A point 141 units to the right of the screen's middle. The state must be "title" at once,
  // before any time passes, while the gate goes on fading for 1100 ms and input returns after 400.
  r->engine->input().tap(g.halfW + 141, g.halfH);
  EXPECT_EQ(g.currentState.get(), "title");
  const double fx = progressAt(*r, x, 110, 1100);
  EXPECT_NEAR(g.parentalGateGroup->alpha, 1 - outExpo(fx), 0.001);
  r->runTo(x + 1200);
  EXPECT_TRUE(startedTweens(*r, x, {
                                       {0, "gateExit", "alpha", 0, 1100, "outExpo", 0, 1},
                                       {0, "parentalGateGroup", "alpha", 0, 1100, "outExpo", 0, 1},
                                   }));
  EXPECT_TRUE(startedTimers(*r, x, {{0, "makeButtonsActive", 400}}));
  EXPECT_EQ(inputOpened(*r, x, x + 1200), (std::vector<double>{x + 400}));
  EXPECT_EQ(plays(*r, x, x + 1200), (std::vector<Play>{{x, 8, "Audio/click.mp3"}}));
}

// ---- the start-up windows ----

constexpr const char* kRateStart =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 4, "showPopupAt": 0,
        "showPromoUpfront": false})";
// The stored number counts the starts before this one, so 0 makes this the first start and the 4
// above makes that one the fifth. The key showPromoUpfront is left out here, and this start opens
// the promotion window.
constexpr const char* kPromoStart =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 0, "showPopupAt": 0})";

// One start-up window: the saved settings that bring it up, the name its group has in the trace,
// the name of the timer that opens it, and the value currentState takes while it is open.
struct WindowCase {
  const char* name;
  const char* saved;
  const char* group;
  const char* opener;
  const char* state;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowChain : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowChain, OpensOverTheTitleAndClosesToThePlainTitle) {
  const WindowCase& k = GetParam();
  auto r = launch(k.saved);
  auto& g = r->g();
  // The window opens 500 ms after the title's second step at 3100 and fades in for 1100 ms, so
  // input opens at 4700 and the run is past it here.
  r->runTo(4800);
  EXPECT_TRUE(startedTimers(*r, 3100, {{0, k.opener, 500}}));
  EXPECT_TRUE(startedTweens(*r, 3100, {{500, k.group, "alpha", 1, 1100, "outExpo", 0, 0}}));
  EXPECT_EQ(playFades(*r, 3100, 1, 700), 0u) << "the logo and the arrow wait for the window";
  EXPECT_EQ(inputOpened(*r, 0, 4800), (std::vector<double>{4700}));
  EXPECT_EQ(g.currentState.get(), k.state);
  // Closed by a touch outside it.
  const double x = r->engine->getTimer();
  r->engine->input().tap(20, 20);
  EXPECT_EQ(g.currentState.get(), "title");
  // The case holds names, as the trace does; to read the alpha the object itself is needed, so the
  // name is matched to one of the two groups.
  const auto window = std::string(k.group) == "rateUpfrontGroup" ? g.rateUpfrontGroup : g.promoUpfrontGroup;
  const double f = progressAt(*r, x, 40, 400);
  EXPECT_NEAR(window->alpha, 1 - outExpo(f), 0.001);
  r->runTo(x + 800);
  EXPECT_TRUE(startedTweens(*r, x, {{0, k.group, "alpha", 0, 400, "outExpo", 0, 1}}));
  EXPECT_EQ(playFades(*r, x, 1, 700), 2u) << "the logo and the arrow come with the close";
  EXPECT_TRUE(startedTimers(*r, x, {{0, "makeButtonsActive", 100}}));
  // Input returns 100 ms after the touch, while the window is still fading out for 400 ms.
  EXPECT_EQ(inputOpened(*r, x, x + 800), (std::vector<double>{x + 100}));
  EXPECT_EQ(plays(*r, x, x + 800), (std::vector<Play>{{x, 8, "Audio/click.mp3"}}));
  EXPECT_TRUE(r->engine->hasFrameListener("playArrowFloat"));
}

const WindowCase kWindowCases[] = {
    {"Rate", kRateStart, "rateUpfrontGroup", "openRateUpfront", "RateMenu"},
    {"Promotion", kPromoStart, "promoUpfrontGroup", "openPromoUpfront", "PromoMenu"},
};

INSTANTIATE_TEST_SUITE_P(ScreenChains, WindowChain, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenChains, ThePromotionVideoStartsWithTheWindowAndDropsItsCover) {
  auto r = launch(kPromoStart);
  r->runTo(4800);
  // Counted from 3600, when the window starts to open. The video begins once the 1100 ms fade-in
  // is done, at 4700, and the timer for its cover is set at that moment and ends at 5700.
  EXPECT_TRUE(startedTimers(*r, 3600, {{0, "playPromoVideo", 1100}, {1100, "hideVideoCover", 1000}}));
  ASSERT_TRUE(r->g().promoVideo);
  EXPECT_TRUE(r->g().promoVideo->isPlaying());
  // The cover goes in one step and not by a fade: fully there at 5699 and gone at 5700.
  r->runTo(5699);
  EXPECT_EQ(r->g().vidImage->alpha, 1);
  r->runTo(5700);
  EXPECT_EQ(r->g().vidImage->alpha, 0);
}

// ---- the kit and the remote key module ----

TEST(ScreenChains, KitAndRemoteKeyTimers) {
  RunSetup s;
  s.vantleID = "none";
  auto r = launch(kPlainTitle, s);
  r->runTo(1200);
  // Key "none" ends at once; the callback waits out the 1100 ms minimum.
  EXPECT_TRUE(startedTimers(*r, 0, {{0, "vantleTimeOut", 10000}, {0, "initializeCallback", 1100}}));
  // A second, separate run with its own settings, for the store whose remote keys are handled by
  // the native key timer.
  RunSetup tv;
  tv.store = "Amazon FTV";
  auto t = launch(kPlainTitle, tv);
  t->runTo(200);
  EXPECT_TRUE(startedTimers(*t, 0, {{0, "onNativeKey", 100}}));
}

}  // namespace
