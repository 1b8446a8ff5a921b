#pragma once
// Every value the game's modules share, with its default, in one place. One App owns one set;
// a test makes a fresh App for every case.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/display.hpp"
#include "engine/json.hpp"
#include "start/traced.hpp"

namespace zintara {

using Rgb = std::array<int, 3>;

inline constexpr double kContentWidth = 512, kContentHeight = 384;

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
  std::vector<std::shared_ptr<engine::Image>> choiceCardItems;
  int numberOfCardsOnScreen = 6;
  std::array<double, 5> cardLocator{center - 158, center - 79, center, center + 79, center + 158};
  int correctCount = 0;
  int choiceNumberToShow = 3;
  int choiceNumberWrong = 0;
  int choiceGamesInARow = 0;
  bool whackGameCanPlay = false;
  double hintWaitTime = 4000;
  double cardBounceYSpeed = -1.3;
  double gravity = 0.1;
  std::vector<engine::ObjectPtr> currentFloaters;

  // ---- whack game ----
  double whackGameTime = 20000;
  int whackNoResponse = 0;
  int whackTotalCorrect = 0;
  double whackGameLine1Height = 65;
  int tempRandomCard = 0, tempRandomCard2 = 0, tempRandomCard3 = 0;
  int tempRandomItem = 0, tempRandomItem2 = 0, tempRandomItem3 = 0;
  bool fadingOut = false;

  // ---- reward ----
  double balloonSpeedY = 0.3, balloonSpeedX = 0;
  int balloonCycles = 0;
  int totalBalloons = 10;
  std::vector<Rgb> colorsTable{{227, 6, 19}, {54, 184, 234}, {134, 67, 143}, {255, 129, 0},
                               {0, 200, 0},  {255, 167, 213}, {251, 224, 21}};
  int currentPopChannel = 30;

  // ---- colour theming and background shapes ----
  Rgb rgb{54, 184, 234};
  Rgb lastRgb{54, 184, 234};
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

  // ---- display groups, in the order they are made (each above the ones before) ----
  std::array<std::shared_ptr<engine::Group>, 6> itemCard;  // itemCard1 .. itemCard6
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
};

}  // namespace zintara
