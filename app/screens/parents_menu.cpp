// The parents' menu behind the parental gate: the music, sound and promotion switches, the
// links to more apps, the privacy policy and the rating, over two striped bands.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

void App::loadParentsMenuWidgets() {
  engine::Display& d = e.display();
  const engine::ScreenMetrics& m = d.metrics();
  // The bands stand outside the menu's group and are made first, so that the group lies above
  // them; they only fade.
  auto stripe = [&](double y) {
    auto s = d.newImageRect(nullptr, "Images/UI/stripesWide.png", 900, 90);
    if (s) {
      s->x = g.center;
      s->y = y;
      s->alpha = 0;
    }
    return s;
  };
  g.stripes = stripe(m.contentHeight / 3.17 - 10);
  g.stripes2 = stripe(m.contentHeight / 1.7 - 10);
  // Named for the trace only: they take no touches.
  if (g.stripes) g.stripes->name = "stripes";
  if (g.stripes2) g.stripes2->name = "stripes2";

  engine::Group* menu = g.parentsMenuGroup.get();
  g.optionsLabel = d.newImageRect(menu, "Images/UI/optionsLabel.png", 186, 222);
  if (g.optionsLabel) {
    g.optionsLabel->x = m.contentWidth / 3;
    g.optionsLabel->y = m.contentHeight / 2 - 10;
  }

  const double column = g.halfW + 138;
  auto picture = [&](const char* file, double w, double h, double y, const char* name) {
    auto p = d.newImageRect(menu, file, w, h);
    if (p) {
      p->x = column;
      p->y = y;
      p->name = name;
    }
    return p;
  };
  auto toggle = [this](const std::shared_ptr<engine::Image>& p) {
    if (p)
      p->addTouchListener([this](engine::TouchEvent& t) {
        menuToggleTouched(InputEvent::fromTouch(t));
        return true;
      });
  };
  // One picture of each pair shows, as the saved setting says; the hidden one takes no touches.
  auto pair = [&](std::shared_ptr<engine::Image>& on, std::shared_ptr<engine::Image>& off, double w, double y,
                  const char* onName, const char* offName, const char* key) {
    on = picture("Images/UI/onButton.png", w, 25, y, onName);
    off = picture("Images/UI/offButton.png", w, 25, y, offName);
    const bool enabled = savedBool(key);
    if (on) on->alpha = enabled ? 1 : 0;
    if (off) off->alpha = enabled ? 0 : 1;
    toggle(on);
    toggle(off);
  };
  const double musicY = m.contentHeight / 4.215 - 10;
  const double soundY = musicY + 30;
  const double promoRowY = soundY + 30;
  pair(g.musicOnButton, g.musicOffButton, 74, musicY, "musicOn", "musicOff", "enableMusic");
  pair(g.soundOnButton, g.soundOffButton, 74.5, soundY, "soundOn", "soundOff", "enableSounds");
  pair(g.promoOnButton, g.promoOffButton, 74.5, promoRowY, "promoOn", "promoOff", "enablePromo");

  const double moreY = promoRowY + 45.4;
  g.moreAppsButton = picture("Images/UI/goButton.png", 77, 27, moreY, "moreApps");
  g.privacyPolicyButton = picture("Images/UI/goButton.png", 77, 27, moreY + 30, "privacyPolicy");
  g.rateAppButton = picture("Images/UI/goButton.png", 77, 27, moreY + 60, "rateApp");
  // Without promotion the links lead nowhere: they show, but take no touches.
  if (g.promoEnabled)
    for (const auto& b : {g.moreAppsButton, g.privacyPolicyButton, g.rateAppButton})
      if (b) b->addTouchListener([this](engine::TouchEvent& t) { return buttonTouched(InputEvent::fromTouch(t)); });

  g.parentsMenuGroup->toFront();
  g.parentsMenuGroup->x = m.contentWidth + 200;
  g.parentsMenuGroup->alpha = 0;
}

void App::menuToggleTouched(const InputEvent& ev) {
  // The switches answer whenever they can be touched, even while the menu slides, so they do
  // not look at the input gate or the screen.
  if (ev.phase != "began" || !ev.target) return;
  // The click comes before the change: switching sounds on is silent, switching them off is not.
  click(ch::click);
  const std::string name = ev.target->name;
  struct Row {
    const char* on;
    const char* off;
    const char* key;
    std::shared_ptr<engine::Image>* onPicture;
    std::shared_ptr<engine::Image>* offPicture;
    const char* what;
  };
  const Row rows[] = {
      {"musicOn", "musicOff", "enableMusic", &g.musicOnButton, &g.musicOffButton, "music"},
      {"soundOn", "soundOff", "enableSounds", &g.soundOnButton, &g.soundOffButton, "sound"},
      {"promoOn", "promoOff", "enablePromo", &g.promoOnButton, &g.promoOffButton, "promo"},
  };
  for (const Row& row : rows) {
    const bool turnOff = name == row.on;
    if (!turnOff && name != row.off) continue;
    g.savedData[row.key] = !turnOff;
    // The title music runs for the whole run: the switch only turns it down or up.
    if (std::string(row.key) == "enableMusic") e.audio().setVolume(turnOff ? 0 : 1, ch::titleMusic);
    logAnalyticEvent(std::string(turnOff ? "Turned off " : "Turned on ") + row.what + " option");
    const auto& touched = turnOff ? *row.onPicture : *row.offPicture;
    const auto& other = turnOff ? *row.offPicture : *row.onPicture;
    if (touched) touched->alpha = 0;
    if (other) other->alpha = 1;
    save();
    return;
  }
}

void App::updateBottomMenuButtons() {
  if (g.backButton)
    e.transitions().to(g.backButton,
                       {.time = 1100, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] { makeButtonsActive(); }});
  else
    e.timers().after(1100, [this] { makeButtonsActive(); }, "makeButtonsActive");
}

}  // namespace zintara
