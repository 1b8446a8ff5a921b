// The windows that can open over the first title of a launch: one asks parents to rate the
// game, the other shows a looping video of another of our games. Both lead through the
// parental gate.

#include <algorithm>

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

namespace {

// The store pages of "Zintara Letters" that the promotion window leads to.
constexpr const char* kPromoLinkGooglePlay = "https://play.google.com/store/apps/details?id=com.quorvel.zintaraletters";
constexpr const char* kPromoLinkAmazon = "https://www.amazon.com/s?i=mobile-apps&k=Quorvel";

// Screens whose long side is 960 pixels get a smaller promotion window and video.
bool isNarrowScreen(const engine::ScreenMetrics& m) { return std::max(m.pixelWidth, m.pixelHeight) == 960; }

}  // namespace

void App::initRateUpfront() {
  engine::Display& d = e.display();
  engine::Group* window = g.rateUpfrontGroup.get();
  const double cx = g.halfW, cy = g.halfH;
  auto listen = [this](const engine::ObjectPtr& o) {
    if (o) o->addTouchListener([this](engine::TouchEvent& t) { return buttonTouched(InputEvent::fromTouch(t)); });
  };
  auto picture = [&](const char* file, double w, double h, double x, double y) {
    auto p = d.newImageRect(window, file, w, h);
    if (p) {
      p->x = x;
      p->y = y;
    }
    return p;
  };
  if (auto backdrop = picture("Images/UI/dimBackdrop.png", 900, 384, cx, cy)) {
    backdrop->name = "rateExit";
    listen(backdrop);
  }
  if (auto panel = picture("Images/UI/parentalGateBackground.png", 344, 312, cx, cy)) {
    panel->setFillColor(0, 0, 0);
    panel->alpha = 0.75;
    panel->name = "rateApp";
    panel->id = "window";
    listen(panel);
  }
  if (auto face = picture("Images/UI/upfrontButtonFace.png", 304, 84, cx, cy + 92))
    face->setFillColor(0, 180 / 255.0, 1);
  // The close button has no handler: its touch reaches the backdrop outside the closing box.
  if (auto close = picture("Images/UI/parentalGateButton.png", 52, 52, cx + 160, cy - 144)) {
    close->xScale = close->yScale = 0.75;
    close->setFillColor(1, 0, 0);
  }
  if (auto cross = picture("Images/UI/upfrontXButtonX.png", 20, 20, cx + 160, cy - 144)) cross->setFillColor(1, 1, 1);
  const std::string message = "Dear parents and teachers,\n\nTaking a few seconds to rate " +
                              editionName(version.defaultVersion) +
                              " is very important to us. It allows us to continually improve the app and helps "
                              "others make an informed decision.\n\nHow about telling us what you think?";
  auto text = d.newText(window, {.text = message, .x = cx + 4.5, .y = cy - 40, .width = 280, .font = g.textFont,
                                 .fontSize = 17, .align = engine::TextAlign::left});
  text->setFillColor(1, 1, 1);
  const double labelY = cy + (g.G_platformName == "Android" ? 95 : 92);
  auto label = d.newText(window, {.text = "Sure, I'll rate", .x = cx, .y = labelY, .font = g.textFont, .fontSize = 37});
  label->setFillColor(1, 1, 1);
  g.rateUpfrontGroup->alpha = 0;
  g.rateUpfrontGroup->toFront();
}

void App::openRateUpfront() {
  g.currentState = "RateMenu";
  e.transitions().to(g.rateUpfrontGroup, {.time = 1100, .easing = Easing::outExpo, .alpha = 1,
                                          .onComplete = [this] { makeButtonsActive(); }});
}

void App::closeUpfrontWindow(const std::shared_ptr<engine::Group>& window) {
  auto& tr = e.transitions();
  g.currentState = "title";
  e.timers().after(100, [this] { makeButtonsActive(); }, "makeButtonsActive");
  if (g.playLogoButton) tr.to(g.playLogoButton, {.time = 700, .easing = Easing::outExpo, .alpha = 1});
  if (g.playArrow) tr.to(g.playArrow, {.time = 700, .easing = Easing::outExpo, .alpha = 1});
  e.addFrameListener("playArrowFloat", [this](const engine::FrameEvent&) { playArrowFloat(); });
  tr.to(window, {.time = 400, .easing = Easing::outExpo, .alpha = 0});
}

void App::closeRateUpfront() { closeUpfrontWindow(g.rateUpfrontGroup); }

