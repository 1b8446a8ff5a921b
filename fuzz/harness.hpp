#pragma once
// What the fuzz targets share: a quiet engine on a scratch documents folder and the game's
// built content, made once for the whole run.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "check.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "start/app.hpp"

namespace fuzzing {

struct World {
  std::filesystem::path documents;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<zintara::App> app;

  World() {
    // Warnings about the input are expected by the thousand; the sanitizers still speak.
    engine::log::setQuiet(true);
    engine::log::setPrintEnabled(false);
    // In memory where there is a tmpfs: every save syncs its file, which on a disk would cost
    // more than the rest of the input.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string dir = (base / "zintara-fuzz-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    documents = dir;
    engine::EngineConfig c;
    c.resourceDir = ZINTARA_FUZZ_RESOURCES;
    c.documentsDir = documents;
    c.epoch = 1767225600;
    c.system.environment = "device";
    engine = std::make_unique<engine::Engine>(c);
    zintara::AppOptions o;
    // A loopback port where nothing listens: every download the kit tries fails at once.
    o.promoServer = "http://127.0.0.1:1";
    app = std::make_unique<zintara::App>(*engine, o);
  }
  ~World() {
    app.reset();
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
  }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(documents / name, std::ios::binary | std::ios::trunc) << text;
  }
  // Runs the answers of every request still out (they fail at once on the loopback port).
  void settleNetwork() {
    while (engine->net().inFlight()) {
      engine->net().waitForAnswer(std::chrono::milliseconds(20));
      engine->deliverNetwork();
    }
    engine->deliverNetwork();
  }
  // Empties the documents folder between inputs.
  void clearDocuments() const {
    std::error_code ec;
    for (auto& p : std::filesystem::directory_iterator(documents, ec)) std::filesystem::remove_all(p.path(), ec);
  }
};

inline World& world() {
  static World w;
  return w;
}

inline std::string text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzing
