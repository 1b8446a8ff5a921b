#pragma once
// A player of the real game on an in-process engine, in engine time. It plays the roads a
// child and a parent take (the title, play, a category, questions answered right, the whack
// game, the reward with its balloons; the parents' gate and menu; the start-up windows) and
// writes down what it did as an input script, so that the executable replays the very same
// game, headless or in a real window, and the benchmarks can stop at any moment of it.
//
// Taps are made at times whose fraction of a millisecond is different for every tap and never
// that of a frame, so that nothing else of the game falls due in the same microsecond: the
// replay, whose taps are timers made at launch, then runs everything in the same order.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "start/app.hpp"

namespace road {

// Saved settings at launch. A quiet start opens no start-up window; the other two open the
// rate window and the promotion window.
extern const char* const kQuietStart;
extern const char* const kRateStart;
extern const char* const kPromoStart;

struct Setup {
  std::filesystem::path resources;
  int width = 1280, height = 720;
  std::int64_t epoch = 1767225600;  // a fixed wall clock: the deals repeat
  std::string savedData = kQuietStart;
  // A loopback port where nothing listens: the promotion kit gives up at once.
  std::string promoServer = "http://127.0.0.1:9";
};

// A named moment (from == to) or stretch of the road, in engine ms.
struct Mark {
  std::string name;
  double from = 0, to = 0;
};

class Player {
 public:
  explicit Player(Setup s);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  const Setup& setup() const { return setup_; }
  engine::Engine& engine() { return *engine_; }
  zintara::App& app() { return *app_; }
  zintara::Globals& g() { return app_->g; }
  double now() const { return engine_->getTimer(); }

  // Runs the game to an engine time, in ms.
  void runTo(double ms);
  // When set, called after every frame of engine time the player runs (to draw it).
  std::function<void()> onFrame;
  // Runs on a millisecond at a time until `done` holds, at most to `limitMs`; false at the limit.
  bool waitFor(const std::function<bool()>& done, double limitMs);
  bool inputOpenIn(const std::string& state) const;
  // Taps the topmost shown object of that name at the next free tap time; false when none shows.
  bool tap(const std::string& name);

  // The input script of every tap so far.
  const std::string& script() const { return script_; }
  std::vector<Mark> marks;
  void mark(const std::string& name, double from, double to) { marks.push_back({name, from, to}); }
  void moment(const std::string& name, double at) { marks.push_back({name, at, at}); }
  // The trace so far (kept in memory), one JSON object a line as the executable writes it.
  std::string traceLines() const;

 private:
  Setup setup_;
  std::filesystem::path documents_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<zintara::App> app_;
  std::string script_;
  int taps_ = 0;
};

// ---- the steps of the roads; each returns false when the game did not do what it expects ----

// Launch to the title taking input.
bool toTitle(Player& p);
// Taps play on the title and waits until the select screen takes input.
bool toSelect(Player& p);
// Taps a category ("colors" or "shapes") and waits until its first question takes input.
bool chooseCategory(Player& p, const std::string& category);
// Waits for the next question to take input, then picks its right cards one by one until it
// ends. Marks "sentence" (while the sentence is spoken), "deal" (the cards on their way),
// "dealt" and "found" (a found card on its disc).
bool answerQuestion(Player& p);
// Waits for the whack game's grid and touches its right cards until the game ends. Marks
// "whackGrid".
bool playWhackGame(Player& p);
// The reward after a whack game: pops the balloons as they show, until the next question is
// asked. Marks "tally" and "balloons".
bool playReward(Player& p);

struct GameRoad {
  double idleTitleMs = 10000;  // the title left alone before play
  std::string category = "colors";
};
// The whole road of a child: the idle title, play, a category, three questions answered right
// (the whack game comes next), the whack game, the reward and one more question. Marks the
// stretches "title", "select", "question", "whack", "reward" and the screens' moments.
bool playGame(Player& p, const GameRoad& road = {});
// The parents' road: the title, the gate, its digits, the parents' menu. Marks "gate" and
// "parentsMenu".
bool playParents(Player& p);
// A launch whose start-up window opens (start the player with kRateStart or kPromoStart).
// Marks "startWindow".
bool showStartWindow(Player& p);

}  // namespace road
