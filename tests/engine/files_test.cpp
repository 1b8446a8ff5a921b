// Files: atomic replacement, paths that stay inside their folder, JSON without exceptions.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <thread>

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

// A window hands its writes to a worker, so that syncing them never stalls a frame: the event
// thread goes on at once, sees what it wrote, and everything reaches the disk in order.
TEST(Files, WritesBehindReturnAtOnceReadBackTheirTextAndReachTheDiskInOrder) {
  testing_support::TempDir res, docs;
  Files f(res.path(), docs.path());
  ASSERT_TRUE(f.write("savedData.txt", "old"));
  EXPECT_EQ(readText(docs / "savedData.txt"), "old") << "without the worker (headless runs, tests) a write is on disk when it returns";
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  int written = 0;
  f.setWriteBehind(true, [&] {
    released.wait();
    ++written;
  });
  // The worker is held: a write that waited for the disk would not come back.
  auto first = std::async(std::launch::async, [&] { return f.write("savedData.txt", "new"); });
  const bool returned = first.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "write() waited for the disk";
  if (!returned) release.set_value();
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(f.write("savedData.txt", "newer"));
  EXPECT_TRUE(f.write("vantleSettings.txt", "{}"));
  EXPECT_FALSE(f.write("../outside.txt", "x"));
  EXPECT_EQ(f.readText("savedData.txt", BaseDir::documents), "newer");
  EXPECT_TRUE(f.exists("vantleSettings.txt", BaseDir::documents));
  EXPECT_FALSE(f.readText("vantleSettings.txt", BaseDir::documents, 1)) << "past the limit, as from the disk";
  if (returned) {
    EXPECT_EQ(readText(docs / "savedData.txt"), "old");
    EXPECT_FALSE(std::filesystem::exists(docs / "vantleSettings.txt"));
    release.set_value();
  }
  f.flush();
  EXPECT_EQ(readText(docs / "savedData.txt"), "newer");
  EXPECT_EQ(readText(docs / "vantleSettings.txt"), "{}");
  EXPECT_GE(written, 2);
  // A rename waits for the write before it.
  EXPECT_TRUE(f.write("banner.png", "picture"));
  EXPECT_TRUE(f.rename("banner.png", "banner@2x.png"));
  EXPECT_EQ(readText(docs / "banner@2x.png"), "picture");
  EXPECT_FALSE(f.exists("banner.png", BaseDir::documents));
  // Switched off, every write handed over is on disk.
  EXPECT_TRUE(f.write("savedData.txt", "last"));
  f.setWriteBehind(false);
  EXPECT_EQ(readText(docs / "savedData.txt"), "last");
  // No temporary file is left behind.
  std::set<std::string> left;
  for (auto& p : std::filesystem::directory_iterator(docs.path())) left.insert(p.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"savedData.txt", "vantleSettings.txt", "banner@2x.png"}));
}

