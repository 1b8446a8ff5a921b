#pragma once
// Every value the game's modules share, with its default, in one place. One App owns one set;
// a test makes a fresh App for every case.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/display.hpp"
#include "engine/json.hpp"
#include "engine/native.hpp"
#include "engine/scheduler.hpp"
#include "engine/transition.hpp"
#include "start/traced.hpp"

namespace zintara {

using Rgb = std::array<int, 3>;

// One of the six answer cards: its display group (background, circle mark, X mark, then the
// pictures shown on it) and the record it carries.
struct AnswerCard {
  std::shared_ptr<engine::Group> group;  // itemCard1 .. itemCard6
  std::string name;                      // "CARD 1" .. "CARD 6"
  int currentlyShowing = 0;
  std::shared_ptr<engine::Image> circle;
  std::shared_ptr<engine::Image> xImage;
  int id = 0;
  bool wrongChoice = false;
  bool selected = false;
  bool correct = false;
  bool touchable = false;
};

// A reward balloon with its reflection.
// One of the 80 small item pictures that the cards show: the picture, the item number it
// carries as its id, and the size of its drawing before the row's scaler.
struct CardPicture {
  std::shared_ptr<engine::Image> image;  // none when the file is missing
  int id = 0;
  double origWidth = 0, origHeight = 0;
};

struct Balloon {
  std::shared_ptr<engine::Image> image, reflection;
  double origWidth = 0, origHeight = 0, reflectionWidth = 0, reflectionHeight = 0;
  double reflectionDx = 0, reflectionDy = 0;
  int id = 0;  // its place in balloonGroup (1-based); its reflection follows it
  std::array<double, 3> rgb{1, 1, 1};
  bool popped = false;
};

inline constexpr double kContentWidth = 512, kContentHeight = 384;

// The accent colour before any item is asked, and after a game is left.
inline constexpr Rgb kDefaultRgb{54, 184, 234};

struct Globals {
  // ---- platform and build switches ----
  std::string G_platformName;
  bool promoEnabled = true;
  bool logToAnalytics = false;
  std::string itemFont, textFont;
  bool G_isHideNativeCursor = false;
  bool G_isMouseMode = false;
  std::string gameType = "choice";
  double soundDelay = 0;
  bool appStart = false;
  int showRateOnStart = 0, showPromoOnStart = 0;
  std::shared_ptr<engine::Image> logo;
  std::shared_ptr<engine::Image> bg;
  engine::SoundHandle zintaraGuitarSound;

  // ---- screen metrics (content units) ----
  double center = kContentWidth / 2;
  double halfW = kContentWidth * 0.5, halfH = kContentHeight * 0.5;
  double screenOriginY = 0;
  double screenEdgeY = kContentHeight;
  double safeScreenOriginX = 0, safeScreenOriginY = 0;
  double underlinePositionLow = kContentHeight / 0.8;
  double underlinePositionMid = kContentHeight / 0.9688;
  double underlinePositionHigh = kContentHeight / 1.21;
  double floatRangeArrow = 2.5;

  // ---- screen state and input ----
  Traced<std::string> currentState{"title"};
  Traced<bool> buttonsActive{false};

  // ---- item order and the choice game ----
  int gameCategory = 1;
  int cat1SetStart = 1, cat1SetEnd = 40;
  int cat2SetStart = 41, cat2SetEnd = 80;
  int categorySetStart = 1, categorySetEnd = 40;
  int numberOfItems = 80;
  std::vector<int> cat1Sequence, cat2Sequence;
  std::vector<int> noSequence;                // what itemSequence names before a category is chosen
  std::vector<int>* itemSequence = &noSequence;  // the chosen category's list itself, not a copy
  int nextItem = 0;
  int itemChoice = 0;
  std::vector<int> correctAnswers, incorrectAnswers, possibleAnswers;
  int itemNumber = 0;
  std::vector<CardPicture> choiceCardItems;  // by item number, from 1
  int numberOfCardsOnScreen = 6;
  std::vector<double> cardLocator{center - 158, center - 79, center, center + 79, center + 158};
  int correctCount = 0;
  int choiceNumberToShow = 3;
  int choiceNumberWrong = 0;
  int choiceGamesInARow = 0;
  bool whackGameCanPlay = false;
  double hintWaitTime = 4000;
  double cardBounceYSpeed = -1.3;
  double gravity = 0.1;
  std::vector<engine::ObjectPtr> currentFloaters;

