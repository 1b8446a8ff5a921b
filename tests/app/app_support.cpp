/*
 * Plays the game from a test by moving engine time, tapping objects by name and reading back what
 * the engine's trace recorded. An AppRun owns both engine and app. A scenario first writes
 * settings, then starts the app, chooses a category, may rig the coming question, and runs time
 * on. The readers filter the trace into plays, tweens and timers by time window, and startedTweens
 * and startedTimers hold tables of expected rows against it through matchRows.
 */
#include "app_support.hpp"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace app_testing {

AppRun::AppRun(RunSetup s) {
  documents = s.documents ? *s.documents : scratch / "documents";
  engine::EngineConfig c;
  c.resourceDir = s.resources ? *s.resources : testing_support::builtResources();
  c.documentsDir = documents;
  c.screenWidth = s.screenWidth;
  c.screenHeight = s.screenHeight;
  c.epoch = s.epoch;
  // The readers below all work from the trace, so a run without it would leave them nothing to
  // find.
  c.captureTrace = true;
  c.traceAnimations = true;
  c.system.platformName = s.platform;
  c.system.model = s.model;
  c.system.environment = s.environment;
  c.system.country = s.country;
  engine = engine::makeEngine(c);
  zintara::AppOptions o;
  o.version.appStore = s.store;
  if (s.bundleID) o.version.bundleID = *s.bundleID;
  if (s.vantleID) o.version.vantleID = *s.vantleID;
  o.promoServer = s.promoServer;
  app = std::make_unique<zintara::App>(*engine, o);
}

// The app was built on a reference to the engine, so it must go first. The scratch folder is a
// member and is destroyed after this body, so it outlives both.
AppRun::~AppRun() {
  app.reset();
  engine.reset();
}

// Copies the rows, so a result stays valid after the trace is cleared.
std::vector<engine::Trace::Fields> AppRun::events(const std::string& ev) const {
  std::vector<engine::Trace::Fields> out;
  for (const auto& e : engine->trace().events())
    if (e["ev"] == ev) out.push_back(e);
  return out;
}

double AppRun::firstTime(const std::string& ev) const {
  for (const auto& e : engine->trace().events())
    if (e["ev"] == ev) return e["t"].get<double>();
  return -1;
}

void writeQuietSettings(AppRun& r, bool sounds, bool music) {
  engine::Json saved = engine::Json::object();
  saved["enableSounds"] = sounds;
  saved["enableMusic"] = music;
  saved["enablePromo"] = false;
  saved["appOpenNum"] = 3;
  saved["showPopupAt"] = 0;
  testing_support::writeText(r.documents / "savedData.txt", saved.dump());
}

// Gives false both when no object is found and when the one found has no bounds. The tap goes to a
// point, so true means that a tap was sent, not that the object acted on it.
bool tapNamed(AppRun& r, const std::string& name) {
  auto obj = r.engine->display().findByName(name);
  auto box = obj ? obj->contentBounds() : std::nullopt;
  if (!box) return false;
  const engine::Point c = box->center();
  r.engine->input().tap(c.x, c.y);
  return true;
}

// Times are absolute engine ms and both ends are looked at: from 3200 to 8000 it checks 3200, 3210
// and so on up to 8000, so a screen that opens at 3204 is tapped at 3210. The tap comes last in
// the condition, so nothing is tapped while the gate is shut or another screen is current.
double tapWhenOpen(AppRun& r, const std::string& state, const std::string& name, double from, double limit) {
  for (double t = from; t <= limit; t += 10) {
    r.runTo(t);
    if (r.g().buttonsActive && r.g().currentState.get() == state && tapNamed(r, name)) return t;
  }
  return -1;
}

double chooseCategory(AppRun& r, const std::string& category) {
  // Settings that a test wrote beforehand are kept. They have to be on disk before the start
  // script runs.
  if (!std::filesystem::exists(r.documents / "savedData.txt")) writeQuietSettings(r);
  r.start();
  const double played = tapWhenOpen(r, "title", "play", 3200, 8000);
  if (played < 0) return -1;
  // The window counts from the tap on play: played at 3200, the category is looked for from 6600
  // to 11200.
  return tapWhenOpen(r, "select", category, played + 3400, played + 8000);
}