// The game can be killed at any moment, also while its worker is writing a save: each file is
// then as it was before a write or as a whole write made it, never part of one, and never older
// than what was on disk before. Rounds kill the writing process at different points of a write.
TEST(Files, AGameKilledWhileItWritesBehindLeavesTheOldFileOrANewOneNeverATornOne) {
  testing_support::TempDir res, docs;
  const std::size_t body = 256 * 1024;
  auto version = [&](int i) { return std::string(body, static_cast<char>('a' + i % 26)) + std::to_string(i); };
  ASSERT_TRUE(writeFileAtomically(docs / "savedData.txt", version(0)));
  int onDisk = 0;
  std::set<int> seen;
  for (int round = 1; round <= 16; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Writes as fast as it can; tells the test when its worker starts the round's write.
      ::close(ready[0]);
      Files f(res.path(), docs.path());
      int started = 0;
      f.setWriteBehind(true, [&] {
        if (++started == 1 + round % 4) (void)!::write(ready[1], "k", 1);
      });
      for (int i = round * 1000;; ++i) f.write("savedData.txt", version(i));
    }
    ::close(ready[1]);
    char c = 0;
    const bool signalled = ::read(ready[0], &c, 1) == 1;
    // Not a measure of time: it moves the kill through the write (data, sync, rename).
    std::this_thread::sleep_for(std::chrono::microseconds(round * 173 % 1600));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(signalled) << "round " << round << ": the writer never started";
    const std::string text = readText(docs / "savedData.txt");
    ASSERT_GT(text.size(), body) << "round " << round << ": torn";
    const int i = std::stoi(text.substr(body));
    EXPECT_EQ(text, version(i)) << "round " << round << ": torn";
    EXPECT_TRUE(i == onDisk || (i >= round * 1000 && i < round * 1000 + 1000000)) << "round " << round << ": " << i;
    seen.insert(i == onDisk ? 0 : 1);
    onDisk = i;
  }
  // A later start removes what a killed write left behind.
  Files after(res.path(), docs.path());
  after.removeStaleTemporaries();
  std::set<std::string> left;
  for (auto& p : std::filesystem::directory_iterator(docs.path())) left.insert(p.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"savedData.txt"});
  EXPECT_EQ(seen.count(1), 1u) << "no round's write reached the disk: the kills tested nothing";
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
  EXPECT_EQ(encodeJson(Json{{"s", std::string("bad \xff utf8")}}), "{\"s\":\"bad \xEF\xBF\xBD utf8\"}");
}

std::string nested(int depth, const std::string& inner = "1") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += i % 2 ? "[" : "{\"k\":";
  s += inner;
  for (int i = depth - 1; i >= 0; --i) s += i % 2 ? "]" : "}";
  return s;
}

TEST(Json, DocumentsPastTheNestingOrSizeLimitAreRefusedBeforeTheyAreBuilt) {
  struct Case {
    std::string name, text;
    JsonFault fault;  // none: decodes
  };
  const std::string big = "\"" + std::string((8u << 20) - 2, 'a') + "\"";  // exactly 8 MiB
  const std::vector<Case> cases = {
      {"64 levels", nested(64), JsonFault::none},
      {"65 levels", nested(65), JsonFault::tooDeep},
      {"an array nested 100,000 deep", std::string(100000, '[') + std::string(100000, ']'), JsonFault::tooDeep},
      {"deep inside a valid record", R"({"enableSounds":true,"x":)" + nested(90000) + "}", JsonFault::tooDeep},
      {"brackets inside strings do not count", "[\"" + std::string(200, '[') + "\\\"[{\"]", JsonFault::none},
      {"an escaped quote does not end a string", "[\"\\\"" + std::string(100, '{') + "\"]", JsonFault::none},
      {"exactly 8 MiB", big, JsonFault::none},
      {"one byte more", big + " ", JsonFault::tooLarge},
      {"unbalanced closers do not hide depth", "]]]]" + nested(70), JsonFault::tooDeep},
  };
  for (const Case& c : cases) {
    JsonFault fault = JsonFault::malformed;
    auto j = decodeJson(c.text, &fault);
    EXPECT_EQ(fault, c.fault) << c.name;
    EXPECT_EQ(j.has_value(), c.fault == JsonFault::none) << c.name;
    if (j) {
      EXPECT_FALSE(encodeJson(*j).empty()) << c.name;  // a decoded document can be written
    }
  }
  EXPECT_EQ(jsonNestingDepth("1"), 0);
  EXPECT_EQ(jsonNestingDepth(nested(10)), 10);
  EXPECT_EQ(describe(JsonFault::tooDeep), "nested deeper than 64 levels");
  EXPECT_EQ(describe(JsonFault::tooLarge), "larger than 8 MiB");
}

