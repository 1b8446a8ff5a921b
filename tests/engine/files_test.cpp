// Files: atomic replacement, paths that stay inside their folder, JSON without exceptions.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/engine.hpp"
#include "engine/json.hpp"
#include "test_support.hpp"

using namespace engine;
using testing_support::makeTestEngine;
using testing_support::readText;
using testing_support::writeText;

namespace {

TEST(Files, AtomicReplaceKeepsTheOldFileWhenAWriteFailsHalfway) {
  testing_support::TempDir dir;
  const auto file = dir / "savedData.txt";
  ASSERT_TRUE(writeFileAtomically(file, R"({"appOpenNum":1})"));
  // The fault makes the next write fail partway. New content must therefore not go straight into
  // the target, or the old text would already be damaged.
  WriteFault fault{5};
  EXPECT_FALSE(writeFileAtomically(file, R"({"appOpenNum":2,"enableMusic":false})", &fault));
  EXPECT_EQ(readText(file), R"({"appOpenNum":1})");
  // No temporary file is left behind.
  int entries = 0;
  // Each regular file counts as 1, so a leftover temporary file would make the total 2.
  for (auto& p : std::filesystem::directory_iterator(dir.path())) entries += p.is_regular_file();
  EXPECT_EQ(entries, 1);
  // A failed write must not get in the way of a later one.
  ASSERT_TRUE(writeFileAtomically(file, "second"));
  EXPECT_EQ(readText(file), "second");
}

TEST(Files, WritesAreTracedAndAnUnwritableFolderIsReported) {
  auto t = makeTestEngine();
  EXPECT_TRUE(t->engine->files().write("savedData.txt", "{}"));
  ASSERT_FALSE(t->engine->trace().events().empty());
  // The trace time is 0 because the engine has not been advanced.
  EXPECT_EQ(t->engine->trace().events().back().dump(), R"({"t":0,"ev":"save","file":"savedData.txt"})");
  if (geteuid() != 0) {  // root writes anywhere
    // Mode 0500 takes away the right to create or rename entries in the folder, which an atomic
    // replacement needs. The checks do not abort the test, so the mode is restored below even if
    // one fails.
    chmod(t->documents.path().c_str(), 0500);
    EXPECT_FALSE(t->engine->files().write("savedData.txt", "new"));
    chmod(t->documents.path().c_str(), 0700);
    EXPECT_EQ(readText(t->documents / "savedData.txt"), "{}");
  }
  EXPECT_FALSE(t->engine->files().write("../outside.txt", "x"));
  EXPECT_FALSE(std::filesystem::exists(t->documents.path().parent_path() / "outside.txt"));
}

TEST(Files, NamesNeverLeadOutsideTheirFolder) {
  auto t = makeTestEngine();
  writeText(t->resources / "Images/a.png", "x");
  Files& f = t->engine->files();
  EXPECT_TRUE(f.pathFor("Images/a.png", BaseDir::resource));
  // Dots are judged by where the whole path ends up, so going up and back down is accepted.
  EXPECT_TRUE(f.pathFor("Images/../Images/a.png", BaseDir::resource));
  // The empty name and "." name the folder itself, not something in it.
  for (const char* bad : {"../x", "/etc/passwd", "Images/../../x", "", "."})
    EXPECT_FALSE(f.pathFor(bad, BaseDir::documents)) << bad;
  EXPECT_TRUE(f.readText("Images/a.png", BaseDir::resource));
  EXPECT_FALSE(f.readText("missing.txt", BaseDir::documents));
}

TEST(Files, PlainBaseNames) {
  for (const char* ok : {"banner.png", "banner@2x.png", "a-b_c.1.txt"}) EXPECT_TRUE(isPlainBaseName(ok)) << ok;
  for (const char* bad : {"", ".hidden", "../x", "a/b", "a\\b", "x y", "%2e%2e", "caf\xc3\xa9"})
    EXPECT_FALSE(isPlainBaseName(bad)) << bad;
  // Each letter is fine by itself, so it is the length that is refused.
  EXPECT_FALSE(isPlainBaseName(std::string(101, 'a')));
}

TEST(Json, DecodesWithoutExceptionsAndEncodesAnything) {
  EXPECT_TRUE(decodeJson(R"({"a":[1,2,{"b":true}]})"));
  for (const char* bad : {"", "{", "{\"a\":1", "nul", "[1,]", "\xff\xfe"}) EXPECT_FALSE(decodeJson(bad)) << bad;
  // JSON text must be UTF-8. The stray byte becomes the replacement character U+FFFD, written EF
  // BF BD, and encoding does not fail.
  EXPECT_EQ(encodeJson(Json{{"s", std::string("bad \xff utf8")}}), "{\"s\":\"bad \xEF\xBF\xBD utf8\"}");
  std::string deep(100000, '[');
  // Nesting this deep must come back as a plain failure and not exhaust the stack.
  EXPECT_FALSE(decodeJson(deep));
}

}  // namespace
