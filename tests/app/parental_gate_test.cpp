// The parental gate: digits asked as words, right and wrong entries, leaving it, what passing
// it leads to, its input rules and its place above everything.

#include <gtest/gtest.h>

#include <set>

#include "app_support.hpp"

using namespace app_testing;
using engine::Json;

namespace {

// The saved count covers earlier starts, so 3 makes this run start 4. A test with its own record
// should keep the count and the promotion flag, or another window may open over the title.
constexpr const char* kNoWindowSettings =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 3, "showPopupAt": 0,
        "showPromoUpfront": false})";

// A run on the title (start 4: no start-up window) once its input is open and the for-parents
// button and the banner have slid in.
std::unique_ptr<AppRun> onTitle(RunSetup s = {}, const char* saved = kNoWindowSettings) {
  auto r = std::make_unique<AppRun>(s);
  // The folder belongs to the run, so the run is built first, the record written into it next, and
  // the app started last, when it reads the settings.
  testing_support::writeText(r->documents / "savedData.txt", saved);
  r->start();
  r->runTo(3800);
  return r;
}

double now(AppRun& r) { return r.engine->getTimer(); }
// runTo takes an absolute engine time, so the present time is added to the span.
void wait(AppRun& r, double ms) { r.runTo(now(r) + ms); }

// Goes through a real tap at the button's present place, so input must be open and the button must
// have finished sliding in.
void openFromTitle(AppRun& r) {
  auto& g = r.g();
  r.engine->input().tap(g.forParentsButton->x, g.forParentsButton->y);
}

void tapDigit(AppRun& r, int digit) { tapGateDigit(r, digit); }

// Tests count the same 500 ms from a time read before this call or after it, so they rely on the
// three taps taking no engine time.
void enter(AppRun& r, std::array<int, 3> digits) {
  for (int d : digits) tapDigit(r, d);
}

std::vector<std::string> fields(AppRun& r) {
  std::vector<std::string> out;
  for (const auto& f : r.g().gateNumbers) out.push_back(f->text());
  return out;
}

// Sounds started on a channel since a time.
int playsOn(AppRun& r, int channel, double since) {
  // A sound started exactly at the given time counts too, so a time read just before a tap
  // includes that tap's click.
  int n = 0;
  for (const auto& e : r.events("play"))
    if (e["channel"] == channel && e["t"].get<double>() >= since) ++n;
  return n;
}

TEST(ParentalGate, DigitsAreAskedAsWords) {
  auto r = onTitle();
  auto& g = r->g();
  const char* words[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    // The gate is reopened without being left, so the state is put back by hand and each round
    // starts from the title.
    g.currentState = "title";
    r->app->openParentalGate();
    const auto& d = g.gateRandomNumbers;
    // Each digit indexes the word table, so 0, 4, 7 must read "ZERO FOUR SEVEN", with single
    // spaces and nothing after the last word.
    EXPECT_EQ(g.gateNumberWords->text(), std::string(words[d[0]]) + " " + words[d[1]] + " " + words[d[2]]);
    for (int digit : d) {
      ASSERT_GE(digit, 0);
      ASSERT_LE(digit, 9);
      seen.insert(digit);
    }
  }
  // 300 rounds give 900 digits. If they are drawn evenly, the chance that a given one never turns
  // up is 0.9 to the power 900, below 1e-40, so a smaller set points to a wrong range and not to
  // bad luck.
  EXPECT_EQ(seen.size(), 10u);  // zero included
  EXPECT_EQ(fields(*r), (std::vector<std::string>{"", "", ""}));
}

TEST(ParentalGate, TheKeypadHasOneToFiveAboveSixToZeroBelow) {
  auto r = onTitle();
  auto& g = r->g();
  // 54 apart both ways, the block centred 78.5 below the centre (256, 192).
  const char* rows[2][5] = {{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "0"}};
  ASSERT_EQ(g.gateNumberButtons.size(), 10u);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 5; ++col) {
      // The buttons are kept in reading order with zero last: row 1, column 4 is index 9, named
      // "0".
      const auto& b = g.gateNumberButtons[static_cast<std::size_t>(row * 5 + col)];
      EXPECT_EQ(b->name, rows[row][col]);
      // For "6" (row 1, column 0) this gives x = 256 - 108 = 148 and, on the next line, y = 192 +
      // 78.5 + 27 = 297.5.
      EXPECT_DOUBLE_EQ(b->x, 256 + (col - 2) * 54) << b->name;
      EXPECT_DOUBLE_EQ(b->y, 192 + 78.5 + (row == 0 ? -27 : 27)) << b->name;
    }
  // On the orange panel, centred.
  int panels = 0;
  // The panel is picked out by its picture path among the group's other children. The kind is
  // tested first because only an image may be cast to Image.
  for (const auto& o : g.parentalGateGroup->children())
    if (o->kind() == engine::ObjectKind::image &&
        static_cast<engine::Image&>(*o).requestedPath() == "Images/UI/parentalGateBackground.png") {
      ++panels;
      EXPECT_EQ(o->fillColor(), (engine::Color{1, 0.776, 0.365, 1}));
      EXPECT_DOUBLE_EQ(o->x, 256);
      EXPECT_DOUBLE_EQ(o->y, 192);
    }
  // Without this count the checks inside the loop would pass unnoticed if no panel were found.
  EXPECT_EQ(panels, 1);
}

