#include "soak.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <deque>
#include <filesystem>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

#include "app_support.hpp"
#include "engine/driver.hpp"
#include "engine/json.hpp"
#include "engine/keys.hpp"
#include "engine/log.hpp"

namespace soak {

namespace {

using app_testing::AppRun;
using app_testing::RunSetup;
using engine::Point;
using engine::TouchPhase;

// ---- the bounds the invariants hold the game to ----

// The longest the input gate may stay closed. The longest closed stretch of the game is the
// reward: the whack game's close shuts the gate and launches the balloons, which end on their
// 701st frame (11.68 s at 60 frames a second); "Good job!" starts to fade 100 ms later and
// takes 900 ms, and the next question's cards take input 7230 ms after that question starts:
// 19.92 s in all. Every other stretch is shorter: a start with the kit's 10-second time-out,
// the title's 2000 ms and 900 ms entry and a start-up window's 500 + 1100 ms is 14.5 s; an
// early-ended whack game to the next question 8.23 s; a question's last pick to the next
// question 8.63 s; the select screen's entry 3.4 s.
constexpr double kLongestClosedInputMs = 20000;
// From any screen, back presses (or taps outside a window or the gate) lead to the title or
// the select screen within this much engine time: the longest closed stretch, then the
// select screen's state is set at once by back.
constexpr double kLeaveWithinMs = kLongestClosedInputMs + 10000;
constexpr int kLeaveMaxPresses = 40;
// How often the player stops to check that the screen it is on can be left.
constexpr double kLeaveCheckEveryMs = 45000;

const std::set<std::string> kStates = {"title",       "select",       "none",     "choiceGame", "whackGame",
                                       "parentsMenu", "parentalGate", "RateMenu", "PromoMenu"};

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : gen_(seed) {}
  double unit() { return static_cast<double>(gen_() >> 11) * 0x1p-53; }
  int range(int lo, int hi) { return lo + static_cast<int>(gen_() % static_cast<std::uint64_t>(hi - lo + 1)); }
  double real(double lo, double hi) { return lo + (hi - lo) * unit(); }
  bool chance(double p) { return unit() < p; }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[gen_() % v.size()];
  }
  // An index drawn by weight.
  std::size_t weighted(const std::vector<double>& w) {
    double total = 0;
    for (double x : w) total += x;
    double at = unit() * total;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (at < w[i]) return i;
      at -= w[i];
    }
    return w.size() - 1;
  }

 private:
  std::mt19937_64 gen_;
};

