#pragma once
// The cross-promotion kit. Once a launch it fetches its settings document for the build's
// promotion key, downloads the listed files this device lacks one at a time, keeps a copy of
// the document, and calls back start-up exactly once, never sooner than its minimum time.
// Any failure, or a synchronisation still open after 10 s, leaves it on its saved copy, or on
// its built-in copy when none was saved.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/display.hpp"
#include "engine/json.hpp"
#include "engine/net.hpp"
#include "engine/scheduler.hpp"

namespace zintara {

class App;

class Vantle {
 public:
  static constexpr double kTimeoutMs = 10000;
  static constexpr const char* kSavedFile = "vantleSettings.txt";
  static constexpr const char* kDefaultsFile = "vantleDefaults.txt";

  explicit Vantle(App& app) : app_(app) {}

  // Only the first call acts.
  void init(const std::string& key, std::function<void()> callback, double minTime = 0);

  // This build's store entry of the current document; absent until the synchronisation ended.
  std::optional<engine::Json> settings;
  std::function<void()> initializeCallback;
  double minTime = 0;
  double startTime = 0;

  // One option of the list, drawn by weight (the normalised weights are written back); null
  // for an empty list.
  engine::Json* selectWeightedOption(engine::Json& options);
  // The option's picture: from the documents folder for the path "<vantle>", else from the
  // resource folder at path + file name; an empty group when it cannot be made.
  engine::ObjectPtr getImage(const std::string& fileName, const std::string& path, double width, double height);

  // The steps of the synchronisation (called by the kit itself; the answer to the settings
  // request also by the fuzz target, which has no server).
  void settingsAnswered(const engine::NetworkResponse& answer);
  void synchFiles();
  void vantlecompleteFileSynch(bool succeeded);

  // This store's entry of a settings document, when the document can be used: the entry has a
  // files list whose names are plain, both links as text, and banner options whose picture
  // names are plain, at least one of them with a path, finite numbers and text fields (the
  // others are left out of the entry returned). Nothing otherwise.
  static std::optional<engine::Json> usableEntry(const engine::Json& document, const std::string& store);
  // The server's address is used only when it is https (or http on this machine, for tests).
  static bool acceptableServer(const std::string& address);

  bool synchOpen() const { return open_; }
  bool hasRun() const { return ran_; }

 private:
  void debug(const std::string& line) const;
  void requestSettings();
  void requestFile(const engine::Json& file);
  void randomizeTestGroups(engine::Json& document);
  std::string serverAddress() const;

  App& app_;
  engine::Json document_ = engine::Json::object();
  std::string key_;
  std::size_t position_ = 1;
  bool ran_ = false;
  bool open_ = true;
  bool debug_ = false;
};

}  // namespace zintara