void askNext(AppRun& r, int item) {
  auto& g = r.g();
  auto& seq = *g.itemSequence;
  // A position at or past the category's size wraps to 0. With the sequence 4, 7, 2, 9, position 0
  // and item 2, the swap gives 2, 7, 4, 9. When the item sits before the position, the loop meets
  // it again there and swaps it with itself, which changes nothing. An item that is not in the
  // sequence leaves the order alone, without an error.
  const std::size_t next = g.nextItem >= g.categoryNumber ? 0 : static_cast<std::size_t>(g.nextItem);
  for (auto& entry : seq)
    if (entry == item) std::swap(entry, seq.at(next));
}

// Level and item are set right after the category tap, with no engine time run in between, so they
// are in place before the question starts. The result is computed, not run to: a choice at 6600
// gives 7800 while the engine still stands at 6600.
double setUpFirstQuestion(AppRun& r, const std::string& category, int item, int level) {
  const double chosen = chooseCategory(r, category);
  if (chosen < 0) return -1;
  r.g().choiceNumberToShow = level;
  askNext(r, item);
  return chosen + kAskAfterChoice;
}

bool tapCard(AppRun& r, int k) { return tapNamed(r, "CARD " + std::to_string(k)); }

// Goes by the cards' flags alone and does not ask whether a card is shown or touchable, as
// liveCards does.
std::vector<int> unpickedCards(AppRun& r, bool correct) {
  std::vector<int> out;
  for (int k = 1; k <= 6; ++k) {
    const auto& c = r.app->card(k);
    if (!c.selected && c.correct == correct) out.push_back(k);
  }
  return out;
}

std::vector<engine::Trace::Fields> eventsBetween(const AppRun& r, const std::string& ev, double from, double to) {
  std::vector<engine::Trace::Fields> out;
  for (const auto& e : r.events(ev)) {
    const double t = e["t"].get<double>();
    // The end is left out so that adjoining windows never share an event: one at 500 belongs to
    // 500-600, not to 400-500.
    if (t >= from && t < to) out.push_back(e);
  }
  return out;
}

// Returns a copy, so the list passed in may be a temporary.
engine::Trace::Fields last(const std::vector<engine::Trace::Fields>& events) {
  if (events.empty()) throw std::runtime_error("no such event in the trace");
  return events.back();
}

double chooseCategorySoon(AppRun& r, const std::string& category) {
  if (!std::filesystem::exists(r.documents / "savedData.txt")) writeQuietSettings(r);
  r.start();
  // A game that never gets there fails the test here: the callers go on to read the cards
  // and the sets of a game that would not be there.
  const double title = runUntilInput(r, 12000);
  if (title < 0) throw std::runtime_error("the title never took input");
  r.runTo(title + 100);
  if (!tapNamed(r, "play")) throw std::runtime_error("no play button to tap on the title");
  // The wait ends at once if the gate is open, so it relies on the tap on play having shut it. The
  // limit counts from the title's opening, not from the tap: title at 3000, play at 3100, limit
  // 8000.
  if (runUntilInput(r, title + 5000) < 0 || !tapNamed(r, category))
    throw std::runtime_error("the select screen never took the category " + category);
  return r.engine->getTimer();
}

double chooseWhackGame(AppRun& r, const std::string& category) {
  const double chosen = chooseCategorySoon(r, category);
  r.g().gameType = "whack";
  return chosen;
}

std::ostream& operator<<(std::ostream& o, const Play& p) { return o << p.t << " ch" << p.channel << " " << p.file; }

// Channel 0 stands for all channels here, so sounds of the system player, which the trace also
// records as channel 0, come mixed with the rest and cannot be asked for alone.
std::vector<Play> plays(const AppRun& r, double from, double to, int channel) {
  std::vector<Play> out;
  for (const auto& e : eventsBetween(r, "play", from, to))
    if (channel == 0 || e["channel"] == channel)
      out.push_back({e["t"].get<double>(), e["channel"].get<int>(), e["file"].get<std::string>()});
  return out;
}

