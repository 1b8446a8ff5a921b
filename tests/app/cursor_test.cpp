// The cursor hand: the key tests, the arrows over the select buttons, the cards and the whack
// game's live slots, mouse mode on desktops, and whole games played by keys.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app_support.hpp"

using namespace app_testing;
using zintara::InputEvent;

namespace {

constexpr const char* kNoWindows =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": false, "appOpenNum": 1, "showPopupAt": 0})";

std::unique_ptr<AppRun> launch(const char* store, const char* model, const char* platform) {
  RunSetup s;
  s.store = store;
  s.model = model;
  s.platform = platform;
  auto r = std::make_unique<AppRun>(s);
  testing_support::writeText(r->documents / "savedData.txt", kNoWindows);
  r->start();
  return r;
}
std::unique_ptr<AppRun> tvBox() { return launch("Amazon", "AFTMM", "Android"); }

// The remote's Android key codes, and a desktop's for a TV build run on "Win".
const std::map<std::string, int> kRemote = {{"up", 19},     {"down", 20}, {"left", 21},    {"right", 22},
                                            {"select", 23}, {"back", 4},  {"buttonA", 96}, {"menu", 82}};

// A key pressed and released, as the system delivers it.
void press(AppRun& r, const std::string& name, int code = 0) {
  for (const char* phase : {"down", "up"}) {
    engine::KeyEvent k;
    k.keyName = name;
    k.nativeKeyCode = code;
    k.phase = phase;
    r.engine->input().key(k);
  }
}
void remote(AppRun& r, const std::string& name) { press(r, name, kRemote.at(name)); }

// A posted remote event, as the handlers receive it.
InputEvent ftv(const std::string& key, const std::string& phase = "began") {
  InputEvent ev;
  ev.name = "onFTVKey";
  ev.keyName = key;
  ev.phase = phase;
  return ev;
}
void postFtv(AppRun& r, const std::string& key, const std::string& phase = "began") {
  engine::KeyEvent k;
  k.keyName = key;
  k.phase = phase;
  r.app->post("onFTVKey", k);
}

bool runUntil(AppRun& r, const std::function<bool()>& done, double limitMs) {
  while (r.engine->getTimer() < limitMs) {
    if (done()) return true;
    r.runTo(r.engine->getTimer() + 10);
  }
  return done();
}
bool inputOpenIn(AppRun& r, const std::string& state, double withinMs) {
  return runUntil(
      r, [&] { return r.g().buttonsActive.get() && r.g().currentState.get() == state; },
      r.engine->getTimer() + withinMs);
}

// Channels the cursor-move sound played on, in order.
std::vector<int> shakeChannels(const AppRun& r) {
  std::vector<int> out;
  for (const auto& e : r.events("play"))
    if (e["file"] == "Audio/shake.mp3") out.push_back(e["channel"].get<int>());
  return out;
}

void expectHandOn(AppRun& r, const engine::DisplayObject& target, double dx, double dy, const std::string& what) {
  EXPECT_EQ(r.g().cursor->x, target.x + dx) << what;
  EXPECT_EQ(r.g().cursor->y, target.y + dy) << what;
}

TEST(CursorKeys, SelectAndBackKeys) {
  const std::pair<const char*, std::pair<bool, bool>> cases[] = {
      {"buttonA", {true, false}}, {"a", {true, false}},      {"enter", {true, false}},
      {"numPadEnter", {true, false}}, {"space", {true, false}}, {"select", {false, false}},
      {"buttonB", {false, true}}, {"back", {false, true}},   {"b", {false, true}},
      {"deleteBack", {false, true}}, {"menu", {false, false}}, {"left", {false, false}},
      {"A", {false, false}},      {"", {false, false}}};
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(zintara::isKeyButtonSelect(key), expected.first) << key;
    EXPECT_EQ(zintara::isKeyButtonBack(key), expected.second) << key;
  }
}

