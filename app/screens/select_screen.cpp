// The select screen: "What do you want to play?", colours or shapes.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

// Runs ahead of the first entry and leaves everything parked: the prompt above the screen, the
// button group off to the left. selectAnimation1 to selectAnimation3 bring them in, and
// closeSelectScreen sends them back.
void App::loadSelectScreen() {
  engine::Display& d = e.display();
  const engine::ScreenMetrics& m = d.metrics();
  g.whatDoYouWant = d.newImageRect(nullptr, "Images/UI/whatDoYouWant.png", 354, 199);
  if (g.whatDoYouWant) {
    g.whatDoYouWant->setFillColor(199 / 255.0, 174 / 255.0, 206 / 255.0);
    // Parked above the screen and unseen, so that its first entry fades in as later ones do.
    g.whatDoYouWant->x = g.center;
    g.whatDoYouWant->y = -400;
    g.whatDoYouWant->alpha = 0;
    g.whatDoYouWant->name = "whatDoYouWant";  // for the trace; it takes no touches
  }
  g.orImage = d.newImageRect(nullptr, "Images/UI/orImage.png", 27, 17);
  if (g.orImage) {
    g.orImage->x = g.center;
    g.orImage->y = m.contentHeight / 1.2;
  }
  updateSelectScreenButtons();
  g.whatWouldYouLikeSound = e.audio().loadSound("Audio/whatDoYouWantToPlay.mp3");
  g.colorsOrShapesSound = e.audio().loadSound("Audio/colorsOrShapes.mp3");
  g.colorsSound = e.audio().loadSound("Audio/colors.mp3");
  g.shapesSound = e.audio().loadSound("Audio/shapes.mp3");
  // The word between the buttons joins their group to slide with them. It is loaded once, as
  // destroySelectButtons removes only the two buttons.
  if (g.orImage) g.selectButtons->insert(g.orImage);
  g.selectButtons->toFront();
  g.selectButtons->x = -900;
  g.selectButtons->alpha = 0;
}

void App::updateSelectScreenButtons() {
  engine::Display& d = e.display();
  const engine::ScreenMetrics& m = d.metrics();
  auto make = [&](const char* file, double x, const char* name) {
    auto b = d.newImageRect(g.selectButtons.get(), file, 163, 67);
    if (!b) return b;
    b->x = x;
    b->y = m.contentHeight / 1.2;
    // buttonTouched picks the category by this name: "colors" starts 1, "shapes" starts 2.
    b->name = name;
    b->addTouchListener([this](engine::TouchEvent& t) { return buttonTouched(InputEvent::fromTouch(t)); });
    return b;
  };
  g.colorsSelectButton = make("Images/UI/colorsButton.png", m.contentWidth / 3.85, "colors");
  g.shapesSelectButton = make("Images/UI/shapesButton.png", m.contentWidth / 1.35, "shapes");
}

void App::destroySelectButtons() {
  if (g.colorsSelectButton) g.colorsSelectButton->removeSelf();
  if (g.shapesSelectButton) g.shapesSelectButton->removeSelf();
  g.colorsSelectButton = nullptr;
  g.shapesSelectButton = nullptr;
}

// First link of a chain in which each step starts the next on completion. Input, switched off by
// buttonTouched, returns after 700 + 900 + 1100 = 2700 ms, or after 700 + 900 + 1400 = 3000 ms in
// TV mode. Without the prompt picture a timer of equal length keeps the chain going.
void App::selectAnimation1() {
  if (g.whatDoYouWant)
    e.transitions().to(g.whatDoYouWant, {.time = 700, .easing = Easing::outExpo, .x = g.center,
                                         .y = kContentHeight / 2.5, .alpha = 1,
                                         .onComplete = [this] { selectAnimation2(); }});
  else
    e.timers().after(700, [this] { selectAnimation2(); }, "selectAnimation2");
  destroySelectButtons();
  updateSelectScreenButtons();
}

void App::selectAnimation2() {
  e.transitions().to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionMid, .alpha = 1,
                                        .onComplete = [this] { selectAnimation3(); }});
  cueSound(900, g.colorsOrShapesSound, ch::colorsOrShapes);
}

void App::selectAnimation3() {
  auto& tr = e.transitions();
  g.selectButtons->toFront();
  tr.to(g.selectButtons, {.time = 700, .easing = Easing::outExpo, .x = 0, .alpha = 1});
  if (isTVMode()) {
    // The select key acts on this focus name, not on the hand's position, so the two are set
    // together.
    g.currentCursorSelect = "colors";
    if (!g.G_isMouseMode && g.colorsSelectButton) {
      // The button measures 163 by 67, so an offset of 68 and 32 from its centre falls just inside
      // the lower right corner.
      setCursorX(g.colorsSelectButton->x + 68, true);
      setCursorY(g.colorsSelectButton->y + 32, true);
    }
    attachMenuCursorKeys();
    if (g.cursor) {
      g.cursor->toFront();
      g.cursorTrans = tr.to(g.cursor, {.time = 700, .delay = 700, .easing = Easing::outExpo, .alpha = 1,
                                       .onComplete = [this] { makeButtonsActive(); }});
    } else {
      // Equals the hand's 700 ms delay plus its 700 ms fade.
      e.timers().after(1400, [this] { makeButtonsActive(); }, "makeButtonsActive");
    }
    const bool desktop = g.G_platformName == "Mac OS X" || g.G_platformName == "Win";
    // No completion handler here: in TV mode the hand's fade or the timer above already opens
    // input.
    if (desktop && g.backButton) tr.to(g.backButton, {.time = 1100, .easing = Easing::outExpo, .alpha = 1});
  } else if (g.backButton) {
    tr.to(g.backButton, {.time = 1100, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] { makeButtonsActive(); }});
  } else {
    e.timers().after(1100, [this] { makeButtonsActive(); }, "makeButtonsActive");
  }
}

// Moves pictures only; the caller sets the state, the input gate and the back button.
void App::closeSelectScreen() {
  auto& tr = e.transitions();
  tr.to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionLow});
  tr.to(g.selectButtons, {.time = 700, .easing = Easing::outExpo, .x = -900, .alpha = 0});
  if (g.whatDoYouWant)
    tr.to(g.whatDoYouWant, {.time = 700, .easing = Easing::outExpo, .alpha = 0, .onComplete = [this] { resetYPosition(); }});
}

// Runs once the fade-out has ended, so the jump is unseen and the next entry drops in from above
// again.
void App::resetYPosition() {
  if (g.whatDoYouWant) g.whatDoYouWant->y = -400;
}

}  // namespace zintara
