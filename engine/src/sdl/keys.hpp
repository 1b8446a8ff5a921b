#pragma once
// Key names and native key codes. Native codes follow the platform the app is told it runs
// on: Windows virtual-key codes for "Win", macOS virtual key codes for "Mac OS X", Android key
// codes otherwise (TV builds read these).

#include <SDL2/SDL.h>

#include <string>

namespace engine::sdl {

struct KeyInfo {
  std::string name;
  int nativeCode = 0;
};

enum class KeyCodes { windows, mac, android };
KeyCodes keyCodesFor(const std::string& platformName);

KeyInfo translateKey(SDL_Keycode key, KeyCodes codes);
// Game controllers speak Android key codes whatever the desktop.
KeyInfo translateButton(SDL_GameControllerButton b);
// The native code of a key name (for scripts that give none); 0 when unknown.
int nativeCodeForName(const std::string& name, KeyCodes codes);

}  // namespace engine::sdl