TEST(MenuCursor, TitleArrowsDoNothingAndEndedEventsNeverAct) {
  auto r = tvBox();
  ASSERT_TRUE(inputOpenIn(*r, "title", 3200));
  r->runTo(3900);  // the hand has faded in on the play arrow
  auto& g = r->g();
  EXPECT_EQ(g.currentCursorSelect, "playArrow");
  EXPECT_EQ(g.cursor->alpha, 1);
  // Placed on the play arrow as the title opened (the arrow bobs from side to side since).
  EXPECT_NEAR(g.cursor->x, 473 + 20, 2.5);
  EXPECT_EQ(g.cursor->y, 384 / 2.14 + 20);
  const double x = g.cursor->x, y = g.cursor->y;
  for (const char* k : {"left", "right", "up", "down", "menu"}) remote(*r, k);
  for (const char* k : {"buttonA", "select", "back"}) postFtv(*r, k, "ended");
  r->runTo(4000);
  EXPECT_EQ(g.cursor->x, x);
  EXPECT_EQ(g.cursor->y, y);
  EXPECT_EQ(g.currentCursorSelect, "playArrow");
  EXPECT_EQ(g.currentState.get(), "title");
  EXPECT_TRUE(shakeChannels(*r).empty());
}

TEST(MenuCursor, EitherArrowTogglesTheSelectButtons) {
  auto r = tvBox();
  ASSERT_TRUE(inputOpenIn(*r, "title", 3200));
  remote(*r, "select");
  ASSERT_TRUE(inputOpenIn(*r, "select", 4000));
  auto& g = r->g();
  EXPECT_EQ(g.currentCursorSelect, "colors");
  expectHandOn(*r, *g.colorsSelectButton, 68, 32, "entry");
  EXPECT_EQ(g.cursor->alpha, 1);
  struct Step {
    const char* key;
    const char* focus;
  };
  const Step steps[] = {{"left", "shapes"}, {"left", "colors"}, {"right", "shapes"}, {"right", "colors"},
                        {"up", "colors"},   {"down", "colors"}};
  for (const auto& s : steps) {
    remote(*r, s.key);
    EXPECT_EQ(g.currentCursorSelect, s.focus) << s.key;
    expectHandOn(*r, s.focus == std::string("colors") ? *g.colorsSelectButton : *g.shapesSelectButton, 68, 32, s.key);
    EXPECT_FALSE(g.G_isMouseMode);
  }
  // One shake a toggle, on 30 and 31 in turn; up and down play nothing.
  EXPECT_EQ(shakeChannels(*r), (std::vector<int>{30, 31, 30, 31}));
  // A released key never acts.
  postFtv(*r, "right", "ended");
  postFtv(*r, "buttonA", "ended");
  EXPECT_EQ(g.currentCursorSelect, "colors");
  EXPECT_EQ(g.currentState.get(), "select");
  // With sounds off the channel still moves on.
  g.savedData["enableSounds"] = false;
  remote(*r, "right");
  g.savedData["enableSounds"] = true;
  remote(*r, "right");
  EXPECT_EQ(shakeChannels(*r), (std::vector<int>{30, 31, 30, 31, 31}));
}

// Runs a TV box to the first question of the colours with its in-game keys attached.
std::unique_ptr<AppRun> tvAtFirstQuestion() {
  auto r = tvBox();
  if (!inputOpenIn(*r, "title", 3200)) return nullptr;
  remote(*r, "buttonA");
  if (!inputOpenIn(*r, "select", 4000)) return nullptr;
  const double chosen = r->engine->getTimer();
  remote(*r, "buttonA");
  if (!inputOpenIn(*r, "choiceGame", 9000)) return nullptr;
  r->runTo(chosen + 8800);  // the in-game keys act from here on
  return r;
}

