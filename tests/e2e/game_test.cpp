// The game itself as a player's machine runs it: the real executable with the built content,
// driven by a script from launch through both categories, headless and in a real window.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <future>

#include "engine/json.hpp"
#include "e2e_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writeText;

namespace {

// Launch, "play", colours, the first question answered by touching all six cards one after
// another (a thrown-out card takes no second pick, and the third right pick ends the
// question), back from the next question, shapes, and its first question answered the same way.
const char* const kScript =
    "3200 tap play\n"
    "6700 tap colors\n"
    "15300 tap CARD 1\n16300 tap CARD 2\n17300 tap CARD 3\n18300 tap CARD 4\n19300 tap CARD 5\n20300 tap CARD 6\n"
    "# the next question takes input at the latest 8630 ms after the last right pick\n"
    "29500 tap back\n"
    "33000 tap shapes\n"
    "41600 tap CARD 1\n42600 tap CARD 2\n43600 tap CARD 3\n44600 tap CARD 4\n45600 tap CARD 5\n46600 tap CARD 6\n";

constexpr int kRunMs = 50000;

// A fixed wall clock in both runs: the same second gives the same deals, so that the window's
// run plays the very game the headless run plays.
struct GameRun {
  TempDir dir;
  fs::path documents = dir / "documents";
  GameRun() {
    writeText(documents / "savedData.txt",
              R"({"enableSounds": true, "enableMusic": true, "enablePromo": false, "appOpenNum": 3, "showPopupAt": 0})");
    writeText(dir / "script.txt", kScript);
  }
  int exec(const std::string& args, const std::string& env = "") {
    const std::string cmd = env + " '" + std::string(ZINTARA_GAME) + "' --resources '" +
                            testing_support::builtResources().string() + "' --documents '" + documents.string() +
                            "' --promo-server http://127.0.0.1:9 --epoch 1767225600 --run-ms " + std::to_string(kRunMs) +
                            " --script '" + (dir / "script.txt").string() + "' --trace '" + (dir / "t.jsonl").string() +
                            "' " + args + " > '" + (dir / "out.txt").string() + "' 2>&1";
    return WEXITSTATUS(std::system(cmd.c_str()));
  }
  std::string shot(int ms, const std::string& name) { return "--screenshot " + std::to_string(ms) + ":'" + (dir / name).string() + "' "; }
  std::vector<engine::Json> trace(const std::string& ev) { return e2e::readTrace(dir / "t.jsonl", ev); }
  std::string output() { return testing_support::readText(dir / "out.txt"); }
};


// What the trace must tell of the scripted road, whatever the window driver's timing.
void checkTheRoad(GameRun& r) {
  std::vector<std::string> states;
  for (const auto& e : r.trace("state")) states.push_back(e["value"].get<std::string>());
  EXPECT_EQ(states, (std::vector<std::string>{"select", "none", "choiceGame", "none", "choiceGame", "select", "none",
                                              "choiceGame", "none"}));
  // Two colours questions, then two of shapes (the second asked once the first is answered).
  const auto asks = r.trace("ask");
  ASSERT_EQ(asks.size(), 4u);
  EXPECT_LE(asks[0]["item"].get<int>(), 40);
  EXPECT_LE(asks[1]["item"].get<int>(), 40);
  EXPECT_GT(asks[2]["item"].get<int>(), 40);
  EXPECT_GT(asks[3]["item"].get<int>(), 40);
  EXPECT_EQ(r.trace("deal").size(), 3u);
  std::map<std::pair<int, std::string>, int> heard;
  for (const auto& e : r.trace("play")) ++heard[{e["channel"].get<int>(), e["file"].get<std::string>()}];
  EXPECT_EQ((heard[{6, "Audio/colors.mp3"}]), 1);
  EXPECT_EQ((heard[{6, "Audio/shapes.mp3"}]), 1);
  EXPECT_EQ((heard[{18, "Audio/whatDoYouWantToPlay.mp3"}]), 2);  // after "play" and after back
  EXPECT_EQ((heard[{19, "Audio/colorsOrShapes.mp3"}]), 2);
  EXPECT_EQ((heard[{29, "Audio/click.mp3"}]), 4);  // play, colors, back, shapes
  // Each answered question: its first, second and last right pick.
  EXPECT_EQ((heard[{24, "Audio/tom1.mp3"}]), 2);
  EXPECT_EQ((heard[{7, "Audio/tom2.mp3"}]), 2);
  EXPECT_EQ((heard[{17, "Audio/crash.mp3"}]), 2);
  EXPECT_EQ((heard[{1, "Audio/zintaraGuitar.mp3"}]), 1);
  for (const auto& e : r.trace("stop")) EXPECT_NE(e["channel"], 1);
}

TEST(GameEndToEnd, HeadlessFromLaunchThroughBothCategories) {
  GameRun r;
  const int rc = r.exec("--headless " + r.shot(3190, "title.png") + r.shot(6650, "select.png") +
                        r.shot(15200, "question.png") + r.shot(42000, "shapes.png"));
  ASSERT_EQ(rc, 0) << r.output();
  checkTheRoad(r);
  // Exact times in engine time: the title takes input at 3100 ms, the select screen 3400 ms
  // after "play", the first question 8430 ms after the choice.
  std::vector<double> opened;
  for (const auto& e : r.trace("input"))
    if (e["open"] == true) opened.push_back(e["t"].get<double>());
  ASSERT_GE(opened.size(), 6u);
  EXPECT_EQ(opened[0], 3100);
  EXPECT_EQ(opened[1], 6600);
  EXPECT_EQ(opened[2], 15130);
  EXPECT_EQ(opened[4], 32900);
  EXPECT_EQ(opened[5], 41430);

  e2e::Pixels select(r.dir / "select.png"), question(r.dir / "question.png");
  ASSERT_TRUE(select.s && question.s);
  EXPECT_EQ(select.s->w, 1024);
  EXPECT_EQ(select.s->h, 768);
  // The pink colours button and the green shapes button, left and right of "or".
  const auto colors = select.at(512 / 3.85, 342), shapes = select.at(512 / 1.35, 342);
  EXPECT_GT(colors[0], colors[1] + 60);
  EXPECT_GT(shapes[1], shapes[0] + 40);
  // Six white cards along the bottom row.
  for (double x : {256 - 197.5, 256 - 118.5, 256 - 39.5, 256 + 39.5, 256 + 118.5, 256 + 197.5}) {
    const auto c = question.at(x - 28, 298);
    EXPECT_GT(c[0] + c[1] + c[2], 3 * 220) << x;
  }
  for (const char* f : {"title.png", "shapes.png"}) EXPECT_TRUE(fs::exists(r.dir / f)) << f;
}

TEST(GameEndToEnd, InARealWindowUnderXvfb) {
  if (std::system("command -v xvfb-run >/dev/null") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  GameRun r;
  const int rc = r.exec(r.shot(15200, "window.png"),
                        "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24'");
  ASSERT_EQ(rc, 0) << r.output();
  checkTheRoad(r);
  e2e::Pixels shot(r.dir / "window.png");
  ASSERT_TRUE(shot.s);
  const auto c = shot.at(256 - 197.5 - 28, 298);
  EXPECT_GT(c[0] + c[1] + c[2], 3 * 220);
}

// The title music starts with the start script at t = 0, before the window has opened its
// audio device; the device must still play it, from its first moments. SDL's disk audio
// driver writes what reaches the device to a file (16-bit stereo at 44.1 kHz), in real time.
struct Listening {
  TempDir dir;
  bool music;
  explicit Listening(bool musicOn) : music(musicOn) {
    writeText(dir / "documents/savedData.txt", std::string(R"({"enableSounds": true, "enableMusic": )") +
                                                   (musicOn ? "true" : "false") +
                                                   R"(, "enablePromo": false, "appOpenNum": 3, "showPopupAt": 0})");
  }
  int run() {
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                            (dir / "heard.raw").string() + "' '" + ZINTARA_GAME + "' --resources '" +
                            testing_support::builtResources().string() + "' --documents '" +
                            (dir / "documents").string() + "' --promo-server http://127.0.0.1:9 --run-ms 3000 > '" +
                            (dir / "out.txt").string() + "' 2>&1";
    return WEXITSTATUS(std::system(cmd.c_str()));
  }
  // Root mean square of each tenth of a second that reached the device.
  std::vector<double> loudness() const {
    std::ifstream in(dir / "heard.raw", std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    constexpr std::size_t kBlock = 4410 * 2;
    std::vector<double> out;
    for (std::size_t i = 0; i + kBlock <= samples.size(); i += kBlock) {
      double sum = 0;
      for (std::size_t j = i; j < i + kBlock; ++j) sum += double(samples[j]) * samples[j];
      out.push_back(std::sqrt(sum / kBlock));
    }
    return out;
  }
};

TEST(GameEndToEnd, TitleMusicIsHeardInAWindowFromItsFirstMoments) {
  Listening on(true), off(false);
  auto offRun = std::async(std::launch::async, [&] { return off.run(); });
  ASSERT_EQ(on.run(), 0) << testing_support::readText(on.dir / "out.txt");
  ASSERT_EQ(offRun.get(), 0) << testing_support::readText(off.dir / "out.txt");
  const auto heard = on.loudness(), silent = off.loudness();
  // Nothing but the title music plays in the first two seconds; its quietest tenth of a
  // second is still well above silence. (The device may start a moment before the game
  // attaches to it: the first tenth is left out.)
  ASSERT_GE(heard.size(), 20u);
  for (std::size_t i = 1; i < 20; ++i) EXPECT_GT(heard[i], 200) << "at " << i * 100 << " ms";
  // With music switched off it plays at volume 0: the device hears nothing.
  ASSERT_GE(silent.size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(silent[i], 0) << "at " << i * 100 << " ms";
}

}  // namespace
