// Remote play on every build that takes keys: the title, the select screen, a question, a whack
// game and its balloons, each played by the keys of the build's own key source (the remote's
// native codes that the key module maps, or the system's own key names).

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "app_support.hpp"

using namespace app_testing;

namespace {

// A key as the system delivers it: its name and its native code.
struct RawKey {
  const char* name;
  int code;
};
enum Role { kUp, kDown, kLeft, kRight, kSelect, kBack };
using Keys = std::array<RawKey, 6>;

// A TV box's remote (Android codes: the D-pad, its centre, the system back key).
constexpr Keys kTvRemote = {{{"up", 19}, {"down", 20}, {"left", 21}, {"right", 22}, {"select", 23}, {"back", 4}}};
// A TV build run on a desktop: the arrows, S and B, by their virtual-key codes.
constexpr Keys kWinKeyboard = {{{"up", 38}, {"down", 40}, {"left", 37}, {"right", 39}, {"s", 83}, {"b", 66}}};
constexpr Keys kMacKeyboard = {{{"up", 126}, {"down", 125}, {"left", 123}, {"right", 124}, {"s", 1}, {"b", 11}}};
// The "Ouya" build reads the system's key names: a game pad's, or a desktop keyboard's.
constexpr Keys kGamePad = {{{"up", 19}, {"down", 20}, {"left", 21}, {"right", 22}, {"buttonA", 96}, {"buttonB", 97}}};
constexpr Keys kDesktopKeys = {{{"up", 38}, {"down", 40}, {"left", 37}, {"right", 39}, {"enter", 13}, {"deleteBack", 8}}};

struct Mode {
  const char* label;
  const char* store;
  const char* model;
  const char* platform;
  Keys keys;
};

// Every build the store, model and platform switches put in remote mode: TV mode (store
// "Amazon" with an "AFT" model, store "Amazon FTV", or model "Nexus Player"), the "Ouya" key
// path, and both at once.
const Mode kModes[] = {
    {"AmazonFtvBox", "Amazon FTV", "AFTMM", "Android", kTvRemote},
    {"AmazonStoreAftBox", "Amazon", "AFTB", "Android", kTvRemote},
    {"GooglePlayNexusPlayer", "Google Play", "Nexus Player", "Android", kTvRemote},
    {"ITunesNexusPlayer", "iTunes", "Nexus Player", "Android", kTvRemote},
    {"SamsungNexusPlayer", "Samsung", "Nexus Player", "Android", kTvRemote},
    {"AmazonFtvOnLinux", "Amazon FTV", "AFTMM", "Linux", kTvRemote},
    {"AmazonFtvOnWin", "Amazon FTV", "AFTMM", "Win", kWinKeyboard},
    {"AmazonFtvOnMac", "Amazon FTV", "AFTMM", "Mac OS X", kMacKeyboard},
    {"OuyaConsole", "Ouya", "OUYA Console", "Android", kGamePad},
    {"OuyaOnLinux", "Ouya", "Test PC", "Linux", kDesktopKeys},
    {"OuyaOnWin", "Ouya", "Test PC", "Win", kDesktopKeys},
    {"OuyaNexusPlayer", "Ouya", "Nexus Player", "Android", kTvRemote},
    {"OuyaNexusPlayerOnWin", "Ouya", "Nexus Player", "Win", kWinKeyboard},
    {"OuyaNexusPlayerOnMac", "Ouya", "Nexus Player", "Mac OS X", kMacKeyboard},
};

void PrintTo(const Mode& m, std::ostream* os) { *os << m.label; }

struct Player {
  const Mode& mode;
  AppRun run;
  explicit Player(const Mode& m) : mode(m), run(setup(m)) {
    writeQuietSettings(run);
    run.start();
  }
  static RunSetup setup(const Mode& m) {
    RunSetup s;
    s.store = m.store;
    s.model = m.model;
    s.platform = m.platform;
    s.environment = "device";
    return s;
  }
  zintara::Globals& g() { return run.g(); }
  zintara::App& app() { return *run.app; }
  double now() const { return run.engine->getTimer(); }