std::vector<int> liveCards(AppRun& r, bool correct) {
  std::vector<int> out;
  for (int k = 1; k <= 6; ++k) {
    const auto& c = r.app->card(k);
    // Asks the app to judge the card now instead of reading its stored `correct` flag.
    if (c.touchable && r.app->checkAnswer(c) == correct) out.push_back(k);
  }
  return out;
}

int hitAllRight(AppRun& r) {
  int n = 0;
  // The list is taken once, before the first tap, so a card that becomes live during the tapping
  // is not hit.
  for (int k : liveCards(r, true)) n += tapCard(r, k) ? 1 : 0;
  return n;
}

double runUntilInput(AppRun& r, double limitMs) {
  // The gate is checked before the limit: if it is already open, the current time comes back
  // without running anything, even past the limit.
  while (!r.g().buttonsActive.get()) {
    if (r.engine->getTimer() >= limitMs) return -1;
    r.runTo(r.engine->getTimer() + 1);
  }
  return r.engine->getTimer();
}

// Steps of 1 ms are far shorter than a frame, so the run stops within a millisecond of the last
// frame wanted. With n at 0 or below it returns at once.
void runFrames(AppRun& r, int n) {
  const std::int64_t target = r.engine->frameCount() + n;
  while (r.engine->frameCount() < target) r.runTo(r.engine->getTimer() + 1);
}

void tapGateDigit(AppRun& r, int digit) {
  auto& g = r.g();
  for (const auto& b : g.gateNumberButtons)
    if (b->name == std::to_string(digit)) {
      // Button positions are relative to the gate's group: a button at x 40 in a group at x 500 is
      // tapped at 540.
      r.engine->input().tap(b->x + g.parentalGateGroup->x, b->y + g.parentalGateGroup->y);
      return;
    }
  ADD_FAILURE() << "no gate button " << digit;
}

// ---- the trace's animation rows ----

