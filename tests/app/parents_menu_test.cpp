// The parents' menu: its switches (the saved record, the music at once, the click), its link
// buttons by store and without promotion, and the way back to the title.

#include <gtest/gtest.h>

#include "app_support.hpp"

using namespace app_testing;
using engine::Json;

namespace {

double now(AppRun& r) { return r.engine->getTimer(); }
void wait(AppRun& r, double ms) { r.runTo(now(r) + ms); }

// The count is of earlier starts, so the default 3 makes the run start 4, which opens no start-up
// window. showRateUpfront is left out on purpose of the record, so a run begins with the app's own
// value for it.
Json settingsWith(bool sounds, bool music, bool promo, int opened = 3) {
  Json s = Json::object();
  s["enableSounds"] = sounds;
  s["enableMusic"] = music;
  s["enablePromo"] = promo;
  s["appOpenNum"] = opened;
  s["showPopupAt"] = 0;
  s["showPromoUpfront"] = false;
  return s;
}

Json savedOnDisk(AppRun& r) {
  // A file that does not decode gives a null value, so a comparison with an expected setting fails
  // instead of reading a missing result.
  auto j = engine::decodeJson(testing_support::readText(r.documents / "savedData.txt"));
  return j ? *j : Json();
}

// Through the for-parents button and the gate into the menu, with its input open.
void enterMenu(AppRun& r) {
  auto& g = r.g();
  r.engine->input().tap(g.forParentsButton->x, g.forParentsButton->y);
  wait(r, 50);  // the gate takes touches once it begins to show
  // The outer loop follows the asked order, so 3, 7, 3 taps "3" twice, in the right places. The
  // buttons' own coordinates are used without the group's offset, which holds only while the gate
  // group stands at x 0.
  for (int d : g.gateRandomNumbers)
    for (const auto& b : g.gateNumberButtons)
      if (b->name == std::to_string(d)) r.engine->input().tap(b->x, b->y);
  // 500 ms from the last digit to the menu, then 350 + 1100 until it takes input.
  wait(r, 500 + 350 + 1100);  // the menu's input opens
}

std::unique_ptr<AppRun> inMenu(RunSetup s = {}, const Json& saved = settingsWith(true, true, true)) {
  auto r = std::make_unique<AppRun>(s);
  testing_support::writeText(r->documents / "savedData.txt", saved.dump());
  r->start();
  r->runTo(3800);  // the for-parents button has slid in
  enterMenu(*r);
  // With the steps above, the engine's clock now stands at 3800 + 50 + 1950 = 5800.
  return r;
}

// Plays at exactly the given time are counted, so two taps at the same moment cannot be told apart
// by time.
int playsOn(AppRun& r, int channel, double since) {
  int n = 0;
  for (const auto& e : r.events("play"))
    if (e["channel"] == channel && e["t"].get<double>() >= since) ++n;
  return n;
}

void tapObject(AppRun& r, const engine::ObjectPtr& o) {
  const auto& group = r.g().parentsMenuGroup;
  // Buttons are placed relative to their group, which slides, while a tap needs screen
  // coordinates.
  r.engine->input().tap(o->x + group->x, o->y + group->y);
}

TEST(ParentsMenu, EntersBehindTheGateWithItsPairsAsSaved) {
  // Sounds alone are saved as off, so a pair drawn without looking at the record would show the
  // wrong half.
  auto r = inMenu({}, settingsWith(false, true, true));
  auto& g = r->g();
  EXPECT_EQ(g.currentState.get(), "parentsMenu");
  EXPECT_TRUE(g.buttonsActive.get());
  EXPECT_EQ(g.stripes->alpha, 1);
  EXPECT_EQ(g.stripes2->alpha, 1);
  EXPECT_EQ(g.playLogoButton->alpha, 0);
  EXPECT_EQ(g.forParentsButton->alpha, 0);
  EXPECT_EQ(g.underlineGroup->y, 384 / 0.8);
  EXPECT_EQ(g.musicOnButton->alpha, 1);
  EXPECT_EQ(g.musicOffButton->alpha, 0);
  EXPECT_EQ(g.soundOnButton->alpha, 0);
  EXPECT_EQ(g.soundOffButton->alpha, 1);
  EXPECT_EQ(g.promoOnButton->alpha, 1);
  // All controls stand in one column, the rows from the music switch down.
  const double ys[] = {g.musicOnButton->y,  g.soundOnButton->y,       g.promoOnButton->y,
                       g.moreAppsButton->y, g.privacyPolicyButton->y, g.rateAppButton->y};
  // Rows are 30 apart inside each block of three, with a wider step of 45.4 between the switches
  // and the links.
  const double expected[] = {81.1, 111.1, 141.1, 186.5, 216.5, 246.5};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(ys[i], expected[i], 0.01) << i;
  EXPECT_EQ(g.rateAppButton->x, 394);
}

TEST(ParentsMenu, EachSwitchSavesAtOnceAndClicksOnlyWithSoundsOn) {
  struct Case {
    const char* name;
    const char* other;
    Json start;
    const char* key;
    bool value;
    bool click;
  };
  // Each name is the button that is showing, so touching "musicOn" turns music off. The last
  // column shows that the click follows the sound setting from before the touch: turning sounds
  // off still clicks, turning them on is silent.
  const Case cases[] = {
      {"musicOn", "musicOff", settingsWith(true, true, true), "enableMusic", false, true},
      {"musicOff", "musicOn", settingsWith(true, false, true), "enableMusic", true, true},
      {"soundOn", "soundOff", settingsWith(true, true, true), "enableSounds", false, true},
      {"soundOff", "soundOn", settingsWith(false, true, true), "enableSounds", true, false},
      {"promoOn", "promoOff", settingsWith(true, true, true), "enablePromo", false, true},
      {"promoOff", "promoOn", settingsWith(false, true, false), "enablePromo", true, false},
  };
  for (const Case& c : cases) {
    // A fresh run for each case, so no switch is affected by one thrown earlier.
    auto r = inMenu({}, c.start);
    auto& g = r->g();
    auto touched = r->engine->display().findByName(c.name);
    ASSERT_TRUE(touched) << c.name;
    const double t = now(*r);
    tapObject(*r, touched);
    EXPECT_EQ(g.savedData[c.key], c.value) << c.name;
    // Read with no time passing after the tap: the record must reach the disk within the touch
    // itself, not at a later moment or on leaving the menu.
    EXPECT_EQ(savedOnDisk(*r)[c.key], c.value) << c.name;
    EXPECT_EQ(playsOn(*r, 29, t), c.click ? 1 : 0) << c.name;
    EXPECT_EQ(touched->alpha, 0) << c.name;
    auto other = r->engine->display().findByName(c.other);
    ASSERT_TRUE(other) << c.name;
    EXPECT_EQ(other->alpha, 1) << c.name;
    // The title music only changes its volume, at once.
    EXPECT_TRUE(r->engine->audio().isChannelPlaying(1)) << c.name;
    // Only the music switches may touch this volume. Channel 1 goes on playing at volume 0, so
    // turning music back on needs no restart.
    if (std::string(c.key) == "enableMusic") {
      EXPECT_EQ(r->engine->audio().getVolume(1), c.value ? 1 : 0) << c.name;
    }
  }
}

TEST(ParentsMenu, SwitchesActOutsideTheInputGateAndOncePerTouch) {
  auto r = std::make_unique<AppRun>();
  testing_support::writeText(r->documents / "savedData.txt", settingsWith(true, true, true).dump());
  r->start();
  r->runTo(3100);
  auto& g = r->g();
  // Goes straight to the scene, past the gate, to catch the menu while it is still sliding in.
  r->app->goToScene("parentsMenu");
  wait(*r, 200);  // sliding in, input closed
  ASSERT_FALSE(g.buttonsActive.get());
  const auto& group = g.parentsMenuGroup;
  // Read once in mid-slide, at the group's present offset, and used for the whole touch.
  const double x = g.soundOnButton->x + group->x, y = g.soundOnButton->y;
  auto& in = r->engine->input();
  in.touch(engine::TouchPhase::began, x, y);
  // The moves stay close to the first point. If a later phase also acted, the setting could flip
  // back or be saved again.
  in.touch(engine::TouchPhase::moved, x + 3, y + 2);
  in.touch(engine::TouchPhase::moved, x + 6, y + 4);
  in.touch(engine::TouchPhase::ended, x + 6, y + 4);
  EXPECT_FALSE(g.savedData["enableSounds"].get<bool>());
  EXPECT_EQ(g.soundOffButton->alpha, 1);
  ASSERT_FALSE(r->events("save").empty());
  EXPECT_EQ(last(r->events("save"))["t"], 3300);
  int saves = 0;
  // The clock stood at 3100 + 200 = 3300 for the whole touch, so saves at that time belong to it;
  // each match adds one.
  for (const auto& e : r->events("save")) saves += e["t"] == 3300;
  EXPECT_EQ(saves, 1);
}

TEST(ParentsMenu, SwitchedSettingsHoldAtTheNextStart) {
  auto r = inMenu();
  auto& g = r->g();
  tapObject(*r, g.soundOnButton);
  tapObject(*r, g.promoOnButton);
  // Back to the title: no banner now.
  const double t = now(*r);
  r->engine->input().tap(g.backButton->x, g.backButton->y);
  EXPECT_EQ(g.currentState.get(), "title");
  r->runTo(t + 1200);
  EXPECT_TRUE(g.buttonsActive.get());
  EXPECT_EQ(g.promo->alpha, 0);
  // The menu is parked 200 beyond the right edge of the 512 wide screen, ready to slide in again.
  EXPECT_EQ(g.parentsMenuGroup->x, 512 + 200);
  EXPECT_EQ(g.parentsMenuGroup->alpha, 0);
  EXPECT_EQ(g.stripes->alpha, 0);
  EXPECT_EQ(g.backButton->alpha, 0);
  EXPECT_EQ(g.playLogoButton->alpha, 1);

  // Start 8 would open the promotion window ((8 + 2) is a multiple of 5).
  Json saved = savedOnDisk(*r);
  saved["appOpenNum"] = 7;
  // Set to true so that only the promotion switched off above can keep the window from opening.
  saved["showPromoUpfront"] = true;
  RunSetup again;
  // The second run shares the first one's folder, as a later start on the same device would.
  again.documents = r->documents;
  AppRun next(again);
  testing_support::writeText(next.documents / "savedData.txt", saved.dump());
  next.start();
  next.runTo(5000);
  EXPECT_EQ(next.g().currentState.get(), "title");
  EXPECT_EQ(next.g().soundOffButton->alpha, 1);
  EXPECT_EQ(next.g().promoOffButton->alpha, 1);
  EXPECT_EQ(next.g().promo->alpha, 0);
  EXPECT_TRUE(next.events("play").size() == 1u);  // only the title music: sounds are off
}

TEST(ParentsMenu, LinkButtonsByStore) {
  const char* stores[] = {"Google Play", "Amazon", "Samsung", "iTunes"};
  for (const char* store : stores) {
    RunSetup s;
    s.store = store;
    auto r = inMenu(s);
    auto& g = r->g();
    const auto& sd = r->app->settingsData;
    // Three stores have a link of their own; any other, iTunes here, falls through to the general
    // one.
    const std::string more = std::string(store) == "Google Play" ? sd.gMoreURL
                             : std::string(store) == "Amazon"    ? sd.aMoreURL
                             : std::string(store) == "Samsung"   ? sd.quorvelURL
                                                                 : sd.moreURL;
    const auto& links = (*r->app->vantle.settings)["links"];
    double t = now(*r);
    tapObject(*r, g.moreAppsButton);
    tapObject(*r, g.privacyPolicyButton);
    EXPECT_EQ(playsOn(*r, 29, t), 2) << store;
    // playsOn includes its starting time, so the clock must move on before the new reading, or the
    // two clicks just counted would be counted again for the rate button.
    wait(*r, 10);
    t = now(*r);
    tapObject(*r, g.rateAppButton);
    auto urls = r->events("url");
    ASSERT_EQ(urls.size(), 3u) << store;
    EXPECT_EQ(urls[0]["url"], more) << store;
    EXPECT_EQ(urls[1]["url"].get<std::string>(), links["privacyPolicy"].get<std::string>()) << store;
    EXPECT_EQ(urls[2]["url"].get<std::string>(), links["rateThisAppURL"].get<std::string>()) << store;
    // Following the rate link also clears the flag on disk, which is what keeps the rate window
    // away at later starts.
    EXPECT_EQ(savedOnDisk(*r)["showRateUpfront"], false) << store;
    // The rate click goes through the one-sound player where the stores' players lag.
    const bool systemPlayer = std::string(store) != "iTunes";
    // Exactly one of the two channels sounds, so the rate button clicks once in each store: on
    // channel 0 for the three lagging ones, on 29 for iTunes.
    EXPECT_EQ(playsOn(*r, 0, t), systemPlayer ? 1 : 0) << store;
    EXPECT_EQ(playsOn(*r, 29, t), systemPlayer ? 0 : 1) << store;
    EXPECT_EQ(g.currentState.get(), "parentsMenu") << store;
  }
}

TEST(ParentsMenu, AfterTheRateLinkTheRateWindowNeverOpens) {
  auto r = inMenu();
  tapObject(*r, r->g().rateAppButton);
  // Taken from the disk after the rate tap, so it carries the cleared flag; only the count is
  // changed.
  Json saved = savedOnDisk(*r);
  saved["appOpenNum"] = 4;  // start 5 would open it
  RunSetup again;
  again.documents = r->documents;
  AppRun next(again);
  testing_support::writeText(next.documents / "savedData.txt", saved.dump());
  next.start();
  next.runTo(5000);
  EXPECT_EQ(next.g().currentState.get(), "title");
  EXPECT_TRUE(next.g().buttonsActive.get());
}

TEST(ParentsMenu, WithoutPromotionTheLinksShowAndDoNothing) {
  RunSetup s;
  s.platform = "Win";
  auto r = inMenu(s);
  auto& g = r->g();
  // Confirms that this platform really turns promotion off; otherwise the silence checked below
  // would prove nothing.
  ASSERT_FALSE(g.promoEnabled);
  ASSERT_EQ(g.currentState.get(), "parentsMenu");
  EXPECT_EQ(g.stripes->alpha, 1);
  EXPECT_EQ(g.stripes2->alpha, 0);
  EXPECT_EQ(g.moreAppsButton->alpha, 1);
  const double t = now(*r);
  for (const auto& b : {g.moreAppsButton, g.privacyPolicyButton, g.rateAppButton}) tapObject(*r, b);
  EXPECT_TRUE(r->events("url").empty());
  // Both click channels are checked, since the rate button may use either one depending on the
  // store.
  EXPECT_EQ(playsOn(*r, 29, t), 0);
  EXPECT_EQ(playsOn(*r, 0, t), 0);
  // No link was opened, so the rate window keeps its chance at a later start.
  EXPECT_EQ(g.savedData["showRateUpfront"], true);
}

}  // namespace
