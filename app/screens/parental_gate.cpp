// The parental gate in front of everything that leads out of the child's part of the game: it
// spells three random digits as words and takes them on a keypad; then the scene switch.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

namespace {

constexpr double kBlueR = 0.012, kBlueG = 0.467, kBlueB = 0.980;
constexpr double kFrameR = 0.945, kFrameG = 0.404, kFrameB = 0.271;

}  // namespace

void App::initParentalGate() {
  engine::Display& d = e.display();
  const double cx = g.halfW, cy = g.halfH;
  const std::string font = g.G_platformName == "Android" ? "Bimbo_JVE" : "Bimbo JVE";

  // The backdrop dims the whole screen and catches every touch around the frame.
  g.gateBG = d.newImageRect(nullptr, "Images/UI/dimBackdrop.png", 900, 384);
  if (g.gateBG) {
    g.gateBG->x = cx;
    g.gateBG->y = cy;
    g.gateBG->name = "gateExit";
    g.gateBG->alpha = 0;
  }

  engine::Group* gate = g.parentalGateGroup.get();
  auto picture = [&](const char* file, double w, double h, double x, double y) {
    auto p = d.newImageRect(gate, file, w, h);
    if (p) {
      p->x = x;
      p->y = y;
    }
    return p;
  };
  auto text = [&](const std::string& s, double size, double x, double y, double width = 0) {
    auto t = d.newText(gate, {.text = s, .x = x, .y = y, .width = width, .font = font, .fontSize = size});
    return t;
  };
  if (auto frame = picture("Images/UI/parentalGateFrame.png", 344, 312, cx, cy))
    frame->setFillColor(kFrameR, kFrameG, kFrameB);
  if (auto panel = picture("Images/UI/parentalGateBackground.png", 344, 312, cx, cy))
    panel->setFillColor(1, 0.776, 0.365);
  // The exit button has no handler: its touch reaches the backdrop outside the frame's box.
  // A remote cannot touch, so remote builds go without it.
  if (!isTVMode()) {
    if (auto exit = picture("Images/UI/parentalGateButton.png", 52, 52, cx + 160, cy - 144)) {
      exit->xScale = exit->yScale = 0.75;
      exit->setFillColor(1, 0, 0);
    }
    picture("Images/UI/upfrontXButtonX.png", 20, 20, cx + 160, cy - 144);
  }
  text("PARENTS ONLY", 29, cx, cy - 117)->setFillColor(kFrameR, kFrameG, kFrameB);
  text("ENTER THE NUMBERS BELOW", 20, cx, cy - 90.5)->setFillColor(kFrameR, kFrameG, kFrameB);
  g.gateNumberWords = text("", 25, cx, cy - 61, 400);
  g.gateNumberWords->setFillColor(kBlueR, kBlueG, kBlueB);
  picture("Images/UI/parentalGateTextbox.png", 224, 52, cx, cy - 15);
  if (auto lines = picture("Images/UI/parentalGateTextboxUnderlines.png", 144, 8, cx, cy - 15 + 16))
    lines->setFillColor(kBlueR, kBlueG, kBlueB);
  const double fieldX[3] = {cx - 50, cx + 2, cx + 54};
  for (int i = 0; i < 3; ++i) {
    g.gateNumbers[i] = text("", 30, fieldX[i], cy - 18.5);
    g.gateNumbers[i]->setFillColor(kBlueR, kBlueG, kBlueB);
  }
  // The keypad: 1 to 5 above, 6 to 9 and 0 below, its block centred 78.5 below the centre.
  g.gateNumberButtons.clear();
  for (int k = 0; k < 10; ++k) {
    const int digit = (k + 1) % 10;
    const double x = cx + (k % 5 - 2) * 54;
    const double y = cy + 78.5 + (k < 5 ? -27 : 27);
    auto button = picture("Images/UI/parentalGateButton.png", 52, 52, x, y);
    if (button) {
      button->setFillColor(kBlueR, kBlueG, kBlueB);
      button->name = std::to_string(digit);
      g.gateNumberButtons.push_back(button);
    }
    text(std::to_string(digit), 32, x, y)->setFillColor(1, 1, 1);
  }
  g.parentalGateGroup->alpha = 0;

  // The top layers, from the top down: the gate, its backdrop, the cursor hand, the promotion
  // window. On the desktops, where the system pointer is hidden, the hand is the mouse's
  // pointer: it goes above the gate, or a parent would type on the keypad blind. (It takes no
  // touches, so a click reaches the keypad under it.)
  if (g.G_isHideNativeCursor)
    e.display().stage().pinOnTop({g.promoUpfrontGroup, g.gateBG, g.parentalGateGroup, g.cursor});
  else
    e.display().stage().pinOnTop({g.promoUpfrontGroup, g.cursor, g.gateBG, g.parentalGateGroup});
}

