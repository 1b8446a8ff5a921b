// The remote key module (native codes to key names, posted again as "onFTVKey") and the
// simulator's key renamer.

#include <gtest/gtest.h>

#include "app_support.hpp"

using namespace app_testing;

namespace {

// A setup that loads the remote module, where the platform picks the code table. With the default
// environment the simulator's key renamer runs too, so raw names may change on the way, but the
// mapping goes by code.
RunSetup tvBuild(const char* platform, const char* environment = "simulator") {
  RunSetup s;
  s.store = "Amazon FTV";
  s.model = "AFTMM";
  s.platform = platform;
  s.environment = environment;
  return s;
}

// A raw key event as the system delivers it; returns whether a listener claimed it.
bool rawKey(AppRun& r, const std::string& name, int code, const std::string& phase = "down") {
  engine::KeyEvent k;
  k.keyName = name;
  k.nativeKeyCode = code;
  k.phase = phase;
  return r.engine->input().key(k);
}

// Collects what reaches the "onFTVKey" listeners.
struct Posted {
  // Holds copies of the events, so they can be examined after the dispatch has ended.
  std::vector<engine::KeyEvent> events;
  explicit Posted(AppRun& r) {
    // The listener keeps a pointer to this object, so a Posted must stay where it was built for as
    // long as keys are sent. It returns false to claim nothing, which leaves the result of rawKey
    // to the app's own listeners.
    r.engine->input().addEventListener("onFTVKey", "probe", [this](engine::KeyEvent& k) {
      events.push_back(k);
      return false;
    });
  }
};

struct CodeCase {
  int code;
  const char* name;  // empty: not in the table
};

// Checks one platform's table in a single run. A mapped code must be claimed and posted exactly
// once; an unmapped one must be left unclaimed and post nothing.
void expectTable(const char* platform, const std::vector<CodeCase>& cases) {
  AppRun r(tvBuild(platform));
  r.start();
  // Past the first 100 ms, during which keys are not mapped yet.
  r.runTo(200);
  ASSERT_TRUE(r.g().morvEasyFTV) << platform;
  Posted posted(r);
  for (const auto& c : cases) {
    posted.events.clear();
    // The name is a dummy, so a right answer can only come from the native code.
    const bool claimed = rawKey(r, "whatever", c.code);
    const bool mapped = *c.name != '\0';
    EXPECT_EQ(claimed, mapped) << platform << " code " << c.code;
    // Must stop the helper on a wrong count, because events[0] is read next.
    ASSERT_EQ(posted.events.size(), mapped ? 1u : 0u) << platform << " code " << c.code;
    if (mapped) {
      EXPECT_EQ(posted.events[0].keyName, c.name) << platform << " code " << c.code;
      EXPECT_EQ(posted.events[0].nativeKeyCode, c.code);
      EXPECT_EQ(posted.events[0].name, "onFTVKey");
    }
  }
}

TEST(RemoteKeys, WindowsKeyboardTable) {
  // Codes mean different things on each platform: 82 is mediaRewind here but menu on Android, and
  // 66 is back here but nothing there. A new code therefore belongs in one table only, not in a
  // shared one.
  expectTable("Win", {{38, "up"},
                      {40, "down"},
                      {37, "left"},
                      {39, "right"},
                      {83, "select"},
                      {66, "back"},
                      {77, "menu"},
                      {82, "mediaRewind"},
                      {70, "mediaFastForward"},
                      {80, "mediaPlayPause"},
                      {65, ""},   // A
                      {13, ""},   // enter
                      {175, ""},  // volume up
                      {23, ""},   // the TV's centre key means nothing here
                      {96, ""}});
}

TEST(RemoteKeys, MacKeyboardTable) {
  // Code 38, up in the Windows table, must stay unmapped here.
  expectTable("Mac OS X", {{126, "up"},
                           {125, "down"},
                           {123, "left"},
                           {124, "right"},
                           {1, "select"},
                           {11, "back"},
                           {46, "menu"},
                           {15, "mediaRewind"},
                           {3, "mediaFastForward"},
                           {35, "mediaPlayPause"},
                           {0, ""},   // A
                           {72, ""},  // volume up
                           {38, ""}});
}

TEST(RemoteKeys, TvRemoteAndGamePadTable) {
  // Two codes, 97 and 4, both give back. 66 and 83, which work on the Windows keyboard, are
  // checked to be dead here.
  expectTable("Android", {{19, "up"},
                          {20, "down"},
                          {21, "left"},
                          {22, "right"},
                          {23, "select"},
                          {97, "back"},
                          {4, "back"},
                          {82, "menu"},
                          {89, "mediaRewind"},
                          {90, "mediaFastForward"},
                          {85, "mediaPlayPause"},
                          {96, "buttonA"},
                          {99, "buttonX"},
                          {100, "buttonY"},
                          {24, ""},  // volume up
                          {25, ""},  // volume down
                          {66, ""},  // enter
                          {83, ""}});
}

TEST(RemoteKeys, PressAndReleasePostBeganThenEndedWithoutModifiers) {
  AppRun r(tvBuild("Android"));
  r.start();
  r.runTo(300);
  Posted posted(r);
  engine::KeyEvent down;
  down.keyName = "dpadLeft";
  down.nativeKeyCode = 21;
  down.phase = "down";
  // All four modifiers are set, and a descriptor too, so that the checks below prove they are
  // dropped from the posted event and were not merely empty to begin with.
  down.isShiftDown = down.isAltDown = down.isCtrlDown = down.isCommandDown = true;
  down.descriptor = "DPAD_LEFT";
  EXPECT_TRUE(r.engine->input().key(down));
  r.runTo(450);
  engine::KeyEvent up = down;
  up.phase = "up";
  EXPECT_TRUE(r.engine->input().key(up));
  ASSERT_EQ(posted.events.size(), 2u);
  const auto& began = posted.events[0];
  const auto& ended = posted.events[1];
  EXPECT_EQ(began.phase, "began");
  EXPECT_EQ(ended.phase, "ended");
  for (const auto& k : posted.events) {
    EXPECT_EQ(k.keyName, "left");
    EXPECT_EQ(k.nativeKeyCode, 21);
    EXPECT_FALSE(k.isShiftDown || k.isAltDown || k.isCtrlDown || k.isCommandDown);
    EXPECT_TRUE(k.descriptor.empty());
  }
  // The system's time stamps stay.
  EXPECT_EQ(began.time, 300);
  // Each posted event carries the time of its own raw key, so the release has 450 and not the 300
  // of the press.
  EXPECT_EQ(ended.time, 450);
  // A phase the system has no name for also ends.
  posted.events.clear();
  EXPECT_TRUE(rawKey(r, "left", 21, "cancelled"));
  ASSERT_EQ(posted.events.size(), 1u);
  EXPECT_EQ(posted.events[0].phase, "ended");
}

TEST(RemoteKeys, PostStampsOnlyEventsWithoutATime) {
  AppRun r(tvBuild("Android"));
  r.start();
  r.runTo(700);
  Posted posted(r);
  // The time is left at its default, which post takes as not given and fills from the clock, here
  // 700. The second call reuses the same fields with 123, and that value must survive.
  engine::KeyEvent fields;
  fields.keyName = "select";
  fields.phase = "began";
  r.app->post("onFTVKey", fields);
  fields.time = 123;
  r.app->post("onFTVKey", fields);
  ASSERT_EQ(posted.events.size(), 2u);  // dispatched before post returned
  EXPECT_EQ(posted.events[0].time, 700);
  EXPECT_EQ(posted.events[1].time, 123);
  EXPECT_EQ(posted.events[0].name, "onFTVKey");
}

TEST(RemoteKeys, KeysInTheFirst100msPassUnmapped) {
  AppRun r(tvBuild("Android"));
  r.start();
  Posted posted(r);
  // One millisecond either side of the 100 ms mark. The same key is unclaimed and unposted at 99,
  // then claimed and posted as back at 101; the moment of 100 itself is left open.
  r.runTo(99);
  EXPECT_FALSE(rawKey(r, "back", 4));
  EXPECT_TRUE(posted.events.empty());
  r.runTo(101);
  EXPECT_TRUE(rawKey(r, "back", 4));
  ASSERT_EQ(posted.events.size(), 1u);
  EXPECT_EQ(posted.events[0].keyName, "back");
}

TEST(RemoteKeys, LoadsInTvModeOnly) {
  struct Case {
    const char* store;
    const char* model;
    bool loaded;
  };
  // Store and model decide together. "Amazon FTV" is enough with any model tried here, plain
  // "Amazon" needs a TV model such as AFTMM, and "Google Play" accepts Nexus Player but not AFTMM.
  const Case cases[] = {{"Amazon", "AFTMM", true},
                        {"Amazon FTV", "Phone", true},
                        {"Google Play", "Nexus Player", true},
                        {"Google Play", "AFTMM", false},
                        {"Ouya", "Ouya", false},
                        {"Amazon", "KFTT", false}};
  for (const auto& c : cases) {
    RunSetup s;
    s.store = c.store;
    s.model = c.model;
    // Code 4 is back in the Android table, so whether that key is claimed shows directly whether
    // the module is loaded.
    s.platform = "Android";
    AppRun r(s);
    r.start();
    r.runTo(300);
    Posted posted(r);
    EXPECT_EQ(r.g().morvEasyFTV, c.loaded) << c.store << " / " << c.model;
    EXPECT_EQ(rawKey(r, "back", 4), c.loaded) << c.store << " / " << c.model;
    EXPECT_EQ(posted.events.size(), c.loaded ? 1u : 0u) << c.store << " / " << c.model;
  }
}

TEST(SimulatorKeys, KeyboardKeysBecomeControllerNames) {
  RunSetup s;
  // This store and model leave the remote module out, so the names seen below are the work of the
  // renamer alone.
  s.store = "Ouya";
  s.model = "Ouya";
  s.platform = "Android";
  AppRun r(s);
  r.start();
  ASSERT_TRUE(r.g().simulatorController);
  std::vector<std::string> seen;
  // The probe reads the name after the renamer has changed it in the event itself. The renamer
  // must therefore act before listeners added later, and must not claim the key, or the probe
  // would see nothing. No waiting is needed after start, unlike with the remote module.
  r.engine->input().addKeyListener("probe", [&](engine::KeyEvent& k) {
    seen.push_back(k.keyName);
    return false;
  });
  // Matching is by exact name and minds the case: "a" becomes buttonA, but "A" stays as it is. A
  // name that is already a controller name passes through unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"1", "up"},
      {"2", "down"},
      {"3", "left"},
      {"4", "right"},
      {"6", "leftShoulderButton1"},
      {"7", "leftShoulderButton2"},
      {"8", "rightShoulderButton1"},
      {"9", "rightShoulderButton2"},
      {"a", "buttonA"},
      {"b", "buttonB"},
      {"x", "buttonX"},
      {"y", "buttonY"},
      {"0", "buttonMode"},
      {"l", "leftJoyStickButton"},
      {"r", "rightJoyStickButton"},
      {"[", "buttonSelect"},
      {"]", "buttonStart"},
      // Every other key keeps its name.
      {"5", "5"},
      {"z", "z"},
      {"enter", "enter"},
      {"buttonA", "buttonA"},
      {"A", "A"},
  };
  for (const auto& [key, expected] : cases) {
    seen.clear();
    EXPECT_FALSE(rawKey(r, key, 0)) << key;  // it claims nothing
    ASSERT_EQ(seen.size(), 1u) << key;
    EXPECT_EQ(seen[0], expected) << key;
  }
}