void App::initPromoUpfront() {
  engine::Display& d = e.display();
  const engine::ScreenMetrics& m = d.metrics();
  const std::string& store = version.appStore;
  g.promoUpfrontLink = store == "Google Play" ? kPromoLinkGooglePlay : store == "Amazon" ? kPromoLinkAmazon : "";

  // The contents are laid out around the group's own point, which stands 5 below the centre:
  // the panel comes to the centre and the cover over the video's place.
  engine::Group* window = g.promoUpfrontGroup.get();
  auto listen = [this](const engine::ObjectPtr& o) {
    if (o) o->addTouchListener([this](engine::TouchEvent& t) { return buttonTouched(InputEvent::fromTouch(t)); });
  };
  if (auto backdrop = d.newImageRect(window, "Images/UI/dimBackdropWide.png", 980, 557.2)) {
    backdrop->name = "promoExit";
    listen(backdrop);
  }
  if (auto panel = d.newImageRect(window, "Images/UI/promoUpfrontBG.png", 500, 368)) {
    panel->y = -5;
    panel->name = "promoApp";
    panel->id = "window";
    listen(panel);
  }
  g.vidImage = d.newImageRect(window, "Images/UI/promoVideoCover.png", 208, 156);
  if (g.vidImage) {
    g.vidImage->y = 4.4;
    g.vidImage->xScale = g.vidImage->yScale = 0.775;
  }
  g.promoUpfrontGroup->x = g.halfW;
  g.promoUpfrontGroup->y = g.halfH + 5;
  if (isNarrowScreen(m)) g.promoUpfrontGroup->xScale = g.promoUpfrontGroup->yScale = 0.9;
  g.promoUpfrontGroup->alpha = 0;
  g.promoUpfrontGroup->toFront();

  // The view's place is kept, because leaving the parental gate makes the view again.
  g.vidX = m.contentWidth / 2 + (g.G_platformName == "Android" ? 0.5 : 0);
  g.vidY = m.contentHeight / 2 + 9;
  g.vidWidth = 160;
  g.vidHeight = 640.0 / 3;
  if (isNarrowScreen(m)) {
    g.vidWidth *= 39.0 / 43;
    g.vidHeight *= 39.0 / 43;
  }
  g.vidPathFile = "vid.mp4";
  makePromoVideo();
}

void App::makePromoVideo() {
  if (g.promoVideo) g.promoVideo->removeSelf();
  g.promoVideo = e.native().newVideo(g.vidX, g.vidY, g.vidWidth, g.vidHeight);
  // An empty view would show as a black box over the window until its clip plays.
  g.promoVideo->isVisible = false;
}

void App::playPromoVideo() {
  const std::shared_ptr<engine::VideoView> v = g.promoVideo;
  if (!v) return;
  // The clip lies in the resource folder, which the engine resolves on every platform.
  v->load(g.vidPathFile);
  if (const engine::VideoSource* clip = v->source(); clip && clip->width() > 0 && clip->height() > 0) {
    // The view takes the clip's own shape inside its box, so no black bars cover the window's
    // picture above and below the clip.
    const double k = std::min(g.vidWidth / clip->width(), g.vidHeight / clip->height());
    v->width = clip->width() * k;
    v->height = clip->height() * k;
    v->isVisible = true;
  }
  v->addEventListener([this](const engine::VideoEvent& ev) { videoListener(ev); });
  v->play();
}

void App::openPromoUpfront() {
  g.currentState = "PromoMenu";
  g.buttonsActive = false;
  e.transitions().to(g.promoUpfrontGroup, {.time = 1100, .easing = Easing::outExpo, .alpha = 1,
                                           .onComplete = [this] { makeButtonsActive(); }});
  // The clip starts once the window stands, unless the window was left or its view taken away
  // by then.
  std::weak_ptr<engine::VideoView> view = g.promoVideo;
  e.timers().after(
      1100,
      [this, view] {
        auto v = view.lock();
        if (!v || v != g.promoVideo || v->isRemoved() || !g.promoUpfrontGroup || g.promoUpfrontGroup->isRemoved()) return;
        playPromoVideo();
      },
      "playPromoVideo");
}

void App::videoListener(const engine::VideoEvent& ev) {
  if (ev.phase == "error") {
    e.native().showAlert("Error!", ev.errorMessage, {"OK"}, nullptr);
  } else if (ev.phase == "ready") {
    e.timers().after(
        1000,
        [this] {
          if (g.vidImage && !g.vidImage->isRemoved()) g.vidImage->alpha = 0;
        },
        "hideVideoCover");
  } else if (ev.phase == "ended") {
    // The clip loops for as long as the window is up.
    if (g.promoVideo) g.promoVideo->play();
  }
}

void App::closePromoUpfront() {
  if (g.promoVideo) {
    g.promoVideo->pause();
    g.promoVideo->removeSelf();  // no further events reach videoListener
    g.promoVideo = nullptr;
  }
  closeUpfrontWindow(g.promoUpfrontGroup);
}

bool App::upfrontWindowTakesTouches(const std::string& windowState) const {
  // A window that is fading out has been left: it takes nothing, even before its alpha is 0.
  const bool gateHidden = !g.parentalGateGroup || g.parentalGateGroup->alpha <= 0;
  return g.currentState == windowState && gateHidden;
}

}  // namespace zintara
