// The reward after a full whack game: the tally, "Good job!", and ten balloons to pop.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

namespace {

// Runs the reward in two chains of steps. The tallyAnimation functions hand over to one another
// through transition callbacks and timers, showing the count, the matching words and then "Good
// job!". goodJobSequence() builds the balloons and starts floatBalloons(), which moves them on
// each frame while pop() answers touches and keys; when time is up or the balloons are gone,
// floatBalloons() clears up and leads to goodJobSequenceClose(), which returns to the whack game.
// Balloon k in g.balloons belongs to row k of the table below, and the loops rely on that match.
struct BalloonRow {
  int size;  // 0 small, 1 medium, 2 large
  int xMin, xMax, yMin, yMax;
  int colour;           // entry of the shuffled colour table (1-based)
  double rise, drift;   // divisors
  int direction;        // -1 left, +1 right
};

// rise and drift divide the shared speeds, so a larger number means a slower balloon: 1.0 takes
// the full speed, 1.6 takes 62.5 percent of it. Ten balloons share seven colour entries; rows 8, 9
// and 10 repeat entries 2, 1 and 3.
constexpr BalloonRow kRows[10] = {
    {0, 60, 260, 400, 500, 1, 1.6, 1.1, -1},  {0, 260, 460, 400, 500, 2, 1.7, 1.2, 1},
    {0, 60, 460, 400, 500, 3, 1.8, 1.3, -1},  {0, 100, 400, 400, 500, 4, 1.1, 1.4, 1},
    {1, 100, 200, 500, 600, 5, 1.2, 1.5, -1}, {1, 200, 300, 500, 600, 6, 1.3, 1.6, 1},
    {1, 300, 400, 500, 600, 7, 1.0, 1.1, 1},  {2, 100, 200, 600, 700, 2, 1.0, 1.3, -1},
    {2, 200, 300, 600, 700, 1, 1.0, 1.2, -1}, {2, 300, 400, 600, 700, 3, 1.0, 1.0, 1},
};

// Width and height of the balloon, then of its reflection, then the reflection's offset from the
// balloon.
struct Size {
  double w, h, rw, rh, dx, dy;
};
// Medium is two thirds of large and small is half of it, offsets included: 21 becomes 14 and 10.5.
constexpr Size kSizes[3] = {{60.5, 86, 31, 102, 10.5, 13.5},
                            {121.0 * 2 / 3, 172.0 * 2 / 3, 62.0 * 2 / 3, 204.0 * 2 / 3, 14, 18},
                            {121, 172, 62, 204, 21, 27}};

}  // namespace