  std::array<double, 6> cardHome{};  // card1Home .. card6Home
  AnswerCard* currentButton1 = nullptr;
  AnswerCard* currentButton2 = nullptr;
  AnswerCard* currentButton3 = nullptr;
  int categoryNumber = 0;  // length of the chosen item sequence
  double largeImageHome = 0;
  engine::TimerHandle hintTimer, nextGameTimer, continueWhackTimer;
  std::vector<engine::TimerHandle> pendingCursorSteps;  // the hand's steps after picks

  // ---- whack game ----
  double whackGameTime = 20000;
  int whackNoResponse = 0;
  int whackTotalCorrect = 0;
  double whackGameLine1Height = 65;
  int tempRandomCard = 0, tempRandomCard2 = 0, tempRandomCard3 = 0;
  int tempRandomItem = 0, tempRandomItem2 = 0, tempRandomItem3 = 0;
  bool fadingOut = false;
  int randomCorrectItem = 0;
  bool whackGameOver = true;
  bool skipToChoiceGame = false;
  // Set from the close of play (or leaving) until the next whack game: a set change still
  // under way deals no new set.
  bool whackClosing = false;
  engine::TimerHandle whackGameTimer, whackGameNoCorrectTimer, closeWhackTimer;

  // ---- reward ----
  double balloonSpeedY = 0.3, balloonSpeedX = 0;
  int balloonCycles = 0;
  int totalBalloons = 10;
  std::vector<Rgb> colorsTable{{227, 6, 19}, {54, 184, 234}, {134, 67, 143}, {255, 129, 0},
                               {0, 200, 0},  {255, 167, 213}, {251, 224, 21}};
  int currentPopChannel = 30;
  std::vector<Balloon> balloons;

  // ---- colour theming and background shapes ----
  Rgb rgb = kDefaultRgb;
  Rgb lastRgb = kDefaultRgb;
  double morphRate = 1;
  std::vector<std::string> bgImages{"bgCircle.png", "bgStar.png", "bgSquare.png", "bgTriangle.png", "bgHeart.png"};
  std::vector<std::string> bgImages2{"bgStar.png", "bgStar.png", "bgStar.png", "bgStar.png", "bgStar.png"};
  std::vector<std::shared_ptr<engine::Image>> cir1;

  // ---- audio and navigation ----
  // itemSounds by item number - 1, colorSounds and colorAltSounds by code - 1; numberSounds by
  // the number each recording speaks (none for 28 or above 30).
  std::vector<engine::SoundHandle> itemSounds, colorSounds, colorAltSounds, popSounds;
  std::map<int, engine::SoundHandle> numberSounds;
  int currentCursorChannel = 30;
  // The choice game's bank, in its load order.
  engine::SoundHandle zintaraDrumsSound, zintaraBassSound, thisSound, theseSound, wennaSound, sillySound, isSound,
      isASound, isAnSound, areSound, ifYouZintaraSound, whatOtherSound, thingsCanYouSeeSound, shapesCanYouSeeSound,
      canYouSeeSound, bwipSound, tom1Sound, tom2Sound, crashSound, shakeSound, correctGateSound, wrongGateSound;
  // The whack game's bank.
  engine::SoundHandle zintaraTimerSound, whenISaySound, whenISayAShapeSound, touchAsManySound, youTouchedSound,
      correctColorsSound, correctShapesSound, goodJobSound, applauseSound;
  // Loaded by the title and the select screen.
  engine::SoundHandle clickSound, whatWouldYouLikeSound, colorsOrShapesSound, colorsSound, shapesSound;

  // ---- prompt lines ----
  std::shared_ptr<engine::Text> line1, line2, line3, line4, line5, line6, line8, numberText;
  std::array<std::shared_ptr<engine::Text>, 2> altColorTextfield;  // {line4, line2}
  int altColorNumber = 1;                                           // 1 or 2: which shows the whack target
  std::shared_ptr<engine::Image> largeImage;                        // the asked item's large picture

  // ---- colour morph and background shapes ----
  Rgb altRgb{255, 167, 213};
  engine::TimerHandle colorMorphTimer;
  std::shared_ptr<engine::Group> bgAnimationGroup;
  std::shared_ptr<engine::Image> underline;  // the band in underlineGroup