std::string fmt(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// What the build mode makes of the game.
struct Traits {
  bool remote = false;   // keys drive the hand (TV mode or the "Ouya" store)
  bool tv = false;       // TV mode: the remote key module posts "onFTVKey"
  bool desktop = false;  // "Win" or "Mac OS X": the mouse drives the hand, a click is a touch
  bool anyKeys = false;  // some key handler listens (TV mode, "Amazon" or "Ouya")
  bool promo = false;    // promotion built in
  bool banner = false;   // the title has a promotion banner
  bool windows = false;  // the start-up windows can open
};

Traits traitsOf(const BuildMode& m) {
  Traits t;
  // TV mode: a Fire TV model on the "Amazon" store, the "Amazon FTV" build, or a Nexus Player.
  t.tv = (m.store == "Amazon" && m.model.rfind("AFT", 0) == 0) || m.store == "Amazon FTV" || m.model == "Nexus Player";
  t.remote = t.tv || m.store == "Ouya";
  t.desktop = m.platform == "Win" || m.platform == "Mac OS X";
  t.anyKeys = t.tv || m.store == "Amazon" || m.store == "Ouya";
  // Promotion is off on the desktops and in the edition with its own bundle identifier.
  t.promo = !t.desktop && !m.noPromoBundle;
  t.banner = t.promo && m.store != "Samsung";
  t.windows = t.promo && !t.remote;
  return t;
}

// The last things the run did, for the failure report.
class History {
 public:
  void add(double t, std::string what) {
    lines_.push_back("  " + fmt(t) + " ms  " + std::move(what));
    if (verbose_) std::printf("%s\n", lines_.back().c_str());
    if (lines_.size() > 60) lines_.pop_front();
  }
  void trace(const engine::Trace::Fields& e) {
    trace_.push_back("  " + e.dump());
    if (verbose_) std::printf("%s\n", trace_.back().c_str());
    if (trace_.size() > 40) trace_.pop_front();
  }
  std::string dump() const {
    std::string out = "last events:\n";
    for (const auto& l : lines_) out += l + "\n";
    out += "last trace lines:\n";
    for (const auto& l : trace_) out += l + "\n";
    return out;
  }

 private:
  std::deque<std::string> lines_, trace_;
  // Everything as it happens, for a look at a whole run.
  const bool verbose_ = std::getenv("ZINTARA_SOAK_VERBOSE") != nullptr;
};

// Warnings and errors of the engine and the game while the soak runs. The engine logs an
// exception that a timer, transition or frame listener let out as an error, so these count
// as escaped exceptions too.
class LogWatch {
 public:
  LogWatch() {
    engine::log::setQuiet(true);
    engine::log::setObserver([this](bool isError, std::string_view msg) {
      std::lock_guard lock(mutex_);
      (isError ? errors_ : warnings_).emplace_back(msg);
    });
  }
  ~LogWatch() {
    engine::log::setObserver({});
    engine::log::setQuiet(false);
  }
  std::vector<std::string> takeErrors() {
    std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
  }
  std::vector<std::string> takeWarnings() {
    std::lock_guard lock(mutex_);
    return std::exchange(warnings_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> errors_, warnings_;
};

// Something of it can be seen: shown all the way up, and (a group) with a shown child.
bool isShown(const engine::DisplayObject* o) { return o && o->isShown() && o->contentBounds(); }
bool isShown(const engine::ObjectPtr& o) { return isShown(o.get()); }

// The screen in content units.
engine::Box screenBox(AppRun& r) {
  const auto& m = r.engine->display().metrics();
  return engine::Box{m.screenOriginX, m.screenOriginY, m.screenOriginX + m.actualContentWidth,
                     m.screenOriginY + m.actualContentHeight};
}

bool onScreen(AppRun& r, const engine::DisplayObject* o) {
  if (!isShown(o)) return false;
  auto b = o->contentBounds();
  if (!b) return false;
  const engine::Box s = screenBox(r);
  return b->xMax > s.xMin && b->xMin < s.xMax && b->yMax > s.yMin && b->yMin < s.yMax;
}

int groupOf(int item) { return (item + 3) / 4; }

// ---------------------------------------------------------------------------------------------
// The invariants, checked after every event the player sends and every stretch of time it
// lets pass. Each holds for the game as it must behave, on every build mode.

class Watch {
 public:
  Watch(const BuildMode& mode, Result& result, History& history, LogWatch& logs)
      : mode_(mode), result_(result), history_(history), logs_(logs) {}

  void beginLaunch(AppRun& r, int launch) {
    launch_ = launch;
    closedSince_ = 0;
    inputOpen_ = false;
    state_ = "title";
    atT_ = 0;
    traits_ = traitsOf(mode_);
    if (r.app->myData.isFireTV != traits_.tv) fail("TV mode is " + std::string(traits_.tv ? "off" : "on"));
    if (r.g().promoEnabled != traits_.promo) fail("promotion is " + std::string(traits_.promo ? "off" : "on"));
    soundsBefore_ = musicBefore_ = true;
    known_ = false;
    gateFilled_ = 0;
    gateOpened_ = false;
    // Every launch opens on the title.
    result_.reached.insert("title");
  }
  const Traits& traits() const { return traits_; }

  void check(AppRun& r) {
    auto& g = r.g();
    const bool soundsNow = r.app->savedBool("enableSounds"), musicNow = r.app->savedBool("enableMusic");
    // A switch changed by a touch in this step: its own click and the sounds around it may
    // go either way.
    const bool soundsOffThroughout = known_ && !soundsBefore_ && !soundsNow;
    const bool musicOffThroughout = known_ && !musicBefore_ && !musicNow;
    scanTrace(r, soundsOffThroughout, musicOffThroughout);
    soundsBefore_ = soundsNow;
    musicBefore_ = musicNow;
    known_ = true;

    for (auto& e : logs_.takeErrors()) fail("the game logged an error: " + e);
    for (auto& w : logs_.takeWarnings()) history_.add(r.engine->getTimer(), "warning: " + w);

    const double now = r.engine->getTimer();
    if (!inputOpen_ && now - closedSince_ > kLongestClosedInputMs)
      fail("input has been closed since " + fmt(closedSince_) + " ms, in \"" + g.currentState.get() + "\"");
    if (g.currentState.get() != state_) fail("the state \"" + g.currentState.get() + "\" was never traced");
    if (g.buttonsActive.get() != inputOpen_) fail("the input gate changed without a trace line");

    if (savedChanged_) checkSavedSettings(r);
    savedChanged_ = false;
    checkRunValues(r);
    checkAudio(r);
    checkHand(r);
    checkGateFields(r);
    checkSwitches(r);
    checkWording(r);
    if (inputOpen_) checkScreenAtRest(r);
    noteReached(r);
  }

  // A touch on an answer card acts on that card alone: no card beneath it takes the touch.
  struct CardFlags {
    bool selected = false, wrongChoice = false, touchable = false;
    bool operator==(const CardFlags&) const = default;
  };
  struct CardTouch {
    bool watched = false;
    Point at;
    int top = 0;  // the topmost card under the point, or 0
    std::array<CardFlags, 6> before{};
  };
  CardTouch beforeTouch(AppRun& r, TouchPhase phase, Point p) {
    CardTouch c;
    c.watched = phase == TouchPhase::began && r.g().buttonsActive.get();
    if (!c.watched) return c;
    c.at = p;
    for (const auto& o : r.engine->display().touchCandidates(p)) {
      for (int k = 1; k <= 6 && !c.top; ++k)
        if (o == r.app->card(k).group) c.top = k;
      if (c.top) break;
    }
    for (int k = 1; k <= 6; ++k) c.before[static_cast<std::size_t>(k - 1)] = flagsOf(r, k);
    return c;
  }
  void afterTouch(AppRun& r, const CardTouch& c) {
    // (A question's last pick marks every card, as leaving a game clears them: both close the
    // input gate.)
    if (!c.watched || !r.g().buttonsActive.get()) return;
    for (int k = 1; k <= 6; ++k)
      if (k != c.top && !(flagsOf(r, k) == c.before[static_cast<std::size_t>(k - 1)]))
        fail("a touch at " + fmt(c.at.x) + "," + fmt(c.at.y) +
             (c.top ? " on card " + std::to_string(c.top) : std::string(" on no card")) + " acted on card " +
             std::to_string(k));
  }

 private:
  [[noreturn]] void fail(const std::string& what) { throw Failure(what); }

  static CardFlags flagsOf(AppRun& r, int k) {
    const auto& c = r.app->card(k);
    return {c.selected, c.wrongChoice, c.touchable};
  }

  void scanTrace(AppRun& r, bool soundsOff, bool musicOff) {
    auto& trace = r.engine->trace();
    for (const auto& e : trace.events()) {
      const std::string ev = e["ev"].get<std::string>();
      // (Every started transition and timer is traced too: too many to keep for the report.)
      if (ev != "tween" && ev != "timer" && ev != "timerCancel") history_.trace(e);
      const double t = e["t"].get<double>();
      if (t > atT_) {
        restAt(atT_);
        atT_ = t;
      }
      if (ev == "state") {
        state_ = e["value"].get<std::string>();
        if (state_ == "parentalGate") gateOpened_ = true;
        if (!kStates.count(state_)) fail("unknown screen state \"" + state_ + "\"");
        result_.reached.insert(state_);
        ++result_.visits[state_];
        // In remote mode the title offers no for-parents button, banner or start-up window:
        // the parents' area and the promotions are out of reach.
        if (traits_.remote && (state_ == "parentalGate" || state_ == "parentsMenu" || state_ == "RateMenu" ||
                               state_ == "PromoMenu"))
          fail("remote mode reached \"" + state_ + "\"");
        // Without promotion there is no start-up window.
        if (!traits_.promo && (state_ == "RateMenu" || state_ == "PromoMenu"))
          fail("a start-up window opened with promotion off");
      } else if (ev == "input") {
        const bool open = e["open"].get<bool>();
        if (open && !inputOpen_ && t - closedSince_ > kLongestClosedInputMs)
          fail("input was closed for " + fmt(t - closedSince_) + " ms, from " + fmt(closedSince_) + " ms");
        if (!open && inputOpen_) closedSince_ = t;
        inputOpen_ = open;
      } else if (ev == "url") {
        // Links lead out only from the parents' area and the promotions.
        if (traits_.remote) fail("remote mode opened a link: " + e.dump());
        if (!traits_.promo) fail("a link opened with promotion off: " + e.dump());
      } else if (ev == "save") {
        if (e["file"] == "savedData.txt") savedChanged_ = true;
      } else if (ev == "play") {
        const int c = e["channel"].get<int>();
        // Voices and effects (channels 5 to 31) only while sounds are on; the three music
        // parts of the games (2 to 4) start only while music is on.
        if (soundsOff && c >= 5) fail("a sound played with sounds off: " + e.dump());
        if (musicOff && c >= 2 && c <= 4) fail("game music started with music off: " + e.dump());
        if (!onItsChannel(c, e["file"].get<std::string>())) fail("a sound played on a channel not its own: " + e.dump());
      }
    }
    trace.clear();
  }

  // Every channel has its fixed uses; the channels of words that depend on the item (11,
  // 12, 15, 20, 21) only carry words.
  bool onItsChannel(int channel, const std::string& file) const {
    static const std::map<int, std::set<std::string>> fixed = {
        {1, {"zintaraGuitar"}},
        {2, {"zintaraDrums"}},
        {3, {"zintaraBass"}},
        {4, {"zintaraTimer"}},
        {6, {"colors", "shapes"}},
        {7, {"tom2"}},
        {8, {"click", "goodJob"}},
        {9, {"correctColors", "correctShapes"}},
        {10, {"thingsCanYouSee", "canYouSee", "shapesCanYouSee", "xyloUp", "bwip"}},
        {13, {"whatOther"}},
        {14, {"ifYouZintara"}},
        {16, {"is", "isAn"}},
        {17, {"crash"}},
        {18, {"whatDoYouWantToPlay"}},
        {19, {"colorsOrShapes"}},
        {23, {"whenISay", "whenISayAShape"}},
        {24, {"tom1"}},
        {25, {"this", "these", "sillySnake", "wennaMonster", "bwip"}},
        {26, {}},
        {27, {"are", "isA"}},
        {28, {"tom2"}},
        {29, {"click", "applause"}},
        {30, {"shake", "pop1", "pop2", "pop3"}},
        {31, {"shake", "pop1", "pop2", "pop3"}},
    };
    if (file.rfind("Audio/", 0) != 0 || file.size() < 10 || file.substr(file.size() - 4) != ".mp3") return false;
    const std::string name = file.substr(6, file.size() - 10);
    // The remote's words say "pick"; the touch screens' say "touch".
    if (channel == 5) return name == (traits_.remote ? "youPicked" : "youTouched");
    if (channel == 22) return name == (traits_.remote ? "pickAsMany" : "touchAsMany");
    // The system's own player clicks for the parents' rate button on three stores.
    if (channel == 0)
      return name == "click" && (mode_.store == "Google Play" || mode_.store == "Samsung" || mode_.store == "Amazon");
    auto it = fixed.find(channel);
    if (it != fixed.end()) return it->second.count(name) > 0;
    return channel >= 11 && channel <= 21;
  }

  // The moment t has run to its end.
  void restAt(double t) {
    // "none" is the change between screens of a game: input stays closed throughout.
    if (state_ == "none" && inputOpen_) fail("input is open in \"none\" at " + fmt(t) + " ms");
  }

  void checkSavedSettings(AppRun& r) {
    const auto file = r.documents / "savedData.txt";
    const auto text = testing_support::readText(file);
    const auto doc = engine::decodeJson(text);
    if (!doc || !doc->is_object()) fail("savedData.txt does not decode to an object: " + text.substr(0, 200));
    // The soak starts from the first-start defaults, which hold the five keys; the title adds
    // showRateUpfront and the promotion window showPromoUpfront, and nothing adds another.
    for (const char* key : {"enableSounds", "enableMusic", "enablePromo"})
      if (!doc->contains(key) || !(*doc)[key].is_boolean()) fail(std::string("savedData.txt lacks the switch ") + key);
    for (const char* key : {"appOpenNum", "showPopupAt"})
      if (!doc->contains(key) || !(*doc)[key].is_number()) fail(std::string("savedData.txt lacks the number ") + key);
    for (const auto& [key, value] : doc->items()) {
      const bool known = key == "enableSounds" || key == "enableMusic" || key == "enablePromo" ||
                         key == "appOpenNum" || key == "showPopupAt" ||
                         (key == "showRateUpfront" && value.is_boolean()) ||
                         (key == "showPromoUpfront" && (value.is_boolean() || value.is_number()));
      if (!known) fail("savedData.txt holds an unexpected " + key + ": " + value.dump());
    }
    // Each start is counted once, before the start's save.
    if ((*doc)["appOpenNum"] != launch_) fail("savedData.txt counts " + (*doc)["appOpenNum"].dump() + " starts at start " + std::to_string(launch_));
    // A save writes the record as the game holds it.
    if (*doc != r.g().savedData) fail("savedData.txt " + doc->dump() + " differs from the record " + r.g().savedData.dump());
    // Writes replace the file whole: no temporary file stays behind.
    for (const auto& f : std::filesystem::directory_iterator(r.documents)) {
      const std::string name = f.path().filename().string();
      if (name != "savedData.txt" && name != "vantleSettings.txt") fail("the documents folder holds a stray " + name);
    }
  }

  void checkRunValues(AppRun& r) {
    auto& g = r.g();
    auto& app = *r.app;
    // Whack hits are counted only in a whack game and cleared with the return to the choice
    // game, in the same steps that set the game type back.
    if (g.gameType == "choice" && g.whackTotalCorrect != 0)
      fail("whackTotalCorrect is " + std::to_string(g.whackTotalCorrect) + " in the choice game");
    if (g.gameType != "choice" && g.gameType != "whack") fail("gameType is \"" + g.gameType + "\"");
    if (g.currentState.get() == "whackGame" && g.gameType == "whack" && !g.whackGameOver) {
      // A set's live cards are its three slots: one of cards 1-2, one of 3-4, one of 5-6.
      const int slots[3] = {g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3};
      for (int s = 0; s < 3; ++s)
        if (slots[s] != 0 && slots[s] != 2 * s + 1 && slots[s] != 2 * s + 2)
          fail("whack slot " + std::to_string(s + 1) + " is card " + std::to_string(slots[s]));
      for (int k = 1; k <= 6; ++k)
        if (app.card(k).touchable && k != slots[0] && k != slots[1] && k != slots[2])
          fail("card " + std::to_string(k) + " is live but in no slot of the set");
    }
  }

  void checkScreenAtRest(AppRun& r) {
    auto& g = r.g();
    auto& app = *r.app;
    const std::string& s = state_;
    // A screen that takes input has finished its entry, and the screens it came from have
    // finished leaving: only its own objects are on screen.
    const bool select = onScreen(r, g.selectButtons.get()), parents = onScreen(r, g.parentsMenuGroup.get());
    if (select != (s == "select")) fail(std::string("the select buttons are ") + (select ? "shown" : "hidden") + " in \"" + s + "\"");
    if (parents != (s == "parentsMenu"))
      fail(std::string("the parents' menu is ") + (parents ? "shown" : "hidden") + " in \"" + s + "\"");
    bool cardsOn = false;
    for (int k = 1; k <= 6; ++k) cardsOn = cardsOn || onScreen(r, app.card(k).group.get());
    const bool game = s == "choiceGame" || s == "whackGame";
    if (cardsOn != game) fail(std::string("answer cards are ") + (cardsOn ? "on" : "off") + " screen in \"" + s + "\"");
    if (s != "title" && s != "parentalGate" && s != "RateMenu" && s != "PromoMenu") {
      // The gate and the start-up windows stand only over the title.
      if (isShown(g.parentalGateGroup)) fail("the parental gate shows in \"" + s + "\"");
      if (isShown(g.rateUpfrontGroup) || isShown(g.promoUpfrontGroup)) fail("a start-up window shows in \"" + s + "\"");
    }
    if (s == "RateMenu" && !isShown(g.rateUpfrontGroup)) fail("\"RateMenu\" without its window");
    if (s == "PromoMenu" && !isShown(g.promoUpfrontGroup)) fail("\"PromoMenu\" without its window");
    if (s == "choiceGame") checkChoiceCards(r);
    if (s == "choiceGame" && g.gameType != "choice") fail("a choice question dealt in a whack game");
    if (s == "whackGame" && g.gameType != "whack") fail("\"whackGame\" takes input in the choice game");
    if (s == "whackGame" && !g.fadingOut && g.tempRandomCard != 0) checkWhackSet(r);
  }

  // A dealt choice question: six distinct items, none of them the asked one; the cards marked
  // correct are the unpicked ones that show a partner of the asked item, and with the count
  // already made they come to three, at least one still to find.
  void checkChoiceCards(AppRun& r) {
    auto& g = r.g();
    auto& app = *r.app;
    const int asked = g.itemChoice;
    if (asked < 1 || asked > 80) fail("the asked item is " + std::to_string(asked));
    std::set<int> shown;
    int toFind = 0, fallen = 0;
    for (int k = 1; k <= 6; ++k) {
      const auto& c = app.card(k);
      const int item = c.currentlyShowing;
      if (item < 1 || item > 80 || item == asked || !shown.insert(item).second)
        fail("card " + std::to_string(k) + " shows item " + std::to_string(item) + " for item " + std::to_string(asked));
      const bool partner = groupOf(item) == groupOf(asked);
      if (!c.selected && c.correct != partner)
        fail("card " + std::to_string(k) + " (item " + std::to_string(item) + ") is marked " +
             (c.correct ? "correct" : "wrong") + " for item " + std::to_string(asked));
      if (!c.selected && c.correct) ++toFind;
      if (c.wrongChoice) ++fallen;
    }
    if (toFind < 1 || toFind + g.correctCount != 3)
      fail(std::to_string(toFind) + " cards left to find with " + std::to_string(g.correctCount) + " counted");
    if (g.numberOfCardsOnScreen != 6 - fallen)
      fail(std::to_string(g.numberOfCardsOnScreen) + " cards in the row with " + std::to_string(fallen) + " fallen");
  }

  // A live whack set: three distinct items, the slots' cards show them, at least one is right
  // for the target, and the count already made brings the right ones still live to three.
  void checkWhackSet(AppRun& r) {
    auto& g = r.g();
    auto& app = *r.app;
    const int slots[3] = {g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3};
    const int items[3] = {g.tempRandomItem, g.tempRandomItem2, g.tempRandomItem3};
    int right = 0, liveRight = 0;
    for (int s = 0; s < 3; ++s) {
      const auto& c = app.card(slots[s]);
      if (items[s] < 1 || items[s] > 80 || c.currentlyShowing != items[s])
        fail("whack slot " + std::to_string(s + 1) + " shows item " + std::to_string(c.currentlyShowing));
      const bool ok = groupOf(items[s]) == groupOf(g.itemChoice);
      if (ok != app.checkAnswer(c)) fail("whack card " + std::to_string(slots[s]) + " judged against its picture");
      right += ok;
      liveRight += ok && c.touchable;
    }
    if (items[0] == items[1] || items[0] == items[2] || items[1] == items[2]) fail("a whack set shows an item twice");
    if (right < 1) fail("a whack set without a right card for item " + std::to_string(g.itemChoice));
    if (liveRight + g.correctCount != 3)
      fail(std::to_string(liveRight) + " right cards live with " + std::to_string(g.correctCount) + " counted");
  }

  void checkAudio(AppRun& r) {
    auto& audio = r.engine->audio();
    // The title music plays from the start to the end of the run; the music switch and the
    // games only change its volume.
    if (!audio.isChannelPlaying(1) || audio.fileOf(audio.channel(1).sound) != "Audio/zintaraGuitar.mp3")
      fail("the title music is not playing on channel 1");
    if (!inputOpen_) return;
    const std::string& s = state_;
    const double v = audio.getVolume(1);
    if ((s == "choiceGame" || s == "whackGame") && v != 0) fail("the title music is at " + fmt(v) + " in a game");
    if ((s == "title" || s == "select" || s == "parentsMenu") && !audio.isFading(1) &&
        v != (r.app->savedBool("enableMusic") ? 1 : 0))
      fail("the title music is at " + fmt(v) + " on \"" + s + "\" with music " +
           (r.app->savedBool("enableMusic") ? "on" : "off"));
  }

  void checkHand(AppRun& r) {
    auto& g = r.g();
    // While the hand follows the mouse the screens neither place nor hide it: it stays shown,
    // and parents see it over the gate's keypad too.
    if (traits_.desktop && g.G_isHideNativeCursor && g.G_isMouseMode && g.cursor) {
      // (A fade-in that was under way when the mouse took over may still be ending.)
      if (g.cursor->alpha <= 0) fail("the hand that follows the mouse is hidden");
      if (isShown(g.parentalGateGroup)) {
        auto& stage = r.engine->display().stage();
        const auto hand = stage.indexOf(g.cursor.get()), gate = stage.indexOf(g.parentalGateGroup.get());
        if (!hand || !gate || *hand < *gate) fail("the hand that follows the mouse is under the parental gate");
      }
    }
    // In remote mode the hand stands on the focused control of a screen at rest.
    if (traits_.remote && inputOpen_ && g.cursor) {
      const std::string& f = g.currentCursorSelect;
      if (state_ == "select") {
        if (f != "colors" && f != "shapes") fail("the hand's focus is \"" + f + "\" on the select screen");
        const auto& b = f == "colors" ? g.colorsSelectButton : g.shapesSelectButton;
        if (!g.G_isMouseMode && b && (g.cursor->x != b->x + 68 || g.cursor->y != b->y + 32))
          fail("the hand stands at " + fmt(g.cursor->x) + "," + fmt(g.cursor->y) + ", not on " + f);
      }
      if (state_ == "choiceGame" && (f.size() != 1 || f[0] < '1' || f[0] > '6'))
        fail("the hand's focus is \"" + f + "\" in the choice game");
      if (state_ == "whackGame" && g.tempRandomCard != 0 && (f.size() != 1 || f[0] < '1' || f[0] > '3'))
        fail("the hand's focus is \"" + f + "\" in the whack game");
    }
    // On touch devices nothing shows the cursor hand.
    if (!traits_.remote && !traits_.desktop && g.cursor && g.cursor->alpha != 0) fail("the cursor hand shows on a touch device");
    // In remote mode the title offers neither the for-parents button nor the banner.
    if (traits_.remote && (isShown(g.forParentsButton) || isShown(g.promo)))
      fail("the for-parents button or the banner shows in remote mode");
    if (!traits_.banner && g.promo && isShown(g.promo)) fail("a banner shows on a build without one");
  }


  // The gate's fields empty only when the gate opens or once a wrong entry of three digits
  // has been shaken off; a digit entered stays until then.
  void checkGateFields(AppRun& r) {
    int filled = 0;
    for (const auto& f : r.g().gateNumbers) filled += f && !f->text().empty();
    if (filled < gateFilled_ && gateFilled_ != 3 && !gateOpened_)
      fail("the parental gate's fields went from " + std::to_string(gateFilled_) + " digits to " + std::to_string(filled));
    gateFilled_ = filled;
    gateOpened_ = false;
  }

  // Each parents' switch shows the picture of its setting: "On" while it is on, else "Off".
  void checkSwitches(AppRun& r) {
    auto& g = r.g();
    const struct {
      const char* key;
      const engine::Image* on;
      const engine::Image* off;
    } rows[] = {{"enableMusic", g.musicOnButton.get(), g.musicOffButton.get()},
                {"enableSounds", g.soundOnButton.get(), g.soundOffButton.get()},
                {"enablePromo", g.promoOnButton.get(), g.promoOffButton.get()}};
    for (const auto& row : rows) {
      if (!row.on || !row.off) continue;
      const bool set = r.app->savedBool(row.key);
      if (row.on->alpha != (set ? 1 : 0) || row.off->alpha != (set ? 0 : 1))
        fail(std::string("the switch of ") + row.key + " shows " + (row.on->alpha > 0 ? "On" : "Off") +
             " with the setting " + (set ? "on" : "off"));
    }
  }

  // In remote mode the child picks with the hand: the games say "pick", never "touch"; on
  // touch screens and desktops they say "touch".
  void checkWording(AppRun& r) {
    auto& g = r.g();
    const char* wrong[] = {traits_.remote ? "touch as many" : "pick as many", traits_.remote ? "You touched" : "You picked"};
    for (const auto* f : {g.line3.get(), g.line5.get()})
      if (isShown(f))
        for (const char* w : wrong)
          if (f->text().find(w) != std::string::npos) fail("the prompt reads \"" + f->text() + "\"");
  }

  void noteReached(AppRun& r) {
    const bool reward = !r.g().balloons.empty();
    if (reward && !inReward_) {
      result_.reached.insert("reward");
      ++result_.visits["reward"];
    }
    inReward_ = reward;
  }

  const BuildMode& mode_;
  Result& result_;
  History& history_;
  LogWatch& logs_;
  Traits traits_;
  int launch_ = 0;
  std::string state_ = "title";
  bool inputOpen_ = false;
  double closedSince_ = 0;
  double atT_ = 0;
  bool savedChanged_ = false;
  bool inReward_ = false;
  int gateFilled_ = 0;
  bool gateOpened_ = false;
  bool soundsBefore_ = true, musicBefore_ = true, known_ = false;
};

// ---------------------------------------------------------------------------------------------
// The player. Most of what it does is a child's (or a parent's) sensible next step on the
// screen it sees; the rest is anything: touches anywhere in every phase, any key, mouse moves
// and clicks, alert answers, waiting.

struct Key {
  std::string name;
  int code = 0;
};

class Player {
 public:
  Player(const BuildMode& mode, std::uint64_t seed, Result& result, History& history, Watch& watch)
      : mode_(mode), rng_(seed), result_(result), history_(history), watch_(watch) {}

  void playLaunch(AppRun& r, double untilMs, const std::set<std::string>& reachable) {
    r_ = &r;
    t_ = watch_.traits();
    // Some launches are played carefully, some wildly; a screen not reached yet makes the
    // player go for it.
    skill_ = rng_.pick(std::vector<double>{0.5, 0.7, 0.85});
    goal_ = "";
    nextLeaveCheck_ = now() + kLeaveCheckEveryMs;
    while (now() < untilMs) {
      const bool pending = std::any_of(reachable.begin(), reachable.end(),
                                       [&](const std::string& s) { return !result_.reached.count(s); });
      const double skill = pending ? std::max(skill_, 0.93) : skill_;
      if (rng_.chance(skill)) {
        sensible(reachable);
      } else {
        anything();
      }
      ++result_.actions;
      check();
      wait(pause());
      // A game on its way to a screen not reached yet is not broken off (the launch's end
      // checks the way out from wherever it stands).
      const std::string s = g().currentState.get();
      const bool onTheWay = pending && (s == "none" || s == "choiceGame" || s == "whackGame");
      if (now() >= nextLeaveCheck_ && !onTheWay) {
        leaveCheck();
        nextLeaveCheck_ = now() + kLeaveCheckEveryMs;
      }
    }
    leaveCheck();
  }

  // From where the player stands, back presses, or taps outside a window or the gate, lead to
  // the title or the select screen.
  void leaveCheck() {
    ++result_.leaveChecks;
    const double start = now();
    const std::string from = g().currentState.get();
    note("leave check from \"" + from + "\"");
    int presses = 0;
    while (true) {
      const std::string s = g().currentState.get();
      if (s == "title" || s == "select") return;
      if (now() - start > kLeaveWithinMs || presses > kLeaveMaxPresses)
        throw Failure("the screen \"" + from + "\" could not be left: still \"" + s + "\" after " +
                      fmt(now() - start) + " ms and " + std::to_string(presses) + " presses");
      if (!g().buttonsActive.get()) {
        wait(250);
        continue;
      }
      ++presses;
      if (s == "parentalGate" || s == "RateMenu" || s == "PromoMenu") {
        // Outside the gate's frame and the window's inner box.
        pressAt(g().halfW + 200, g().halfH, "outside");
      } else {
        back();
      }
      wait(150);
    }
  }

 private:
  zintara::Globals& g() { return r_->g(); }
  zintara::App& app() { return *r_->app; }
  double now() const { return r_->engine->getTimer(); }

  void note(std::string what) { history_.add(now(), std::move(what)); }
  void count(const std::string& kind) { ++result_.counts[kind]; }
  void check() { watch_.check(*r_); }

  // Lets engine time pass, checking on the way.
  void wait(double ms) {
    auto& e = *r_->engine;
    const engine::Micros until = e.now() + std::max<engine::Micros>(1, std::llround(ms * 1000));
    while (e.now() < until) {
      engine::runUntil(e, std::min(until, e.now() + 500'000));
      check();
    }
  }
  double pause() {
    const double p = rng_.unit();
    if (p < 0.25) return rng_.real(10, 150);  // quick fingers
    if (p < 0.70) return rng_.real(150, 700);
    if (p < 0.95) return rng_.real(700, 2500);
    return rng_.real(2500, 8000);
  }

  // Runs one input event, checking that nothing escapes it and checking the game after it.
  template <class F>
  void send(const std::string& what, F&& f) {
    note(what);
    try {
      f();
    } catch (const Failure&) {
      throw;
    } catch (const std::exception& ex) {
      throw Failure("an exception escaped " + what + ": " + ex.what());
    } catch (...) {
      throw Failure("an exception escaped " + what);
    }
    check();
  }

  // ---- input devices ----

  void touch(TouchPhase phase, double x, double y, int finger) {
    const auto cards = watch_.beforeTouch(*r_, phase, {x, y});
    send(std::string("touch ") + engine::toString(phase) + " " + fmt(x) + "," + fmt(y) + " #" + std::to_string(finger),
         [&] { r_->engine->input().touch(phase, x, y, finger); });
    watch_.afterTouch(*r_, cards);
  }
  void mouse(double x, double y, int clicks) {
    send("mouse " + fmt(x) + "," + fmt(y) + " clicks " + std::to_string(clicks), [&] {
      engine::MouseEvent m;
      m.x = x;
      m.y = y;
      m.clickCount = clicks;
      m.isPrimaryButtonDown = clicks > 0;
      r_->engine->input().mouse(m);
    });
  }
  void key(const Key& k, const std::string& phase) {
    send("key " + k.name + " (" + std::to_string(k.code) + ") " + phase, [&] {
      engine::KeyEvent e;
      e.keyName = k.name;
      e.nativeKeyCode = k.code;
      e.phase = phase;
      r_->engine->input().key(e);
    });
  }
  void pressKey(const Key& k) {
    count("key");
    key(k, "down");
    key(k, "up");
  }
  Key physical(const std::string& name) const { return Key{name, engine::nativeKeyCode(name, mode_.platform)}; }

  // A finger's tap on a touch device; on a desktop the mouse goes there and clicks, as the
  // window delivers it: the mouse event, then the touch's began and ended.
  void pressAt(double x, double y, const std::string& why) {
    count("press");
    note("press " + why);
    if (t_.desktop) {
      mouse(x, y, 0);
      mouse(x, y, 1);
      touch(TouchPhase::began, x, y, 0);
      touch(TouchPhase::ended, x, y, 0);
    } else {
      touch(TouchPhase::began, x, y, 1);
      touch(TouchPhase::ended, x, y, 1);
    }
  }
  bool pressObject(const engine::DisplayObject* o, const std::string& why) {
    if (!isShown(o)) return false;
    auto b = o->contentBounds();
    if (!b) return false;
    const Point c = b->center();
    pressAt(c.x, c.y, why);
    return true;
  }
  bool pressNamed(const std::string& name) {
    auto o = r_->engine->display().findByName(name);
    return pressObject(o.get(), name);
  }

  // ---- the keys of the build ----

  // Keys that press the focused control.
  std::vector<std::string> selectKeys() const {
    if (t_.tv && t_.desktop) return {"s"};  // the remote module reads S as "select"
    if (t_.tv) return {"select", "buttonA"};
    return {"buttonA", "enter", "space", "a"};
  }
  std::vector<std::string> backKeys() const {
    if (t_.tv && t_.desktop) return {"b"};
    if (t_.tv) return {"back", "buttonB"};
    return {"back", "buttonB", "b", "deleteBack"};
  }
  std::vector<std::string> otherKeys() const {
    return {"menu",   "mediaPlayPause", "mediaRewind", "mediaFastForward", "buttonX", "buttonY", "escape",
            "tab",    "x",              "z",           "5",                "1",       "m",       "r",
            "f",      "p",              "enter",       "space",            "a",       "s",       "deleteForward",
            "select", "buttonA",        "back",        "b",                "up",      "down",    "left",
            "right"};
  }
  void select() { pressKey(physical(rng_.pick(selectKeys()))); }
  void arrow(const std::string& dir) { pressKey(physical(dir)); }

  // Back, as this build offers it: the back button, or a back key where keys lead back.
  void back() {
    count("back");
    const bool button = isShown(g().backButton);
    const bool keys = t_.anyKeys;
    if (button && (!keys || rng_.chance(0.5))) {
      pressObject(g().backButton.get(), "back button");
    } else if (keys) {
      pressKey(physical(rng_.pick(backKeys())));
    } else {
      wait(200);  // no way back shows yet
    }
  }

  // ---- sensible play ----

  void sensible(const std::set<std::string>& reachable) {
    count("sensible");
    auto& gl = g();
    const std::string s = gl.currentState.get();
    // The balloons take pops whatever the input gate says.
    if (!gl.balloons.empty() && popBalloon()) return;
    if (!gl.buttonsActive.get()) {
      wait(rng_.real(20, 300));
      return;
    }
    if (s == "title") {
      onTitle(reachable);
    } else if (s == "select") {
      if (rng_.chance(0.05)) return back();
      const std::string want = rng_.chance(0.5) ? "colors" : "shapes";
      if (t_.remote && !(t_.desktop && rng_.chance(0.5))) {
        if (gl.currentCursorSelect != want) return arrow(rng_.chance(0.5) ? "left" : "right");
        return select();
      }
      pressNamed(want);
    } else if (s == "choiceGame") {
      if (rng_.chance(0.02)) return back();
      pickRightCard();
    } else if (s == "whackGame") {
      if (rng_.chance(0.01)) return back();
      hitRightCard();
    } else if (s == "parentalGate") {
      onGate();
    } else if (s == "parentsMenu") {
      onParentsMenu();
    } else if (s == "RateMenu" || s == "PromoMenu") {
      if (rng_.chance(0.4)) {
        pressAt(gl.halfW, gl.halfH + 92, "the window's button");
      } else {
        const double x = rng_.chance(0.5) ? gl.halfW + rng_.real(145, 250) : gl.halfW - rng_.real(175, 250);
        pressAt(x, rng_.real(0, 384), "outside the window");
      }
    } else {
      wait(300);
    }
  }

  void onTitle(const std::set<std::string>& reachable) {
    auto& gl = g();
    if (goal_.empty()) {
      const bool parentsPending = reachable.count("parentsMenu") && !result_.reached.count("parentsMenu");
      goal_ = (!t_.remote && (parentsPending || rng_.chance(0.35))) ? "parents" : "play";
    }
    if (goal_ == "parents" && isShown(gl.forParentsButton)) {
      goal_ = "";
      pressObject(gl.forParentsButton.get(), "for parents");
      return;
    }
    if (t_.banner && !t_.remote && isShown(gl.promo) && rng_.chance(0.05)) {
      pressObject(gl.promo.get(), "banner");
      return;
    }
    goal_ = "";
    if (t_.remote && !(t_.desktop && rng_.chance(0.5))) return select();
    pressNamed("play");
  }

  // The child looks at the asked item and at the pictures on the cards.
  void pickRightCard() {
    auto& gl = g();
    int target = 0;
    std::vector<int> right;
    for (int k = 1; k <= 6; ++k) {
      const auto& c = app().card(k);
      if (!c.selected && groupOf(c.currentlyShowing) == groupOf(gl.itemChoice)) right.push_back(k);
    }
    if (right.empty()) return wait(200);
    target = rng_.pick(right);
    if (t_.remote && !(t_.desktop && rng_.chance(0.5))) {
      if (gl.currentCursorSelect != std::to_string(target)) return arrow(rng_.chance(0.8) ? "right" : "left");
      return select();
    }
    pressObject(app().card(target).group.get(), "card " + std::to_string(target));
  }

  void hitRightCard() {
    auto& gl = g();
    const int slots[3] = {gl.tempRandomCard, gl.tempRandomCard2, gl.tempRandomCard3};
    std::vector<int> right;  // slot numbers
    for (int s = 0; s < 3; ++s) {
      if (slots[s] == 0) continue;
      const auto& c = app().card(slots[s]);
      const bool pictured = c.currentlyShowing > 0 && c.touchable;
      const bool ok = groupOf(c.currentlyShowing) == groupOf(gl.itemChoice);
      if (pictured && ok) right.push_back(s + 1);
    }
    if (right.empty() || gl.fadingOut) return wait(rng_.real(100, 400));
    const int slot = rng_.pick(right);
    if (t_.remote && !(t_.desktop && rng_.chance(0.5))) {
      if (gl.currentCursorSelect != std::to_string(slot))
        return arrow(rng_.pick(std::vector<std::string>{"right", "down", "left", "up"}));
      return select();
    }
    pressObject(app().card(slots[slot - 1]).group.get(), "whack card " + std::to_string(slots[slot - 1]));
  }

  bool popBalloon() {
    auto& gl = g();
    std::vector<const engine::DisplayObject*> up;
    for (const auto& b : gl.balloons)
      if (b.image && !b.popped && b.image->y > gl.screenOriginY && b.image->y < gl.screenEdgeY) up.push_back(b.image.get());
    if (up.empty()) return false;
    if (t_.remote && !(t_.desktop && rng_.chance(0.5))) {
      select();
    } else {
      pressObject(rng_.pick(up), "balloon");
    }
    return true;
  }

  // A parent reads the three number words and enters them; now and then one slips.
  void onGate() {
    auto& gl = g();
    std::size_t filled = 0;
    while (filled < 3 && gl.gateNumbers[filled] && !gl.gateNumbers[filled]->text().empty()) ++filled;
    // Now and then the parent gives up, more often while a wrong entry shakes, and comes back
    // at once.
    if (rng_.chance(filled == 3 ? 0.3 : 0.04)) {
      goal_ = rng_.chance(0.6) ? "parents" : "";
      return pressAt(gl.halfW + 200, gl.halfH, "outside the gate");
    }
    static const std::vector<std::string> words = {"ZERO", "ONE", "TWO",   "THREE", "FOUR",
                                                   "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
    std::vector<int> digits;
    std::istringstream in(gl.gateNumberWords ? gl.gateNumberWords->text() : "");
    for (std::string w; in >> w;)
      for (int d = 0; d < 10; ++d)
        if (words[static_cast<std::size_t>(d)] == w) digits.push_back(d);
    if (digits.size() != 3 || filled >= 3) return wait(rng_.real(20, 300));
    int digit = digits[filled];
    if (rng_.chance(0.15)) digit = (digit + rng_.range(1, 9)) % 10;
    if (!pressNamed(std::to_string(digit))) wait(100);
  }

  // A parent flips the switches, tries the links, and leaves.
  void onParentsMenu() {
    const double p = rng_.unit();
    if (p < 0.3) return back();
    if (p < 0.8) {
      const std::string row = rng_.pick(std::vector<std::string>{"music", "sound", "promo"});
      if (!pressNamed(row + "On")) pressNamed(row + "Off");
      return;
    }
    pressNamed(rng_.pick(std::vector<std::string>{"moreApps", "privacyPolicy", "rateApp"}));
  }

  // ---- anything at all ----

  void anything() {
    count("random");
    const std::vector<double> weights = {
        30,                           // a touch on something that takes touches
        20,                           // a gesture anywhere
        t_.anyKeys ? 25.0 : 8.0,      // a key
        t_.desktop ? 20.0 : 0.0,      // the mouse
        3,                            // an alert answer
        5,                            // a long wait
        4,                            // a burst of taps
        t_.desktop ? 0.0 : 6.0,       // two fingers at once
    };
    switch (rng_.weighted(weights)) {
      case 0: return touchSomething();
      case 1: return gesture();
      case 2: return randomKey();
      case 3: return randomMouse();
      case 4: {
        const int answer = rng_.pick(std::vector<int>{-1, 0, 1, 2, 3, 9});
        count("alert");
        return send("alert " + std::to_string(answer), [&] { r_->engine->native().answerAlert(answer); });
      }
      case 5: return wait(rng_.real(3000, 12000));
      case 7: return twoFingers();
      default: {
        const Point p = randomPoint();
        const int n = rng_.range(2, 5);
        for (int i = 0; i < n; ++i) pressAt(p.x, p.y, "burst");
        return;
      }
    }
  }

  Point randomPoint() {
    const engine::Box s = screenBox(*r_);
    return Point{rng_.real(s.xMin, s.xMax), rng_.real(s.yMin, s.yMax)};
  }

  void collect(const engine::ObjectPtr& o, std::vector<engine::ObjectPtr>& out) {
    if (!o || !o->isShown()) return;
    if (o->hasTouchListener()) out.push_back(o);
    if (o->kind() == engine::ObjectKind::group)
      for (const auto& c : static_cast<engine::Group&>(*o).children()) collect(c, out);
  }

  void touchSomething() {
    std::vector<engine::ObjectPtr> targets;
    collect(r_->engine->display().stagePtr(), targets);
    if (targets.empty()) return gesture();
    const auto& o = rng_.pick(targets);
    auto b = o->contentBounds();
    // A finger reaches only the part on the screen (cards wait parked off it).
    const engine::Box s = screenBox(*r_);
    if (!b || b->xMax < s.xMin || b->xMin > s.xMax || b->yMax < s.yMin || b->yMin > s.yMax) return gesture();
    const double x = rng_.real(std::max(b->xMin, s.xMin), std::min(b->xMax, s.xMax));
    const double y = rng_.real(std::max(b->yMin, s.yMin), std::min(b->yMax, s.yMax));
    pressAt(x, y, "on " + (o->name.empty() ? std::string("an unnamed object") : o->name));
  }

  // Two fingers down together, on two things that take touches, lifted in either order.
  void twoFingers() {
    count("twoFingers");
    std::vector<engine::ObjectPtr> targets;
    collect(r_->engine->display().stagePtr(), targets);
    auto pointOn = [&]() -> Point {
      if (targets.empty() || rng_.chance(0.2)) return randomPoint();
      auto b = rng_.pick(targets)->contentBounds();
      const engine::Box s = screenBox(*r_);
      if (!b || b->xMax < s.xMin || b->xMin > s.xMax || b->yMax < s.yMin || b->yMin > s.yMax) return randomPoint();
      return b->center();
    };
    const Point a = pointOn(), b = pointOn();
    touch(TouchPhase::began, a.x, a.y, 1);
    touch(TouchPhase::began, b.x, b.y, 2);
    const bool firstUp = rng_.chance(0.5);
    touch(TouchPhase::ended, firstUp ? a.x : b.x, firstUp ? a.y : b.y, firstUp ? 1 : 2);
    touch(TouchPhase::ended, firstUp ? b.x : a.x, firstUp ? b.y : a.y, firstUp ? 2 : 1);
  }

  // A touch that starts anywhere, may move, and ends, is cancelled or is left unfinished.
  void gesture() {
    count("gesture");
    Point p = randomPoint();
    const int moves = rng_.range(0, 3);
    const double end = rng_.unit();
    if (t_.desktop) {
      mouse(p.x, p.y, 0);
      mouse(p.x, p.y, 1);
      touch(TouchPhase::began, p.x, p.y, 0);
      for (int i = 0; i < moves; ++i) {
        wait(rng_.real(5, 120));
        p = randomPoint();
        mouse(p.x, p.y, 0);
        touch(TouchPhase::moved, p.x, p.y, 0);
      }
      if (end < 0.9) touch(TouchPhase::ended, p.x, p.y, 0);
      return;
    }
    const int finger = rng_.range(1, 3);
    touch(TouchPhase::began, p.x, p.y, finger);
    for (int i = 0; i < moves; ++i) {
      wait(rng_.real(5, 120));
      p = randomPoint();
      touch(TouchPhase::moved, p.x, p.y, finger);
    }
    if (end < 0.75) touch(TouchPhase::ended, p.x, p.y, finger);
    else if (end < 0.9) touch(TouchPhase::cancelled, p.x, p.y, finger);
  }

  void randomKey() {
    count("key");
    std::vector<std::string> pool = otherKeys();
    for (const auto& k : selectKeys()) pool.push_back(k);
    for (const auto& k : backKeys()) pool.push_back(k);
    Key k = physical(rng_.pick(pool));
    if (rng_.chance(0.1)) k.code = rng_.range(0, 300);  // a key the tables do not know
    const double p = rng_.unit();
    if (p < 0.6) {
      key(k, "down");
      key(k, "up");
    } else if (p < 0.75) {
      key(k, "down");  // held: the system repeats it
      key(k, "down");
      key(k, "up");
    } else if (p < 0.9) {
      key(k, "down");  // released later, or never
    } else {
      key(k, "up");
    }
  }

  void randomMouse() {
    count("mouse");
    const Point p = randomPoint();
    if (rng_.chance(0.7)) return mouse(p.x, p.y, 0);
    pressAt(p.x, p.y, "a click anywhere");
  }

  const BuildMode& mode_;
  Rng rng_;
  Result& result_;
  History& history_;
  Watch& watch_;
  AppRun* r_ = nullptr;
  Traits t_;
  double skill_ = 0.7;
  std::string goal_;
  double nextLeaveCheck_ = 0;
};

// What a mode can reach: the games and the reward everywhere; the parents' area outside
// remote mode; the promotion window on the two stores that have one, from the first start.
std::set<std::string> reachableIn(const Traits& t, const BuildMode& mode) {
  std::set<std::string> s = {"title", "select", "none", "choiceGame", "whackGame", "reward"};
  if (!t.remote) s.insert({"parentalGate", "parentsMenu"});
  if (t.windows && (mode.store == "Google Play" || mode.store == "Amazon")) s.insert("PromoMenu");
  return s;
}

// Whether the rate link has been opened (the rate window then never opens again).
bool rateLinkOpened(const std::filesystem::path& savedFile) {
  const auto doc = engine::decodeJson(testing_support::readText(savedFile));
  return doc && doc->is_object() && doc->value("showRateUpfront", true) == false;
}

std::uint64_t fnv(const std::string& s, std::uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

const std::vector<BuildMode>& buildModes() {
  static const std::vector<BuildMode> modes = {
      // Each store on its usual device.
      {"GooglePlayPhone", "Google Play", "Pixel 7", "Android", "device", 1280, 720},
      {"iTunesTablet", "iTunes", "iPad13,1", "iPhone OS", "device", 1024, 768},
      {"AmazonTablet", "Amazon", "KFTT", "Android", "device", 1280, 800},
      {"SamsungPhone", "Samsung", "SM-G991B", "Android", "device", 1600, 720},
      {"OuyaConsole", "Ouya", "Ouya", "Android", "simulator", 1920, 1080},
      // TV boxes: a Fire TV model on the Amazon stores, a Nexus Player on the others.
      {"AmazonFireTV", "Amazon", "AFTMM", "Android", "device", 1920, 1080},
      {"AmazonFTVBuild", "Amazon FTV", "AFTS", "Android", "device", 1280, 720},
      {"GooglePlayNexus", "Google Play", "Nexus Player", "Android", "device", 1920, 1080},
      {"iTunesNexus", "iTunes", "Nexus Player", "Android", "device", 1920, 1080},
      {"SamsungNexus", "Samsung", "Nexus Player", "Android", "device", 1920, 1080},
      {"OuyaNexus", "Ouya", "Nexus Player", "Android", "device", 1920, 1080},
      // The edition whose bundle identifier turns promotion off.
      {"PromotionOff", "Google Play", "Pixel 7", "Android", "device", 1024, 768, true},
      // Desktops, where the mouse drives the hand; and remote builds on a desktop's keyboard.
      {"WindowsDesktop", "Google Play", "Desktop PC", "Win", "device", 1280, 800},
      {"MacDesktop", "Google Play", "MacBookPro18,1", "Mac OS X", "device", 1440, 900},
      {"WindowsTVBuild", "Amazon FTV", "Desktop PC", "Win", "device", 1280, 720},
      {"MacOuyaBuild", "Ouya", "MacBookPro18,1", "Mac OS X", "device", 1440, 900},
  };
  return modes;
}

std::uint64_t modeSeed(std::uint64_t base, const std::string& modeName) { return fnv(modeName, base * 0x9E3779B97F4A7C15ull + 1); }

Result run(const BuildMode& mode, const Options& options) {
  Result result;
  History history;
  LogWatch logs;
  Watch watch(mode, result, history, logs);
  const std::uint64_t seed = modeSeed(options.seed, mode.name);
  Player player(mode, seed, result, history, watch);
  Rng plan(seed ^ 0x5eed);
  testing_support::TempDir home;
  const auto documents = home / "documents";
  const double budget = options.engineMinutes * 60000;
  std::uint64_t digest = 1469598103934665603ull;
  const std::int64_t firstEpoch = 1767225600 + static_cast<std::int64_t>(seed % 86400);
  try {
    while (result.engineMs < budget) {
      const int launch = result.launches + 1;
      RunSetup s;
      s.store = mode.store;
      s.model = mode.model;
      s.platform = mode.platform;
      s.environment = mode.environment;
      s.screenWidth = mode.screenWidth;
      s.screenHeight = mode.screenHeight;
      s.documents = documents;
      if (mode.noPromoBundle) s.bundleID = zintara::noPromoBundleID();
      // The wall clock goes on from launch to launch.
      s.epoch = firstEpoch + static_cast<std::int64_t>(result.engineMs / 1000) + 60 * launch;
      // Every fifth start opens the rate window, until its link has been opened (from the
      // fifth start on, the promotion window's schedule never falls on one of them).
      const bool rateDue = launch % 5 == 0 && !rateLinkOpened(documents / "savedData.txt");
      AppRun r(s);
      history.add(0, "launch " + std::to_string(launch));
      r.start();
      watch.beginLaunch(r, launch);
      result.launches = launch;
      // Short launches visit, long ones play through; the first is long enough to reach the
      // games, and the later ones come often enough to reach the fifth start's window.
      const double left = budget - result.engineMs;
      double length = plan.chance(0.45) ? plan.real(100000, 200000) : plan.real(15000, 45000);
      if (launch == 1) length = std::max(length, 150000.0);
      length = std::min(length, left);
      const auto reachable = reachableIn(watch.traits(), mode);
      result.reachable.insert(reachable.begin(), reachable.end());
      if (rateDue && watch.traits().windows) result.reachable.insert("RateMenu");
      try {
        player.playLaunch(r, std::max(length, 5000.0), result.reachable);
      } catch (...) {
        result.engineMs += r.engine->getTimer();
        throw;
      }
      result.engineMs += r.engine->getTimer();
      digest = fnv(std::to_string(r.engine->getTimer()) + "/" + std::to_string(result.actions) + "/" +
                       r.g().currentState.get() + "/" + std::to_string(r.g().nextItem) + "/" +
                       std::to_string(r.engine->frameCount()),
                   digest);
    }
  } catch (const Failure& f) {
    result.failed = true;
    result.failure = f.what();
  } catch (const std::exception& ex) {
    result.failed = true;
    result.failure = std::string("an exception escaped: ") + ex.what();
  }
  if (!result.failed && options.requireEveryScreen) {
    std::string missing;
    for (const auto& s : result.reachable)
      if (!result.reached.count(s)) missing += " " + s;
    if (!missing.empty()) {
      result.failed = true;
      result.failure = "the player never reached:" + missing;
    }
  }
  if (result.failed) {
    result.failure = "soak of " + mode.name + " (store \"" + mode.store + "\", model \"" + mode.model +
                     "\", platform \"" + mode.platform + "\") with seed " + std::to_string(options.seed) + ", " +
                     fmt(options.engineMinutes) + " engine minutes, launch " + std::to_string(result.launches) +
                     ":\n  " + result.failure + "\n" + history.dump();
  }
  std::ostringstream d;
  d << std::hex << digest << "-" << result.actions;
  result.digest = d.str();
  return result;
}

}  // namespace soak
