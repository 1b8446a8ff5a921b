// The title screen: the play logo with its bobbing arrow, the for-parents button and the
// promotion banner; and `loadMenu`, which makes the objects every screen shares.

#include <cmath>

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

// Makes the shared objects once, mostly hidden or off their places; the title's animations bring
// them in later. The order counts at the end: the hand is made after the other pictures and the
// gate after the hand.
void App::loadMenu() {
  engine::Display& d = e.display();
  const engine::ScreenMetrics& m = d.metrics();
  // Touches on these objects all go to `buttonTouched`, so an object's `name` is what tells them
  // apart. A picture that could not be made is passed over.
  auto listen = [this](const engine::ObjectPtr& o) {
    if (o) o->addTouchListener([this](engine::TouchEvent& t) { return buttonTouched(InputEvent::fromTouch(t)); });
  };
  // 1. The band behind the title, the select screen and the games.
  g.underline = d.newImageRect(g.underlineGroup.get(), "Images/UI/underlineWide.png", 900, 240);
  if (g.underline) g.underline->setFillColor(kDefaultRgb[0] / 255.0, kDefaultRgb[1] / 255.0, kDefaultRgb[2] / 255.0);
  g.underlineGroup->x = g.center;
  // The band waits here until `title` moves it to `underlinePositionMid`.
  g.underlineGroup->y = 770;
  // 2. The click, the back button and the for-parents button.
  g.clickSound = e.audio().loadSound("Audio/click.mp3");
  g.backButton = d.newImageRect(nullptr, "Images/UI/backButton.png", 64, 64);
  if (g.backButton) {
    g.backButton->x = g.safeScreenOriginX + 24;
    g.backButton->y = g.safeScreenOriginY + 1;
    g.backButton->alpha = 0;
    g.backButton->name = "back";
    listen(g.backButton);
  }
  g.forParentsButtonX = m.safeActualContentWidth + g.safeScreenOriginX - 65;
  g.forParentsButton = d.newImageRect(nullptr, "Images/UI/forParentsButton.png", 115, 75);
  if (g.forParentsButton) {
    // The button waits 400 beyond the right edge. `titleAnimation2` slides it to
    // `forParentsButtonX`, except in TV mode, where it stays out.
    g.forParentsButton->x = m.contentWidth + 400;
    g.forParentsButton->y = g.safeScreenOriginY + 24;
    g.forParentsButton->alpha = 0;
    g.forParentsButton->name = "openParentsMenu";
    listen(g.forParentsButton);
  }
  // 3. The parents' menu.
  loadParentsMenuWidgets();
  // 4. The play logo.
  if (g.playLogoButton) {
    g.playLogoButton->x = g.center;
    g.playLogoButton->y = m.contentHeight / 2.225;
    g.playLogoButton->name = "play";
    listen(g.playLogoButton);
  }
  // 5. Keys for the dispatcher, on the builds that take keys.
  auto keys = [this](engine::KeyEvent& k) { return buttonTouched(InputEvent::fromKey(k)); };
  // Just one of the two routes is set up, so a key press is not handled twice. Builds that match
  // neither condition get no key handler here.
  if (myData.isFireTV) e.input().addEventListener("onFTVKey", "buttonTouched", keys);
  else if (version.appStore == "Amazon" || version.appStore == "Ouya") e.input().addKeyListener("buttonTouched", keys);
  // 6. The play arrow beside the logo.
  g.playArrow = d.newImageRect(nullptr, "Images/UI/playArrow.png", 18, 27);
  if (g.playArrow) {
    // Without a logo the arrow is placed as if one 390 wide stood at the centre: 390 / 2 + 22 puts
    // it 217 to the right.
    const double logoX = g.playLogoButton ? g.playLogoButton->x : g.center;
    const double logoW = g.playLogoButton ? g.playLogoButton->width() : 390;
    g.playArrow->x = logoX + logoW / 2 + 22;
    g.playArrow->y = m.contentHeight / 2.14;
    g.playArrow->alpha = 0;
    g.playArrow->name = "play";
    // This is the middle of the arrow's swing. `playArrowFloat` works out each position from it,
    // so moving the arrow elsewhere means changing this value too.
    g.playArrowInitX = g.playArrow->x;
    g.playArrowFrame = 0;
    listen(g.playArrow);
  }
  // 7. The cursor hand, hidden at the centre; it stays above everything but the gate.
  g.cursor = d.newImageRect(nullptr, "Images/UI/cursorHand.png", 59, 59);
  if (g.cursor) {
    g.cursor->x = m.contentWidth / 2;
    g.cursor->y = m.contentHeight / 2;
    g.cursor->alpha = 0;
  }
  // 8. The parental gate.
  initParentalGate();
}

// Prepares the banner out of sight at -100 and keeps its resting height in `promoY` for
// `slideInPromo`. An early return leaves `g.promo` as it was.
void App::updatePromo() {
  if (!g.promoEnabled) return;
  if (!vantle.settings || !vantle.settings->contains("mainmenuPromo")) {
    print("no promotion banner: the kit has no settings");
    return;
  }
  // The result points into the kit's own settings, so it must not be used after those are
  // replaced.
  engine::Json* option = vantle.selectWeightedOption((*vantle.settings)["mainmenuPromo"]);
  if (!option) return;
  // The kit hands over only options whose fields have their types; read them without throwing
  // all the same.
  auto text = [&](const char* k) { return (*option)[k].is_string() ? (*option)[k].get<std::string>() : std::string(); };
  auto number = [&](const char* k) { return (*option)[k].is_number() ? (*option)[k].get<double>() : 0.0; };
  g.promoLink = text("promoURL");
  g.promoTrackingID = text("trackingID");
  g.promo = vantle.getImage(text("fileName"), text("path"), number("width"), number("height"));
  // No null test is needed for a missing picture: `getImage` then gives an empty group, which
  // takes these values just as well.
  g.promo->x = g.safeScreenOriginX + number("x");
  g.promoY = g.safeScreenOriginY + number("y");
  g.promo->y = -100;
  g.promo->alpha = 0;
  g.promo->name = "promo";
  g.promo->addTouchListener([this](engine::TouchEvent& t) { return buttonTouched(InputEvent::fromTouch(t)); });
}