TEST(ParentalGate, RightDigitsDuringTheFadeInOpenTheParentsMenu) {
  auto r = onTitle();
  auto& g = r->g();
  openFromTitle(*r);
  EXPECT_EQ(g.currentState.get(), "parentalGate");
  EXPECT_EQ(g.prevState, "title");
  EXPECT_TRUE(g.buttonsActive.get());  // left open for the keypad
  wait(*r, 200);
  EXPECT_LT(g.parentalGateGroup->alpha, 1);  // still fading in
  // Read before the digits, since the third one starts the 500 ms that end in the parents' menu:
  // still the gate at 499, the menu at 500.
  const double t = now(*r);
  enter(*r, g.gateRandomNumbers);
  EXPECT_EQ(fields(*r)[2], std::to_string(g.gateRandomNumbers[2]));
  EXPECT_EQ(playsOn(*r, 8, t), 3);
  auto plays = r->events("play");
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays.back()["file"], "Audio/xyloUp.mp3");
  EXPECT_EQ(plays.back()["channel"], 10);
  EXPECT_FALSE(g.buttonsActive.get());
  // The third digit ends the gate's input at once, so a tap on the backdrop during the 500 ms
  // cannot also leave it.
  EXPECT_FALSE(g.gateBG->hasTouchListener());
  r->runTo(t + 499);
  EXPECT_EQ(g.currentState.get(), "parentalGate");
  r->runTo(t + 500);
  EXPECT_EQ(g.currentState.get(), "parentsMenu");
  // The menu's input opens 350 + 1100 ms after the change of state, which is 1950 ms after the
  // last digit; one millisecond earlier it is still closed.
  r->runTo(t + 500 + 350 + 1099);
  EXPECT_FALSE(g.buttonsActive.get());
  r->runTo(t + 500 + 350 + 1100);
  EXPECT_TRUE(g.buttonsActive.get());
  EXPECT_EQ(g.backButton->alpha, 1);
  EXPECT_EQ(g.parentsMenuGroup->x, 0);
  EXPECT_EQ(g.parentsMenuGroup->alpha, 1);
  EXPECT_EQ(g.gateBG->alpha, 0);
  EXPECT_EQ(g.parentalGateGroup->alpha, 0);
}

TEST(ParentalGate, AWrongEntryShakesAndEmptiesTheFields) {
  auto r = onTitle();
  auto& g = r->g();
  openFromTitle(*r);
  wait(*r, 1200);
  const auto asked = g.gateRandomNumbers;
  const double t = now(*r);
  // Only the last digit is wrong. The remainder keeps it on the keypad: an asked 9 becomes 0, not
  // 10.
  enter(*r, {asked[0], asked[1], (asked[2] + 1) % 10});
  auto plays = r->events("play");
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays.back()["file"], "Audio/bwip.mp3");
  EXPECT_EQ(plays.back()["channel"], 10);
  r->runTo(t + 40);
  // The group rests at x 0 and its children carry their own places, so the shake moves the whole
  // gate by an offset: -5 here, 5 at 110 ms.
  EXPECT_EQ(g.parentalGateGroup->x, -5);
  EXPECT_EQ(g.gateBG->x, 256);  // the backdrop stays
  r->runTo(t + 110);
  EXPECT_EQ(g.parentalGateGroup->x, 5);
  // A fourth digit during the shake neither clicks nor fills a field.
  const auto during = fields(*r);
  tapDigit(*r, 1);
  // The entry clicks came at t and the present time is t + 110, so counting from t + 100 leaves
  // only the fourth tap to be caught.
  EXPECT_EQ(playsOn(*r, 8, t + 100), 0);
  EXPECT_EQ(fields(*r), during);
  // The fields keep the wrong entry through the shake and are emptied at 780 ms, not a millisecond
  // sooner.
  r->runTo(t + 779);
  EXPECT_NE(fields(*r)[0], "");
  r->runTo(t + 780);
  EXPECT_EQ(fields(*r), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(g.parentalGateGroup->x, 0);
  // A wrong entry draws no new digits, so the same question can be answered again below.
  EXPECT_EQ(g.gateRandomNumbers, asked);
  EXPECT_EQ(g.currentState.get(), "parentalGate");
  enter(*r, asked);
  wait(*r, 500);
  EXPECT_EQ(g.currentState.get(), "parentsMenu");
}

