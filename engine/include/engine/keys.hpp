#pragma once
// Native key codes as each system reports them, for code that makes key events of its own
// (input scripts, tests): Windows virtual-key codes on "Win", macOS virtual key codes on
// "Mac OS X", Android key codes on every other platform (TV remotes and game controllers).

#include <string>

namespace engine {

// The native code of a named key ("up", "enter", "s", "buttonA" ...) on a platform; 0 when
// that system has no code for the key.
int nativeKeyCode(const std::string& keyName, const std::string& platformName);

}  // namespace engine