TEST(CardCursor, ArrowsStepOverPickedCards) {
  auto r = tvAtFirstQuestion();
  ASSERT_TRUE(r);
  auto& g = r->g();
  EXPECT_EQ(g.currentCursorSelect, "1");
  EXPECT_EQ(g.cursor->x, g.cardHome[0] + 30);
  struct Case {
    const char* name;
    std::vector<int> picked;
    const char* from;
    const char* key;
    const char* focus;  // afterwards
    bool moves;
  };
  const Case cases[] = {
      {"right steps on", {}, "1", "right", "2", true},
      {"right wraps", {}, "6", "right", "1", true},
      {"left wraps", {}, "1", "left", "6", true},
      {"left steps back", {}, "4", "left", "3", true},
      {"right over 5 and 6", {5, 6}, "4", "right", "1", true},
      {"left down to the last one", {1, 2, 4, 5, 6}, "1", "left", "3", true},
      {"nothing left", {1, 2, 3, 4, 5, 6}, "2", "right", "2", false},
      {"up", {}, "3", "up", "3", false},
      {"down", {}, "3", "down", "3", false},
      {"focus off the cards", {}, "playArrow", "right", "playArrow", false},
  };
  for (const auto& c : cases) {
    for (auto& card : g.itemCard) card.selected = false;
    for (int k : c.picked) r->app->card(k).selected = true;
    g.currentCursorSelect = c.from;
    g.cursor->x = -50;
    g.cursor->y = -50;
    const auto before = shakeChannels(*r).size();
    remote(*r, c.key);
    EXPECT_EQ(g.currentCursorSelect, c.focus) << c.name;
    if (c.moves) {
      expectHandOn(*r, *r->app->card(std::stoi(c.focus)).group, 30, 30, c.name);
    } else {
      EXPECT_EQ(g.cursor->x, -50) << c.name;
    }
    EXPECT_EQ(shakeChannels(*r).size(), before + 1) << c.name;  // every arrow shakes
  }
  for (auto& card : g.itemCard) card.selected = false;
}

// The whack game's grid: cards 1 to 3 on top, 4 to 6 below, in three columns.
void layWhackGrid(AppRun& r, int s1, int s2, int s3, std::vector<bool> live = {true, true, true}) {
  auto& g = r.g();
  const double xs[3] = {256 - 79, 256, 256 + 79};
  for (int k = 1; k <= 6; ++k) {
    auto& c = r.app->card(k);
    c.group->x = xs[(k - 1) % 3];
    c.group->y = k <= 3 ? 241 : 320;
    c.touchable = false;
  }
  g.tempRandomCard = s1;
  g.tempRandomCard2 = s2;
  g.tempRandomCard3 = s3;
  r.app->card(s1).touchable = live[0];
  r.app->card(s2).touchable = live[1];
  r.app->card(s3).touchable = live[2];
  g.gameType = "whack";
  g.buttonsActive = true;
}

TEST(WhackCursor, EveryLayoutAndDirection) {
  auto r = tvBox();
  r->runTo(1200);
  auto& g = r->g();
  struct Layout {
    int cards[3];
    // For each direction, the slot reached from slots 1, 2 and 3.
    int left[3], right[3], up[3], down[3];
  };
  const Layout layouts[] = {
      {{1, 3, 5}, {2, 1, 2}, {2, 1, 1}, {3, 1, 1}, {3, 3, 1}},
      {{1, 3, 6}, {2, 1, 2}, {2, 1, 1}, {3, 3, 2}, {3, 3, 2}},
      {{1, 4, 5}, {3, 3, 2}, {2, 3, 2}, {2, 1, 1}, {2, 1, 1}},
      {{1, 4, 6}, {3, 3, 2}, {2, 3, 2}, {2, 1, 1}, {2, 1, 1}},
      {{2, 3, 5}, {2, 1, 2}, {2, 1, 1}, {3, 1, 1}, {3, 3, 1}},
      {{2, 3, 6}, {2, 1, 2}, {2, 1, 1}, {3, 3, 2}, {3, 3, 2}},
      {{2, 4, 5}, {3, 3, 2}, {2, 3, 2}, {3, 1, 1}, {3, 3, 1}},
      {{2, 4, 6}, {3, 3, 2}, {2, 3, 2}, {3, 1, 1}, {2, 3, 1}},
  };
  for (const auto& l : layouts) {
    layWhackGrid(*r, l.cards[0], l.cards[1], l.cards[2]);
    const std::pair<const char*, const int*> directions[] = {
        {"left", l.left}, {"right", l.right}, {"up", l.up}, {"down", l.down}};
    for (const auto& [key, to] : directions) {
      for (int from = 1; from <= 3; ++from) {
        const std::string what = "cards " + std::to_string(l.cards[0]) + std::to_string(l.cards[1]) +
                                 std::to_string(l.cards[2]) + " " + key + " from " + std::to_string(from);
        g.currentCursorSelect = std::to_string(from);
        r->app->trackCursor(ftv(key));
        ASSERT_EQ(g.currentCursorSelect, std::to_string(to[from - 1])) << what;
        expectHandOn(*r, *r->app->card(l.cards[to[from - 1] - 1]).group, 30, 30, what);
      }
    }
  }
}