  // ---- screens and the cursor hand ----
  std::shared_ptr<engine::Image> backButton;
  std::shared_ptr<engine::Image> forParentsButton;
  double forParentsButtonX = 0;
  std::shared_ptr<engine::Image> playArrow;
  double playArrowInitX = 0;  // the arrow's rest x
  std::int64_t playArrowFrame = 0;
  engine::ObjectPtr promo;  // the title's promotion banner (when built)
  double promoY = 0;
  std::string promoLink, promoTrackingID;
  std::string nextScene;  // what a passed parental gate leads to
  std::string prevState;  // the state the parental gate replaced
  // The select screen.
  std::shared_ptr<engine::Image> whatDoYouWant, colorsSelectButton, shapesSelectButton, orImage;
  // The in-game key listeners' attach, 8800 ms after a category choice (remote mode).
  engine::TimerHandle inGameKeysTimer;

  // ---- parents' menu, parental gate and start-up windows ----
  std::shared_ptr<engine::Image> stripes, stripes2;  // the parents' menu's two bands
  std::shared_ptr<engine::VideoView> promoVideo;     // the promotion window's video, while it is up
  std::shared_ptr<engine::Image> vidImage;           // the cover over that video
  // The parents' switches (an On and an Off picture each, one of them shown), the links, the labels.
  std::shared_ptr<engine::Image> musicOnButton, musicOffButton, soundOnButton, soundOffButton, promoOnButton,
      promoOffButton;
  std::shared_ptr<engine::Image> moreAppsButton, privacyPolicyButton, rateAppButton, optionsLabel;
  // The parental gate: its backdrop (outside parentalGateGroup), the asked digits and the fields.
  std::shared_ptr<engine::Image> gateBG;
  std::array<std::string, 10> gateStrings{"ONE", "TWO", "THREE", "FOUR", "FIVE",
                                          "SIX", "SEVEN", "EIGHT", "NINE", "ZERO"};
  std::array<int, 3> gateRandomNumbers{};
  std::shared_ptr<engine::Text> gateNumberWords;
  std::array<std::shared_ptr<engine::Text>, 3> gateNumbers;  // left to right
  std::vector<std::shared_ptr<engine::Image>> gateNumberButtons;  // named "1" .. "9", "0"
  int gateShakeNum = 0;
  // The shake's running swing and the timer that empties the fields as it lands; closing the
  // gate cancels both, so that they never reach a gate opened again.
  engine::TransitionHandle gateShakeTrans;
  engine::TimerHandle gateClearTimer;
  // The promotion window: its link, and where its video view stands (the gate makes it again).
  std::string promoUpfrontLink;
  double vidX = 0, vidY = 0, vidWidth = 160, vidHeight = 640.0 / 3;
  std::string vidPathFile = "vid.mp4";
  std::shared_ptr<engine::Image> cursor;
  engine::TransitionHandle cursorTrans;
  engine::TransitionHandle cursorFadeOut;  // the hand's latest fade-out (the mouse cancels it)
  std::string currentCursorSelect;  // a card or slot number, "playArrow", "colors" or "shapes"

  // ---- display groups, in the order they are made (each above the ones before) ----
  std::array<AnswerCard, 6> itemCard;  // itemCard1 .. itemCard6
  std::shared_ptr<engine::Group> underlineGroup;
  std::shared_ptr<engine::Group> cards;
  std::shared_ptr<engine::Group> largeCards;
  std::shared_ptr<engine::Group> selectButtons;
  std::shared_ptr<engine::Group> parentsMenuGroup;
  std::shared_ptr<engine::Group> balloonGroup;
  std::shared_ptr<engine::Group> explosions;
  std::shared_ptr<engine::Group> rateUpfrontGroup;
  std::shared_ptr<engine::Group> promoUpfrontGroup;
  std::shared_ptr<engine::Group> parentalGateGroup;

  // ---- item records ----
  double newTextOffsetY = 0;
  std::shared_ptr<engine::Image> playLogoButton;

  // ---- saved settings: exactly the keys the file held ----
  engine::Json savedData = engine::Json::object();

  // ---- remote keys and cursor moves ----
  // The simulator's key renamer is loaded (only in the simulator).
  bool simulatorController = false;
  // The remote key module is loaded (only in TV mode), with the table it chose when it
  // loaded: native key code to key name.
  bool morvEasyFTV = false;
  std::map<int, std::string> ftvKeyCodes;
};

}  // namespace zintara