  void press(Role role) {
    for (const char* phase : {"down", "up"}) {
      engine::KeyEvent k;
      k.keyName = mode.keys[role].name;
      k.nativeKeyCode = mode.keys[role].code;
      k.phase = phase;
      run.engine->input().key(k);
    }
  }
  bool runUntil(const std::function<bool()>& done, double withinMs) {
    const double limit = now() + withinMs;
    while (!done()) {
      if (now() >= limit) return false;
      run.runTo(now() + 10);
    }
    return true;
  }
  bool inputOpenIn(const std::string& state, double withinMs) {
    return runUntil([&] { return g().buttonsActive.get() && g().currentState.get() == state; }, withinMs);
  }
  // Arrows until the focus is on `target`, trying the directions in turn.
  bool focus(const std::string& target, std::initializer_list<Role> arrows) {
    for (int round = 0; round < 4; ++round)
      for (Role a : arrows)
        for (int i = 0; i < 3 && g().currentCursorSelect != target; ++i) press(a);
    return g().currentCursorSelect == target;
  }
  // The choice game's first unpicked right card, or 0.
  int rightCard() {
    for (int k = 1; k <= 6; ++k)
      if (!app().card(k).selected && app().checkAnswer(app().card(k))) return k;
    return 0;
  }
  // The whack game's live slot (1 to 3) whose card is a right answer, or 0.
  int rightSlot() {
    const int cards[3] = {g().tempRandomCard, g().tempRandomCard2, g().tempRandomCard3};
    for (int s = 1; s <= 3; ++s) {
      const int n = cards[s - 1];
      if (n >= 1 && n <= 6 && app().card(n).touchable && app().checkAnswer(app().card(n))) return s;
    }
    return 0;
  }
  int plays(const std::string& file, double from) {
    int n = 0;
    for (const auto& p : app_testing::plays(run, from, now() + 1))
      if (p.file == file) ++n;
    return n;
  }
};

class RemotePlay : public testing::TestWithParam<Mode> {};

TEST_P(RemotePlay, TitleSelectQuestionWhackGameAndBalloonsByKeys) {
  Player p(GetParam());
  auto& g = p.g();

  // The title: the hand on the play arrow; select starts the select screen.
  ASSERT_TRUE(p.inputOpenIn("title", 4000));
  EXPECT_EQ(g.currentCursorSelect, "playArrow");
  p.press(kSelect);
  ASSERT_EQ(g.currentState.get(), "select");

  // The select screen: either arrow goes to the other button, with the shake sound.
  ASSERT_TRUE(p.inputOpenIn("select", 4000));
  EXPECT_EQ(g.currentCursorSelect, "colors");
  double from = p.now();
  p.press(kRight);
  EXPECT_EQ(g.currentCursorSelect, "shapes");
  EXPECT_EQ(g.cursor->x, g.shapesSelectButton->x + 68);
  p.press(kLeft);
  EXPECT_EQ(g.currentCursorSelect, "colors");
  EXPECT_EQ(p.plays("Audio/shake.mp3", from), 2);
  p.press(kSelect);
  EXPECT_EQ(g.gameCategory, 1);
  const double chosen = p.now();

  // A question answered by keys: arrows to each right card, select to pick it. The cards take
  // keys from 8800 ms after the choice.
  ASSERT_TRUE(p.inputOpenIn("choiceGame", 9000));
  p.run.runTo(chosen + 8800);
  from = p.now();
  int picked = 0;
  while (g.buttonsActive.get() && g.currentState.get() == "choiceGame" && picked < 6) {
    const int k = p.rightCard();
    ASSERT_NE(k, 0);
    ASSERT_TRUE(p.focus(std::to_string(k), {kRight}));
    EXPECT_EQ(g.cursor->x, p.app().card(k).group->x + 30);
    p.press(kSelect);
    ASSERT_TRUE(p.app().card(k).selected) << "card " << k;
    ++picked;
    p.run.runTo(p.now() + 150);
  }
  EXPECT_EQ(picked, 3);  // the first question shows three right cards
  EXPECT_EQ(p.plays("Audio/crash.mp3", from), 1);
  EXPECT_EQ(p.plays("Audio/bwip.mp3", from), 0);

  // Back from the next question leads to the select screen; shapes opens with the whack game.
  ASSERT_TRUE(p.inputOpenIn("choiceGame", 12000));
  p.press(kBack);
  ASSERT_EQ(g.currentState.get(), "select");
  ASSERT_TRUE(p.inputOpenIn("select", 4000));
  p.press(kRight);
  p.press(kSelect);
  ASSERT_EQ(g.gameCategory, 2);
  g.gameType = "whack";
  const double whackChosen = p.now();

  // Every set of the whack game: arrows to each right live card, select to hit it. Here too the
  // keys act from 8800 ms after the choice, three seconds into the game.
  p.run.runTo(whackChosen + 8800);
  int hits = 0;
  while (g.balloons.empty() && p.now() < whackChosen + 40000) {
    if (!g.buttonsActive.get() || g.currentState.get() != "whackGame" || g.fadingOut) {
      p.run.runTo(p.now() + 10);
      continue;
    }
    const int s = p.rightSlot();
    if (s == 0) {
      p.run.runTo(p.now() + 10);
      continue;
    }
    ASSERT_TRUE(p.focus(std::to_string(s), {kRight, kDown, kLeft, kUp}));
    const int before = g.whackTotalCorrect;
    p.press(kSelect);
    ASSERT_EQ(g.whackTotalCorrect, before + 1) << "slot " << s;
    ++hits;
    p.run.runTo(p.now() + 150);
  }
  EXPECT_GE(hits, 6);
  EXPECT_EQ(g.whackTotalCorrect, hits);

  // The balloons: select pops one on the screen at a time, until all ten are popped.
  ASSERT_FALSE(g.balloons.empty()) << "no reward";
  from = p.now();
  ASSERT_TRUE(p.runUntil(
      [&] {
        p.press(kSelect);
        return g.totalBalloons == 0;
      },
      12000));
  EXPECT_EQ(p.plays("Audio/pop1.mp3", from) + p.plays("Audio/pop2.mp3", from) + p.plays("Audio/pop3.mp3", from), 10);

  // The next choice question still takes the keys.
  ASSERT_TRUE(p.inputOpenIn("choiceGame", 12000));
  const int k = p.rightCard();
  ASSERT_TRUE(p.focus(std::to_string(k), {kRight}));
  p.press(kSelect);
  EXPECT_TRUE(p.app().card(k).selected);
}

INSTANTIATE_TEST_SUITE_P(EveryRemoteBuild, RemotePlay, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<Mode>& info) { return std::string(info.param.label); });

}  // namespace
