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
#include "games/particles.hpp"
#include "navigation/input_event.hpp"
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

// The app's one random generator. It is seeded from the clock at launch and reseeded with the
// wall-clock second wherever the game asks for a reseed, so draws within one second repeat.
class Random {
 public:
  void seed(std::uint64_t s) { gen_.seed(s); }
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
  Particles particles{e, random};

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

  // ---- the choice question chain ----
  void startGame();
  void startGameTimer();
  // Card mode (target `cards`): the item's picture on card `card`. Large-picture mode (any
  // other target): the asked item's large picture.
  void show(const std::shared_ptr<engine::Group>& target, int card, int item);
  void introAnimation1();
  void introAnimation2();
  void introAnimation3();
  void introAnimation4();
  void questionAnimation1();
  void questionAnimation2();
  void questionAnimation3();
  void questionAnimation4();
  void questionAnimation5();
  void questionAnimation6();

  // ---- answer cards and dealing ----
  void loadCards();
  void loadAssets();
  void loadImages(const ColorItem& row);
  void clearButtonChoices();
  void clearLargeItemImages();
  void updateIncorrectAnswers();
  void getPossibleAnswers();
  void resetChoiceValues();
  void nextGameScreen();
  AnswerCard& card(int number) { return g.itemCard.at(static_cast<std::size_t>(number - 1)); }
  // The card whose group this is, or null.
  AnswerCard* cardOf(const engine::DisplayObject* group);
  static std::vector<double> slotsFor(int cardsLeft, double center);

  // ---- picking a card ----
  void touched(const InputEvent& event);
  bool checkAnswer(const AnswerCard& card) const;
  void reshapeButton1();
  void reshapeButton2();
  void reshapeButton3();
  void lineUpCards();
  void adjustDifficulty();
  void stopBouncing();
  void moveTogether();
  void startHint();
  void bounceCard();
  // The hand's step to the next card or live slot after a pick (remote mode).
  void stepCursorAfterPick();

  // ---- the whack game ----
  void startWhackGame();
  void whackAnimation1();
  void whackAnimation2();
  void whackGame1();
  void whackGame2();
  void whackGame3();
  int chooseRandomItem(int avoid1, int avoid2, int avoid3, bool fromCorrect);
  void advanceWhackGame();
  void checkForCorrectAnswers();
  void whackGameTimesUp();
  void closeWhackGameSequence();
  void resetWhackGame();
  // Takes the target on: the next entry of the sequence and its group.
  void advanceWhackTarget();

  // ---- the reward ----
  void goodJobSequence();
  void tallyAnimation1();
  void tallyAnimation2();
  void tallyAnimation3();
  void tallyAnimation4();
  void goodJobAnimation1();
  void floatBalloons();
  // Returns true: a pop goes no further.
  bool pop(const InputEvent& event);
  void resetBalloonScale();
  void goodJobSequenceClose();

  // ---- title screen and promotion banner ----
  void loadMenu();
  void updatePromo();
  void title();
  void titleAnimation2();
  void closeMenu();
  void playArrowFloat();
  void slideInPromo();
  void slideOutPromo();
  enum class StartWindow { none, promo, rate };
  // The first title's choice of a start-up window (and what it writes to the saved record).
  StartWindow chooseStartWindow();

  // ---- select screen ----
  void loadSelectScreen();
  void updateSelectScreenButtons();
  void destroySelectButtons();
  void selectAnimation1();
  void selectAnimation2();
  void selectAnimation3();
  void closeSelectScreen();
  void resetYPosition();

  // ---- the button dispatcher, starting and leaving a game ----
  // Returns true only when it claims the event.
  bool buttonTouched(const InputEvent& event);
  void startCategory(int category);
  void leaveChoiceGame();
  void leaveWhackGame();
  // Plays the click on a channel (only while sounds are on).
  void click(int channel);

  // ---- parents' menu, parental gate and start-up windows ----
  void loadParentsMenuWidgets();  // the parents' switches, links, stripes and labels (loadMenu's step 3)
  void menuToggleTouched(const InputEvent& event);
  void updateBottomMenuButtons();
  void initParentalGate();
  void openParentalGate();
  void parentalGateTouched(const InputEvent& event);
  void closeParentalGate();
  void gateShakeLeft();
  void gateShakeRight();
  void goToScene(const std::string& scene);
  void initRateUpfront();
  void openRateUpfront();
  void closeRateUpfront();
  void initPromoUpfront();
  void openPromoUpfront();
  void closePromoUpfront();
  void videoListener(const engine::VideoEvent& event);
  // The promotion window's video view at its kept place, hidden until it plays.
  void makePromoVideo();
  // Loads the clip into the view, shows it and starts it.
  void playPromoVideo();
  // Shows the plain title again behind a start-up window that fades out.
  void closeUpfrontWindow(const std::shared_ptr<engine::Group>& window);
  // Whether a start-up window's touches act: it is up and no parental gate stands over it.
  bool upfrontWindowTakesTouches(const std::string& windowState) const;

  // ---- remote keys, the simulator's key renamer, cursor moves ----
  // trackMenuCursor on the title and the select screen: on the raw key event on the "Ouya"
  // build, else on "onFTVKey".
  void attachMenuCursorKeys();
  void detachMenuCursorKeys();
  // trackCursor and touched in the games (remote mode), 8800 ms after a category choice.
  void attachGameKeys();
  void detachGameKeys();
  // The arrows on the title and the select screen; they never claim the key.
  void trackMenuCursor(const InputEvent& event);
  // The arrows over the cards (choice game) and the live slots (whack game).
  void trackCursor(const InputEvent& event);
  // The remote key module: loaded in TV mode only, it maps the native codes of the remote (or
  // of a desktop keyboard) to key names and posts them again as "onFTVKey".
  void loadMorvEasyFTV();
  // False when the code is not in the table (the key keeps its name).
  bool mapNativeKey(engine::KeyEvent& event) const;
  bool onNativeKey(engine::KeyEvent& event);
  // Dispatches a new event of that name, with the fields given, to its listeners at once.
  void post(const std::string& name, engine::KeyEvent fields = {});
  // The simulator's key renamer: keyboard keys stand in for a game controller's.
  void loadSimulatorController();
  static void renameSimulatorKey(engine::KeyEvent& event);
  // Desktops: the hand follows the pointer; a click leaves it where it is.
  void mouseListener(const engine::MouseEvent& event);

  // ---- cursor hand and key tests ----
  void setCursorX(double x, bool force = false);
  void setCursorY(double y, bool force = false);
  bool isInputAccepted(const InputEvent& event) const;
  bool isSelectInput(const InputEvent& event) const;
  // Whether the hand follows the mouse (the screens then neither place nor hide it).
  bool handFollowsMouse() const { return g.G_isHideNativeCursor && g.G_isMouseMode; }
  // Cancels the hand's fade-in and, unless it follows the mouse, fades it out over 400 ms.
  void hideCursorHand();
  // Unless the hand follows the mouse, fades it out over 400 ms (kept in cursorFadeOut).
  void fadeCursorOut();

 private:
  void setSwitches();
  void setSharedValues();
  void makeDisplayGroups();
  int finishInitCount_ = 0;
};

}  // namespace zintara
