#pragma once
// What the app may ask about the system it runs on. Real values by default; each can be
// overridden (command-line flags) so every build and device case can be run on a desktop.

#include <optional>
#include <string>

namespace engine {

struct SystemInfo {
  std::string platformName;  // "Linux" here; "Win", "Mac OS X", "Android"... when overridden
  std::string model;         // the device model
  std::string environment;   // "simulator" or "device"
  std::string country;       // the locale's country code, e.g. "US"
  std::string appVersion = "1.5.0";
  std::string buildMode = "release";
};

struct SystemOverrides {
  std::optional<std::string> platformName, model, environment, country;
};

// Reads the real values and applies the overrides.
SystemInfo detectSystemInfo(const SystemOverrides& o = {});

// Country code from a locale string such as "en_US.UTF-8" ("" when there is none).
std::string countryFromLocale(const std::string& locale);

}  // namespace engine