TEST(WhackCursor, CardsNoLongerLiveArePassedOver) {
  auto r = tvBox();
  r->runTo(1200);
  auto& g = r->g();
  // Slot 2 already hit: "right" from slot 1 goes on through it to slot 3.
  layWhackGrid(*r, 1, 4, 6, {true, false, true});
  g.currentCursorSelect = "1";
  r->app->trackCursor(ftv("right"));
  EXPECT_EQ(g.currentCursorSelect, "3");
  expectHandOn(*r, *r->app->card(6).group, 30, 30, "on slot 3");
  // Nothing live: three steps (1 to 2 to 3 to 2), and the hand stays.
  layWhackGrid(*r, 1, 4, 6, {false, false, false});
  g.currentCursorSelect = "1";
  g.cursor->x = g.cursor->y = -50;
  r->app->trackCursor(ftv("right"));
  EXPECT_EQ(g.currentCursorSelect, "2");
  EXPECT_EQ(g.cursor->x, -50);
  // A focus that is not a slot takes no step, but the arrow still shakes.
  layWhackGrid(*r, 1, 4, 6);
  g.currentCursorSelect = "colors";
  r->app->trackCursor(ftv("down"));
  EXPECT_EQ(g.currentCursorSelect, "colors");
  EXPECT_EQ(g.cursor->x, -50);
  // Closed input, a release and select keys move nothing and play nothing.
  g.currentCursorSelect = "1";
  r->app->trackCursor(ftv("right", "ended"));
  r->app->trackCursor(ftv("buttonA"));
  g.buttonsActive = false;
  r->app->trackCursor(ftv("right"));
  EXPECT_EQ(g.currentCursorSelect, "1");
  EXPECT_EQ(shakeChannels(*r), (std::vector<int>{30, 31, 30}));
}

