// The promotion kit's settings document, as the server's answer and as the saved copy: decoded
// within its limits, checked, its files fetched (the fuzz server refuses every connection),
// saved, and used by the title's banner.

#include "engine/files.hpp"
#include "engine/json.hpp"
#include "harness.hpp"
#include "screens/vantle.hpp"

using fuzzing::world;

namespace {

// What the rest of the game relies on once the kit has settings.
void use(const zintara::Vantle& kit) {
  auto& w = world();
  if (!kit.settings) return;
  const engine::Json& entry = *kit.settings;
  FUZZ_CHECK(entry.is_object());
  FUZZ_CHECK(entry["links"]["rateThisAppURL"].is_string() && entry["links"]["privacyPolicy"].is_string());
  FUZZ_CHECK(entry["mainmenuPromo"].is_array() && !entry["mainmenuPromo"].empty());
  // Written out and read back, it is the same entry (a copy can always be saved).
  FUZZ_CHECK(engine::decodeJson(engine::encodeJson(entry)) == entry);
  w.app->vantle.settings = kit.settings;
  w.app->g.promoEnabled = true;
  w.app->updatePromo();
  FUZZ_CHECK(w.app->g.promo);
  w.app->g.promo->removeSelf();
  w.app->g.promo = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& w = world();
  const std::string input = fuzzing::text(data, size);
  {
    // The server's answer.
    zintara::Vantle kit(*w.app);
    engine::NetworkResponse answer;
    answer.status = 200;
    answer.response = input;
    kit.settingsAnswered(answer);
    w.settleNetwork();
    FUZZ_CHECK(!kit.synchOpen());  // every road ends, without waiting for the time-out
    use(kit);
    // What the kit saved can be read again as it was written.
    if (auto saved = w.engine->files().readText(zintara::Vantle::kSavedFile, engine::BaseDir::documents))
      FUZZ_CHECK(engine::decodeJson(*saved));
  }
  w.clearDocuments();
  {
    // The copy saved by an earlier launch.
    w.write(zintara::Vantle::kSavedFile, input);
    zintara::Vantle kit(*w.app);
    kit.vantlecompleteFileSynch(false);
    use(kit);
    if (kit.settings) {
      const auto saved = w.engine->files().readText(zintara::Vantle::kSavedFile, engine::BaseDir::documents);
      FUZZ_CHECK(saved && engine::decodeJson(*saved));
    }
  }
  w.clearDocuments();
  return 0;
}
