// Input scripts: parsed, then replayed against a small scene with every kind of target (named
// objects, a key listener, a mouse listener, an open alert). Times are folded into one second
// after the present, so that each input replays in full.

#include <cmath>

#include "engine/driver.hpp"
#include "harness.hpp"

using fuzzing::world;

namespace {

void buildScene(engine::Engine& e) {
  engine::Display& d = e.display();
  auto button = d.newRect(nullptr, 256, 250, 100, 60);
  button->name = "button";
  button->addTouchListener([](engine::TouchEvent&) { return true; });
  auto card = d.newImageRect(nullptr, "Images/UI/cardBG.png", 75, 75);
  card->name = "CARD 3";
  card->x = 100;
  card->y = 100;
  card->addTouchListener([](engine::TouchEvent& t) { return t.phase == engine::TouchPhase::began; });
  e.input().addKeyListener("keys", [](engine::KeyEvent& k) { return k.keyName == "space"; });
  e.input().addMouseListener("mouse", [](engine::MouseEvent&) { return false; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& w = world();
  engine::Engine& e = *w.engine;
  static const bool built = (buildScene(e), true);
  (void)built;
  std::string error;
  auto events = engine::parseScript(fuzzing::text(data, size), error);
  if (!events) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  const double now = e.getTimer();
  for (auto& ev : *events) {
    FUZZ_CHECK(std::isfinite(ev.ms) && ev.ms >= 0);
    ev.ms = now + std::fmod(ev.ms, 1000.0);
  }
  e.native().showAlert("Fuzz", "Answer me", {"Yes", "No"}, [](int) {});
  engine::scheduleScript(e, *events);
  e.advanceBy(1001);
  e.native().answerAlert(0);
  return 0;
}