TEST(MouseMode, TheHandFollowsThePointerOnDesktops) {
  auto r = launch("Google Play", "Test PC", "Win");
  auto& g = r->g();
  auto mouse = [&](double x, double y, int clicks) {
    engine::MouseEvent m;
    m.x = x;
    m.y = y;
    m.clickCount = clicks;
    r->engine->input().mouse(m);
  };
  // Before the hand exists a move changes nothing.
  r->runTo(500);
  mouse(100, 100, 0);
  EXPECT_FALSE(g.G_isMouseMode);
  EXPECT_FALSE(g.cursor);
  ASSERT_TRUE(inputOpenIn(*r, "title", 3200));
  EXPECT_EQ(g.cursor->alpha, 0);  // no remote here: only the mouse shows it
  mouse(100, 200, 0);
  EXPECT_TRUE(g.G_isMouseMode);
  EXPECT_TRUE(r->app->handFollowsMouse());
  EXPECT_EQ(g.cursor->alpha, 1);
  EXPECT_NEAR(g.cursor->x, 123.6, 1e-9);
  EXPECT_NEAR(g.cursor->y, 223.6, 1e-9);
  // Raised above the screens, the cards and the windows; on a desktop, where it is the
  // pointer, above the parental gate too.
  auto index = [&](const engine::ObjectPtr& o) { return *r->engine->display().stage().indexOf(o.get()); };
  for (const engine::ObjectPtr& o : {engine::ObjectPtr(g.cards), engine::ObjectPtr(g.line8), engine::ObjectPtr(g.playArrow),
                                     engine::ObjectPtr(g.rateUpfrontGroup), engine::ObjectPtr(g.backButton),
                                     engine::ObjectPtr(g.parentalGateGroup), engine::ObjectPtr(g.gateBG)})
    EXPECT_GT(index(g.cursor), index(o));
  // A click leaves the hand where it was but turns mouse mode on.
  r->app->setCursorX(123.6);
  EXPECT_FALSE(g.G_isMouseMode);
  mouse(300, 300, 1);
  EXPECT_TRUE(g.G_isMouseMode);
  EXPECT_NEAR(g.cursor->x, 123.6, 1e-9);
  EXPECT_NEAR(g.cursor->y, 223.6, 1e-9);
  // The hand stays shown and where the mouse put it through a screen change.
  r->runTo(4000);
  r->engine->input().tap(g.playArrow->x, g.playArrow->y);
  EXPECT_EQ(g.currentState.get(), "select");
  r->runTo(r->engine->getTimer() + 1000);
  EXPECT_EQ(g.cursor->alpha, 1);
  EXPECT_NEAR(g.cursor->x, 123.6, 1e-9);
}

TEST(MouseMode, SelectKeysWaitForAnArrowOnAnOuyaDesktop) {
  auto r = launch("Ouya", "Test PC", "Win");
  auto& g = r->g();
  ASSERT_TRUE(inputOpenIn(*r, "title", 3200));
  press(*r, "enter");
  ASSERT_TRUE(inputOpenIn(*r, "select", 4000));
  engine::MouseEvent m;
  m.x = 40;
  m.y = 40;
  r->engine->input().mouse(m);
  press(*r, "enter");
  press(*r, "a");  // the simulator's "buttonA"
  EXPECT_EQ(g.currentState.get(), "select");
  press(*r, "right");
  EXPECT_FALSE(g.G_isMouseMode);
  EXPECT_EQ(g.currentCursorSelect, "shapes");
  expectHandOn(*r, *g.shapesSelectButton, 68, 32, "after the arrow");
  press(*r, "enter");
  EXPECT_EQ(g.currentState.get(), "none");
  EXPECT_EQ(g.gameCategory, 2);
}

TEST(MouseMode, RemoteSelectActsWhileTheHandFollowsTheMouse) {
  auto r = launch("Amazon FTV", "Test PC", "Win");
  auto& g = r->g();
  ASSERT_TRUE(inputOpenIn(*r, "title", 3200));
  r->runTo(3300);
  engine::MouseEvent m;
  r->engine->input().mouse(m);
  ASSERT_TRUE(g.G_isMouseMode);
  postFtv(*r, "buttonA");  // a select key: refused in mouse mode
  EXPECT_EQ(g.currentState.get(), "title");
  press(*r, "s", 83);  // the S key is the remote's select
  EXPECT_EQ(g.currentState.get(), "select");
  ASSERT_TRUE(inputOpenIn(*r, "select", 4000));
  press(*r, "b", 66);  // B leads back
  EXPECT_EQ(g.currentState.get(), "title");

  // Without the mouse, buttonA presses the play arrow as the S key does.
  auto r2 = launch("Amazon FTV", "Test PC", "Win");
  ASSERT_TRUE(inputOpenIn(*r2, "title", 3200));
  postFtv(*r2, "buttonA");
  EXPECT_EQ(r2->g().currentState.get(), "select");
}