void App::goodJobSequence() {
  engine::Display& d = e.display();
  reseed();
  // Clearing before resizing gives ten newly built entries, so no popped mark from an earlier
  // reward remains.
  g.balloons.clear();
  g.balloons.resize(10);
  for (int k = 0; k < 10; ++k) {
    const BalloonRow& row = kRows[k];
    const Size& sz = kSizes[row.size];
    Balloon& b = g.balloons[static_cast<std::size_t>(k)];
    b.image = d.newImageRect(g.balloonGroup.get(), "Images/balloon.png", sz.w, sz.h);
    b.origWidth = sz.w;
    b.origHeight = sz.h;
    const int x = random.range(row.xMin, row.xMax);
    const int y = random.range(row.yMin, row.yMax);
    if (b.image) {
      b.image->x = x;
      b.image->y = y;
      b.image->name = "balloon" + std::to_string(k + 1);
      b.image->addTouchListener([this](engine::TouchEvent& t) { return pop(InputEvent::fromTouch(t)); });
    }
    // Odd numbers from 1 to 19, the balloon's place when balloons and reflections are counted in
    // pairs; the fourth balloon has 7.
    b.id = 2 * (k + 1) - 1;
  }
  // The rows hold fixed entry numbers, so shuffling the table is what changes the colours from one
  // reward to the next.
  randomizeTable(g.colorsTable);
  for (int k = 0; k < 10; ++k) {
    Balloon& b = g.balloons[static_cast<std::size_t>(k)];
    const Rgb& c = g.colorsTable[static_cast<std::size_t>(kRows[k].colour - 1)];
    // Kept on the 0 to 1 scale because pop passes it on as the tint of the stars.
    b.rgb = {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
    if (b.image) b.image->setFillColor(b.rgb[0], b.rgb[1], b.rgb[2]);
  }
  for (int k = 0; k < 10; ++k) {
    const Size& sz = kSizes[kRows[k].size];
    Balloon& b = g.balloons[static_cast<std::size_t>(k)];
    b.reflection = d.newImageRect(g.balloonGroup.get(), "Images/reflection.png", sz.rw, sz.rh);
    b.reflectionWidth = sz.rw;
    b.reflectionHeight = sz.rh;
    b.reflectionDx = sz.dx;
    b.reflectionDy = sz.dy;
    if (b.reflection && b.image) {
      b.reflection->x = b.image->x + sz.dx;
      b.reflection->y = b.image->y + sz.dy;
    }
  }
  // In pairs: each balloon, then its reflection.
  for (auto& b : g.balloons) {
    if (b.image) g.balloonGroup->insert(b.image);
    if (b.reflection) g.balloonGroup->insert(b.reflection);
  }
  g.underlineGroup->toFront();
  g.cards->toFront();
  e.addFrameListener("floatBalloons", [this](const engine::FrameEvent&) { floatBalloons(); });
  // pop claims every key that reaches it while the balloons float: the system takes no action
  // of its own on them.
  auto keyToPop = [this](engine::KeyEvent& k) { return pop(InputEvent::fromKey(k)); };
  if (version.appStore == "Ouya") e.input().addKeyListener("pop", keyToPop);
  else if (myData.isFireTV) e.input().addEventListener("onFTVKey", "pop", keyToPop);
}

void App::floatBalloons() {
  // The speeds grow on each frame, so the balloons accelerate. From 0.3, 100 frames on a TV bring
  // the climb to 0.9, and the first balloon, with rise 1.6, then moves up about 0.56 a frame.
  g.balloonSpeedY += isTVMode() ? 0.006 : 0.003;
  g.balloonSpeedX += 0.0005;
  for (int k = 0; k < 10 && k < static_cast<int>(g.balloons.size()); ++k) {
    Balloon& b = g.balloons[static_cast<std::size_t>(k)];
    const double dy = g.balloonSpeedY / kRows[k].rise;
    const double dx = kRows[k].direction * g.balloonSpeedX / kRows[k].drift;
    // The reflection takes the same step as its balloon, which keeps the offset between them.
    for (auto* o : {&b.image, &b.reflection}) {
      if (!*o) continue;
      (*o)->y -= dy;
      (*o)->x += dx;
    }
  }
  g.balloonCycles += 1;
  // Popping the last balloon early doesn't end the reward at once: if it goes at frame 250, the
  // end comes at frame 401. With balloons left, it comes at frame 701.
  if (g.balloonCycles > 700 || (g.totalBalloons < 1 && g.balloonCycles > 400)) {
    // The reward is over: an empty group takes the balloons' place.
    auto& stage = e.display().stage();
    // Read before the group is removed, so that the new group can take the same depth on the
    // stage; without an index it goes to the end.
    const auto index = stage.indexOf(g.balloonGroup.get());
    g.balloonGroup->removeSelf();
    g.balloonGroup = std::make_shared<engine::Group>();
    g.balloonGroup->name = "balloonGroup";
    stage.insert(index.value_or(stage.numChildren()), g.balloonGroup);
    g.balloons.clear();
    // Puts the shared counters back for the next reward; goodJobSequence doesn't set them itself.
    g.balloonSpeedY = 0.3;
    g.balloonSpeedX = 0;
    g.balloonCycles = 0;
    g.totalBalloons = 10;
    e.removeFrameListener("floatBalloons");
    e.timers().after(100, [this] { goodJobSequenceClose(); }, "goodJobSequenceClose");
    e.input().removeKeyListener("pop");
    e.input().removeEventListener("onFTVKey", "pop");
  }
}

bool App::pop(const InputEvent& ev) {
  Balloon* target = nullptr;
  auto onScreen = [&](const Balloon& b) {
    return b.image && !b.popped && b.image->y > g.screenOriginY && b.image->y < g.screenEdgeY;
  };
  if (!ev.isKey()) {
    for (auto& b : g.balloons)
      if (b.image.get() == ev.target && !b.popped) target = &b;
  } else {
    // Checked first so that the random search isn't run through its 100000 attempts with nothing
    // on screen to find.
    bool any = false;
    for (auto& b : g.balloons) any = any || onScreen(b);
    // A random balloon among those on screen (not the one under the hand).
    for (int attempt = 0; any && !target && attempt < 100000; ++attempt) {
      // Draws from the 20 paired places and skips the even ones, which are reflections: 7 gives
      // index 3, the fourth balloon.
      const int child = random.range(1, 20);
      if (child % 2 == 0) continue;
      Balloon& b = g.balloons[static_cast<std::size_t>((child - 1) / 2)];
      if (onScreen(b)) target = &b;
    }
  }
  if (!target) return true;
  const bool phaseOk = ev.phase == "began" || (ev.name == "key" && ev.phase == "down" && ev.keyName != "menu");
  const bool selectOk = !ev.isKey() || isKeyButtonSelect(ev.keyName) || (myData.isFireTV && ev.keyName == "select");
  if (!phaseOk || !selectOk) return true;

  // Set before the fade starts, so another touch during those 100 ms can't pop the balloon again
  // and lower totalBalloons twice.
  target->popped = true;
  auto& tr = e.transitions();
  for (auto* o : {&target->image, &target->reflection})
    if (*o)
      tr.to(*o, {.time = 100, .easing = Easing::inExpo, .alpha = 0, .width = 140, .height = 140,
                 .onComplete = [this] { resetBalloonScale(); }});
  g.totalBalloons -= 1;
  if (!g.popSounds.empty()) {
    // The draw is 1-based and shifted to an index: with three sounds, 1 to 3 become 0 to 2. An
    // empty list is kept out, as it has no valid range.
    const auto sound = g.popSounds[static_cast<std::size_t>(random.range(1, static_cast<int>(g.popSounds.size())) - 1)];
    playReservedChannel(sound, takeAlternateChannel(g.currentPopChannel));
  } else {
    // The channel still moves on when there is no sound to play.
    takeAlternateChannel(g.currentPopChannel);
  }
  particles.newEmitter(*g.explosions, "fireworks", "Images/star.png", 32, 32, 10, target->image->x, target->image->y, -4,
                       4, -16, 6, target->rgb[0], target->rgb[1], target->rgb[2]);
  return true;
}

// The callback doesn't say which balloon was popped, so the sizes stored by goodJobSequence are
// put back on the whole set.
void App::resetBalloonScale() {
  for (auto& b : g.balloons) {
    if (b.image) {
      b.image->setWidth(b.origWidth);
      b.image->setHeight(b.origHeight);
    }
    if (b.reflection) {
      b.reflection->setWidth(b.reflectionWidth);
      b.reflection->setHeight(b.reflectionHeight);
    }
  }
}

// The channel faded here is the one tallyAnimation1 plays the applause on. resetWhackGame waits
// until line5 has faded out.
void App::goodJobSequenceClose() {
  fadeReservedChannel(ch::click, 1000);
  e.transitions().to(g.line5, {.time = 900, .easing = Easing::outExpo, .alpha = 0, .onComplete = [this] {
                                 resetWhackGame();
                               }});
}

void App::tallyAnimation1() {
  if (g.cursor && !handFollowsMouse()) {
    g.cursor->alpha = 0;
    setCursorY(-1000);
  }
  playReservedChannel(g.applauseSound, ch::click);
  updateText(isTVMode() ? "You picked" : "You touched");
  e.transitions().to(g.line5, {.time = 1000, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] {
                                 tallyAnimation2();
                               }});
  // The 1000 equals the length of the transition above, after which tallyAnimation2 shows the same
  // number.
  cueSound(1000, numberSound(g.whackTotalCorrect), ch::number);
}

