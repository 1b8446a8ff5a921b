#pragma once
// Scenario tests of the game: a fresh app on a fresh engine with the built content, its own
// documents folder, an in-memory trace and a fixed wall clock.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/driver.hpp"
#include "engine/engine.hpp"
#include "start/app.hpp"
#include "test_support.hpp"

namespace app_testing {

struct RunSetup {
  std::string platform = "Linux";
  std::string store = "Google Play";
  std::string model = "Test PC";
  std::string environment = "simulator";
  std::string country = "US";
  int screenWidth = 1024, screenHeight = 768;
  // A loopback port where nothing listens: the kit fails fast unless a test gives a server.
  std::string promoServer = "http://127.0.0.1:9";
  std::optional<std::string> bundleID, vantleID;
  std::optional<std::filesystem::path> documents;  // default: a fresh scratch folder
  std::optional<std::filesystem::path> resources;  // default: the build's content
  std::int64_t epoch = 1767225600;
};

class AppRun {
 public:
  explicit AppRun(RunSetup s = {});
  ~AppRun();

  testing_support::TempDir scratch;
  std::filesystem::path documents;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<zintara::App> app;

  zintara::Globals& g() { return app->g; }
  void start() { app->runStartScript(); }
  // Runs to an engine time in ms (paced to the real clock while a request is out).
  void runTo(double ms) { engine::runUntil(*engine, engine::msToMicros(ms)); }
  // Trace events of one kind.
  std::vector<engine::Trace::Fields> events(const std::string& ev) const;
  // Engine ms of the first event of a kind, or -1.
  double firstTime(const std::string& ev) const;
};

// ---- playing through the real road ----

// Saved settings that open no start-up window, with the sound and music switches as given.
void writeQuietSettings(AppRun& r, bool sounds = true, bool music = true);
// Taps (began, then ended) the centre of the topmost shown object of that name; false when
// none is shown.
bool tapNamed(AppRun& r, const std::string& name);
// Taps the object of that name once the screen `state` takes input and the object shows,
// looking every 10 ms from `from` to `limit`. Returns the engine ms of the tap, or -1.
double tapWhenOpen(AppRun& r, const std::string& state, const std::string& name, double from, double limit);
// Starts the app (its settings written first when none are there), taps "play" as soon as the
// title takes input and its play logo shows (3200 ms), and the category button ("colors" or
// "shapes") as soon as the select screen takes input (3400 ms later on a touch device).
// Returns the engine ms of the choice, or -1 when a screen never took the tap.
double chooseCategory(AppRun& r, const std::string& category);
// Makes the next question ask `item`: swaps it into the sequence position that the next
// `startGame` takes, so that the chosen sequence still holds every item once.
void askNext(AppRun& r, int item);
// Chooses the category, sets the difficulty and makes the first question ask `item`. Returns
// the engine ms of that question's `startGame`, or -1 when the road failed.
double setUpFirstQuestion(AppRun& r, const std::string& category, int item, int level = 3);
// Taps answer card k (1 to 6) at its centre; false when it is not shown.
bool tapCard(AppRun& r, int k);
// The card numbers, in card order, of the cards not yet picked whose `correct` is as given.
std::vector<int> unpickedCards(AppRun& r, bool correct);
// Trace events of one kind with from <= t < to.
std::vector<engine::Trace::Fields> eventsBetween(const AppRun& r, const std::string& ev, double from, double to);
// The last of them; throws (failing the test, where .back() would crash it) when there is none.
engine::Trace::Fields last(const std::vector<engine::Trace::Fields>& events);

// Starts the app like chooseCategory, tapping "play" 100 ms after the title takes input and
// the category in the very millisecond the select screen takes it (also in remote mode).
// Returns the engine ms of the choice; throws (failing the test) when it cannot choose.
double chooseCategorySoon(AppRun& r, const std::string& category);
// The same, with the run set so that the category opens with the whack game.
double chooseWhackGame(AppRun& r, const std::string& category = "colors");
// A sound started on a channel, as the trace tells it.
struct Play {
  double t;
  int channel;
  std::string file;
  bool operator==(const Play&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Play& p);
// The sounds started with from <= t < to, on one channel or (0) on all.
std::vector<Play> plays(const AppRun& r, double from, double to, int channel = 0);
// Whack game: the card numbers, in card order, of the live cards whose picture is a right
// answer (correct true) or a wrong one.
std::vector<int> liveCards(AppRun& r, bool correct);
// Whack game: taps every live card whose picture is a right answer; returns how many.
int hitAllRight(AppRun& r);
// Runs on, a millisecond at a time, until the input gate is open (at most to `limitMs`);
// returns the engine ms it opened at, or -1.
double runUntilInput(AppRun& r, double limitMs);
// Runs on until `n` more frames have run (frames come every 1/60 s of engine time).
void runFrames(AppRun& r, int n);
// Taps a digit button of the open parental gate where it stands now (a shake moves the gate).
void tapGateDigit(AppRun& r, int digit);

// ---- the trace's animation rows (engine/trace.hpp): what a chain started, and when ----
//
// A screen's chain is pinned as one table of literal rows, each relative to a base time:
//   EXPECT_TRUE(startedTweens(r, ask, {{500, "line1", "alpha", 1, 500, "outExpo"}, ...}));
//   EXPECT_TRUE(startedTimers(r, ask, {{0, "startGameTimer", 500}, ...}));
// Objects are named as the trace names them: their name ("CARD 3", "line4", "back"), else their
// picture ("Images/UI/cardCircle.png", with `in` the card's name).

inline constexpr double kForever = 1e12;
inline const double kAny = std::numeric_limits<double>::quiet_NaN();

// One property of one transition, as it started (its delay over).
struct Tween {
  double t;
  std::string name, in, prop;
  double from, to, ms, delay;
  std::string ease;
};
std::ostream& operator<<(std::ostream& o, const Tween& w);
// Transitions that started with from <= t < to.
std::vector<Tween> tweens(const AppRun& r, double from = 0, double to = kForever);
// Those of one object (and one property, unless empty).
std::vector<Tween> tweensOf(const AppRun& r, const std::string& name, const std::string& prop = "", double from = 0,
                            double to = kForever);

// A row of a table: started at base + t (within 0.5 ms) on that object and property, with that
// target, duration (ms), easing and delay; `from` and `in` are compared when given.
struct TweenRow {
  double t;
  std::string name, prop;
  double to, ms;
  std::string ease;
  double delay = 0;
  double from = kAny;
  std::string in = "";
};
std::ostream& operator<<(std::ostream& o, const TweenRow& w);
// Every row must match a started transition (others may have started too); a failure lists
// each row that did not, with what did start on that object and property.
testing::AssertionResult startedTweens(const AppRun& r, double base, const std::vector<TweenRow>& rows);

// A labelled timer as it started: its period and, for a repeating one, its tick count.
struct TimerStart {
  double t;
  std::string label;
  double ms;
  int count = 0;
};
std::ostream& operator<<(std::ostream& o, const TimerStart& w);
std::vector<TimerStart> timersStarted(const AppRun& r, const std::string& label = "", double from = 0,
                                      double to = kForever);
// Every row (t relative to base) must match a started timer of that label, period and count.
testing::AssertionResult startedTimers(const AppRun& r, double base, const std::vector<TimerStart>& rows);
// Engine ms at which a labelled timer was cancelled while pending.
std::vector<double> timerCancels(const AppRun& r, const std::string& label, double from = 0, double to = kForever);

// A choice question's times, from its `startGame`.
inline constexpr double kAskAfterChoice = 1200;  // the first question after a category choice
inline constexpr double kDealAfterAsk = 6730;
inline constexpr double kInputAfterAsk = 7230;
inline constexpr double kNextAskAfterLastPick = 1400;

}  // namespace app_testing