TEST(MouseMode, TheMouseTakesTheHandOverFromAFadeThatWasHidingIt) {
  // A TV build on a Windows keyboard: back by key fades the hand out as the select screen
  // closes; the mouse moved during that fade takes the hand over, and it stays shown.
  auto r = launch("Amazon FTV", "Test PC", "Win");
  auto& g = r->g();
  ASSERT_TRUE(inputOpenIn(*r, "title", 3200));
  press(*r, "s", 83);
  ASSERT_TRUE(inputOpenIn(*r, "select", 4000));
  ASSERT_EQ(g.cursor->alpha, 1);
  press(*r, "b", 66);
  const double back = r->engine->getTimer();
  r->runTo(back + 100);
  ASSERT_LT(g.cursor->alpha, 1);
  ASSERT_GT(g.cursor->alpha, 0);
  engine::MouseEvent m;
  m.x = 200;
  m.y = 150;
  r->engine->input().mouse(m);
  for (double t : {back + 117, back + 400, back + 401, back + 3000}) {
    r->runTo(t);
    EXPECT_EQ(g.cursor->alpha, 1) << "at back + " << t - back << " ms";
  }
  EXPECT_NEAR(g.cursor->x, 223.6, 1e-9);
  // A fade-in goes on under the mouse: the select screen's, whose end opens the input gate.
  ASSERT_TRUE(inputOpenIn(*r, "title", 1000));
  press(*r, "s", 83);
  const double play = r->engine->getTimer();
  r->runTo(play + 700 + 700 + 900 + 700 + 100);  // the hand's fade-in has begun
  r->engine->input().mouse(m);
  r->runTo(play + 3699);
  EXPECT_FALSE(g.buttonsActive.get());
  r->runTo(play + 3700);
  EXPECT_TRUE(g.buttonsActive.get());
  EXPECT_EQ(g.cursor->alpha, 1);
}

TEST(MouseMode, OnTheCardsSelectKeysWaitForAnArrowButTheRemotesSelectActs) {
  auto r = launch("Amazon FTV", "Test PC", "Win");
  auto& g = r->g();
  auto& app = *r->app;
  ASSERT_TRUE(inputOpenIn(*r, "title", 3200));
  postFtv(*r, "select");
  ASSERT_TRUE(inputOpenIn(*r, "select", 4000));
  const double chosen = r->engine->getTimer();
  postFtv(*r, "select");
  ASSERT_TRUE(inputOpenIn(*r, "choiceGame", 9000));
  r->runTo(chosen + 8800);  // the in-game keys act from here on
  std::vector<int> right, wrong;
  for (int k = 1; k <= 6; ++k) (app.checkAnswer(app.card(k)) ? right : wrong).push_back(k);
  ASSERT_GE(right.size(), 2u);
  ASSERT_FALSE(wrong.empty());
  g.currentCursorSelect = std::to_string(right[0]);
  engine::MouseEvent m;
  m.x = 100;
  m.y = 100;
  r->engine->input().mouse(m);
  ASSERT_TRUE(r->app->handFollowsMouse());
  // Select keys are refused while the hand follows the mouse.
  for (const char* key : {"buttonA", "a", "enter", "numPadEnter", "space"}) {
    postFtv(*r, key);
    EXPECT_FALSE(app.card(right[0]).selected) << key;
  }
  // The remote's centre key is not: it picks the focused card, and the focus stays, since
  // the hand follows the mouse.
  postFtv(*r, "select");
  EXPECT_TRUE(app.card(right[0]).selected);
  r->runTo(r->engine->getTimer() + 150);
  EXPECT_EQ(g.currentCursorSelect, std::to_string(right[0]));
  EXPECT_NEAR(g.cursor->x, 123.6, 1e-9);
  EXPECT_NEAR(g.cursor->y, 123.6, 1e-9);
  EXPECT_EQ(g.cursor->alpha, 1);
  // An arrow moves the hand and ends mouse mode; then a select key picks again.
  g.currentCursorSelect = std::to_string(wrong[0] == 1 ? 6 : wrong[0] - 1);
  postFtv(*r, "right");
  EXPECT_FALSE(g.G_isMouseMode);
  ASSERT_EQ(g.currentCursorSelect, std::to_string(wrong[0]));
  expectHandOn(*r, *app.card(wrong[0]).group, 30, 30, "after the arrow");
  postFtv(*r, "buttonA");
  EXPECT_TRUE(app.card(wrong[0]).wrongChoice);
}

