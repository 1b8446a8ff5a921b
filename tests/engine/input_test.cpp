// Key and named-event dispatch.

#include <gtest/gtest.h>

#include "engine/engine.hpp"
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
  in.addKeyListener("renamer", [&](KeyEvent& e) {
    seen.push_back("renamer:" + e.keyName);
    if (e.keyName == "buttonZ") e.keyName = "space";
    return false;
  });
  in.addKeyListener("claimer", [&](KeyEvent& e) {
    seen.push_back("claimer:" + e.keyName);
    return e.keyName == "space";
  });
  in.addKeyListener("last", [&](KeyEvent& e) {
    seen.push_back("last:" + e.keyName);
    return false;
  });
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
    in.removeKeyListener("first");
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
  got.clear();
  in.post(e);
  EXPECT_TRUE(got.empty());
}

TEST(Mouse, ListenersGetContentPositionsAndClickCounts) {
  auto t = makeTestEngine();
  std::vector<int> clicks;
  t->engine->input().addMouseListener("m", [&](MouseEvent& e) {
    clicks.push_back(e.clickCount);
    return false;
  });
  MouseEvent move{.x = 10, .y = 20};
  MouseEvent click{.x = 10, .y = 20, .clickCount = 1};
  t->engine->input().mouse(move);
  t->engine->input().mouse(click);
  EXPECT_EQ(clicks, (std::vector<int>{0, 1}));
}

}  // namespace
