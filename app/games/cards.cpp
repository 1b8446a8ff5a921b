// The six answer cards, the 80 card pictures, the deal by difficulty, and the hand-over from
// one question to the next.

#include <algorithm>

#include "start/app.hpp"

namespace zintara {

using engine::Easing;

namespace {
constexpr double kRowY = kContentHeight / 1.2;  // 320
// Six places 79 apart around the centre: 5 * 79 / 2 = 197.5 to either side. Cards are 75 wide,
// which leaves gaps of 4.
constexpr double kHomeOffsets[6] = {-197.5, -118.5, -39.5, 39.5, 118.5, 197.5};
}  // namespace

// Centres a row of the given count on c with the same spacing of 79: two cards around 300 stand at
// 260.5 and 339.5. A count outside 1 to 5 gets the five-card row; the full six use g.cardHome.
std::vector<double> App::slotsFor(int cardsLeft, double c) {
  switch (cardsLeft) {
    case 5: return {c - 158, c - 79, c, c + 79, c + 158};
    case 4: return {c - 118.5, c - 39.5, c + 39.5, c + 118.5};
    case 3: return {c - 79, c, c + 79};
    case 2: return {c - 39.5, c + 39.5};
    case 1: return {c};
    default: return {c - 158, c - 79, c, c + 79, c + 158};
  }
}

// The pointer leads into g.itemCard itself, so changes through it reach the real card. Null means
// the group is not a card's.
AnswerCard* App::cardOf(const engine::DisplayObject* group) {
  for (auto& c : g.itemCard)
    if (c.group.get() == group) return &c;
  return nullptr;
}

void App::loadCards() {
  engine::Display& d = e.display();
  for (int k = 1; k <= 6; ++k) {
    AnswerCard& c = card(k);
    d.newImageRect(c.group.get(), "Images/UI/cardBG.png", 75, 75);
    c.circle = d.newImageRect(nullptr, "Images/UI/cardCircle.png", 67, 67);
    c.xImage = d.newImageRect(nullptr, "Images/UI/cardX.png", 59, 50);
    for (auto* mark : {&c.circle, &c.xImage})
      if (*mark) (*mark)->alpha = 0;
    c.name = "CARD " + std::to_string(k);
    c.group->name = c.name;
    c.currentlyShowing = 0;
    c.group->addTouchListener([this](engine::TouchEvent& t) {
      touched(InputEvent::fromTouch(t));
      // A touch inside a card is this card's alone, whether or not it acts on it: a found card
      // at its highlight scale, or a hit card during its pop, overlaps its neighbour, and the
      // card beneath must not take a touch aimed at the one the child sees.
      return true;
    });
    c.id = k;
    c.wrongChoice = false;
    c.selected = false;
  }
  g.currentButton1 = &card(1);
  g.currentButton2 = &card(2);
  g.currentButton3 = &card(3);
  for (int k = 0; k < 6; ++k) g.cardHome[k] = g.center + kHomeOffsets[k];
  // Parked 900 left of home, where nextGameScreen also sends them, so that each deal can slide
  // them in.
  for (int k = 1; k <= 6; ++k) {
    card(k).group->x = g.cardHome[k - 1] - 900;
    card(k).group->y = kRowY;
  }
}

void App::loadImages(const ColorItem& row) {
  g.itemNumber += 1;
  auto picture = e.display().newImageRect(nullptr, "Images/" + row.image, row.width / row.scaler, row.height / row.scaler);
  if (picture) {
    picture->x = row.xOffset;
    picture->y = row.yOffset;
    picture->alpha = 0;
  }
  // Stored even when the picture failed to load, because show finds item n at index n - 1 and a
  // skipped entry would shift all later ones.
  g.choiceCardItems.push_back({picture, g.itemNumber, row.width, row.height});
  for (auto& c : g.itemCard) g.cards->insert(c.group);
}

// Runs after loadCards, which makes the marks inserted here. The counter has to be 0 on entry for
// the numbers to start at 1.
void App::loadAssets() {
  g.choiceCardItems.clear();
  for (int n = 1; n <= g.numberOfItems; ++n) loadImages(items.card(n));
  for (auto& c : g.itemCard) {
    if (c.circle) c.group->insert(c.circle);
    if (c.xImage) c.group->insert(c.xImage);
  }
  g.cards->toFront();
  g.itemNumber = 0;
}

// Pictures are only hidden, never freed; show moves them to a card and makes them visible again.
void App::clearButtonChoices() {
  for (auto& p : g.choiceCardItems)
    if (p.image) p.image->alpha = 0;
}

void App::clearLargeItemImages() { g.largeCards = std::make_shared<engine::Group>(); }

// Leaves the items of the category outside the asked group. With a set of 1 to 40 and item 3
// asked, 3, 2, 1 and 4 go and 5 to 40 stay.
void App::updateIncorrectAnswers() {
  g.incorrectAnswers.clear();
  for (int n = g.categorySetStart; n <= g.categorySetEnd; ++n) g.incorrectAnswers.push_back(n);
  const ItemText& t = items.text(g.itemChoice);
  std::vector<int> positions;
  for (int item : {g.itemChoice, t.p1, t.p2, t.p3}) {
    const int pos = item - (g.categorySetStart - 1);
    if (pos >= 1 && pos <= static_cast<int>(g.incorrectAnswers.size())) positions.push_back(pos);
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  // Erases from the highest position down, so the positions still to come keep their meaning.
  for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    g.incorrectAnswers.erase(g.incorrectAnswers.begin() + (*it - 1));
}

void App::getPossibleAnswers() {
  randomizeTable(g.incorrectAnswers);
  const ItemText& t = items.text(g.itemChoice);
  // Gives 0 when the wrong items run out; show ignores item 0.
  auto wrong = [&](std::size_t i) { return i < g.incorrectAnswers.size() ? g.incorrectAnswers[i] : 0; };
  if (g.choiceNumberToShow == 2) {
    g.possibleAnswers = {t.p1, t.p2, wrong(0), wrong(1), wrong(2), wrong(3)};
    // Right cards dealt and starting count add up to 3 at each level: 2 + 1, 1 + 2, or 3 + the 0
    // set by startGameTimer.
    g.correctCount = 1;
  } else if (g.choiceNumberToShow == 1) {
    g.possibleAnswers = {t.p1, wrong(0), wrong(1), wrong(2), wrong(3), wrong(4)};
    g.correctCount = 2;
    g.whackGameCanPlay = true;
  } else {
    g.possibleAnswers = {t.p1, t.p2, t.p3, wrong(0), wrong(1), wrong(2)};
  }
  randomizeTable(g.possibleAnswers);
}

void App::resetChoiceValues() {
  stopBouncing();
  for (auto& c : g.itemCard) {
    if (c.circle) c.circle->alpha = 0;
    if (c.xImage) c.xImage->alpha = 0;
    c.group->xScale = c.group->yScale = 1;
  }
  for (auto& c : g.itemCard) g.cards->insert(c.group);
  clearButtonChoices();
  g.correctAnswers.clear();
  g.possibleAnswers.clear();
  g.itemNumber = 0;
  g.correctCount = 0;
  // No item is asked from here until startGame picks one; items.text(0) would throw.
  g.itemChoice = 0;
  g.numberOfCardsOnScreen = 6;
  g.cardLocator = slotsFor(5, g.center);
  g.choiceGamesInARow += 1;
  // From the third reset on, a question may give way to the whack game, provided a one-answer deal
  // has allowed it.
  if (g.choiceGamesInARow >= 3 && g.whackGameCanPlay) g.gameType = "whack";
}

void App::nextGameScreen() {
  auto& tr = e.transitions();
  for (int k = 1; k <= 6; ++k)
    tr.to(card(k).group, {.time = 400, .easing = Easing::outExpo, .x = g.cardHome[k - 1] - 900, .y = kRowY, .alpha = 1});
  tr.to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionLow, .alpha = 1});
  for (auto& c : g.itemCard) c.wrongChoice = c.selected = false;
  tr.to(g.line8, {.time = 400, .easing = Easing::outExpo, .alpha = 0});
  tr.to(g.line6, {.time = 400, .easing = Easing::outExpo, .alpha = 0});
  g.line4->alpha = 0;
  // Has to come before startGame, which reads the game type that may change here and picks the
  // item number cleared here.
  resetChoiceValues();
  if (g.backButton) tr.to(g.backButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
  g.currentState = "none";
  g.buttonsActive = false;
  startGame();
}

}  // namespace zintara