namespace {

// The tolerance scales with the expected value b but never drops below 0.001: 0.5 allows 0.001,
// while 6730 allows 6.73. A NaN is near nothing, so callers test for it first.
bool near(double a, double b) { return std::abs(a - b) <= 1e-3 * std::max(1.0, std::abs(b)); }

// A double streamed straight into a gtest message prints with 17 digits, 0.1 as
// 0.10000000000000001; a plain stream keeps it short.
std::string show(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

}  // namespace

std::ostream& operator<<(std::ostream& o, const Tween& w) {
  o << "t " << w.t << " " << w.name;
  if (!w.in.empty()) o << " in " << w.in;
  return o << " " << w.prop << " " << w.from << " -> " << w.to << " over " << w.ms << " " << w.ease << " delay "
           << w.delay;
}

std::ostream& operator<<(std::ostream& o, const TweenRow& w) {
  o << "t " << w.t << " " << w.name;
  if (!w.in.empty()) o << " in " << w.in;
  o << " " << w.prop;
  if (!std::isnan(w.from)) o << " " << w.from;
  return o << " -> " << w.to << " over " << w.ms << " " << w.ease << " delay " << w.delay;
}

std::vector<Tween> tweens(const AppRun& r, double from, double to) {
  std::vector<Tween> out;
  // The values must follow the order of Tween's fields. Four doubles stand side by side, so a
  // swapped pair would still compile.
  for (const auto& e : eventsBetween(r, "tween", from, to))
    out.push_back({e["t"].get<double>(), e["name"].get<std::string>(), e.value("in", std::string()),
                   e["prop"].get<std::string>(), e["from"].get<double>(), e["to"].get<double>(), e["ms"].get<double>(),
                   e["delay"].get<double>(), e["ease"].get<std::string>()});
  return out;
}

std::vector<Tween> tweensOf(const AppRun& r, const std::string& name, const std::string& prop, double from, double to) {
  std::vector<Tween> out;
  for (auto& w : tweens(r, from, to))
    if (w.name == name && (prop.empty() || w.prop == prop)) out.push_back(w);
  return out;
}

// Matches each row of a table against what started: `same` says whether a started entry is
// of the row's object (or label), `match` whether it is the row's in full.
template <class Row, class Started, class Same, class Match>
testing::AssertionResult matchRows(const char* what, double base, const std::vector<Row>& rows,
                                   const std::vector<Started>& all, Same same, Match match) {
  std::ostringstream bad;
  int failures = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& want = rows[i];
    std::vector<const Started*> alike;
    bool found = false;
    for (const auto& w : all) {
      if (!same(w, want)) continue;
      alike.push_back(&w);
      // With base 7800 and a row at 500, starts from 8299.5 to 8300.5 count. Entries are not used
      // up by a match, so two equal rows can both be met by one start.
      found = found || (std::abs(w.t - (base + want.t)) <= 0.5 && match(w, want));
    }
    if (found) continue;
    ++failures;
    bad << "\n  row " << i + 1 << " (" << want << ", at " << base + want.t << ") did not start;";
    if (alike.empty()) bad << " nothing of that " << what << " started";
    for (std::size_t k = 0; k < alike.size() && k < 8; ++k) bad << "\n      started: " << *alike[k];
    if (alike.size() > 8) bad << "\n      ... and " << alike.size() - 8 << " more";
  }
  if (failures == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << failures << " of " << rows.size() << " rows (base " << show(base)
                                     << ") did not match:" << bad.str();
}

testing::AssertionResult startedTweens(const AppRun& r, double base, const std::vector<TweenRow>& rows) {
  return matchRows(
      "object and property", base, rows, tweens(r),
      [](const Tween& w, const TweenRow& want) {
        // A row without `in` accepts the object under any parent.
        return w.name == want.name && w.prop == want.prop && (want.in.empty() || w.in == want.in);
      },
      [](const Tween& w, const TweenRow& want) {
        return near(w.to, want.to) && near(w.ms, want.ms) && w.ease == want.ease && near(w.delay, want.delay) &&
               (std::isnan(want.from) || near(w.from, want.from));
      });
}

std::vector<TimerStart> timersStarted(const AppRun& r, const std::string& label, double from, double to) {
  std::vector<TimerStart> out;
  for (const auto& e : eventsBetween(r, "timer", from, to))
    if (label.empty() || e["label"] == label)
      out.push_back({e["t"].get<double>(), e["label"].get<std::string>(), e["ms"].get<double>(), e.value("count", 0)});
  return out;
}

std::ostream& operator<<(std::ostream& o, const TimerStart& w) {
  o << "t " << w.t << " " << w.label << " " << w.ms << " ms";
  if (w.count) o << " x" << w.count;
  return o;
}

testing::AssertionResult startedTimers(const AppRun& r, double base, const std::vector<TimerStart>& rows) {
  return matchRows(
      "label", base, rows, timersStarted(r), [](const TimerStart& w, const TimerStart& want) { return w.label == want.label; },
      [](const TimerStart& w, const TimerStart& want) { return near(w.ms, want.ms) && w.count == want.count; });
}

// Unlike in timersStarted, an empty label is no wildcard here.
std::vector<double> timerCancels(const AppRun& r, const std::string& label, double from, double to) {
  std::vector<double> out;
  for (const auto& e : eventsBetween(r, "timerCancel", from, to))
    if (e["label"] == label) out.push_back(e["t"].get<double>());
  return out;
}

}  // namespace app_testing

#include "kit_server.hpp"

namespace app_testing {

// Both JSON arguments are pasted in as they are, so each must be a complete JSON value, such as {}
// or null. The store name becomes a key without escaping.
std::string kitDocument(const std::string& store, const std::string& filesJson, const std::string& promoJson) {
  return "{\"" + store + "\": {\"files\": " + filesJson +
         R"(, "links": {"rateThisAppURL": "https://www.example.com/rate", "privacyPolicy": "https://www.example.com/privacy"}, "mainmenuPromo": )" +
         promoJson + R"(, "testGroups": {"groupA": -1, "groupB": 0.25}}})";
}

}  // namespace app_testing
