#include "start/app.hpp"

#include "engine/log.hpp"

namespace zintara {

App::App(engine::Engine& engine, AppOptions opts)
    : e(engine), options(std::move(opts)), version(options.version), vantle(*this), alertLink(*this) {
  // Every change of the screen state and of the input gate goes to the trace.
  g.currentState.onChange = [this](const std::string& v) { e.trace().emit("state", {{"value", v}}); };
  g.buttonsActive.onChange = [this](bool open) { e.trace().emit("input", {{"open", open}}); };
}

App::~App() = default;

void App::print(const std::string& line) const { engine::log::print(line); }

void App::reseed() { random.seed(static_cast<std::uint32_t>(e.wallClockSeconds())); }

void App::logAnalyticEvent(const std::string& event, const engine::Json& params) {
  // No build turns analytics on, and no analytics service is linked in: with the switch off
  // nothing is logged or sent.
  if (!g.logToAnalytics) return;
  print("analytics: " + event + (params.is_null() ? std::string() : " " + engine::encodeJson(params)));
}

void App::runStartScript() {
  // The generator starts from the moment of the launch, before anything draws from it, so that
  // what is drawn before the first reseed (the promotion kit's test groups) differs from one
  // install to the next. A run with a fixed wall clock starts the same way every time.
  random.seed(static_cast<std::uint64_t>(e.wallClockMicros()));
  // 1. The platform, and no status bar.
  g.G_platformName = e.system().platformName;
  e.display().statusBarHidden = true;
  // 2. The build record before anything else.
  version = options.version;
  // 3. The modules, in their order. None of them draws, starts a timer or reaches the network.
  myData = MyData{};
  items.colorItems = colorItemDetails();
  items.colorLargeItems = colorLargeItemDetails();
  items.itemTexts = itemTextDetails(g.newTextOffsetY);
  settingsData = settings(version.defaultVersion);
  // (JSON, saved settings, the kit and the rate alert are members made with the app.)
  // 4.-8. Switches, TV mode, fonts, debug output.
  setSwitches();
  // 9. Every shared value and the display groups.
  setSharedValues();
  makeDisplayGroups();
  // 11. Desktops hide the system pointer.
  g.G_isHideNativeCursor = false;
  g.G_isMouseMode = false;
  if (g.G_platformName == "Mac OS X" || g.G_platformName == "Win") {
    e.native().setCursorVisible(false);
    g.G_isHideNativeCursor = true;
    e.input().addMouseListener("mouseListener", [this](engine::MouseEvent& m) {
      mouseListener(m);
      return false;
    });
  }
  // 12.
  init();
}

void App::setSwitches() {
  g.logToAnalytics = false;
  g.promoEnabled =
      !(version.bundleID == options.noPromoBundleID || g.G_platformName == "Win" || g.G_platformName == "Mac OS X");
  if (e.system().environment == "simulator") loadSimulatorController();
  // TV mode: a Fire TV box on the Amazon store, the Fire TV build, or a Nexus Player.
  myData.isFireTV = false;
  const std::string& model = e.system().model;
  if ((version.appStore == "Amazon" && model.rfind("AFT", 0) == 0) || version.appStore == "Amazon FTV" ||
      model == "Nexus Player")
    myData.isFireTV = true;
  if (myData.isFireTV) loadMorvEasyFTV();
  if (g.G_platformName == "Win") {
    g.itemFont = "Chubby.ttf";
    g.textFont = "Bimbo_JVE.ttf";
  } else if (g.G_platformName == "Android") {
    g.itemFont = "Chubby";
    g.textFont = "Bimbo_JVE";
  } else {
    g.itemFont = "Chubby Cheeks";
    g.textFont = "Bimbo JVE";
  }
  g.gameType = "choice";
  // On devices the debug output goes nowhere.
  engine::log::setPrintEnabled(e.system().environment != "device");
}

void App::setSharedValues() {
  const engine::ScreenMetrics& m = e.display().metrics();
  g.center = m.contentWidth / 2;
  g.halfW = m.contentWidth * 0.5;
  g.halfH = m.contentHeight * 0.5;
  g.screenOriginY = m.screenOriginY;
  // The screen's bottom edge in content units.
  g.screenEdgeY = m.screenOriginY + m.actualContentHeight;
  g.safeScreenOriginX = m.safeScreenOriginX;
  g.safeScreenOriginY = m.safeScreenOriginY;
  g.underlinePositionLow = m.contentHeight / 0.8;
  g.underlinePositionMid = m.contentHeight / 0.9688;
  g.underlinePositionHigh = m.contentHeight / 1.21;
  g.cardLocator = {g.center - 158, g.center - 79, g.center, g.center + 79, g.center + 158};
}

void App::makeDisplayGroups() {
  engine::Display& d = e.display();
  // Groups that are no touch target carry their own names (the trace reads them); the cards
  // take theirs ("CARD 1" ...) when they are built.
  auto group = [&](const char* name) {
    auto grp = d.newGroup();
    grp->name = name;
    return grp;
  };
  for (auto& card : g.itemCard) card.group = d.newGroup();
  g.underlineGroup = group("underlineGroup");
  g.cards = group("cards");
  g.largeCards = group("largeCards");
  g.selectButtons = group("selectButtons");
  g.parentsMenuGroup = group("parentsMenuGroup");
  g.balloonGroup = group("balloonGroup");
  g.explosions = group("explosions");
  g.rateUpfrontGroup = group("rateUpfrontGroup");
  g.promoUpfrontGroup = group("promoUpfrontGroup");
  g.parentalGateGroup = group("parentalGateGroup");
  // The top layers stay above everything made later, the gate highest.
  d.stage().pinOnTop({g.promoUpfrontGroup, g.parentalGateGroup});
}

void App::init() {
  engine::Display& d = e.display();
  const engine::ScreenMetrics& m = d.metrics();
  g.appStart = true;
  g.logo = d.newImageRect(nullptr, "Images/UI/logo.png", 471, 178);
  if (g.logo) {
    g.logo->x = m.contentWidth / 2 + 0.2;
    g.logo->y = m.contentHeight / 2 - 5.9;
    g.logo->alpha = 0;
  }
  load();
  // The title music plays from the start, also when sounds are off; with music off it runs
  // silently until the music switch turns it up.
  g.zintaraGuitarSound = e.audio().loadSound("Audio/zintaraGuitar.mp3");
  e.audio().play(g.zintaraGuitarSound, 1, -1);
  if (!savedBool("enableMusic")) e.audio().setVolume(0, 1);
  const std::string& store = version.appStore;
  g.soundDelay = (store == "Google Play" || store == "Samsung" || store == "Amazon") ? 300 : 0;
  g.bg = d.newImageRect(nullptr, "Images/UI/bgWide.png", 900, 384);
  if (g.bg) {
    g.bg->x = g.center;
    g.bg->y = m.contentHeight / 2;
    g.bg->toBack();
  }
  if (g.logo) e.transitions().to(g.logo, {.time = 1100, .alpha = 1});
  if (g.promoEnabled) vantle.init(version.vantleID, [this] { finishInit(); }, 1100);
  else e.timers().after(1100, [this] { finishInit(); }, "finishInit");
}

void App::finishInit() {
  ++finishInitCount_;
  g.showRateOnStart = 5;
  g.showPromoOnStart = 5;
  if (version.appStore != "Samsung") updatePromo();
  e.audio().reserveChannels(31);
  versionSetUp();
  loadMenu();
  loadSelectScreen();
  loadFonts();
  loadCards();
  loadChoiceGameSounds();
  loadWhackGameSounds();
  loadAssets();
  scrambleItems();
  // The end of the logo's fade starts the drifting shapes, which lead into the title.
  if (g.logo)
    e.transitions().to(g.logo, {.time = 1100, .easing = engine::Easing::inExpo, .alpha = 0,
                                .onComplete = [this] { bgAnimationStart(); }});
  else
    e.timers().after(1100, [this] { bgAnimationStart(); }, "bgAnimationStart");
  // The store link table that store links take their affiliate suffix from.
  const std::string& store = version.appStore;
  if (store == "iTunes") settingsData.appStore = &settingsData.iTunes;
  else if (store == "Google Play" || store == "Amazon") settingsData.appStore = &settingsData.googlePlay;
  else settingsData.appStore = nullptr;
  const AlertLinkValues& a = settingsData.alertLinkValues;
  alertLink.create(a.frequency, a.iterations, a.title, a.description, a.yesButton, a.noButton);
  save();
}

}  // namespace zintara