TEST(CursorHand, NeverShownOnTouchDevicesButStillMoved) {
  auto r = launch("Google Play", "Pixel", "Android");
  auto& g = r->g();
  ASSERT_TRUE(inputOpenIn(*r, "title", 3200));
  ASSERT_TRUE(g.playArrow && g.cursor);
  r->engine->input().tap(g.playArrow->x, g.playArrow->y);
  bool shown = false;
  while (r->engine->getTimer() < 8000) {
    shown = shown || g.cursor->alpha > 0;
    r->runTo(r->engine->getTimer() + 10);
  }
  EXPECT_FALSE(shown);
  EXPECT_TRUE(g.currentCursorSelect.empty());
  g.buttonsActive = false;
  r->app->setCursorX(10);
  r->app->setCursorY(20);
  EXPECT_EQ(g.cursor->x, 10);
  EXPECT_EQ(g.cursor->y, 20);

  // On a desktop with input closed an unforced move is skipped; a forced one is not.
  auto d = launch("Google Play", "Test PC", "Mac OS X");
  d->runTo(1200);
  ASSERT_TRUE(d->g().cursor);  // made by finishInit, at 1100
  ASSERT_FALSE(d->g().buttonsActive.get());
  const double y = d->g().cursor->y;
  d->app->setCursorY(-1000);
  EXPECT_EQ(d->g().cursor->y, y);
  d->app->setCursorY(-1000, true);
  EXPECT_EQ(d->g().cursor->y, -1000);
}

// Presses arrows until the focus is on `target`, trying the directions in turn.
bool focusBy(AppRun& r, const std::string& target, std::initializer_list<const char*> keys) {
  for (int round = 0; round < 4; ++round)
    for (const char* k : keys) {
      if (r.g().currentCursorSelect == target) return true;
      for (int i = 0; i < 3 && r.g().currentCursorSelect != target; ++i) remote(r, k);
    }
  return r.g().currentCursorSelect == target;
}

