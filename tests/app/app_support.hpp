#pragma once
// Scenario tests of the game: a fresh app on a fresh engine with the built content, its own
// documents folder, an in-memory trace and a fixed wall clock.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/driver.hpp"
#include "engine/engine.hpp"
#include "start/app.hpp"
#include "test_support.hpp"

namespace app_testing {

struct RunSetup {
  std::string platform = "Linux";
  std::string store = "Google Play";
  std::string model = "Test PC";
  std::string environment = "simulator";
  std::string country = "US";
  int screenWidth = 1024, screenHeight = 768;
  // A loopback port where nothing listens: the kit fails fast unless a test gives a server.
  std::string promoServer = "http://127.0.0.1:9";
  std::optional<std::string> bundleID, vantleID;
  std::optional<std::filesystem::path> documents;  // default: a fresh scratch folder
  std::int64_t epoch = 1767225600;
};

class AppRun {
 public:
  explicit AppRun(RunSetup s = {});
  ~AppRun();

  testing_support::TempDir scratch;
  std::filesystem::path documents;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<zintara::App> app;

  zintara::Globals& g() { return app->g; }
  void start() { app->runStartScript(); }
  // Runs to an engine time in ms (paced to the real clock while a request is out).
  void runTo(double ms) { engine::runUntil(*engine, engine::msToMicros(ms)); }
  // Trace events of one kind.
  std::vector<engine::Trace::Fields> events(const std::string& ev) const;
  // Engine ms of the first event of a kind, or -1.
  double firstTime(const std::string& ev) const;
};

}  // namespace app_testing