void App::openParentalGate() {
  g.prevState = g.currentState.get();
  g.currentState = "parentalGate";
  for (int& digit : g.gateRandomNumbers) digit = random.range(0, 9);
  std::string words;
  for (int digit : g.gateRandomNumbers) {
    if (!words.empty()) words += ' ';
    words += g.gateStrings[static_cast<std::size_t>(digit == 0 ? 9 : digit - 1)];
  }
  if (g.gateNumberWords) g.gateNumberWords->setText(words);
  for (auto& field : g.gateNumbers)
    if (field) field->setText("");
  // A gate closed during its shake opens again in its place.
  g.parentalGateGroup->x = 0;
  // The gate claims its touches, so nothing under it reacts while it is open.
  auto handler = [this](engine::TouchEvent& t) {
    parentalGateTouched(InputEvent::fromTouch(t));
    return true;
  };
  if (g.gateBG) {
    g.gateBG->clearTouchListeners();
    g.gateBG->addTouchListener(handler);
  }
  for (const auto& button : g.gateNumberButtons) {
    button->clearTouchListeners();
    button->addTouchListener(handler);
  }
  // Input stays as the opener left it, so the digits can be entered during the fade-in.
  auto& tr = e.transitions();
  if (g.gateBG) {
    g.gateBG->toFront();
    tr.to(g.gateBG, {.time = 1100, .easing = Easing::outExpo, .alpha = 1});
  }
  g.parentalGateGroup->toFront();
  tr.to(g.parentalGateGroup, {.time = 1100, .easing = Easing::outExpo, .alpha = 1});
}

void App::parentalGateTouched(const InputEvent& ev) {
  if (ev.phase != "began" || !g.buttonsActive || !ev.target) return;
  const double hw = g.halfW, hh = g.halfH;
  if (ev.target == g.gateBG.get()) {
    if (g.currentState != "parentalGate") return;
    // The frame's box is smaller than its picture and not centred on it.
    const bool outside = ev.x > hw + 140 || ev.y < hh - 130 || ev.x < hw - 150 || ev.y > hh + 140;
    if (!outside) return;
    g.buttonsActive = false;
    click(ch::windowClick);
    if (g.nextScene == "promoApp") {
      // The window under the gate plays its video again from a new view.
      makePromoVideo();
      playPromoVideo();
      e.timers().after(
          1000, [this] {
            if (g.vidImage) g.vidImage->alpha = 0;
          },
          "hideVideoCover");
    }
    e.timers().after(400, [this] { makeButtonsActive(); }, "makeButtonsActive");
    closeParentalGate();
    // The covered screen comes back at once.
    const std::string covered = g.prevState;
    g.prevState = g.currentState.get();
    g.currentState = covered;
    return;
  }
  // A digit button.
  std::size_t empty = 0;
  while (empty < g.gateNumbers.size() && g.gateNumbers[empty] && !g.gateNumbers[empty]->text().empty()) ++empty;
  if (empty == g.gateNumbers.size()) return;  // all three full: the shake is running
  click(ch::windowClick);
  if (g.gateNumbers[empty]) g.gateNumbers[empty]->setText(ev.target->name);
  if (empty + 1 < g.gateNumbers.size()) return;
  bool right = true;
  for (std::size_t i = 0; i < g.gateNumbers.size(); ++i)
    right = right && g.gateNumbers[i] && g.gateNumbers[i]->text() == std::to_string(g.gateRandomNumbers[i]);
  if (right) {
    playReservedChannel(g.correctGateSound, ch::questionEnd);
    closeParentalGate();
    // The state stays "parentalGate" until the scene switch sets the next one.
    e.timers().after(500, [this, scene = g.nextScene] { goToScene(scene); }, "goToScene");
  } else {
    playReservedChannel(g.wrongGateSound, ch::questionEnd);
    g.gateShakeNum = 1;
    gateShakeLeft();
  }
}