TEST(Files, OnlyRegularFilesAreReadAndNeverPastTheLimit) {
  auto t = makeTestEngine();
  Files& f = t->engine->files();
  const auto docs = t->documents.path();
  writeText(docs / "small.txt", "0123456789abcdef");  // 16 bytes
  EXPECT_EQ(f.readText("small.txt", BaseDir::documents, 16), "0123456789abcdef");
  EXPECT_FALSE(f.readText("small.txt", BaseDir::documents, 15));
  // A sparse file larger than the default limit is refused without reading it.
  {
    std::ofstream(docs / "huge.txt").close();
    std::filesystem::resize_file(docs / "huge.txt", (8u << 20) + 1);
  }
  EXPECT_FALSE(f.readText("huge.txt", BaseDir::documents));
  std::filesystem::resize_file(docs / "huge.txt", 8u << 20);
  EXPECT_EQ(f.readText("huge.txt", BaseDir::documents)->size(), 8u << 20);

  std::filesystem::create_symlink("/dev/zero", docs / "zero.txt");  // would read for ever
  std::filesystem::create_symlink("/dev/null", docs / "null.txt");
  std::filesystem::create_directory(docs / "folder.txt");
  std::filesystem::create_symlink(docs / "small.txt", docs / "link.txt");  // a link to a file is fine
  ASSERT_EQ(mkfifo((docs / "fifo.txt").c_str(), 0600), 0);
  // Read on another thread: a reader that blocks on the FIFO is freed by a writer after a
  // while, so a fault shows as a failure rather than a hung test.
  auto reading = std::async(std::launch::async, [&] { return f.readText("fifo.txt", BaseDir::documents); });
  if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "reading a FIFO blocked";
    const int w = open((docs / "fifo.txt").c_str(), O_WRONLY | O_NONBLOCK);
    if (w >= 0) close(w);
  }
  EXPECT_FALSE(reading.get());
  for (const char* name : {"zero.txt", "null.txt", "folder.txt", "missing.txt"})
    EXPECT_FALSE(f.readText(name, BaseDir::documents)) << name;
  EXPECT_EQ(f.readText("link.txt", BaseDir::documents), "0123456789abcdef");
}

TEST(Files, StaleTemporaryFilesOfInterruptedWritesAreRemovedAtStartAndNothingElse) {
  testing_support::TempDir docs;
  const std::string saveTemp = temporaryFileName("savedData.txt", TemporaryKind::write);
  const std::string kitTemp = temporaryFileName("vantleSettings.txt", TemporaryKind::write);
  const std::string download = temporaryFileName("banner@2x.png", TemporaryKind::download);
  for (const std::string& n : {saveTemp, kitTemp, download}) {
    EXPECT_TRUE(isTemporaryFileName(n)) << n;
    writeText(docs / n, std::string(1000, 'x'));
  }
  EXPECT_EQ(saveTemp.rfind(".savedData.txt.tmp-", 0), 0u);
  EXPECT_EQ(download.rfind(".banner@2x.png.part-", 0), 0u);
  const std::vector<std::string> kept = {"savedData.txt", "banner.png", ".hidden", "notes.tmp-1", ".x.tmp-",
                                         ".x.tmp-12a", ".tmp-5", "..tmp-5", ".x.part-1.png"};
  for (const auto& n : kept) {
    EXPECT_FALSE(isTemporaryFileName(n)) << n;
    writeText(docs / n, "keep");
  }
  // Of the right name, but not a file of ours: a folder and a link are left alone.
  std::filesystem::create_directory(docs / ".folder.tmp-5");
  std::filesystem::create_symlink(docs / "banner.png", docs / ".link.tmp-3");

  EngineConfig c;
  c.resourceDir = docs.path();
  c.documentsDir = docs.path();
  Engine e(c);
  std::set<std::string> left;
  for (auto& p : std::filesystem::directory_iterator(docs.path())) left.insert(p.path().filename().string());
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert({".folder.tmp-5", ".link.tmp-3"});
  EXPECT_EQ(left, expected);
  EXPECT_EQ(readText(docs / "banner.png"), "keep");
}

}  // namespace