TEST(WholeGameByKeys, TvRemoteThroughQuestionsAndTheWhackGame) {
  auto r = tvAtFirstQuestion();
  ASSERT_TRUE(r);
  auto& g = r->g();
  auto& app = *r->app;
  int questions = 0;
  // Play clean questions by keys until the whack game comes.
  while (g.currentState.get() != "whackGame" && r->engine->getTimer() < 80000) {
    if (!runUntil(*r, [&] { return g.buttonsActive.get() && g.currentState.get() != "none"; }, r->engine->getTimer() + 12000))
      break;
    if (g.currentState.get() != "choiceGame") continue;
    ++questions;
    EXPECT_EQ(g.currentCursorSelect, "1");
    r->runTo(r->engine->getTimer() + 1200);  // the hand has faded in on card 1
    EXPECT_EQ(g.cursor->alpha, 1);
    while (g.buttonsActive.get() && g.currentState.get() == "choiceGame") {
      int target = 0;
      for (int k = 1; k <= 6 && !target; ++k)
        if (!app.card(k).selected && app.checkAnswer(app.card(k))) target = k;
      ASSERT_NE(target, 0);
      ASSERT_TRUE(focusBy(*r, std::to_string(target), {"right"}));
      expectHandOn(*r, *app.card(target).group, 30, 30, "before the pick");
      remote(*r, "select");
      ASSERT_TRUE(app.card(target).selected);  // else this loop would never end
      r->runTo(r->engine->getTimer() + 150);
    }
  }
  ASSERT_EQ(g.currentState.get(), "whackGame");
  EXPECT_EQ(questions, 3);
  // The first set: arrows move over the live slots, select hits the focused card.
  ASSERT_TRUE(runUntil(*r, [&] { return g.buttonsActive.get() && app.card(g.tempRandomCard).touchable; },
                       r->engine->getTimer() + 3000));
  // Placed on slot 1's card as the cards land in their grid.
  EXPECT_EQ(g.currentCursorSelect, "1");
  EXPECT_NEAR(g.cursor->x, app.card(g.tempRandomCard).group->x + 30, 2);
  EXPECT_NEAR(g.cursor->y, app.card(g.tempRandomCard).group->y + 30, 2);
  const int slotCards[3] = {g.tempRandomCard, g.tempRandomCard2, g.tempRandomCard3};
  int target = 0;
  for (int s = 1; s <= 3 && !target; ++s)
    if (app.checkAnswer(app.card(slotCards[s - 1]))) target = s;
  ASSERT_NE(target, 0);
  ASSERT_TRUE(focusBy(*r, std::to_string(target), {"right", "down", "left", "up"}));
  expectHandOn(*r, *app.card(slotCards[target - 1]).group, 30, 30, "on the target");
  remote(*r, "select");
  EXPECT_EQ(g.whackTotalCorrect, 1);
  // Back leaves the game for the select screen, where the hand comes back on colours.
  remote(*r, "back");
  EXPECT_EQ(g.currentState.get(), "select");
  EXPECT_EQ(g.gameType, "choice");
  ASSERT_TRUE(inputOpenIn(*r, "select", 4000));
  EXPECT_EQ(g.currentCursorSelect, "colors");
  expectHandOn(*r, *g.colorsSelectButton, 68, 32, "back on the select screen");
  // The in-game keys went with the game: an arrow here is the select screen's.
  EXPECT_FALSE(r->engine->input().hasEventListener("onFTVKey", "trackCursor"));
  EXPECT_FALSE(r->engine->input().hasEventListener("onFTVKey", "touched"));
  remote(*r, "left");
  EXPECT_EQ(g.currentCursorSelect, "shapes");
}

TEST(WholeGameByKeys, OuyaTakesTheSystemsKeys) {
  auto r = launch("Ouya", "Ouya", "Android");
  auto& g = r->g();
  ASSERT_TRUE(inputOpenIn(*r, "title", 3200));
  press(*r, "a");  // "buttonA" after the simulator's renamer
  ASSERT_TRUE(inputOpenIn(*r, "select", 4000));
  press(*r, "4");  // "right"
  EXPECT_EQ(g.currentCursorSelect, "shapes");
  const double chosen = r->engine->getTimer();
  press(*r, "space");
  EXPECT_EQ(g.gameCategory, 2);
  ASSERT_TRUE(inputOpenIn(*r, "choiceGame", 9000));
  // Until 8800 ms after the choice the cards take no keys.
  press(*r, "right");
  EXPECT_EQ(g.currentCursorSelect, "1");
  r->runTo(chosen + 8800);
  // The game's two key listeners, under the names that leaving takes them away by.
  EXPECT_TRUE(r->engine->input().hasKeyListener("trackCursor"));
  EXPECT_TRUE(r->engine->input().hasKeyListener("touched"));
  press(*r, "right");
  EXPECT_EQ(g.currentCursorSelect, "2");
  expectHandOn(*r, *r->app->card(2).group, 30, 30, "card 2");
  press(*r, "left");
  EXPECT_EQ(g.currentCursorSelect, "1");
  int wrong = 0;
  for (int k = 1; k <= 6 && !wrong; ++k)
    if (!r->app->checkAnswer(r->app->card(k))) wrong = k;
  ASSERT_NE(wrong, 0);
  for (int i = 0; i < 6 && g.currentCursorSelect != std::to_string(wrong); ++i) press(*r, "right");
  press(*r, "enter");
  EXPECT_TRUE(r->app->card(wrong).wrongChoice);
  press(*r, "b");  // "buttonB": back
  EXPECT_EQ(g.currentState.get(), "select");
  EXPECT_FALSE(r->engine->input().hasKeyListener("trackCursor"));
  EXPECT_FALSE(r->engine->input().hasKeyListener("touched"));
}

}  // namespace
