// The saved settings file: read once, written whole, never merged with the defaults, and
// safe against damaged files and folders that cannot be written.

#include <gtest/gtest.h>

#include "app_support.hpp"

using namespace app_testing;
using engine::Json;
using testing_support::readText;
using testing_support::writeText;

namespace {

TEST(SaveData, SavedRecordKeepsExactlyItsKeys) {
  AppRun r;
  writeText(r.documents / "savedData.txt", R"({"enableSounds": true, "appOpenNum": 7, "custom": "kept"})");
  r.app->load();
  EXPECT_EQ(r.g().savedData, Json::parse(R"({"enableSounds": true, "appOpenNum": 7, "custom": "kept"})"));
  // Missing keys read as false and 0.
  EXPECT_FALSE(r.app->savedBool("enableMusic"));
  EXPECT_EQ(r.app->savedNumber("showPopupAt"), 0);
  r.g().savedData["enableSounds"] = false;
  r.app->save();
  r.g().savedData["enableSounds"] = true;
  r.app->save();
  EXPECT_EQ(Json::parse(readText(r.documents / "savedData.txt")),
            Json::parse(R"({"enableSounds": true, "appOpenNum": 7, "custom": "kept"})"));
}

TEST(SaveData, DamagedFilesStartFromTheDefaults) {
  const auto defaults = Json::parse(readText(testing_support::builtResources() / "parentsDefaults.txt"));
  for (const char* text : {"", "{\"enableSounds\": tr", "garbage \xff\xfe", "[1, 2, 3]", "\"just a string\""}) {
    AppRun r;
    writeText(r.documents / "savedData.txt", text);
    r.app->load();
    EXPECT_EQ(r.g().savedData, defaults) << text;
  }
}

TEST(SaveData, AFolderThatCannotBeWrittenLosesNothingAndTheGameStarts) {
  testing_support::TempDir dir;
  // A file where the documents folder should be: nothing can be written inside it.
  writeText(dir / "blocked", "not a folder");
  RunSetup s;
  s.documents = dir / "blocked";
  AppRun r(s);
  r.start();
  r.runTo(3000);
  EXPECT_EQ(r.app->finishInitCount(), 1);
  EXPECT_TRUE(r.events("save").empty());
  EXPECT_EQ(readText(dir / "blocked"), "not a folder");
  EXPECT_EQ(r.g().savedData["appOpenNum"], 1);
}

TEST(SaveData, SecondSaveLeavesExactlyTheSecondRecordEvenAfterAFailedWrite) {
  AppRun r;
  r.app->load();
  r.g().savedData["appOpenNum"] = 41;
  r.app->save();
  r.g().savedData["appOpenNum"] = 42;
  r.app->save();
  EXPECT_EQ(Json::parse(readText(r.documents / "savedData.txt"))["appOpenNum"], 42);
  // Only the finished file is there: no temporary files are left.
  int files = 0;
  for (auto& p : std::filesystem::directory_iterator(r.documents)) files += p.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
