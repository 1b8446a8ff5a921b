#pragma once
// The game. One App runs on one engine: its start script, its shared values and every module
// of the game, each written in the file of its folder (start/, content/, games/, screens/,
// navigation/).

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/item_records.hpp"
#include "engine/engine.hpp"
#include "screens/alert_link.hpp"
#include "screens/settings.hpp"
#include "screens/vantle.hpp"
#include "start/globals.hpp"
#include "start/version.hpp"

namespace zintara {

struct MyData {
  bool isFireTV = false;  // TV mode: keys drive the cursor hand
};

// What a run may change of the build (the command line, and tests).
struct AppOptions {
  Version version = buildVersion();
  std::string noPromoBundleID = zintara::noPromoBundleID();
  std::string promoServer;  // empty: the build's
};

// The app's one random generator. It is reseeded with the wall-clock second wherever the game
// asks for a reseed, so draws within one second repeat.
class Random {
 public:
  void seed(std::uint32_t s) { gen_.seed(s); }
  // Uniform in [0, 1).
  double next() { return static_cast<double>(gen_() >> 11) * (1.0 / 9007199254740992.0); }
  // Uniform whole number in [lo, hi].
  int range(int lo, int hi) { return lo + static_cast<int>(next() * (hi - lo + 1)); }

 private:
  std::mt19937_64 gen_{0};
};

class App {
 public:
  App(engine::Engine& e, AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  engine::Engine& e;
  AppOptions options;
  Globals g;
  Version version;
  MyData myData;
  ItemRecords items;
  SettingsData settingsData;
  Vantle vantle;
  AlertLink alertLink;
  Random random;

  // ---- start-up ----
  // Runs the start script once: modules, switches, shared values, display groups, then init.
  void runStartScript();
  void init();
  void finishInit();
  void logAnalyticEvent(const std::string& event, const engine::Json& params = nullptr);
  bool isTVMode() const { return myData.isFireTV || version.appStore == "Ouya"; }
  // The app's debug output (silent on devices).
  void print(const std::string& line) const;
  bool finishInitRan() const { return finishInitCount_ > 0; }
  int finishInitCount() const { return finishInitCount_; }

  // ---- saved settings ----
  void load();
  void save();
  bool savedBool(const char* key) const;
  double savedNumber(const char* key) const;
  // Whole numbers are kept as whole numbers in the file.
  void setSavedNumber(const char* key, double v);

  // ---- item order ----
  void versionSetUp();
  void scrambleItems();
  static std::vector<int>& improveSequence(std::vector<int>& seq);
  void reseed();
  template <class T>
  std::vector<T>& randomizeTable(std::vector<T>& list) {
    reseed();
    for (std::size_t n = list.size(); n >= 2; --n) {
      const std::size_t k = static_cast<std::size_t>(random.range(1, static_cast<int>(n)));
      std::swap(list[n - 1], list[k - 1]);
    }
    return list;
  }

  // ---- screen states and the input gate ----
  void makeButtonsActive() { g.buttonsActive = true; }

  // ---- audio channels, playback and sound banks ----
  struct SoundTimerParams {
    engine::SoundHandle sound;
    int reservedChannel = 0;
    int loopNumber = 0;
  };
  // Plays on a reserved channel: voices, effects and clicks only while sounds are on, the
  // three music parts always (their callers check the music switch).
  void playReservedChannel(engine::SoundHandle sound, int channel, int loops = 0);
  // Fades the channel to silence over ms and stops it 1 ms after.
  void fadeReservedChannel(int channel, double ms);
  void fadeBass();
  // A delayed call with a record; it cannot be cancelled.
  void soundPerformWithDelay(double delay, std::function<void(const SoundTimerParams&)> listener,
                             SoundTimerParams params, int iterations = 1);
  void playSoundTimer(const SoundTimerParams& params);
  // A voice cue for the step that begins `stepMs` from now: it sounds soundDelay ms ahead.
  void cueSound(double stepMs, engine::SoundHandle sound, int channel);
  void stopButtonSound();
  // The parents' rate button's click on the stores whose players lag: the system's player.
  void playSystemClick();
  bool isMusicPart(engine::SoundHandle s) const;
  // Cursor moves and balloon pops take channels 30 and 31 in turn, each kind with its own
  // counter: returns the channel for this sound and moves the counter on.
  static int takeAlternateChannel(int& counter);
  void loadChoiceGameSounds();
  void loadWhackGameSounds();
  // Bank look-ups; an empty handle when there is no recording.
  engine::SoundHandle itemSound(int item) const;
  engine::SoundHandle colorSound(int code) const;
  engine::SoundHandle colorAltSound(int code) const;
  engine::SoundHandle numberSound(int n) const;

  // ---- prompt lines and the word table ----
  void loadFonts();
  void updateText(const std::string& key);
  void updateColorText(engine::Text& field, double x, double y, bool plural);
  void adjustText();
  void moveTextToCenter();
  void resetPosition();
  // The field that shows the whack game's target word now.
  const std::shared_ptr<engine::Text>& currentTargetField() const;

  // ---- colour theming and background shapes ----
  void updateCurrentColorRGB();
  void morphColor();
  // Starts a morph toward rgb: 256 ticks of `periodMs`, each moving a channel by morphRate.
  void startColorMorph(double periodMs, double rate);
  void bgAnimationStart();
  void repeatBgAnimation(const std::shared_ptr<engine::Image>& shape);

 private:
  void setSwitches();
  void setSharedValues();
  void makeDisplayGroups();
  int finishInitCount_ = 0;
};

}  // namespace zintara
