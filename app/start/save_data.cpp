// The saved settings: read once at start, written whole after every change.

#include <cmath>

#include "engine/log.hpp"
#include "start/app.hpp"

namespace zintara {

namespace {

constexpr const char* kSavedFile = "savedData.txt";
constexpr const char* kDefaultsFile = "parentsDefaults.txt";
// Used only when the built-in defaults themselves cannot be read.
constexpr const char* kLastResort =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 0, "showPopupAt": 0})";

}  // namespace

void App::load() {
  // A saved file that cannot be read or does not hold a JSON object (also one past the size
  // or nesting limits, which the writer could not take) is treated like a first start: the
  // game starts from the defaults, and the next save replaces it.
  std::optional<std::string> text = e.files().readText(kSavedFile, engine::BaseDir::documents);
  std::optional<engine::Json> record;
  if (text) {
    engine::JsonFault fault;
    record = engine::decodeJson(*text, &fault);
    if (!record || !record->is_object()) {
      engine::log::warn(std::string(kSavedFile) + " is damaged (" +
                        (record ? std::string("not an object") : engine::describe(fault)) +
                        "); starting from the defaults");
      record.reset();
    }
  }
  if (!record) {
    text = e.files().readText(kDefaultsFile, engine::BaseDir::resource);
    if (text) record = engine::decodeJson(*text);
    if (!record || !record->is_object()) {
      engine::log::warn(std::string(kDefaultsFile) + " cannot be read; using the game's own defaults");
      text = kLastResort;
      record = engine::decodeJson(*text);
    }
  }
  print(*text);
  g.savedData = std::move(*record);
}

void App::save() { e.files().write(kSavedFile, engine::encodeJson(g.savedData)); }

bool App::savedBool(const char* key) const {
  auto it = g.savedData.find(key);
  return it != g.savedData.end() && it->is_boolean() && it->get<bool>();
}

double App::savedNumber(const char* key) const {
  auto it = g.savedData.find(key);
  if (it == g.savedData.end() || !it->is_number()) return 0;
  const double v = it->get<double>();
  return std::isfinite(v) ? v : 0;
}

void App::setSavedNumber(const char* key, double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 9e15) g.savedData[key] = static_cast<std::int64_t>(v);
  else g.savedData[key] = v;
}

}  // namespace zintara
