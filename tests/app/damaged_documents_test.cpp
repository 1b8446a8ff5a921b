// Documents a damaged disk or a hostile promotion server can hand the game: nested too deep,
// too large, not a file at all. Each case must start the game as a first start would, keep
// the saved settings writable, and leave the promotion kit on a copy it can use.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <functional>
#include <set>

#include "app_support.hpp"
#include "kit_server.hpp"

using namespace app_testing;
using engine::Json;
using testing_support::readText;
using testing_support::writeText;
namespace fs = std::filesystem;

namespace {

constexpr const char* kStore = "Google Play";
// The built-in promotion settings' rate link, which tells that the built-in copy is in use.
constexpr const char* kBuiltInRateLink = "https://www.example.com/quorvel/zintara-colors-shapes/rate/google-play";

std::string deepArray(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A valid document (it would otherwise be used) carrying a deep array in its store entry.
std::string kitDocumentWithDeepArray(int depth) {
  Json doc = Json::parse(kitDocument(kStore));
  std::string text = doc.dump();
  const std::string entry = "{\"deep\":" + deepArray(depth) + ",";
  text.replace(text.find('{', text.find(kStore)), 1, entry);
  return text;
}

struct Case {
  std::string name;
  // Prepares the documents folder, the copy of the resources and the server.
  std::function<void(const fs::path& documents, testing_support::ResourceCopy& resources, KitServer& server)> setUp;
  bool kitSettings = true;  // the kit ends up with the built-in settings (else none at all)
};

const std::vector<Case> kCases = {
    {"savedData.txt nested 90,000 deep",
     [](auto& docs, auto&, auto&) {
       writeText(docs / "savedData.txt", R"({"enableSounds":true,"appOpenNum":4,"deep":)" + deepArray(90000) + "}");
     }},
    {"savedData.txt of 9 MiB",
     [](auto& docs, auto&, auto&) {
       writeText(docs / "savedData.txt", R"({"appOpenNum":4,"pad":")" + std::string(9u << 20, 'x') + "\"}");
     }},
    {"savedData.txt is a FIFO",
     [](auto& docs, auto&, auto&) { ASSERT_EQ(mkfifo((docs / "savedData.txt").c_str(), 0600), 0); }},
    {"savedData.txt links to /dev/zero",
     [](auto& docs, auto&, auto&) { fs::create_symlink("/dev/zero", docs / "savedData.txt"); }},
    {"parentsDefaults.txt nested 100,000 deep",
     [](auto&, auto& res, auto&) { res.replace("parentsDefaults.txt", "{\"deep\":" + deepArray(100000) + "}"); }},
    {"vantleSettings.txt nested 100,000 deep",
     [](auto& docs, auto&, auto&) { writeText(docs / "vantleSettings.txt", kitDocumentWithDeepArray(100000)); }},
    {"vantleDefaults.txt nested 100,000 deep",
     [](auto&, auto& res, auto&) { res.replace("vantleDefaults.txt", kitDocumentWithDeepArray(100000)); },
     /*kitSettings=*/false},
    {"the server answers an array nested 100,000 deep",
     [](auto&, auto&, auto& server) { server.settingsBody = deepArray(100000); }},
    {"the server answers a document with an array nested 100,000 deep",
     [](auto&, auto&, auto& server) { server.settingsBody = kitDocumentWithDeepArray(100000); }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DamagedDocument : public testing::TestWithParam<Case> {};

TEST_P(DamagedDocument, StartsLikeAFirstStartAndKeepsTheGameSaving) {
  const Case& c = GetParam();
  KitServer server;
  testing_support::ResourceCopy resources;
  testing_support::TempDir folder;
  const fs::path docs = folder / "documents";
  fs::create_directories(docs);
  c.setUp(docs, resources, server);
  RunSetup s;
  s.documents = docs;
  s.resources = resources.path();
  s.promoServer = server.address();
  AppRun r(s);
  r.start();
  r.runTo(4000);

  EXPECT_EQ(r.app->finishInitCount(), 1);
  // The first title of a first start opens the promotion window.
  EXPECT_EQ(r.g().currentState.get(), "PromoMenu");
  // The start was counted from zero and saved: the damaged record is gone for good.
  const auto saved = engine::decodeJson(readText(docs / "savedData.txt"));
  ASSERT_TRUE(saved && saved->is_object());
  EXPECT_EQ((*saved)["appOpenNum"], 1);
  EXPECT_EQ(r.g().savedData["appOpenNum"], 1);
  EXPECT_TRUE(saved->contains("enableSounds"));

  if (c.kitSettings) {
    ASSERT_TRUE(r.app->vantle.settings);
    EXPECT_EQ((*r.app->vantle.settings)["links"]["rateThisAppURL"], kBuiltInRateLink);
    // The saved copy is the built-in one, never the deep document.
    const auto copy = engine::decodeJson(readText(docs / "vantleSettings.txt"));
    ASSERT_TRUE(copy);
    EXPECT_EQ((*copy)[kStore]["links"]["rateThisAppURL"], kBuiltInRateLink);
  } else {
    EXPECT_FALSE(r.app->vantle.settings);
    EXPECT_FALSE(fs::exists(docs / "vantleSettings.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDocument, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

TEST(DamagedDocuments, ASavedSettingsFolderIsLeftAloneAndTheGameStarts) {
  AppRun r;
  fs::create_directories(r.documents / "savedData.txt" / "inside");
  writeText(r.documents / "savedData.txt" / "inside" / "keep.txt", "kept");
  r.start();
  r.runTo(4000);
  EXPECT_EQ(r.app->finishInitCount(), 1);
  EXPECT_EQ(r.g().savedData["appOpenNum"], 1);
  EXPECT_TRUE(r.events("save").size() >= 1);  // the kit's copy; the settings cannot replace a folder
  EXPECT_EQ(readText(r.documents / "savedData.txt" / "inside" / "keep.txt"), "kept");
}

TEST(DamagedDocuments, TemporaryFilesOfAKilledSaveAreGoneAtTheNextStart) {
  testing_support::TempDir docs;
  writeText(docs / ".savedData.txt.tmp-123456", std::string(4u << 20, '{'));
  writeText(docs / ".vantleSettings.txt.tmp-77", "{\"Google");
  writeText(docs / ".banner@2x.png.part-5", "half a picture");
  writeText(docs / "banner.png", "a finished download");
  RunSetup s;
  s.documents = docs.path();
  AppRun r(s);
  r.start();
  r.runTo(3000);
  std::set<std::string> names;
  for (auto& p : fs::directory_iterator(docs.path())) names.insert(p.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"banner.png", "savedData.txt", "vantleSettings.txt"}));
  EXPECT_EQ(readText(docs / "banner.png"), "a finished download");
}

}  // namespace