TEST(SimulatorKeys, OnlyInTheSimulator) {
  RunSetup s;
  s.store = "Ouya";
  s.environment = "device";
  AppRun r(s);
  r.start();
  EXPECT_FALSE(r.g().simulatorController);
  // Starts empty, so finding "a" at the end proves both that the key reached the listener and that
  // its name was left alone.
  std::string seen;
  r.engine->input().addKeyListener("probe", [&](engine::KeyEvent& k) {
    seen = k.keyName;
    return false;
  });
  rawKey(r, "a", 0);
  EXPECT_EQ(seen, "a");
}

TEST(SimulatorKeys, RenamingLeavesTheRemoteNamesToTheNativeCode) {
  AppRun r(tvBuild("Android"));
  r.start();
  r.runTo(200);
  ASSERT_TRUE(r.g().simulatorController);
  Posted posted(r);
  EXPECT_TRUE(rawKey(r, "4", 19));  // renamed "right", but the code is the remote's up
  EXPECT_FALSE(rawKey(r, "a", 29));  // renamed "buttonA", but the code is unmapped
  // The renamer makes "x" into buttonX, yet code 96 stands for buttonA, and the code wins.
  EXPECT_TRUE(rawKey(r, "x", 96));
  // Three keys were sent but the unmapped one posts nothing, so the second event belongs to the
  // third key.
  ASSERT_EQ(posted.events.size(), 2u);
  EXPECT_EQ(posted.events[0].keyName, "up");
  EXPECT_EQ(posted.events[1].keyName, "buttonA");
}

}  // namespace
