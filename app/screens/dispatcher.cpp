// The central dispatcher of the screens' buttons and keys: the first branch that matches acts.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

void App::click(int channel) { playReservedChannel(g.clickSound, channel); }

bool App::buttonTouched(const InputEvent& ev) {
  const std::string name = !ev.isKey() && ev.target ? ev.target->name : std::string();
  const bool backKey = ev.isKey() && isKeyButtonBack(ev.keyName);
  // On the "Amazon" build outside TV mode the back button and every back key are claimed, so
  // the system's own back action never leaves the app.
  const bool claimBack = version.appStore == "Amazon" && !myData.isFireTV && (backKey || name == "back");
  if (ev.isKey() && isKeyButtonSelect(ev.keyName) && g.G_isMouseMode) return claimBack;
  if (!isInputAccepted(ev)) return claimBack;

  const bool selectKey = ev.isKey() && (isKeyButtonSelect(ev.keyName) || (myData.isFireTV && ev.keyName == "select"));
  const std::string& state = g.currentState.get();
  const std::string& focus = g.currentCursorSelect;
  auto& tr = e.transitions();
  const double hw = g.halfW, hh = g.halfH;
  auto inAcceptBox = [&] {
    return !ev.isKey() && ((ev.x < hw + 70 && ev.y > hh - 100 && ev.y < hh + 145) ||
                           (ev.x < hw + 110 && ev.y > hh - 60 && ev.y < hh + 145));
  };
  auto outsideClosingBox = [&] {
    return !ev.isKey() && (ev.x > hw + 140 || ev.y < hh - 150 || ev.x < hw - 170 || ev.y > hh + 140);
  };

  // 1. The promotion banner.
  if (name == "promo" && state == "title") {
    if (!g.promoTrackingID.empty()) logAnalyticEvent("Touched " + g.promoTrackingID + " promo");
    click(ch::click);
    g.nextScene = "promo";
    openParentalGate();
    return claimBack;
  }
  // 2. Shapes.
  if ((name == "shapes" || (selectKey && focus == "shapes")) && state == "select") {
    startCategory(2);
    return claimBack;
  }
  // 3. The for-parents button.
  if (name == "openParentsMenu" && state == "title") {
    logAnalyticEvent("Touched options");
    click(ch::click);
    g.nextScene = "parentsMenu";
    openParentalGate();
    return claimBack;
  }
  // 4. More apps, by store.
  if (name == "moreApps") {
    const std::string& store = version.appStore;
    const std::string& url = store == "Google Play" ? settingsData.gMoreURL
                             : store == "Amazon"    ? settingsData.aMoreURL
                             : store == "Samsung"   ? settingsData.quorvelURL
                                                    : settingsData.moreURL;
    e.native().openURL(url);
    click(ch::click);
    return claimBack;
  }
  // 5. The privacy policy.
  if (name == "privacyPolicy") {
    logAnalyticEvent("parentsMenuButton-privacyPolicy");
    if (vantle.settings && (*vantle.settings)["links"].is_object() &&
        (*vantle.settings)["links"]["privacyPolicy"].is_string())
      e.native().openURL((*vantle.settings)["links"]["privacyPolicy"].get<std::string>());
    click(ch::click);
    return claimBack;
  }
  // 6. Rating: the rate window's panel, or the parents' link button.
  if (name == "rateApp") {
    const bool window = ev.target && ev.target->id == "window";
    if (window) {
      if (!(inAcceptBox() && upfrontWindowTakesTouches("RateMenu"))) return claimBack;
      logAnalyticEvent("Touched rate option");
      click(ch::windowClick);
      g.nextScene = "rateApp";
      openParentalGate();
      return true;
    }
    logAnalyticEvent("Opened rate option");
    if (vantle.settings && (*vantle.settings)["links"].is_object() &&
        (*vantle.settings)["links"]["rateThisAppURL"].is_string())
      e.native().openURL((*vantle.settings)["links"]["rateThisAppURL"].get<std::string>());
    g.savedData["showRateUpfront"] = false;
    save();
    const std::string& store = version.appStore;
    if (store == "Google Play" || store == "Samsung" || store == "Amazon") playSystemClick();
    else click(ch::click);
    return claimBack;
  }
  // 7. The promotion window's panel.
  if (name == "promoApp" && ev.target && ev.target->id == "window") {
    if (!(inAcceptBox() && upfrontWindowTakesTouches("PromoMenu"))) return claimBack;
    if (g.vidImage) g.vidImage->alpha = 1;
    if (g.promoVideo) {
      g.promoVideo->pause();
      g.promoVideo->removeSelf();  // also stops listening to it
      g.promoVideo = nullptr;
    }
    logAnalyticEvent("Touched Promo Upfront option");
    click(ch::windowClick);
    g.nextScene = "promoApp";
    openParentalGate();
    return true;
  }
  // 8. and 9. The windows' backdrops (and the back key while a window is up, which closes it
  // as a touch outside it would).
  const bool rateExit = name == "rateExit" || (backKey && state == "RateMenu");
  const bool promoExit = name == "promoExit" || (backKey && state == "PromoMenu");
  if (rateExit || promoExit) {
    if (!((outsideClosingBox() || backKey) && upfrontWindowTakesTouches(rateExit ? "RateMenu" : "PromoMenu")))
      return claimBack;
    g.buttonsActive = false;
    logAnalyticEvent(rateExit ? "Exited Rate upfront" : "Exited Promo upfront");
    if (rateExit) closeRateUpfront();
    else closePromoUpfront();
    click(ch::windowClick);
    return claimBack;
  }
  // 10. Play.
  if ((name == "play" || (selectKey && focus == "playArrow")) && state == "title") {
    tr.to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionLow, .alpha = 1});
    if (g.forParentsButton)
      tr.to(g.forParentsButton, {.time = 700, .easing = Easing::outExpo, .x = kContentWidth + 400, .alpha = 0});
    if (g.playLogoButton)
      tr.to(g.playLogoButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0, .onComplete = [this] { selectAnimation1(); }});
    cueSound(700, g.whatWouldYouLikeSound, ch::whatToPlay);
    closeMenu();
    slideOutPromo();
    g.currentState = "select";
    g.buttonsActive = false;
    click(ch::click);
    detachMenuCursorKeys();
    // The title takes input as the hand starts to fade in: that fade is cancelled, or it would
    // bring the hand back over the empty screen once the shorter fade-out has ended.
    hideCursorHand();
    return claimBack;
  }
  // 11. Back, by the screen.
  if (name == "back" || backKey) {
    if (state == "select") {
      closeSelectScreen();
      if (g.backButton) tr.to(g.backButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
      title();
      g.buttonsActive = false;
      g.currentState = "title";
      detachMenuCursorKeys();
      hideCursorHand();
    } else if (state == "parentsMenu") {
      slideInPromo();
      for (auto* s : {&g.stripes, &g.stripes2})
        if (*s) tr.to(*s, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
      if (g.playLogoButton) tr.to(g.playLogoButton, {.time = 900, .easing = Easing::outExpo, .alpha = 1});
      if (g.forParentsButton)
        tr.to(g.forParentsButton, {.time = 1100, .easing = Easing::outExpo, .x = g.forParentsButtonX, .alpha = 1});
      if (g.backButton) tr.to(g.backButton, {.time = 700, .easing = Easing::outExpo, .alpha = 0});
      tr.to(g.parentsMenuGroup, {.time = 700, .easing = Easing::outExpo, .x = kContentWidth + 200, .alpha = 0});
      g.buttonsActive = false;
      title();
      g.currentState = "title";
    } else if (state == "choiceGame") {
      leaveChoiceGame();
    } else if (state == "whackGame") {
      leaveWhackGame();
    }
    click(ch::click);
    return claimBack;
  }
  // 12. Colours.
  if ((name == "colors" || (selectKey && focus == "colors")) && state == "select") {
    startCategory(1);
    return claimBack;
  }
  return claimBack;
}

}  // namespace zintara
