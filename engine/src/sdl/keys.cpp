/*
 * Turns SDL key and button codes into key names, and names into the native codes of a platform.
 * translateKey and translateButton choose only the name; the number comes from nativeCodeForName.
 * nativeKeyCode offers the same lookup by platform name, so a key name from a script and a real
 * key press get the same code.
 */
#include "sdl/keys.hpp"

#include "engine/keys.hpp"

#include <array>

namespace engine::sdl {

namespace {

// A code of 0 marks a key that has none listed for that system; pick() passes it on as it is.
struct Row {
  const char* name;
  int windows, mac, android;
};

// Keys that have a name of their own, with their codes on each system.
constexpr Row kKeys[] = {
    {"up", 0x26, 0x7E, 19},          {"down", 0x28, 0x7D, 20},       {"left", 0x25, 0x7B, 21},
    {"right", 0x27, 0x7C, 22},       {"enter", 0x0D, 0x24, 66},      {"numPadEnter", 0x0D, 0x4C, 160},
    {"space", 0x20, 0x31, 62},       {"deleteBack", 0x08, 0x33, 67}, {"deleteForward", 0x2E, 0x75, 112},
    {"escape", 0x1B, 0x35, 111},     {"tab", 0x09, 0x30, 61},        {"back", 0xA6, 0, 4},
    {"menu", 0x5D, 0x6E, 82},        {"mediaPlayPause", 0xB3, 0, 85}, {"mediaFastForward", 0, 0, 90},
    {"mediaRewind", 0, 0, 89},       {"select", 0, 0, 23},           {"buttonA", 0, 0, 96},
    {"buttonB", 0, 0, 97},           {"buttonX", 0, 0, 99},          {"buttonY", 0, 0, 100},
    {"buttonStart", 0, 0, 108},      {"buttonSelect", 0, 0, 109},    {"leftShoulderButton1", 0, 0, 102},
    {"rightShoulderButton1", 0, 0, 103},
};

// macOS virtual key codes of the letters a-z and the digits 0-9.
constexpr std::array<int, 26> kMacLetters = {0x00, 0x0B, 0x08, 0x02, 0x0E, 0x03, 0x05, 0x04, 0x22,
                                             0x26, 0x28, 0x25, 0x2E, 0x2D, 0x1F, 0x23, 0x0C, 0x0F,
                                             0x01, 0x11, 0x20, 0x09, 0x0D, 0x07, 0x10, 0x06};
// Indexed by the digit itself. The codes do not run in order (5 is 0x17 but 6 is 0x16), so they
// need a table where the other two systems need only an offset.
constexpr std::array<int, 10> kMacDigits = {0x1D, 0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19};

int pick(const Row& r, KeyCodes c) {
  switch (c) {
    case KeyCodes::windows: return r.windows;
    case KeyCodes::mac: return r.mac;
    case KeyCodes::android: return r.android;
  }
  return 0;
}

}  // namespace

// The match is exact and case-sensitive; any other name, including an empty one, gets Android
// codes.
KeyCodes keyCodesFor(const std::string& platformName) {
  if (platformName == "Win") return KeyCodes::windows;
  if (platformName == "Mac OS X") return KeyCodes::mac;
  return KeyCodes::android;
}

// Named keys are looked up first, then single characters are worked out. For "c" the index is 2,
// which gives 0x43 on Windows, 0x08 on macOS and 31 on Android. Only lower-case letters match, so
// "C" gives 0.
int nativeCodeForName(const std::string& name, KeyCodes codes) {
  for (const Row& r : kKeys)
    if (name == r.name) return pick(r, codes);
  if (name.size() == 1) {
    const char ch = name[0];
    if (ch >= 'a' && ch <= 'z') {
      const int i = ch - 'a';
      return codes == KeyCodes::windows ? 0x41 + i : codes == KeyCodes::mac ? kMacLetters[i] : 29 + i;
    }
    if (ch >= '0' && ch <= '9') {
      const int i = ch - '0';
      return codes == KeyCodes::windows ? 0x30 + i : codes == KeyCodes::mac ? kMacDigits[i] : 7 + i;
    }
  }
  return 0;
}

// The names set here must be spelled as in kKeys, or the lookup at the end finds no code for them.
KeyInfo translateKey(SDL_Keycode k, KeyCodes codes) {
  std::string name;
  switch (k) {
    case SDLK_UP: name = "up"; break;
    case SDLK_DOWN: name = "down"; break;
    case SDLK_LEFT: name = "left"; break;
    case SDLK_RIGHT: name = "right"; break;
    case SDLK_RETURN: name = "enter"; break;
    case SDLK_KP_ENTER: name = "numPadEnter"; break;
    case SDLK_SPACE: name = "space"; break;
    case SDLK_BACKSPACE: name = "deleteBack"; break;
    case SDLK_DELETE: name = "deleteForward"; break;
    case SDLK_ESCAPE: name = "escape"; break;
    case SDLK_TAB: name = "tab"; break;
    case SDLK_AC_BACK: name = "back"; break;
    // Two SDL keys share one name, so an app sees no difference between them.
    case SDLK_MENU:
    case SDLK_APPLICATION: name = "menu"; break;
    case SDLK_AUDIOPLAY: name = "mediaPlayPause"; break;
    // SDL numbers letters, digits and F1 to F12 consecutively, so the distance from the first of
    // each gives the name: SDLK_F5 is 4 past SDLK_F1 and becomes "f5".
    default:
      if (k >= SDLK_a && k <= SDLK_z) name = std::string(1, static_cast<char>('a' + (k - SDLK_a)));
      else if (k >= SDLK_0 && k <= SDLK_9) name = std::string(1, static_cast<char>('0' + (k - SDLK_0)));
      else if (k >= SDLK_F1 && k <= SDLK_F12) name = "f" + std::to_string(1 + (k - SDLK_F1));
      else {
        // Other keys keep SDL's own name, such as "Left Shift". It is copied at once, because SDL
        // may reuse the buffer on its next call.
        const char* n = SDL_GetKeyName(k);
        name = n ? n : "";
      }
  }
  return KeyInfo{name, nativeCodeForName(name, codes)};
}

KeyInfo translateButton(SDL_GameControllerButton b) {
  std::string name;
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: name = "buttonA"; break;
    case SDL_CONTROLLER_BUTTON_B: name = "buttonB"; break;
    case SDL_CONTROLLER_BUTTON_X: name = "buttonX"; break;
    case SDL_CONTROLLER_BUTTON_Y: name = "buttonY"; break;
    // The controller's back button is named apart from "back", which is the system's back key with
    // a code of its own.
    case SDL_CONTROLLER_BUTTON_BACK: name = "buttonSelect"; break;
    case SDL_CONTROLLER_BUTTON_START: name = "buttonStart"; break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: name = "leftShoulderButton1"; break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: name = "rightShoulderButton1"; break;
    // The direction pad shares its names with the arrow keys, so a handler for "up" serves both,
    // here with code 19.
    case SDL_CONTROLLER_BUTTON_DPAD_UP: name = "up"; break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: name = "down"; break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: name = "left"; break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: name = "right"; break;
    // A button not listed leaves the name empty and the code 0, which a caller can test for.
    default: break;
  }
  return KeyInfo{name, name.empty() ? 0 : nativeCodeForName(name, KeyCodes::android)};
}

}  // namespace engine::sdl

namespace engine {

int nativeKeyCode(const std::string& keyName, const std::string& platformName) {
  return sdl::nativeCodeForName(keyName, sdl::keyCodesFor(platformName));
}

}  // namespace engine
