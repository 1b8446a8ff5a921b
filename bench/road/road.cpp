/*
 * Plays the real app on an in-process engine whose clock moves only when a Player runs it, and
 * records each tap as a script line beside named times. The step functions below drive everything
 * through Player: they wait on the app's live state, tap objects by name and read the captured
 * trace to learn when a question was asked or dealt. Engine time carries over from step to step,
 * so the steps must run in the order the game reaches their screens. A step that fails returns
 * false, and the roads built from the steps stop there.
 */
#include "road/road.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "engine/driver.hpp"

namespace fs = std::filesystem;

namespace road {

const char* const kQuietStart =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": false, "appOpenNum": 3, "showPopupAt": 0})";
const char* const kRateStart =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 4, "showPopupAt": 0, "showPromoUpfront": false})";
const char* const kPromoStart =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 0, "showPopupAt": 0})";

namespace {

// create_directory returns true only when it made the folder itself, so a name that already exists
// leads to another draw and no two players share saved data.
fs::path scratchFolder() {
  std::random_device rd;
  for (;;) {
    const fs::path p = fs::temp_directory_path() / ("zintara-road-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(p, ec)) return p;
  }
}

}  // namespace

Player::Player(Setup s) : setup_(std::move(s)), documents_(scratchFolder()) {
  {
    // The inner block closes the stream, so the settings are flushed to disk before the app's
    // start script runs.
    std::ofstream out(documents_ / "savedData.txt");
    out << setup_.savedData;
  }
  engine::EngineConfig c;
  c.resourceDir = setup_.resources;
  c.documentsDir = documents_;
  c.screenWidth = setup_.width;
  c.screenHeight = setup_.height;
  c.epoch = setup_.epoch;
  // The steps find their "ask" and "deal" times in this captured trace, so it is needed for
  // playing as well as for traceLines.
  c.captureTrace = true;
  engine_ = engine::makeEngine(c);
  zintara::AppOptions o;
  o.promoServer = setup_.promoServer;
  app_ = std::make_unique<zintara::App>(*engine_, o);
  app_->runStartScript();
}

Player::~Player() {
  // The app was built on a reference to the engine, so it goes first. Both are reset by hand
  // because members would otherwise outlive this body, and the folder would be removed while they
  // still existed.
  app_.reset();
  engine_.reset();
  std::error_code ec;
  fs::remove_all(documents_, ec);
}

// Without a callback the engine runs to the target in one go. With one, it advances at most one
// frame boundary at a time, and the callback fires only if the frame count changed, so a target
// that lies between two frames ends the run without an extra call.
void Player::runTo(double ms) {
  const engine::Micros target = engine::msToMicros(ms);
  if (!onFrame) return engine::runUntil(*engine_, target);
  while (engine_->now() < target) {
    const std::int64_t frames = engine_->frameCount();
    engine::runUntil(*engine_, std::min(target, engine::nextFrameAfter(engine_->now())));
    if (engine_->frameCount() != frames) onFrame();
  }
}

// limitMs is a point on the engine clock, not a duration, so callers add their own start time. The
// condition is tested before the limit, and one that already holds costs no engine time. Steps
// land on whole milliseconds: from 12.4 the next stop is 13.
bool Player::waitFor(const std::function<bool()>& done, double limitMs) {
  while (!done()) {
    if (now() >= limitMs) return false;
    runTo(std::floor(now()) + 1);
  }
  return true;
}

bool Player::inputOpenIn(const std::string& state) const {
  return app_->g.buttonsActive.get() && app_->g.currentState.get() == state;
}

bool Player::tap(const std::string& name) {
  // The next whole millisecond, plus 5, 15, ... 995 microseconds: frames fall on 0, 333 and
  // 666, and every tap has its own fraction.
  const engine::Micros at = static_cast<engine::Micros>(std::floor(now()) + 1) * 1000 + 5 + 10 * (taps_ % 100);
  // With the clock at 1234.6 ms and two taps made, the target is 1235 * 1000 + 5 + 20 = 1235025
  // microseconds. The clock moves there even if the tap then fails, and the object is looked up
  // only afterwards, because it may have moved meanwhile.
  runTo(static_cast<double>(at) / 1000.0);
  auto obj = engine_->display().findByName(name);
  auto box = obj ? obj->contentBounds() : std::nullopt;
  if (!box) return false;
  ++taps_;
  const engine::Point c = box->center();
  engine_->input().tap(c.x, c.y);
  char line[64];
  // The padding to three digits matters: 25 microseconds must read .025, since .25 would mean 250.
  std::snprintf(line, sizeof line, "%lld.%03lld tap ", static_cast<long long>(at / 1000), static_cast<long long>(at % 1000));
  script_ += line + name + "\n";
  return true;
}

std::string Player::traceLines() const {
  std::string out;
  for (const auto& e : engine_->trace().events()) out += e.dump() + "\n";
  return out;
}

// ---- steps ----

bool toTitle(Player& p) { return p.waitFor([&] { return p.inputOpenIn("title"); }, 15000); }

bool toSelect(Player& p) {
  if (!p.tap("play")) return false;
  const double tapped = p.now();
  if (!p.waitFor([&] { return p.inputOpenIn("select"); }, tapped + 8000)) return false;
  p.mark("selectEntry", tapped, p.now());
  return true;
}

// Returns as soon as the tap is made; the wait for the first question happens in answerQuestion.
bool chooseCategory(Player& p, const std::string& category) { return p.tap(category); }

namespace {

// Later events overwrite earlier ones, so the latest wins; -1 means that none has been traced.
double lastEventTime(Player& p, const std::string& ev) {
  double t = -1;
  for (const auto& e : p.engine().trace().events())
    if (e["ev"] == ev) t = e["t"].get<double>();
  return t;
}

std::vector<int> cardsToPick(Player& p) {
  std::vector<int> out;
  for (int k = 1; k <= 6; ++k) {
    const auto& c = p.app().card(k);
    if (!c.selected && c.correct) out.push_back(k);
  }
  return out;
}

// The right cards of the whack game's current set that can still be touched.
std::vector<int> liveRightCards(Player& p) {
  std::vector<int> out;
  for (int k = 1; k <= 6; ++k) {
    const auto& c = p.app().card(k);
    if (c.touchable && p.app().checkAnswer(c)) out.push_back(k);
  }
  return out;
}

}  // namespace

bool answerQuestion(Player& p) {
  const double start = p.now();
  if (!p.waitFor([&] { return p.inputOpenIn("choiceGame"); }, start + 20000)) return false;
  // Read after the wait, when the question's cards already take input, so the moments derived from
  // these times can lie before the present clock.
  const double ask = lastEventTime(p, "ask"), deal = lastEventTime(p, "deal");
  if (ask < 0 || deal < 0) return false;
  p.moment("sentence", ask + 4000);
  p.moment("deal", deal + 250);
  p.moment("dealt", p.now() + 100);
  bool first = true;
  // One right card a second, as a child who knows the answer.
  while (p.g().currentState.get() == "choiceGame") {
    const auto right = cardsToPick(p);
    if (right.empty()) break;
    p.runTo(p.now() + 900);
    // Input may have closed or the question ended during the 900 ms, so the state is checked again
    // before the tap.
    if (!p.inputOpenIn("choiceGame")) continue;
    if (!p.tap("CARD " + std::to_string(right.front()))) return false;
    if (first) p.moment("found", p.now() + 700);
    first = false;
  }
  // True only if at least one card was tapped.
  return !first;
}

bool playWhackGame(Player& p) {
  const double start = p.now();
  // The game-over flag must be down as well, or the loop below would end before a single touch.
  if (!p.waitFor([&] { return p.g().currentState.get() == "whackGame" && !p.g().whackGameOver; }, start + 20000))
    return false;
  const double began = p.now();
  bool gridMarked = false;
  // A touch every 400 ms on a right card of the set, while the game's clock runs.
  while (!p.g().whackGameOver) {
    p.runTo(p.now() + 400);
    if (!p.g().buttonsActive.get()) continue;
    const auto right = liveRightCards(p);
    // The grid with its first set shown, before the first touch.
    if (!gridMarked && !right.empty()) {
      p.moment("whackGrid", p.now());
      gridMarked = true;
    }
    if (!right.empty() && !p.tap("CARD " + std::to_string(right.front()))) return false;
    if (p.now() > began + 40000) return false;
  }
  p.mark("whackPlay", began, p.now());
  return true;
}

bool playReward(Player& p) {
  const double start = p.now();
  // A later "ask" time than this one is what ends the reward, so this must be read before the next
  // question is asked.
  const double asked = lastEventTime(p, "ask");
  const auto& m = p.engine().display().metrics();
  const engine::Box screen{m.screenOriginX, m.screenOriginY, m.screenOriginX + m.actualContentWidth,
                           m.screenOriginY + m.actualContentHeight};
  // The cards leave a second after the clock runs out; "You touched" and the count follow.
  p.moment("tally", start + 3600);
  double firstPop = -1;
  // Pops a balloon every 700 ms once one shows whole on the screen, until the next question.
  while (lastEventTime(p, "ask") == asked) {
    if (p.now() > start + 40000) return false;
    p.runTo(p.now() + 700);
    for (int k = 1; k <= static_cast<int>(p.g().balloons.size()); ++k) {
      // Balloon names count from 1 but the vector from 0: "balloon1" is element 0.
      if (p.g().balloons[static_cast<std::size_t>(k - 1)].popped) continue;
      auto b = p.engine().display().findByName("balloon" + std::to_string(k));
      auto box = b ? b->contentBounds() : std::nullopt;
      if (!box || box->xMin < screen.xMin || box->xMax > screen.xMax || box->yMin < screen.yMin || box->yMax > screen.yMax)
        continue;
      if (firstPop < 0) {
        firstPop = p.now();
        p.moment("balloons", firstPop);
      }
      p.tap("balloon" + std::to_string(k));
      // One tap a round; the next round looks at the balloons afresh, so a tap that found nothing
      // is simply tried again.
      break;
    }
  }
  // Ends at the traced question time, which can be most of a 700 ms step earlier than the clock.
  p.mark("rewardPlay", start, lastEventTime(p, "ask"));
  return firstPop >= 0;
}

bool playGame(Player& p, const GameRoad& road) {
  if (!toTitle(p)) return false;
  const double title = p.now();
  p.runTo(title + road.idleTitleMs);
  p.mark("title", title + 1000, p.now());
  p.moment("titleScreen", title + 2000);
  if (!toSelect(p)) return false;
  p.moment("selectScreen", p.now() + 200);
  p.runTo(p.now() + 1000);
  // Taken before the tap, so the "question" stretch includes the change of screen.
  const double chosen = p.now();
  if (!chooseCategory(p, road.category)) return false;
  // From the easiest level the whack game comes after three clean questions (three, two and
  // one right cards).
  for (int q = 0; q < 3; ++q)
    if (!answerQuestion(p)) return false;
  p.mark("question", chosen, p.now());
  const double whack = p.now();
  if (!playWhackGame(p)) return false;
  p.mark("whack", whack, p.now());
  const double reward = p.now();
  if (!playReward(p)) return false;
  p.mark("reward", reward, p.now());
  const double last = p.now();
  if (!answerQuestion(p)) return false;
  p.runTo(p.now() + 1500);
  p.mark("lastQuestion", last, p.now());
  return true;
}

bool playParents(Player& p) {
  if (!toTitle(p)) return false;
  p.runTo(p.now() + 500);
  if (!p.tap("openParentsMenu")) return false;
  const double opened = p.now();
  if (!p.waitFor([&] { return p.g().currentState.get() == "parentalGate"; }, opened + 3000)) return false;
  // Counted from the tap rather than from the state change, which gives the gate time to settle
  // before its moment is marked.
  p.runTo(opened + 1500);
  p.moment("gate", p.now());
  p.runTo(p.now() + 100);
  // The digits are tapped in the order the gate holds them, each through the object named after
  // it: 7 taps "7".
  for (int digit : p.g().gateRandomNumbers) {
    if (!p.tap(std::to_string(digit))) return false;
    p.runTo(p.now() + 400);
  }
  if (!p.waitFor([&] { return p.inputOpenIn("parentsMenu"); }, p.now() + 8000)) return false;
  p.moment("parentsMenu", p.now() + 200);
  p.runTo(p.now() + 1500);
  return true;
}

bool showStartWindow(Player& p) {
  // Accepts either window, since the saved settings given to the player decide which one opens; if
  // neither takes input by 15000 ms of engine time, the road fails.
  const bool open = p.waitFor(
      [&] {
        const auto& s = p.g().currentState.get();
        return p.g().buttonsActive.get() && (s == "RateMenu" || s == "PromoMenu");
      },
      15000);
  if (!open) return false;
  p.moment("startWindow", p.now() + 300);
  p.runTo(p.now() + 1500);
  return true;
}

}  // namespace road
