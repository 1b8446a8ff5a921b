// The real executables, run as a player's machine would run them: the headless runner with a
// script, its trace and screenshots; the window driver offscreen and on a real X server.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/json.hpp"
#include "e2e_support.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writePng;
using testing_support::writeText;
using testing_support::writeWav;

namespace {

// One run's sandbox: a temporary folder holding resources, documents, captured output and trace.
// The dir member comes first because both paths are built from it. Several exec calls may share
// one Process, and then they also share the documents folder.
struct Process {
  TempDir dir;
  fs::path resources = dir / "resources", documents = dir / "documents";
  Process() {
    // Both sizes are the same red, so the pixel checks at (100, 100) hold whichever one the engine
    // loads.
    writePng(resources / "Images/box.png", 64, 64, 0xFF0000FF);
    writePng(resources / "Images/box@2x.png", 128, 128, 0xFF0000FF);
    // Half a second is long enough that a beep started at 100 ms still sounds when the script
    // fades it at 300 ms.
    writeWav(resources / "Audio/beep.wav", 0.5);
  }
  // The shell command is env, executable, the two folders, then args. env is pasted in front
  // unquoted, so it can hold variable assignments, a wrapper such as xvfb-run, or whole commands
  // ending in ";". args is unquoted too, so callers quote their own paths. Both output streams go
  // to out.txt, which each call overwrites: output() tells of the last run only.
  int exec(const std::string& exe, const std::string& args, const std::string& env = "") {
    const std::string cmd = env + " '" + exe + "' --resources '" + resources.string() + "' --documents '" +
                            documents.string() + "' " + args + " > '" + (dir / "out.txt").string() + "' 2>&1";
    // system() returns a wait status, not the exit code; a runner that exits with 2 gives 512 on
    // Linux, and the macro turns that back into 2.
    return WEXITSTATUS(std::system(cmd.c_str()));
  }
  // Works only if args sent the trace to t.jsonl in this folder; with no such file the list is
  // empty.
  std::vector<engine::Json> trace() { return e2e::readTrace(dir / "t.jsonl"); }
  std::string output() { return testing_support::readText(dir / "out.txt"); }
};


TEST(HeadlessRunner, ScriptDrivesTheSceneAndTheTraceTellsWhatHappened) {
  Process r;
  // The tap at 100 ms raises the alert that the line at 200 ms answers, so their order matters.
  // The last tap names no object, and the run must still end with code 0.
  writeText(r.dir / "script.txt",
            "# tap the button, answer the alert, then fade\n"
            "100 tap button\n"
            "200 alert 1\n"
            "300 key space down   # claimed by the scene\n"
            "310 tap nothing-by-this-name\n");
  const int rc = r.exec(ZINTARA_SCENE, "--headless --run-ms 1000 --script '" + (r.dir / "script.txt").string() +
                                           "' --trace '" + (r.dir / "t.jsonl").string() + "' --screenshot 500:'" +
                                           (r.dir / "s.png").string() + "'");
  ASSERT_EQ(rc, 0) << r.output();
  std::vector<std::string> seen;
  for (const auto& e : r.trace()) seen.push_back(e.dump());
  // Parsed events dump their fields in alphabetical order, whatever the order in the file, so
  // these strings are written that way ("buttons" before "ev"). Comparing whole lists also catches
  // an extra, missing or reordered event.
  const std::vector<std::string> want = {
      R"({"channel":5,"ev":"play","file":"Audio/beep.wav","loops":0,"t":100})",
      R"({"ev":"url","t":100,"url":"https://www.example.com/more"})",
      R"({"buttons":["Yes","No"],"ev":"alert","message":"Shall we?","t":100,"title":"Hello"})",
      R"({"ev":"request","t":100,"url":"http://127.0.0.1:1/none"})",
      R"({"ev":"save","file":"answer.txt","t":200})",
      R"({"channel":5,"ev":"volume","ms":300.0,"t":300,"to":0.0})",
  };
  EXPECT_EQ(seen, want);
  EXPECT_EQ(testing_support::readText(r.documents / "answer.txt"), "1");
  // The unknown name and the refused javascript: link leave no event in the wanted trace, so they
  // are looked for in the printed output.
  EXPECT_NE(r.output().find("nothing named \"nothing-by-this-name\""), std::string::npos);
  EXPECT_NE(r.output().find("refused to open a link"), std::string::npos);

  // The lines of the trace file keep their order of fields: "t" and "ev" first.
  std::ifstream in(r.dir / "t.jsonl");
  std::string first;
  std::getline(in, first);
  // rfind from position 0 can match only at the start of the line, which makes this a "starts
  // with" test on the raw text.
  EXPECT_EQ(first.rfind(R"({"t":100,"ev":"play")", 0), 0u) << first;

  e2e::Pixels px(r.dir / "s.png");
  // at() reads through the surface without a check, so a screenshot that failed to load has to end
  // the test here.
  ASSERT_TRUE(px.s);
  EXPECT_EQ(px.s->w, 1024);
  EXPECT_EQ(px.s->h, 768);
  // Content units are doubled into pixels: (100, 100) reads pixel (200, 200), the middle of the
  // box.
  EXPECT_EQ(px.at(100, 100), (std::array<int, 3>{255, 0, 0}));  // the picture
  EXPECT_EQ(px.at(256, 250), (std::array<int, 3>{0, 255, 0}));  // the button
  EXPECT_EQ(px.at(20, 370), (std::array<int, 3>{0, 0, 255}));   // the background
}

TEST(HeadlessRunner, BadScriptsAndFlagsStopWithCode2) {
  Process r;
  // The first line is valid and the second has no time, so the message must name the failing line,
  // counted from 1.
  writeText(r.dir / "bad.txt", "100 tap button\nabc key space down\n");
  EXPECT_EQ(r.exec(ZINTARA_SCENE, "--headless --script '" + (r.dir / "bad.txt").string() + "'"), 2);
  EXPECT_NE(r.output().find("line 2"), std::string::npos) << r.output();
  EXPECT_EQ(r.exec(ZINTARA_SCENE, "--headless --no-such-flag"), 2);
  EXPECT_EQ(r.exec(ZINTARA_SCENE, "--headless --screen 12"), 2);
  EXPECT_EQ(r.exec(ZINTARA_GAME, "--help"), 0);
}

TEST(HeadlessRunner, EveryBadCommandLineValueStopsWithCode2AndSaysWhy) {
  Process r;
  fs::create_directories(r.dir / "folder");
  writeText(r.dir / "ok.txt", "100 tap button\n");
  // Nothing ever writes to this pipe, so a runner that opened it for reading before checking its
  // type would block.
  ASSERT_EQ(mkfifo((r.dir / "fifo.txt").c_str(), 0600), 0);
  const std::string dir = r.dir.path().string();
  struct Case {
    std::string args;
    std::string says;  // a part of the message on standard error; empty: the run succeeds
    // Bounds on the run, so that a runner that blocks on a FIFO or reads /dev/zero for ever
    // fails the case instead of hanging the suite or filling the machine's memory.
    std::string bounds = "ulimit -v 4000000; timeout 20";
  };
  // Each args comes last on the command line, which is how a bare "--run-ms" ends up without a
  // value. The quotes in "' 5'" carry the leading space through the shell, hence two spaces in its
  // message. Parsing alone is not enough: 1e308 is a finite number and 9223372036854775807 fits a
  // signed 64-bit integer, yet both must be refused. /proc exists, so that screenshot passes the
  // folder check and fails only when written.
  const std::vector<Case> cases = {
      {"--run-ms -5", "--run-ms -5: needs a number of milliseconds"},
      {"--run-ms nan", "--run-ms nan: needs a number"},
      {"--run-ms inf", "--run-ms inf: needs a number"},
      {"--run-ms 1e308", "--run-ms 1e308: needs a number"},
      {"--run-ms 100abc", "--run-ms 100abc: needs a number"},
      {"--run-ms ' 5'", "--run-ms  5: needs a number"},
      {"--run-ms", "--run-ms needs a value"},
      {"--screen 1024x768x5", "--screen 1024x768x5: needs WxH"},
      {"--screen 0x768", "--screen 0x768: needs WxH"},
      {"--screen -1024x768", "--screen -1024x768: needs WxH"},
      {"--screen 1024.5x768", "--screen 1024.5x768: needs WxH"},
      {"--epoch 1e9", "--epoch 1e9: needs whole seconds"},
      {"--epoch 9223372036854775807", "--epoch 9223372036854775807: needs whole seconds"},
      {"--epoch 99999999999999999999", "--epoch 99999999999999999999: needs whole seconds"},
      {"--epoch -1", "--epoch -1: needs whole seconds"},
      {"--screenshot nan:s.png", "--screenshot nan:s.png: needs MS:FILE"},
      {"--screenshot -5:s.png", "--screenshot -5:s.png: needs MS:FILE"},
      {"--screenshot 100", "--screenshot 100: needs MS:FILE"},
      {"--screenshot 100:", "--screenshot 100:: needs MS:FILE"},
      {"--screenshot 100:/nonexistent-zintara/s.png", "cannot be written: no folder /nonexistent-zintara"},
      {"--screenshot 100:" + dir + "/folder", "cannot be written: a folder"},
      {"--script " + dir + "/folder", "--script " + dir + "/folder: not a regular file"},
      {"--script " + dir + "/fifo.txt", "not a regular file"},
      {"--script " + dir + "/none.txt", "No such file or directory"},
      {"--script /dev/zero", "not a regular file"},
      {"--trace " + dir + "/folder", "--trace " + dir + "/folder cannot be written: a folder"},
      {"--trace /nonexistent-zintara/t.jsonl", "cannot be written: no folder"},
      {"--environment phone", "--environment phone: is simulator or device"},
      {"--headless=yes", "--headless takes no value"},
      {"stray", "unknown flag stray"},
      // Writes that fail only once the run is under way stop it with the same code.
      {"--trace /dev/full --script " + dir + "/ok.txt", "--trace /dev/full: the trace could not be written in full"},
      {"--screenshot 100:/proc/zintara-shot.png", "screenshot: cannot write /proc/zintara-shot.png"},
      // Values at the edges of their ranges are good.
      {"--run-ms 0", ""},
      {"--run-ms=150.5 --epoch 0 --screen 64x64", ""},
      {"--epoch 253402300799 --screen 16384x64", ""},
      {"--script " + dir + "/ok.txt --screenshot 0:" + dir + "/s.png", ""},
  };
  for (const Case& c : cases) {
    // The bounds travel in the env slot: ulimit binds the shell and what it starts, and timeout
    // ends a stuck run with 124, which is neither 0 nor 2 and so fails the case.
    const int rc = r.exec(ZINTARA_SCENE, "--headless --run-ms 200 " + c.args, c.bounds);
    const std::string out = r.output();
    if (c.says.empty()) {
      EXPECT_EQ(rc, 0) << c.args << "\n" << out;
    } else {
      EXPECT_EQ(rc, 2) << c.args << "\n" << out;
      EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    }
  }
}

// The game gets only the box picture and the beep as resources, so this checks that it runs to its
// end and writes its files, not what the picture shows.
TEST(HeadlessRunner, TheGameRunsAndTakesAScreenshot) {
  Process r;
  const int rc = r.exec(ZINTARA_GAME, "--headless --run-ms 1000 --trace '" + (r.dir / "t.jsonl").string() +
                                          "' --screenshot 500:'" + (r.dir / "s.png").string() + "'");
  EXPECT_EQ(rc, 0) << r.output();
  EXPECT_TRUE(fs::exists(r.dir / "t.jsonl"));
  EXPECT_TRUE(fs::exists(r.dir / "s.png"));
}

TEST(WindowDriver, RunsOffscreenInRealTime) {
  Process r;
  // Without --headless the window driver runs; the two SDL variables spare it a display and a
  // sound card.
  const int rc = r.exec(ZINTARA_SCENE, "--run-ms 600 --screenshot 300:'" + (r.dir / "w.png").string() + "'",
                        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(rc, 0) << r.output();
  e2e::Pixels px(r.dir / "w.png");
  ASSERT_TRUE(px.s);
  EXPECT_EQ(px.at(256, 250), (std::array<int, 3>{0, 255, 0}));
}

// A window writes its saves on a worker; one made in the last frame is on disk all the same
// when the window ends, and the trace tells of it as a headless run does.
TEST(WindowDriver, ASaveMadeJustBeforeTheEndIsOnDisk) {
  Process r;
  // The answer comes 5 ms before the run ends at 600 ms, and the alert's callback is what writes
  // answer.txt.
  writeText(r.dir / "script.txt", "100 tap button\n595 alert 1\n");
  const int rc = r.exec(ZINTARA_SCENE, "--run-ms 600 --script '" + (r.dir / "script.txt").string() + "' --trace '" +
                                           (r.dir / "t.jsonl").string() + "'",
                        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(rc, 0) << r.output();
  EXPECT_EQ(testing_support::readText(r.documents / "answer.txt"), "1");
  bool traced = false;
  for (const auto& e : r.trace()) traced |= e.dump() == R"({"ev":"save","file":"answer.txt","t":595})";
  EXPECT_TRUE(traced);
  // Any other name in the folder, such as a temporary file left by the save, fails the test.
  for (auto& p : fs::directory_iterator(r.documents)) EXPECT_EQ(p.path().filename(), "answer.txt");
}

// The window draws only what moves: the scene's spinner turns for two seconds, each of those
// frames drawing a small part of the screen again, and then nothing at all.
TEST(WindowDriver, DrawsWhatMovesAndNothingOnceItStops) {
  Process r;
  // The spinner turns from 0 to 2000 ms, which leaves 600 ms of stillness; with no script, nothing
  // else disturbs the scene.
  const int rc = r.exec(ZINTARA_SCENE, "--run-ms 2600",
                        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ZINTARA_FRAME_LOG='" +
                            (r.dir / "frames.jsonl").string() + "'");
  ASSERT_EQ(rc, 0) << r.output();
  std::ifstream in(r.dir / "frames.jsonl");
  std::string line;
  int turning = 0, turningDrawn = 0, still = 0, stillDrawn = 0;
  std::int64_t largest = 0;
  bool header = false;
  while (std::getline(in, line)) {
    const auto j = engine::decodeJson(line);
    ASSERT_TRUE(j) << line;
    // The line with an "ev" field describes the renderer and is no frame; frame lines carry "t",
    // "drawn" and "px" instead.
    if (j->contains("ev")) {
      EXPECT_EQ((*j)["renderer"], "software");
      header = true;
      continue;
    }
    const double t = (*j)["t"].get<double>();
    const bool drawn = (*j)["drawn"].get<int>() == 1;
    // Frames up to 100 ms and those within 50 ms of the turn's end count in neither group, so
    // start-up drawing or a slightly late last step cannot upset the figures.
    if (t > 100 && t < 1950) {
      ++turning;
      turningDrawn += drawn;
      largest = std::max(largest, (*j)["px"].get<std::int64_t>());
    } else if (t > 2050) {
      ++still;
      stillDrawn += drawn;
    }
  }
  EXPECT_TRUE(header);
  // The frame counts need their own minimum: with no still frames logged, the check that none was
  // drawn would pass without proving anything.
  EXPECT_GT(turning, 60);
  EXPECT_GT(turningDrawn, turning * 9 / 10);
  // The limit is 39321 pixels. Turned by 45 degrees, the square spans about 57 units, or 113
  // pixels, each way: some 12800 pixels, well below the limit, while a full redraw would be
  // 786432.
  EXPECT_LT(largest, 1024 * 768 / 20) << "a turning 40-unit square redraws its own corner of the screen";
  EXPECT_GT(still, 20);
  EXPECT_EQ(stillDrawn, 0);
}

TEST(WindowDriver, OpensARealWindowUnderXvfb) {
  if (std::system("command -v xvfb-run >/dev/null") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  Process r;
  // xvfb-run ends the env text, so the game scene's executable and flags become its arguments and
  // inherit the SDL variables; -a picks a free display number, so parallel runs do not collide.
  const int rc = r.exec(ZINTARA_SCENE, "--run-ms 800 --screenshot 400:'" + (r.dir / "x.png").string() + "'",
                        "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24'");
  ASSERT_EQ(rc, 0) << r.output();
  e2e::Pixels px(r.dir / "x.png");
  ASSERT_TRUE(px.s);
  EXPECT_EQ(px.at(100, 100), (std::array<int, 3>{255, 0, 0}));
}

}  // namespace