void App::tallyAnimation2() {
  g.numberText->setText(std::to_string(g.whackTotalCorrect));
  g.numberText->toFront();
  e.transitions().to(g.numberText, {.time = 1000, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] {
                                      tallyAnimation3();
                                    }});
  cueSound(1000, g.gameCategory == 1 ? g.correctColorsSound : g.correctShapesSound, ch::correctWords);
}

void App::tallyAnimation3() {
  // Uses the same gameCategory test as the sound in tallyAnimation2; the two must agree for words
  // and voice to match.
  updateText(g.gameCategory == 1 ? "correct colors!" : "correct shapes!");
  e.transitions().to(g.line8, {.time = 1000, .easing = Easing::outExpo, .alpha = 1});
  g.line8->toFront();
  // Counted from the start of the fade-in: 1000 ms to appear, then 400 ms in full view.
  e.timers().after(1400, [this] { tallyAnimation4(); }, "tallyAnimation4");
}

void App::tallyAnimation4() {
  for (auto* f : {&g.line5, &g.numberText, &g.line8})
    e.transitions().to(*f, {.time = 900, .easing = Easing::outExpo, .alpha = 0});
  // Waits for the 900 ms fade because goodJobAnimation1 reuses line5; earlier, its words would
  // change while still visible.
  e.timers().after(900, [this] { goodJobAnimation1(); }, "goodJobAnimation1");
  cueSound(900, g.goodJobSound, ch::windowClick);
}

void App::goodJobAnimation1() {
  fadeReservedChannel(ch::whackMusic, 0);
  updateText("Good job!");
  e.transitions().to(g.line5, {.time = 900, .easing = Easing::outExpo, .alpha = 1});
  g.line5->toFront();
}

}  // namespace zintara
