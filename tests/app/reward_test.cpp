// The reward after a full whack game: the tally, "Good job!", the balloons and their stars.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app_support.hpp"

using namespace app_testing;

namespace {

constexpr double kClockAfterChoice = 6300;

// Plays a whack game without a hit but with `count` correct touches on the clock, so that it
// runs its full time; returns the time of its close (T), when the balloons are launched.
double toReward(AppRun& r, int count, const std::string& category = "colors") {
  // The choice comes 7 ms after the select screen takes input, so that the launch falls
  // between two frames and the balloons are seen where they start.
  if (!std::filesystem::exists(r.documents / "savedData.txt")) writeQuietSettings(r);
  r.start();
  const double title = runUntilInput(r, 12000);
  if (title < 0) return -1;
  r.runTo(title + 100);
  if (!tapNamed(r, "play")) return -1;
  const double select = runUntilInput(r, title + 5000);
  r.runTo(select + 7);
  if (select < 0 || !tapNamed(r, category)) return -1;
  r.g().gameType = "whack";
  const double clock = select + 7 + kClockAfterChoice;
  r.runTo(clock + 1);
  r.g().whackTotalCorrect = count;
  return clock + 21000;
}

// Runs to the balloons' launch and returns the frames already counted since (0 or 1).
int toLaunch(AppRun& r, double close) {
  r.runTo(close - 1);
  while (r.g().balloons.empty()) r.runTo(r.engine->getTimer() + 1);
  return r.g().balloonCycles;
}

// The reward's frames run one at a time until it ends; returns the frame it ended on (the
// count since launch), calling `onFrame` with the frames counted before each one.
template <class F>
int framesUntilTheEnd(AppRun& r, F onFrame) {
  for (int guard = 0; guard < 2000; ++guard) {
    const int counted = r.g().balloonCycles;
    onFrame(counted);
    runFrames(r, 1);
    if (r.g().balloons.empty()) return counted + 1;
  }
  return -1;
}

struct TallyCase {
  const char* name;
  int count;
  const char* category;
  const char* numberFile;  // "" where the bank holds no recording
};

void PrintTo(const TallyCase& c, std::ostream* os) { *os << c.name; }

class RewardTally : public ::testing::TestWithParam<TallyCase> {};

TEST_P(RewardTally, TimelineTextsAndCues) {
  const TallyCase& k = GetParam();
  AppRun r;
  const double T = toReward(r, k.count, k.category);
  ASSERT_GT(T, 0);
  auto& g = r.g();
  const bool colours = std::string(k.category) == "colors";
  r.runTo(T + 600);
  EXPECT_EQ(g.line5->text(), "You touched");
  EXPECT_DOUBLE_EQ(g.line5->x, 256);
  EXPECT_DOUBLE_EQ(g.line5->y, 384 / 3.1);
  EXPECT_LT(g.line5->alpha, 0.01);
  r.runTo(T + 1600);
  EXPECT_EQ(g.line5->alpha, 1);
  EXPECT_EQ(g.numberText->text(), std::to_string(k.count));
  EXPECT_LT(g.numberText->alpha, 0.01);
  r.runTo(T + 2600);
  EXPECT_EQ(g.numberText->alpha, 1);
  EXPECT_EQ(g.line8->text(), colours ? "correct colors!" : "correct shapes!");
  EXPECT_DOUBLE_EQ(g.line8->y, 384 / 1.5);
  r.runTo(T + 3600);
  EXPECT_EQ(g.line8->alpha, 1);
  r.runTo(T + 4900);
  EXPECT_EQ(g.line8->alpha, 0);
  EXPECT_EQ(g.numberText->alpha, 0);
  EXPECT_EQ(g.line5->text(), "Good job!");
  EXPECT_DOUBLE_EQ(g.line5->y, 192);
  // The timer music stops at once (a fade of 0 ms).
  r.runTo(T + 4901);
  const auto stops = eventsBetween(r, "stop", T, T + 4902);
  ASSERT_FALSE(stops.empty());
  EXPECT_EQ(stops.back()["channel"], 4);
  EXPECT_DOUBLE_EQ(stops.back()["t"].get<double>(), T + 4901);
  r.runTo(T + 5800);
  EXPECT_EQ(g.line5->alpha, 1);
  // Input stays closed and the state stays through the reward.
  EXPECT_FALSE(g.buttonsActive.get());
  EXPECT_EQ(g.currentState.get(), "whackGame");

  std::vector<Play> want{{T + 300, 5, "Audio/youTouched.mp3"}, {T + 600, 29, "Audio/applause.mp3"}};
  if (*k.numberFile) want.push_back({T + 1300, 11, k.numberFile});
  want.push_back({T + 2300, 9, colours ? "Audio/correctColors.mp3" : "Audio/correctShapes.mp3"});
  want.push_back({T + 4600, 8, "Audio/goodJob.mp3"});
  EXPECT_EQ(plays(r, T, T + 5800), want);
}

const TallyCase kTallies[] = {
    {"TwentySeven", 27, "colors", "Audio/twentySeven.mp3"},
    {"TwentyEightIsShownNotSpoken", 28, "colors", ""},
    {"TwentyNine", 29, "colors", "Audio/twentyNine.mp3"},
    {"ThirtyInShapes", 30, "shapes", "Audio/thirty.mp3"},
    {"ThirtyOneIsShownNotSpoken", 31, "colors", ""},
};

INSTANTIATE_TEST_SUITE_P(Reward, RewardTally, ::testing::ValuesIn(kTallies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reward, TenBalloonsWithTheirSizesPlacesAndColours) {
  AppRun r;
  const double T = toReward(r, 5);
  ASSERT_GT(T, 0);
  ASSERT_EQ(toLaunch(r, T), 0);
  auto& g = r.g();
  ASSERT_EQ(g.balloons.size(), 10u);
  ASSERT_EQ(g.balloonGroup->numChildren(), 20u);
  struct Row {
    double w, h, rw, rh, dx, dy;
    int xMin, xMax, yMin, yMax;
  };
  const Row small{60.5, 86, 31, 102, 10.5, 13.5, 0, 0, 400, 500};
  const Row medium{121.0 * 2 / 3, 172.0 * 2 / 3, 62.0 * 2 / 3, 136, 14, 18, 0, 0, 500, 600};
  const Row large{121, 172, 62, 204, 21, 27, 0, 0, 600, 700};
  const int xs[10][2] = {{60, 260}, {260, 460}, {60, 460}, {100, 400}, {100, 200},
                         {200, 300}, {300, 400}, {100, 200}, {200, 300}, {300, 400}};
  for (int k = 0; k < 10; ++k) {
    const auto& b = g.balloons[static_cast<std::size_t>(k)];
    const Row& row = k < 4 ? small : k < 7 ? medium : large;
    EXPECT_EQ(b.id, 2 * k + 1);
    EXPECT_EQ(g.balloonGroup->child(static_cast<std::size_t>(2 * k)), b.image) << k;
    EXPECT_EQ(g.balloonGroup->child(static_cast<std::size_t>(2 * k + 1)), b.reflection) << k;
    EXPECT_EQ(b.image->requestedPath(), "Images/balloon.png");
    EXPECT_EQ(b.reflection->requestedPath(), "Images/reflection.png");
    EXPECT_NEAR(b.image->width(), row.w, 1e-9) << k;
    EXPECT_NEAR(b.image->height(), row.h, 1e-9) << k;
    EXPECT_NEAR(b.reflection->width(), row.rw, 1e-9) << k;
    EXPECT_NEAR(b.reflection->height(), row.rh, 1e-9) << k;
    EXPECT_EQ(b.image->x, std::round(b.image->x)) << k;
    EXPECT_EQ(b.image->y, std::round(b.image->y)) << k;
    EXPECT_GE(b.image->x, xs[k][0]);
    EXPECT_LE(b.image->x, xs[k][1]);
    EXPECT_GE(b.image->y, row.yMin);
    EXPECT_LE(b.image->y, row.yMax);
    EXPECT_NEAR(b.reflection->x - b.image->x, row.dx, 1e-9) << k;
    EXPECT_NEAR(b.reflection->y - b.image->y, row.dy, 1e-9) << k;
    const auto& fill = b.image->fillColor();
    EXPECT_EQ((std::array<double, 3>{fill.r, fill.g, fill.b}), b.rgb) << k;
  }
  // Balloons 1 to 7 take the seven colours of the shuffled table in turn; 8, 9 and 10 repeat
  // those of 2, 1 and 3.
  std::set<std::array<double, 3>> firstSeven;
  for (int k = 0; k < 7; ++k) {
    const auto& c = g.colorsTable[static_cast<std::size_t>(k)];
    EXPECT_EQ(g.balloons[static_cast<std::size_t>(k)].rgb, (std::array<double, 3>{c[0] / 255.0, c[1] / 255.0, c[2] / 255.0}));
    firstSeven.insert(g.balloons[static_cast<std::size_t>(k)].rgb);
  }
  EXPECT_EQ(firstSeven.size(), 7u);
  std::set<std::array<double, 3>> palette;  // the seven balloon colours, in any order
  for (const auto& c : std::vector<std::array<double, 3>>{{227, 6, 19}, {54, 184, 234}, {134, 67, 143}, {255, 129, 0},
                                                          {0, 200, 0}, {255, 167, 213}, {251, 224, 21}})
    palette.insert({c[0] / 255, c[1] / 255, c[2] / 255});
  EXPECT_EQ(firstSeven, palette);
  EXPECT_EQ(g.balloons[7].rgb, g.balloons[1].rgb);
  EXPECT_EQ(g.balloons[8].rgb, g.balloons[0].rgb);
  EXPECT_EQ(g.balloons[9].rgb, g.balloons[2].rgb);
  // The bar and the cards are raised above them.
  auto& stage = r.engine->display().stage();
  EXPECT_LT(stage.indexOf(g.balloonGroup.get()).value(), stage.indexOf(g.underlineGroup.get()).value());
  EXPECT_LT(stage.indexOf(g.underlineGroup.get()).value(), stage.indexOf(g.cards.get()).value());
}

struct RiseCase {
  const char* name;
  const char* store;
  double growth;  // of the rise speed per frame
};

void PrintTo(const RiseCase& c, std::ostream* os) { *os << c.name; }

class RewardRise : public ::testing::TestWithParam<RiseCase> {};

TEST_P(RewardRise, BalloonsRiseAndDriftFasterEachFrame) {
  const RiseCase& k = GetParam();
  RunSetup s;
  s.store = k.store;
  AppRun r(s);
  const double T = toReward(r, 5);
  ASSERT_GT(T, 0);
  ASSERT_EQ(toLaunch(r, T), 0);
  auto& g = r.g();
  struct Start {
    double x, y, rx, ry;
  };
  std::vector<Start> start;
  for (const auto& b : g.balloons) start.push_back({b.image->x, b.image->y, b.reflection->x, b.reflection->y});
  const double rise[10] = {1.6, 1.7, 1.8, 1.1, 1.2, 1.3, 1, 1, 1, 1};
  const double drift[10] = {-1.1, 1.2, -1.3, 1.4, -1.5, 1.6, 1.1, -1.3, -1.2, 1};
  for (int n : {1, 120}) {
    runFrames(r, n == 1 ? 1 : n - 1);
    ASSERT_EQ(g.balloonCycles, n);
    // Speeds grow before each move: the first frame moves by 0.3 plus one growth.
    const double up = 0.3 * n + k.growth * n * (n + 1) / 2;
    const double side = 0.0005 * n * (n + 1) / 2;
    for (int b = 0; b < 10; ++b) {
      const auto& balloon = g.balloons[static_cast<std::size_t>(b)];
      const auto& s0 = start[static_cast<std::size_t>(b)];
      EXPECT_NEAR(balloon.image->y, s0.y - up / rise[b], 1e-6) << n << " " << b;
      EXPECT_NEAR(balloon.image->x, s0.x + side / drift[b], 1e-6) << n << " " << b;
      EXPECT_NEAR(balloon.reflection->y - balloon.image->y, s0.ry - s0.y, 1e-6);
      EXPECT_NEAR(balloon.reflection->x - balloon.image->x, s0.rx - s0.x, 1e-6);
    }
  }
}

const RiseCase kRises[] = {{"Touch", "Google Play", 0.003}, {"Remote", "Ouya", 0.006}};

INSTANTIATE_TEST_SUITE_P(Reward, RewardRise, ::testing::ValuesIn(kRises),
                         [](const auto& info) { return std::string(info.param.name); });

// A point on the balloon that lies on the screen, or none yet.
std::optional<engine::Point> onScreenPoint(const zintara::Balloon& b) {
  const double top = b.image->y - b.image->height() / 2;
  if (top >= 375) return std::nullopt;
  return engine::Point{b.image->x, std::min(b.image->y, 375.0)};
}

TEST(Reward, APopSoundsStarsAndHidesTheBalloon) {
  AppRun r;
  const double T = toReward(r, 5);
  ASSERT_GT(T, 0);
  toLaunch(r, T);
  auto& g = r.g();
  auto& parts = r.app->particles;
  runFrames(r, 330);
  std::vector<int> channels;
  for (int k : {0, 1, 2}) {
    // A touch on a balloon's visible part pops the topmost balloon there.
    std::optional<engine::Point> at;
    for (auto& b : g.balloons)
      if (!at && !b.popped) at = onScreenPoint(b);
    ASSERT_TRUE(at);
    std::vector<std::pair<double, double>> places;
    for (auto& b : g.balloons) places.emplace_back(b.image->x, b.image->y);
    const std::size_t before = parts.particles().size();
    const double t = r.engine->getTimer();
    std::vector<bool> was;
    for (auto& b : g.balloons) was.push_back(b.popped);
    r.engine->input().tap(at->x, at->y);
    EXPECT_EQ(g.totalBalloons, 9 - k);
    std::size_t which = 10;
    for (std::size_t i = 0; i < 10; ++i)
      if (g.balloons[i].popped && !was[i]) which = i;
    ASSERT_LT(which, 10u);
    auto& b = g.balloons[which];
    const auto [x, y] = places[which];
    const auto heard = plays(r, t, t + 1);
    ASSERT_EQ(heard.size(), 1u);
    channels.push_back(heard[0].channel);
    EXPECT_TRUE(heard[0].file == "Audio/pop1.mp3" || heard[0].file == "Audio/pop2.mp3" || heard[0].file == "Audio/pop3.mp3");
    // Ten stars of the balloon's colour at its place, with speeds from their ranges.
    ASSERT_EQ(parts.particles().size(), before + 10);
    EXPECT_EQ(parts.bursts(), k + 1);
    for (std::size_t i = before; i < before + 10; ++i) {
      const auto& p = parts.particles()[i];
      EXPECT_EQ(p.image->requestedPath(), "Images/star.png");
      EXPECT_EQ(p.image->width(), 32);
      EXPECT_EQ(p.image->parent(), g.explosions.get());
      EXPECT_EQ(p.initX, x);
      EXPECT_EQ(p.initY, y);
      EXPECT_EQ(p.particleGroup, k + 1);
      EXPECT_EQ(p.particleType, "fireworks");
      EXPECT_GE(p.particleXSpeed, -4);
      EXPECT_LT(p.particleXSpeed, 4);
      EXPECT_GE(p.particleYSpeed, -16);
      EXPECT_LT(p.particleYSpeed, 6);
      EXPECT_GE(p.image->rotation, 0);
      EXPECT_LT(p.image->rotation, 360);
      const auto& f = p.image->fillColor();
      EXPECT_EQ((std::array<double, 3>{f.r, f.g, f.b}), b.rgb);
    }
    // The balloon and its reflection stretch to 140 and vanish in 100 ms, then take back
    // their size, hidden; a second touch there pops nothing.
    r.runTo(t + 50);
    EXPECT_GT(b.image->width(), b.origWidth);
    r.runTo(t + 100);
    EXPECT_EQ(b.image->alpha, 0);
    EXPECT_EQ(b.reflection->alpha, 0);
    EXPECT_EQ(b.image->width(), b.origWidth);
    EXPECT_EQ(b.reflection->height(), b.reflectionHeight);
    r.engine->input().tap(b.image->x, b.image->y);
    EXPECT_EQ(g.totalBalloons, 9 - k);
    r.runTo(t + 150);
  }
  EXPECT_EQ(channels, (std::vector<int>{30, 31, 30}));
  EXPECT_EQ(g.currentPopChannel, 31);

  // Each burst falls under its gravity and goes whole once one of its stars has passed
  // y 5000: one burst a frame, the one whose star passed last in the list.
  std::set<int> gone;
  for (int frame = 0; frame < 400 && parts.running(); ++frame) {
    int lastPassing = 0;
    std::set<int> present;
    for (const auto& p : parts.particles()) {
      present.insert(p.particleGroup);
      if (p.image->y + p.particleYSpeed + 0.5 > 5000) lastPassing = p.particleGroup;
    }
    runFrames(r, 1);
    std::map<int, int> left;
    for (const auto& p : parts.particles()) ++left[p.particleGroup];
    std::set<int> removed;
    for (int burst : present) {
      if (!left.count(burst)) removed.insert(burst);
      else EXPECT_EQ(left[burst], 10) << burst;
    }
    EXPECT_EQ(removed, lastPassing ? std::set<int>{lastPassing} : std::set<int>{}) << frame;
    gone.insert(removed.begin(), removed.end());
  }
  EXPECT_EQ(gone, (std::set<int>{1, 2, 3}));
  EXPECT_FALSE(parts.running());
  EXPECT_FALSE(r.engine->hasFrameListener("updateParticles"));
  EXPECT_EQ(g.explosions->numChildren(), 0u);
  // The next pop's channel carries over past the reward's end.
  EXPECT_EQ(framesUntilTheEnd(r, [](int) {}), 701);
  EXPECT_EQ(g.currentPopChannel, 31);
}

struct EndCase {
  const char* name;
  bool sounds;
  int popFrom;    // frames counted when the pops start (< 0: none)
  int popCount;   // balloons popped from then on, one each 7 frames
  int lastAt;     // frames counted when the last balloon is popped (< 0: with the others)
  int endFrame;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RewardEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RewardEnd, EndsOnItsFrameCount) {
  const EndCase& k = GetParam();
  AppRun r;
  writeQuietSettings(r, k.sounds, true);
  const double T = toReward(r, 5);
  ASSERT_GT(T, 0);
  toLaunch(r, T);
  auto& g = r.g();
  int popped = 0, nextPop = k.popFrom;
  auto tapOne = [&] {
    for (auto& b : g.balloons)
      if (!b.popped)
        if (auto at = onScreenPoint(b)) {
          r.engine->input().tap(at->x, at->y);
          ++popped;
          return;
        }
    ADD_FAILURE() << "no balloon on the screen to pop";
  };
  const int end = framesUntilTheEnd(r, [&](int counted) {
    if (k.popFrom >= 0 && counted == nextPop && popped < k.popCount) {
      tapOne();
      nextPop += 7;
    }
    if (k.lastAt >= 0 && counted == k.lastAt) tapOne();
  });
  EXPECT_EQ(end, k.endFrame);
  const double ended = r.engine->getTimer();
  EXPECT_EQ(g.balloonGroup->numChildren(), 0u);
  EXPECT_EQ(g.totalBalloons, 10);
  EXPECT_EQ(g.balloonCycles, 0);
  EXPECT_DOUBLE_EQ(g.balloonSpeedY, 0.3);
  EXPECT_DOUBLE_EQ(g.balloonSpeedX, 0);
  EXPECT_FALSE(r.engine->hasFrameListener("floatBalloons"));
  if (!k.sounds) { EXPECT_TRUE(plays(r, T, ended).empty()); }
  // 100 ms later the applause fades over 1000 ms and "Good job!" over 900, then the next
  // question begins.
  r.runTo(ended + 100);
  bool applauseFades = false;
  for (const auto& v : eventsBetween(r, "volume", ended, ended + 101))
    applauseFades |= v["channel"] == 29 && v["to"] == 0.0 && v["ms"] == 1000;
  EXPECT_EQ(applauseFades, true);
  EXPECT_GT(g.line5->alpha, 0.9);
  r.runTo(ended + 1000);
  EXPECT_EQ(g.line5->alpha, 0);
  const auto asks = eventsBetween(r, "ask", ended, ended + 1001);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_NEAR(asks[0]["t"].get<double>(), ended + 1000, 1);
}

const EndCase kEnds[] = {
    {"NoPopEndsOnThe701stFrame", true, -1, 0, -1, 701},
    {"AllPoppedEarlyStillLastsTo401", true, 330, 10, -1, 401},
    {"TheLastPopAfter400EndsOnTheNextFrame", true, 330, 9, 450, 451},
    {"SoundsOffRunsTheSame", false, -1, 0, -1, 701},
};

INSTANTIATE_TEST_SUITE_P(Reward, RewardEnd, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyPop {
  const char* event;  // "key" (raw) or "onFTVKey"
  const char* key;
  const char* phase;
  bool pops;
  bool claimed;  // by pop, which takes every key that reaches it while the balloons float
};

struct KeyPopCase {
  const char* name;
  const char* store;
  std::vector<KeyPop> keys;
};

void PrintTo(const KeyPopCase& c, std::ostream* os) { *os << c.name; }

class RewardKeys : public ::testing::TestWithParam<KeyPopCase> {};

TEST_P(RewardKeys, ASelectKeyPopsABalloonOnTheScreen) {
  const KeyPopCase& k = GetParam();
  RunSetup s;
  s.store = k.store;
  AppRun r(s);
  const double T = toReward(r, 5);
  ASSERT_GT(T, 0);
  toLaunch(r, T);
  auto& g = r.g();
  auto send = [&](const KeyPop& p) {
    engine::KeyEvent e;
    e.name = p.event;
    e.keyName = p.key;
    e.phase = p.phase;
    const bool claimed = e.name == "key" ? r.engine->input().key(e) : r.engine->input().post(e);
    EXPECT_EQ(claimed, p.claimed) << p.event << " " << p.key << " " << p.phase;
  };
  // At the launch every balloon still lies below the screen: nothing to pop.
  const bool ouya = std::string(k.store) == "Ouya";
  send({"key", "space", "down", false, ouya});
  send({"onFTVKey", "select", "began", false, !ouya});
  EXPECT_EQ(g.totalBalloons, 10);
  // The hand is away for the whole reward.
  r.runTo(T + 600);
  EXPECT_EQ(g.cursor->alpha, 0);
  EXPECT_EQ(g.cursor->y, -1000);
  runFrames(r, 250);
  for (const auto& p : k.keys) {
    std::vector<bool> shown, was;
    for (const auto& b : g.balloons) {
      shown.push_back(b.image->y > g.screenOriginY && b.image->y < g.screenEdgeY);
      was.push_back(b.popped);
    }
    const int before = g.totalBalloons;
    send(p);
    EXPECT_EQ(before - g.totalBalloons, p.pops ? 1 : 0) << p.event << " " << p.key << " " << p.phase;
    // Never one off the screen.
    for (std::size_t i = 0; i < g.balloons.size(); ++i)
      if (g.balloons[i].popped && !was[i]) { EXPECT_TRUE(shown[i]) << "popped off the screen: " << i; }
    runFrames(r, 8);
    EXPECT_EQ(g.cursor->alpha, 0);
  }
  // With the reward over, keys go back to the game: the balloons' key listener is gone.
  framesUntilTheEnd(r, [](int) {});
  const auto& input = r.engine->input();
  EXPECT_FALSE(input.hasKeyListener("pop") || input.hasEventListener("onFTVKey", "pop"));
  send({"key", "space", "down", false, false});
  send({"onFTVKey", "select", "began", false, false});
}

const KeyPopCase kKeyPops[] = {
    {"RawKeysOnOuya",
     "Ouya",
     {{"key", "space", "up", false, true},
      {"key", "menu", "down", false, true},
      {"key", "left", "down", false, true},
      {"key", "select", "down", false, true},
      {"key", "space", "down", true, true},
      {"key", "buttonA", "down", true, true},
      {"onFTVKey", "select", "began", false, false}}},
    {"RemoteKeysInTvMode",
     "Amazon FTV",
     {{"onFTVKey", "select", "ended", false, true},
      {"onFTVKey", "back", "began", false, true},
      {"onFTVKey", "select", "began", true, true},
      {"onFTVKey", "enter", "began", true, true},
      {"key", "space", "down", false, false}}},
};

INSTANTIATE_TEST_SUITE_P(Reward, RewardKeys, ::testing::ValuesIn(kKeyPops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
