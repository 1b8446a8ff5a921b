// The remote key module and the simulator's key renamer: both turn the system's raw key events
// into the key names that every key handler of the game reads.

#include "start/app.hpp"

namespace zintara {

namespace {

// Native key code to key name, for the platform the module loads on.
std::map<int, std::string> ftvKeyTable(const std::string& platformName) {
  // A TV build run on a desktop takes the keyboard's arrows and S, B, M, R, F, P (Windows and
  // macOS virtual-key codes); on the box itself the remote's and game pad's Android codes.
  if (platformName == "Win")
    return {{38, "up"},   {40, "down"}, {37, "left"},        {39, "right"},            {83, "select"},
            {66, "back"}, {77, "menu"}, {82, "mediaRewind"}, {70, "mediaFastForward"}, {80, "mediaPlayPause"}};
  if (platformName == "Mac OS X")
    return {{126, "up"},  {125, "down"}, {123, "left"},       {124, "right"},          {1, "select"},
            {11, "back"}, {46, "menu"},  {15, "mediaRewind"}, {3, "mediaFastForward"}, {35, "mediaPlayPause"}};
  // Both the game pad's B and the system back key lead back.
  return {{19, "up"},          {20, "down"},           {21, "left"},        {22, "right"},
          {23, "select"},      {97, "back"},           {4, "back"},         {82, "menu"},
          {89, "mediaRewind"}, {90, "mediaFastForward"}, {85, "mediaPlayPause"},
          {96, "buttonA"},     {99, "buttonX"},        {100, "buttonY"}};
}

}  // namespace

void App::loadMorvEasyFTV() {
  g.morvEasyFTV = true;
  // The module loads only in TV mode, so off the two desktops the TV table always applies.
  if (g.G_platformName == "Win" || g.G_platformName == "Mac OS X" || myData.isFireTV)
    g.ftvKeyCodes = ftvKeyTable(g.G_platformName);
  else
    g.ftvKeyCodes.clear();
  // Keys in the first 100 ms reach the system unmapped.
  e.timers().after(
      100, [this] { e.input().addKeyListener("onNativeKey", [this](engine::KeyEvent& k) { return onNativeKey(k); }); },
      "onNativeKey");
}

bool App::mapNativeKey(engine::KeyEvent& event) const {
  auto it = g.ftvKeyCodes.find(event.nativeKeyCode);
  if (it == g.ftvKeyCodes.end()) return false;
  event.keyName = it->second;
  return true;
}

bool App::onNativeKey(engine::KeyEvent& event) {
  // A key the table does not know (a volume key, another letter) is the system's to handle.
  if (!mapNativeKey(event)) return false;
  // The key is remade in place, so that the listeners after this one on the system's key
  // events (the cursor, card and balloon handlers of an "Ouya" build in TV mode) read it as the
  // "onFTVKey" handlers do: the mapped name, pressed ("began") or not, no modifier flags and
  // no descriptor.
  event.phase = event.phase == "down" ? "began" : "ended";
  event.isAltDown = event.isCommandDown = event.isCtrlDown = event.isShiftDown = false;
  event.descriptor.clear();
  post("onFTVKey", event);
  // Claimed, so the system takes no action of its own: the remote's back key never leaves the
  // app and the menu and media keys do nothing beyond their events.
  return true;
}

void App::post(const std::string& name, engine::KeyEvent fields) {
  fields.name = name;
  // The system's own time stamp stays; a new event is stamped now.
  if (fields.time == 0) fields.time = e.getTimer();
  e.input().post(fields);
}

void App::loadSimulatorController() {
  g.simulatorController = true;
  // Registered before every other key listener, so that all of them see the new name.
  e.input().addKeyListener("renameSimulatorKey", [](engine::KeyEvent& k) {
    renameSimulatorKey(k);
    return false;
  });
}

void App::renameSimulatorKey(engine::KeyEvent& event) {
  static const std::map<std::string, std::string> kNames = {
      {"1", "up"},
      {"2", "down"},
      {"3", "left"},
      {"4", "right"},
      {"6", "leftShoulderButton1"},
      {"7", "leftShoulderButton2"},
      {"8", "rightShoulderButton1"},
      {"9", "rightShoulderButton2"},
      {"a", "buttonA"},
      {"b", "buttonB"},
      {"x", "buttonX"},
      {"y", "buttonY"},
      {"0", "buttonMode"},
      {"l", "leftJoyStickButton"},
      {"r", "rightJoyStickButton"},
      {"[", "buttonSelect"},
      {"]", "buttonStart"},
  };
  auto it = kNames.find(event.keyName);
  if (it != kNames.end()) event.keyName = it->second;
}

}  // namespace zintara
