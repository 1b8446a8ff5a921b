// savedData.txt: loaded (or replaced by the defaults), read by the game's readers, changed and
// saved; what is saved reads back as the record in memory.

#include "engine/files.hpp"
#include "engine/json.hpp"
#include "harness.hpp"

using fuzzing::world;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& w = world();
  zintara::App& app = *w.app;
  w.write("savedData.txt", fuzzing::text(data, size));
  app.load();
  FUZZ_CHECK(app.g.savedData.is_object());
  for (const char* key : {"enableSounds", "enableMusic", "enablePromo", "showRateUpfront", "showPromoUpfront"})
    (void)app.savedBool(key);
  for (const char* key : {"appOpenNum", "showPopupAt", "showPromoUpfront"}) {
    const double v = app.savedNumber(key);
    FUZZ_CHECK(std::isfinite(v));
  }
  // A start is counted, as at the end of every start, and saved.
  app.setSavedNumber("appOpenNum", app.savedNumber("appOpenNum") + 1);
  app.save();
  const auto saved = w.engine->files().readText("savedData.txt", engine::BaseDir::documents);
  FUZZ_CHECK(saved);
  const auto back = engine::decodeJson(*saved);
  FUZZ_CHECK(back && *back == app.g.savedData);
  w.clearDocuments();
  return 0;
}