void App::closeParentalGate() {
  if (g.gateBG) g.gateBG->clearTouchListeners();
  for (const auto& button : g.gateNumberButtons) button->clearTouchListeners();
  g.buttonsActive = false;
  auto& tr = e.transitions();
  // A shake still swinging ends here: neither it nor its clearing may reach the next opening.
  tr.cancel(g.gateShakeTrans);
  e.timers().cancel(g.gateClearTimer);
  if (g.gateBG) tr.to(g.gateBG, {.time = 1100, .easing = Easing::outExpo, .alpha = 0});
  tr.to(g.parentalGateGroup, {.time = 1100, .easing = Easing::outExpo, .alpha = 0});
}

// The shake swings the frame, not the backdrop: to -5, five swings to +5 and back, then home,
// 780 ms in all; the fields empty as it lands.
void App::gateShakeLeft() {
  g.gateShakeTrans = e.transitions().to(g.parentalGateGroup, {.time = g.gateShakeNum == 1 ? 40.0 : 70.0,
                                                              .easing = Easing::outExpo,
                                                              .x = -5,
                                                              .onComplete = [this] { gateShakeRight(); }});
}

void App::gateShakeRight() {
  g.gateShakeNum += 1;
  auto& tr = e.transitions();
  if (g.gateShakeNum < 7) {
    g.gateShakeTrans =
        tr.to(g.parentalGateGroup, {.time = 70, .easing = Easing::outExpo, .x = 5, .onComplete = [this] { gateShakeLeft(); }});
    return;
  }
  g.gateShakeTrans = tr.to(g.parentalGateGroup, {.time = 40, .easing = Easing::outExpo, .x = 0});
  g.gateClearTimer = e.timers().after(
      40,
      [this] {
        for (auto& field : g.gateNumbers)
          if (field) field->setText("");
      },
      "gateClearTimer");
}

void App::goToScene(const std::string& scene) {
  auto& tr = e.transitions();
  const double w = e.display().metrics().contentWidth;
  auto openLink = [this](const char* key) {
    if (vantle.settings && (*vantle.settings)["links"].is_object() && (*vantle.settings)["links"][key].is_string())
      e.native().openURL((*vantle.settings)["links"][key].get<std::string>());
  };
  if (scene == "parentsMenu") {
    logAnalyticEvent("Opened options");
    if (g.forParentsButton) tr.to(g.forParentsButton, {.time = 700, .easing = Easing::outExpo, .x = w + 400, .alpha = 0});
    if (g.stripes) tr.to(g.stripes, {.time = 700, .easing = Easing::outExpo, .alpha = 1});
    if (g.stripes2 && g.promoEnabled) tr.to(g.stripes2, {.time = 700, .easing = Easing::outExpo, .alpha = 1});
    if (g.playLogoButton) tr.to(g.playLogoButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
    tr.to(g.parentsMenuGroup, {.time = 700, .easing = Easing::outExpo, .x = 0, .alpha = 1});
    tr.to(g.underlineGroup, {.time = 700, .easing = Easing::outExpo, .y = g.underlinePositionLow});
    closeMenu();
    g.currentState = "parentsMenu";
    g.buttonsActive = false;
    slideOutPromo();
    e.timers().after(350, [this] { updateBottomMenuButtons(); }, "updateBottomMenuButtons");
  } else if (scene == "promo") {
    if (!g.promoTrackingID.empty()) logAnalyticEvent("Opened " + g.promoTrackingID + " promo");
    g.currentState = "title";
    g.buttonsActive = true;
    e.native().openURL(g.promoLink);
  } else if (scene == "rateApp") {
    closeRateUpfront();
    g.savedData["showRateUpfront"] = false;
    save();
    logAnalyticEvent("Opened rate option");
    openLink("rateThisAppURL");
  } else if (scene == "promoApp") {
    closePromoUpfront();
    g.savedData["showPromoUpfront"] = false;
    save();
    logAnalyticEvent("Opened promo upfront option");
    e.native().openURL(g.promoUpfrontLink);
  }
}

}  // namespace zintara
