// Key and named-event dispatch.

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/keys.hpp"
#include "test_support.hpp"

using namespace engine;
using testing_support::makeTestEngine;

namespace {

// A claim keeps the system from acting on a key, not the app's later listeners from hearing it:
// a key module maps and claims a key, and the handlers after it on the same events act on it.
TEST(Keys, ListenersInOrderMayRenameAndClaim) {
  auto t = makeTestEngine();
  Input& in = t->engine->input();
  std::vector<std::string> seen;
  // The event is passed by reference, so the new name is what the later listeners see.
  in.addKeyListener("renamer", [&](KeyEvent& e) {
    seen.push_back("renamer:" + e.keyName);
    if (e.keyName == "buttonZ") e.keyName = "space";
    return false;
  });
  // It claims only "space", so the first key comes back claimed only because the renamer ran
  // before it. The key "a" passes all three unclaimed.
  in.addKeyListener("claimer", [&](KeyEvent& e) {
    seen.push_back("claimer:" + e.keyName);
    return e.keyName == "space";
  });
  in.addKeyListener("last", [&](KeyEvent& e) {
    seen.push_back("last:" + e.keyName);
    return false;
  });
  // Listener names are unique: a second one under the same name is refused and the first stays,
  // which is why "claimer" is still recorded below.
  EXPECT_FALSE(in.addKeyListener("claimer", [&](KeyEvent&) { return false; }));  // already there

  KeyEvent z{.keyName = "buttonZ"};
  EXPECT_TRUE(in.key(z));
  KeyEvent a{.keyName = "a"};
  EXPECT_FALSE(in.key(a));
  EXPECT_EQ(seen, (std::vector<std::string>{"renamer:buttonZ", "claimer:space", "last:space", "renamer:a", "claimer:a",
                                            "last:a"}));
}

TEST(Keys, ListenerRemovedDuringADispatchGetsNoFurtherCall) {
  auto t = makeTestEngine();
  Input& in = t->engine->input();
  std::vector<std::string> seen;
  in.addKeyListener("first", [&](KeyEvent&) {
    seen.push_back("first");
    in.removeKeyListener("second");
    // The listener removes itself and then goes on using its captures, so the dispatch must keep
    // the function alive until it returns.
    in.removeKeyListener("first");
    // A listener added during a dispatch waits for the next event. The first key therefore records
    // only "first", and the second only "late".
    in.addKeyListener("late", [&](KeyEvent&) {
      seen.push_back("late");
      return false;
    });
    return false;
  });
  in.addKeyListener("second", [&](KeyEvent&) {
    seen.push_back("second");
    return false;
  });
  KeyEvent k{.keyName = "up"};
  in.key(k);
  in.key(k);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "late"}));
}

TEST(NamedEvents, DispatchedAtOnceBeforePostReturns) {
  auto t = makeTestEngine();
  Input& in = t->engine->input();
  std::string got;
  // A listener is filed under an event name and its own name, and removing it takes both.
  in.addEventListener("onFTVKey", "track", [&](KeyEvent& e) {
    got = e.keyName + "/" + e.phase;
    return true;
  });
  KeyEvent e{.name = "onFTVKey", .keyName = "select", .nativeKeyCode = 23, .phase = "began"};
  EXPECT_TRUE(in.post(e));
  EXPECT_EQ(got, "select/began");
  KeyEvent other{.name = "somethingElse"};
  EXPECT_FALSE(in.post(other));
  EXPECT_TRUE(in.removeEventListener("onFTVKey", "track"));
  // Cleared so that text left from the first post cannot pass for a new call.
  got.clear();
  in.post(e);
  EXPECT_TRUE(got.empty());
}

TEST(Keys, NativeCodesFollowTheSystemTheGameRunsOn) {
  // Zero stands for a key without a code on that system, but macOS also uses 0 for the letter A,
  // so there a result of 0 does not by itself mean unknown.
  struct Case {
    const char* key;
    int windows, mac, android;
  };
  // Windows virtual keys, macOS virtual key codes, Android key codes (remotes, game pads).
  const Case cases[] = {{"up", 38, 126, 19},   {"left", 37, 123, 21}, {"right", 39, 124, 22}, {"down", 40, 125, 20},
                        {"s", 83, 1, 47},      {"b", 66, 11, 30},     {"m", 77, 46, 41},      {"a", 65, 0, 29},
                        {"enter", 13, 36, 66}, {"space", 32, 49, 62}, {"back", 166, 0, 4},    {"select", 0, 0, 23},
                        {"buttonA", 0, 0, 96}, {"buttonB", 0, 0, 97}, {"menu", 93, 110, 82},  {"5", 53, 23, 12},
                        {"noSuchKey", 0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(engine::nativeKeyCode(c.key, "Win"), c.windows) << c.key;
    EXPECT_EQ(engine::nativeKeyCode(c.key, "Mac OS X"), c.mac) << c.key;
    EXPECT_EQ(engine::nativeKeyCode(c.key, "Android"), c.android) << c.key;
    // Linux shares the Android numbers, so a change to one column affects both.
    EXPECT_EQ(engine::nativeKeyCode(c.key, "Linux"), c.android) << c.key;
  }
}

TEST(Mouse, ListenersGetContentPositionsAndClickCounts) {
  auto t = makeTestEngine();
  std::vector<int> clicks;
  t->engine->input().addMouseListener("m", [&](MouseEvent& e) {
    clicks.push_back(e.clickCount);
    return false;
  });
  // The click count is left at its default of 0, which is how a listener tells a move from a
  // click.
  MouseEvent move{.x = 10, .y = 20};
  MouseEvent click{.x = 10, .y = 20, .clickCount = 1};
  t->engine->input().mouse(move);
  t->engine->input().mouse(click);
  EXPECT_EQ(clicks, (std::vector<int>{0, 1}));
}

}  // namespace