TEST(ParentalGate, TheFramesTouchBoxDecidesAnExit) {
  auto r = onTitle();
  auto& g = r->g();
  const double hw = 256, hh = 192;
  struct Case {
    double x, y;
    bool exits;
  };
  // The cases step over the edges by one unit. With the centre at (256, 192), x from 106 to 396
  // and y from 62 to 332 stay in the gate, edges included. The box is not symmetric: it reaches
  // 150 left but 140 right, 130 up but 140 down.
  const Case cases[] = {
      {hw + 141, hh, true}, {hw + 140, hh, false}, {hw - 150, hh - 130, false},
      {hw, hh - 131, true}, {hw + 160, hh - 144, true},  // the red exit button
      {hw - 151, hh, true}, {hw, hh + 140, false},       {hw, hh + 141, true},
  };
  for (const Case& c : cases) {
    openFromTitle(*r);
    ASSERT_EQ(g.currentState.get(), "parentalGate");
    wait(*r, 100);
    const double t = now(*r);
    r->engine->input().tap(c.x, c.y);
    EXPECT_EQ(g.currentState.get(), c.exits ? "title" : "parentalGate") << c.x << "," << c.y;
    EXPECT_EQ(playsOn(*r, 8, t), c.exits ? 1 : 0) << c.x << "," << c.y;
    // When the tap kept the gate open, a tap in the screen's corner leaves it, so the next case
    // can start from the title.
    if (!c.exits) r->engine->input().tap(10, 10);
    // Long enough for the title's input to reopen and for the fade-out to end.
    wait(*r, 1200);
  }
}

TEST(ParentalGate, LeavingItBringsBackTheTitleAndItsInput) {
  auto r = onTitle();
  auto& g = r->g();
  openFromTitle(*r);
  wait(*r, 300);
  const double t = now(*r);
  r->engine->input().tap(10, 10);
  EXPECT_EQ(g.currentState.get(), "title");
  EXPECT_EQ(g.prevState, "parentalGate");
  EXPECT_FALSE(g.buttonsActive.get());
  EXPECT_FALSE(g.gateBG->hasTouchListener());
  r->runTo(t + 399);
  EXPECT_FALSE(g.buttonsActive.get());
  r->runTo(t + 400);
  EXPECT_TRUE(g.buttonsActive.get());
  // The fade-out outlasts the input lock: the title takes touches from 400 ms, while the gate is
  // checked as fully gone at 1100.
  r->runTo(t + 1100);
  EXPECT_EQ(g.parentalGateGroup->alpha, 0);
  EXPECT_EQ(g.gateBG->alpha, 0);
  // The title acts again.
  r->engine->input().tap(g.playLogoButton->x, g.playLogoButton->y);
  EXPECT_EQ(g.currentState.get(), "select");
}

TEST(ParentalGate, PassedFromTheBannerOpensItsLinkWithTheTitleBack) {
  auto r = onTitle();
  auto& g = r->g();
  ASSERT_TRUE(g.promo);
  r->engine->input().tap(g.promo->x, g.promo->y);
  ASSERT_EQ(g.currentState.get(), "parentalGate");
  // The scene to go to is noted when the gate opens, and passing the gate then leads there instead
  // of to the parents' menu.
  EXPECT_EQ(g.nextScene, "promo");
  wait(*r, 50);
  enter(*r, g.gateRandomNumbers);
  const double t = now(*r);
  r->runTo(t + 500);
  EXPECT_EQ(g.currentState.get(), "title");
  EXPECT_TRUE(g.buttonsActive.get());
  auto urls = r->events("url");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0]["url"], g.promoLink);
  EXPECT_EQ(urls[0]["t"], t + 500);
  // Both lists must hold an entry before their last ones are read below.
  ASSERT_FALSE(r->events("state").empty() || r->events("input").empty());
  // The title's return, its input and the link all fall on the same moment, so there is no wait
  // after the link opens.
  EXPECT_EQ(last(r->events("state"))["t"], t + 500);
  EXPECT_EQ(last(r->events("input"))["t"], t + 500);
  // A scene the switch does not know changes nothing, and a link that is not a web link
  // opens nothing.
  r->app->goToScene("elsewhere");
  EXPECT_EQ(g.currentState.get(), "title");
  g.promoLink = "file:///etc/passwd";
  r->app->goToScene("promo");
  EXPECT_EQ(r->events("url").size(), 1u);
}