void App::title() {
  e.transitions().to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionMid, .alpha = 1,
                                        .onComplete = [this] { titleAnimation2(); }});
}

// "showPromoUpfront" goes through three stages: absent, a launch number, then true. With the first
// check at launch 1, the promotion shows and 2 is stored; at launch 2 it shows again and true is
// stored. After that, with `showPromoOnStart` at 5, it shows when the launch number plus 2 divides
// by 5: 3, 8, 13. The promotion is checked first, so it wins when both windows are due.
App::StartWindow App::chooseStartWindow() {
  engine::Json& saved = g.savedData;
  const double opened = savedNumber("appOpenNum");
  const std::string& store = version.appStore;
  if ((store == "Google Play" || store == "Amazon") && g.promoEnabled && savedBool("enablePromo")) {
    const auto it = saved.find("showPromoUpfront");
    if (it == saved.end()) {
      setSavedNumber("showPromoUpfront", opened + 1);
      return StartWindow::promo;
    }
    if (it->is_number()) {
      if (it->get<double>() <= opened) {
        saved["showPromoUpfront"] = true;
        return StartWindow::promo;
      }
    } else if (it->is_boolean() && it->get<bool>() && g.showPromoOnStart > 0 &&
               static_cast<long long>(opened + 2) % g.showPromoOnStart == 0) {
      return StartWindow::promo;
    }
  }
  // The test for more than 0 must come before the remainder, since a division by zero is
  // undefined.
  if (g.promoEnabled && savedBool("showRateUpfront") && g.showRateOnStart > 0 &&
      static_cast<long long>(opened) % g.showRateOnStart == 0)
    return StartWindow::rate;
  return StartWindow::none;
}

// Runs when the band has reached its place. In TV mode the hand comes in and the banner, the
// for-parents button and the start windows are left out.
void App::titleAnimation2() {
  auto& tr = e.transitions();
  const bool remote = isTVMode();
  if (remote) {
    g.currentCursorSelect = "playArrow";
    if (!g.G_isMouseMode && g.playArrow) {
      setCursorX(g.playArrow->x + 20, true);
      setCursorY(g.playArrow->y + 20, true);
    }
    attachMenuCursorKeys();
    if (g.cursor) {
      g.cursor->toFront();
      g.cursorTrans = tr.to(g.cursor, {.time = 700, .delay = 1, .easing = Easing::outExpo, .alpha = 1});
    }
  } else {
    slideInPromo();
    if (g.forParentsButton)
      tr.to(g.forParentsButton, {.time = 700, .easing = Easing::outExpo, .x = g.forParentsButtonX, .alpha = 1});
  }
  if (!g.savedData.contains("showRateUpfront")) g.savedData["showRateUpfront"] = true;
  const StartWindow window = g.appStart && !remote ? chooseStartWindow() : StartWindow::none;
  if (window == StartWindow::promo) {
    // `chooseStartWindow` may have moved "showPromoUpfront" on a stage, and the next launch
    // depends on that value.
    save();
    initPromoUpfront();
    // The logo and the arrow stay hidden behind the window; `closeUpfrontWindow` brings them in
    // when it is left.
    e.timers().after(500, [this] { openPromoUpfront(); }, "openPromoUpfront");
  } else if (window == StartWindow::rate) {
    initRateUpfront();
    e.timers().after(500, [this] { openRateUpfront(); }, "openRateUpfront");
  } else {
    if (g.playLogoButton) tr.to(g.playLogoButton, {.time = 700, .easing = Easing::outExpo, .alpha = 1});
    makeButtonsActive();
    if (g.playArrow) tr.to(g.playArrow, {.time = 700, .easing = Easing::outExpo, .alpha = 1});
    e.addFrameListener("playArrowFloat", [this](const engine::FrameEvent&) { playArrowFloat(); });
  }
  // Later returns to the title in the same run therefore open no window.
  g.appStart = false;
}

// The listener is removed by name, so the name must match the one used where it is added.
void App::closeMenu() {
  if (g.playArrow) e.transitions().to(g.playArrow, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
  e.removeFrameListener("playArrowFloat");
}

// The swing counts frames, not time: a full cycle takes 2π × 30, about 188 frames, or some 3
// seconds at 60 frames a second. It reaches `floatRangeArrow` to either side.
void App::playArrowFloat() {
  if (!g.playArrow) return;
  g.playArrowFrame += 1;
  g.playArrow->x = g.playArrowInitX + g.floatRangeArrow * std::sin(static_cast<double>(g.playArrowFrame) / 30.0);
}

void App::slideInPromo() {
  if (!g.promo) return;
  if (savedBool("enablePromo") && g.promoEnabled && !isTVMode())
    e.transitions().to(g.promo, {.time = 700, .easing = Easing::outExpo, .y = g.promoY, .alpha = 1});
}

// Unlike `slideInPromo`, this does not ask for "enablePromo", so a banner already on screen can
// still go after that setting is turned off.
void App::slideOutPromo() {
  if (!g.promo || !g.promoEnabled) return;
  e.transitions().to(g.promo, {.time = 700, .easing = Easing::outExpo, .y = -100, .alpha = 0});
}

}  // namespace zintara
