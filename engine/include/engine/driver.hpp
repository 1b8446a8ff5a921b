#pragma once
// Drivers move the engine's clock: the real-time window driver (SDL) and the headless driver
// (virtual time, as fast as it can go). Both can replay an input script and take screenshots.
//
// Input script: one event a line, "<ms> <verb> <args>", "#" starts a comment:
//   <ms> tap <name>                          touch began and ended at the centre of the
//                                            topmost shown object with that exact name
//   <ms> touch <x> <y> <began|moved|ended|cancelled>   in content units
//   <ms> key <keyName> <down|up> [nativeKeyCode]
//   <ms> mouse <x> <y> <clickCount>
//   <ms> alert <buttonIndex>                 answers the open alert (1-based; 0 cancels)

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/time.hpp"

namespace engine {

class Engine;

struct Screenshot {
  double ms = 0;
  std::filesystem::path file;
};

struct RunOptions {
  std::optional<double> runMs;  // stop at this engine time
  std::filesystem::path script;
  std::vector<Screenshot> screenshots;
  std::string windowTitle = "Zintara Colors & Shapes";
  bool fullscreen = false;
};

struct ScriptEvent {
  double ms = 0;
  std::string verb;
  std::vector<std::string> args;
  std::string rest;  // everything after the verb (the name of a tap)
  int line = 0;
};

// Parses a script; on the first bad line returns nothing and says why in `error`.
std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text, std::string& error);
// Schedules the events at their engine times.
void scheduleScript(Engine& e, const std::vector<ScriptEvent>& events);
// Reads, parses and schedules a script file; false (with a log line) when it cannot.
bool loadScript(Engine& e, const std::filesystem::path& file, double* lastMs = nullptr);

// Runs everything up to engine time `target` as fast as it can, except that while a network
// request is in flight engine time follows the real clock (answers and time-outs then come at
// realistic engine times). Stops early when the app asks to exit.
void runUntil(Engine& e, Micros target);

// Renders the current frame with the software renderer to a PNG of the screen's size.
bool saveScreenshot(Engine& e, const std::filesystem::path& png);

// Both return the process exit code.
int runHeadless(Engine& e, const RunOptions& opts);
int runWindow(Engine& e, const RunOptions& opts);

}  // namespace engine
