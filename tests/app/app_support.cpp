#include "app_support.hpp"

namespace app_testing {

AppRun::AppRun(RunSetup s) {
  documents = s.documents ? *s.documents : scratch / "documents";
  engine::EngineConfig c;
  c.resourceDir = testing_support::builtResources();
  c.documentsDir = documents;
  c.screenWidth = s.screenWidth;
  c.screenHeight = s.screenHeight;
  c.epoch = s.epoch;
  c.captureTrace = true;
  c.system.platformName = s.platform;
  c.system.model = s.model;
  c.system.environment = s.environment;
  c.system.country = s.country;
  engine = engine::makeEngine(c);
  zintara::AppOptions o;
  o.version.appStore = s.store;
  if (s.bundleID) o.version.bundleID = *s.bundleID;
  if (s.vantleID) o.version.vantleID = *s.vantleID;
  o.promoServer = s.promoServer;
  app = std::make_unique<zintara::App>(*engine, o);
}

AppRun::~AppRun() {
  app.reset();
  engine.reset();
}

std::vector<engine::Trace::Fields> AppRun::events(const std::string& ev) const {
  std::vector<engine::Trace::Fields> out;
  for (const auto& e : engine->trace().events())
    if (e["ev"] == ev) out.push_back(e);
  return out;
}

double AppRun::firstTime(const std::string& ev) const {
  for (const auto& e : engine->trace().events())
    if (e["ev"] == ev) return e["t"].get<double>();
  return -1;
}

}  // namespace app_testing

#include "kit_server.hpp"

namespace app_testing {

std::string kitDocument(const std::string& store, const std::string& filesJson, const std::string& promoJson) {
  return "{\"" + store + "\": {\"files\": " + filesJson +
         R"(, "links": {"rateThisAppURL": "https://www.example.com/rate", "privacyPolicy": "https://www.example.com/privacy"}, "mainmenuPromo": )" +
         promoJson + R"(, "testGroups": {"groupA": -1, "groupB": 0.25}}})";
}

}  // namespace app_testing