TEST(ParentalGate, WorksTheSameSilentlyWithSoundsOff) {
  auto r = onTitle({}, R"({"enableSounds": false, "enableMusic": true, "enablePromo": true, "appOpenNum": 3,
                          "showPopupAt": 0, "showPromoUpfront": false})");
  auto& g = r->g();
  // Taken before the gate opens, so the silence checked at the end covers the opening, the wrong
  // entry and the pass.
  const double t = now(*r);
  openFromTitle(*r);
  wait(*r, 100);
  const auto asked = g.gateRandomNumbers;
  enter(*r, {asked[0], asked[1], (asked[2] + 1) % 10});
  wait(*r, 780);
  EXPECT_EQ(fields(*r), (std::vector<std::string>{"", "", ""}));
  enter(*r, asked);
  wait(*r, 500);
  EXPECT_EQ(g.currentState.get(), "parentsMenu");
  for (int channel : {8, 10, 29}) EXPECT_EQ(playsOn(*r, channel, t), 0) << channel;
}

TEST(ParentalGate, TakesOnlyTheBeginningOfATouchWhileInputIsOpen) {
  RunSetup amazon;
  amazon.store = "Amazon";  // outside TV mode its back key reaches the dispatcher
  auto r = onTitle(amazon);
  auto& g = r->g();
  openFromTitle(*r);
  wait(*r, 100);
  const auto& b = g.gateNumberButtons.front();
  // A move and an end with no beginning before them must not count as a press.
  r->engine->input().touch(engine::TouchPhase::moved, b->x, b->y);
  r->engine->input().touch(engine::TouchPhase::ended, b->x, b->y);
  EXPECT_EQ(fields(*r)[0], "");
  // Closed by hand: now neither a digit nor a tap outside the frame, which would otherwise leave
  // the gate, may act.
  g.buttonsActive = false;
  tapDigit(*r, 1);
  r->engine->input().tap(10, 10);
  EXPECT_EQ(fields(*r)[0], "");
  EXPECT_EQ(g.currentState.get(), "parentalGate");
  g.buttonsActive = true;
  // A back key leaves the gate as it is: the dispatcher only clicks.
  const double t = now(*r);
  engine::KeyEvent back;
  back.keyName = "back";
  EXPECT_TRUE(r->engine->input().key(back));
  EXPECT_EQ(g.currentState.get(), "parentalGate");
  EXPECT_EQ(playsOn(*r, 29, t), 1);
  // The digit lands in the first field, so neither the ignored touches nor the back key used up a
  // place.
  tapDigit(*r, 1);
  EXPECT_EQ(fields(*r)[0], "1");
}

TEST(ParentalGate, StaysAboveEverythingWithTheCursorHandBelowIt) {
  auto r = onTitle();
  auto& g = r->g();
  auto& stage = r->engine->display().stage();
  // Later children are drawn above earlier ones, so the last four are the topmost, lowest first.
  // The list is copied anew on each call and needs at least four objects on the stage.
  auto topFour = [&] {
    const auto& kids = stage.children();
    return std::vector<engine::ObjectPtr>(kids.end() - 4, kids.end());
  };
  const std::vector<engine::ObjectPtr> order{g.promoUpfrontGroup, g.cursor, g.gateBG, g.parentalGateGroup};
  EXPECT_EQ(topFour(), order);
  // Objects made or raised later stay below them.
  r->engine->display().newRect(nullptr, 0, 0, 10, 10);
  g.rateUpfrontGroup->toFront();
  // Raising the cursor must still leave it under the gate's backdrop and group, and above the
  // promotion window.
  g.cursor->toFront();
  EXPECT_EQ(topFour(), order);
  openFromTitle(*r);
  EXPECT_EQ(topFour(), order);
  // The exit button is there for touch builds, not for remote ones.
  RunSetup tv;
  tv.store = "Amazon FTV";
  AppRun remote(tv);
  remote.start();
  remote.runTo(1200);
  // Compared as a difference, so the check does not depend on how many other children the group
  // has.
  EXPECT_EQ(remote.g().parentalGateGroup->numChildren() + 2, g.parentalGateGroup->numChildren());
}

}  // namespace
