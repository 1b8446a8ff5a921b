// The executable: reads the flags, builds the engine and runs it in a window (real time) or
// headless (virtual time).

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "engine/cli.hpp"
#include "start/app.hpp"

namespace fs = std::filesystem;

namespace {

// Pictures, sounds and fonts: $ZINTARA_RESOURCES, else "resources" beside the executable,
// else the build's own folder.
fs::path defaultResources() {
  if (const char* env = std::getenv("ZINTARA_RESOURCES"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::is_directory(exe.parent_path() / "resources", ec)) return exe.parent_path() / "resources";
  return ZINTARA_DEFAULT_RESOURCES;
}

}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine cl;
  if (auto rc = engine::parseCommandLine(argc, argv, cl)) return *rc;
  zintara::AppOptions options;
  if (cl.store) options.version.appStore = *cl.store;
  if (cl.promoServer) options.promoServer = *cl.promoServer;
  std::unique_ptr<zintara::App> app;
  return engine::runCommandLine(cl, defaultResources(), [&](engine::Engine& e) {
    app = std::make_unique<zintara::App>(e, options);
    app->runStartScript();
  });
}
