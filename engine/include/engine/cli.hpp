#pragma once
// The command line every executable of the game shares (the game itself and the test scenes):
//   [--headless] [--run-ms N] [--script FILE] [--trace FILE] [--screenshot MS:FILE]...
//   [--documents DIR] [--resources DIR] [--platform NAME] [--store NAME] [--model NAME]
//   [--environment simulator|device] [--country CC] [--screen WxH] [--epoch SECONDS]
//   [--promo-server URL] [--fullscreen]

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/driver.hpp"
#include "engine/engine.hpp"

namespace engine {

struct CommandLine {
  CommandLine() { config.resourceDir.clear(); }
  bool headless = false;
  RunOptions run;
  EngineConfig config;
  // Settings of the app itself, passed on untouched.
  std::optional<std::string> store, promoServer;
};

extern const char* const kCommandLineUsage;

// A fixed wall clock for headless runs without --epoch, so that they repeat exactly.
inline constexpr std::int64_t kHeadlessEpoch = 1767225600;  // 2026-01-01 00:00:00 UTC

// Parses the flags. Returns an exit code when the program should stop at once (--help, or a
// bad flag, which is reported on standard error).
std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& out);

// Makes the engine, lets `start` build the app in it, and runs the driver the flags ask for.
// `defaultResources` is used when --resources is not given.
int runCommandLine(CommandLine& cl, const std::filesystem::path& defaultResources,
                   const std::function<void(Engine&)>& start);

}  // namespace engine
