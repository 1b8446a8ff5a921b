// The reserved channels: the play rule, fades, voice cues, the banks.

#include <gtest/gtest.h>

#include <string>

#include "app_support.hpp"
#include "games/channels.hpp"

using namespace app_testing;
using zintara::App;

namespace {

// An app that has finished starting, with the sounds and music switches as given.
std::unique_ptr<AppRun> started(bool sounds, bool music, const std::string& store = "Google Play") {
  RunSetup s;
  s.store = store;
  auto r = std::make_unique<AppRun>(s);
  // The switches have to be in the file before the start script runs.
  testing_support::writeText(r->documents / "savedData.txt",
                             std::string(R"({"enableSounds": )") + (sounds ? "true" : "false") +
                                 R"(, "enableMusic": )" + (music ? "true" : "false") +
                                 R"(, "enablePromo": true, "appOpenNum": 1, "showPopupAt": 0})");
  r->start();
  r->runTo(1200);
  // Drops what the start itself played, so tests see only their own sounds. Engine time is not
  // reset, which is why a test that measures times must take its own starting point.
  r->engine->trace().clear();
  return r;
}

// Gives each sound as channel and file, such as "2 Audio/zintaraDrums.mp3", in the order played.
// It takes the run alone, which sets it apart from the overload in app_testing that needs a time
// window.
std::vector<std::string> plays(const AppRun& r) {
  std::vector<std::string> out;
  for (const auto& e : r.events("play"))
    out.push_back(std::to_string(e["channel"].get<int>()) + " " + e["file"].get<std::string>());
  return out;
}

TEST(PlayRule, SoundsOffLetsOnlyTheMusicPartsThrough) {
  auto r = started(false, true);
  auto& g = r->g();
  // Channel 25 is refused while 2, 3 and 4 pass, so the expected list holds three entries for four
  // calls.
  r->app->playReservedChannel(g.thisSound, 25);
  r->app->playReservedChannel(g.zintaraDrumsSound, 2, -1);
  r->app->playReservedChannel(g.zintaraBassSound, 3);
  r->app->playReservedChannel(g.zintaraTimerSound, 4);
  EXPECT_EQ(plays(*r), (std::vector<std::string>{"2 Audio/zintaraDrums.mp3", "3 Audio/zintaraBass.mp3",
                                                 "4 Audio/zintaraTimer.mp3"}));
  // A refused play leaves its channel as it was.
  r->engine->audio().play(g.crashSound, 25);
  // The volume serves as a marker. The crash sound was started on the engine directly, past the
  // play rule, and a play that the rule let through would put the volume back to 1, so finding 0.4
  // afterwards shows that the refused call touched nothing.
  r->engine->audio().setVolume(0.4, 25);
  r->app->playReservedChannel(g.bwipSound, 25);
  EXPECT_TRUE(r->engine->audio().isChannelPlaying(25));
  EXPECT_EQ(r->engine->audio().getVolume(25), 0.4);
}

TEST(PlayRule, SoundsOnStopsWhatPlaysAndRestoresFullVolume) {
  auto r = started(true, false);
  auto& g = r->g();
  EXPECT_EQ(r->engine->audio().getVolume(1), 0);  // music off: the title music runs silently
  EXPECT_TRUE(r->engine->audio().isChannelPlaying(1));
  r->app->playReservedChannel(g.tom1Sound, 24);
  // A fade of 0 ms still works in two steps: the volume drops within the call, and the stop
  // follows as engine time moves on. That is why the channel counts as playing until the advance
  // below.
  r->app->fadeReservedChannel(24, 0);
  EXPECT_EQ(r->engine->audio().getVolume(24), 0);  // silent at once
  EXPECT_TRUE(r->engine->audio().isChannelPlaying(24));
  r->engine->advanceBy(1);
  EXPECT_FALSE(r->engine->audio().isChannelPlaying(24));  // stopped 1 ms later
  // The fade left the channel at volume 0, so this play must raise it again or the sound would run
  // unheard.
  r->app->playReservedChannel(g.tom1Sound, 24);
  EXPECT_EQ(r->engine->audio().getVolume(24), 1);
  // The stop of a fade falls on whatever plays then.
  r->app->fadeReservedChannel(24, 140);
  // The second tom starts 70 ms into the 140 ms fade. Another 80 ms brings the total to 150, past
  // the fade's end, and the pending stop ends the new sound too: starting a sound does not call
  // off an earlier fade.
  r->engine->advanceBy(70);
  r->app->playReservedChannel(g.tom2Sound, 24);
  r->engine->advanceBy(80);
  EXPECT_FALSE(r->engine->audio().isChannelPlaying(24));
}

struct CueCase {
  const char* store;  // decides soundDelay
  double stepMs;
  // The step less the store's delay, which these cases put at 0 for iTunes and Ouya and at 300 for
  // Google Play, Samsung and Amazon: 930 on Amazon gives 630, and 300 on Google Play gives 0, a
  // sound with no wait.
  double expectedMs;
};

TEST(VoiceCues, SoundSoundDelayAheadOfTheirStep) {
  const CueCase cases[] = {
      {"iTunes", 500, 500},      {"Google Play", 500, 200},  {"iTunes", 300, 300},
      {"Google Play", 300, 0},   {"Samsung", 1600, 1300},    {"Amazon", 930, 630},
      {"Ouya", 1000, 1000},
  };
  for (const auto& c : cases) {
    // The store is fixed when the app is built, so each case needs a run of its own.
    auto r = started(true, true, c.store);
    const double t0 = r->engine->getTimer();
    r->app->cueSound(c.stepMs, r->g().whatOtherSound, 13);
    // Runs well past the latest expected cue, 1300 ms, so a second, unwanted play would show up in
    // the count below.
    r->runTo(t0 + 3000);
    auto p = r->events("play");
    // Has to be an ASSERT: the lines below read p[0], which an empty list does not have.
    ASSERT_EQ(p.size(), 1u) << c.store << " " << c.stepMs;
    EXPECT_EQ(p[0]["channel"], 13);
    EXPECT_EQ(p[0]["file"], "Audio/whatOther.mp3");
    EXPECT_NEAR(p[0]["t"].get<double>() - t0, c.expectedMs, 1e-9) << c.store << " " << c.stepMs;
  }
}

TEST(Banks, LoadedInFullWithTheirFiles) {
  auto r = started(true, true);
  App& a = *r->app;
  engine::Audio& au = r->engine->audio();
  EXPECT_EQ(au.fileOf(a.colorSound(1)), "Audio/pink2.mp3");
  EXPECT_EQ(au.fileOf(a.colorAltSound(1)), "Audio/pink.mp3");
  EXPECT_EQ(au.fileOf(a.colorSound(2)), "Audio/blue.mp3");
  EXPECT_EQ(au.fileOf(a.colorAltSound(2)), "Audio/blue2.mp3");
  EXPECT_EQ(au.fileOf(a.colorSound(16)), "Audio/star2.mp3");
  EXPECT_EQ(au.fileOf(a.colorAltSound(20)), "Audio/octagon2.mp3");
  EXPECT_EQ(au.fileOf(a.itemSound(16)), "Audio/toothbrush.mp3");
  EXPECT_EQ(au.fileOf(a.itemSound(41)), "Audio/snake.mp3");
  EXPECT_EQ(au.fileOf(a.itemSound(78)), "Audio/monster.mp3");
  // Items 25 and 56 share a recording but each has a sound of its own.
  EXPECT_EQ(au.fileOf(a.itemSound(25)), au.fileOf(a.itemSound(56)));
  // Compares the handles, not the files: two items may name one file, yet each must keep a
  // separate handle.
  EXPECT_NE(a.itemSound(25), a.itemSound(56));
  EXPECT_NE(r->g().bwipSound, r->g().wrongGateSound);
  for (int n = 1; n <= 80; ++n) EXPECT_TRUE(a.itemSound(n)) << n;
  for (int code = 1; code <= 20; ++code) EXPECT_TRUE(a.colorSound(code) && a.colorAltSound(code)) << code;
  const char* const spoken[] = {"one",        "two",        "three",       "four",       "five",       "six",
                                "seven",      "eight",      "nine",        "ten",        "eleven",     "twelve",
                                "thirteen",   "fourteen",   "fifteen",     "sixteen",    "seventeen",  "eighteen",
                                "nineteen",   "twenty",     "twentyOne",   "twentyTwo",  "twentyThree", "twentyFour",
                                "twentyFive", "twentySix",  "twentySeven"};
  // The table counts from 0 and the bank from 1, so number 1 is spoken[0] and number 27 is
  // spoken[26].
  for (int n = 1; n <= 27; ++n)
    EXPECT_EQ(au.fileOf(a.numberSound(n)), std::string("Audio/") + spoken[n - 1] + ".mp3") << n;
  // The bank has a hole at 28 between recorded numbers, and 0 and 31 lie just outside its ends.
  // All three must give an empty handle, so callers can pass any of them on.
  EXPECT_FALSE(a.numberSound(28));
  EXPECT_EQ(au.fileOf(a.numberSound(29)), "Audio/twentyNine.mp3");
  EXPECT_EQ(au.fileOf(a.numberSound(30)), "Audio/thirty.mp3");
  EXPECT_FALSE(a.numberSound(31));
  EXPECT_FALSE(a.numberSound(0));
  EXPECT_EQ(au.fileOf(r->g().touchAsManySound), "Audio/touchAsMany.mp3");
  // A missing entry plays nothing.
  a.playReservedChannel(a.numberSound(28), 11);
  // Sounds are switched on in this run, so the silence comes from the empty handle and not from
  // the play rule.
  EXPECT_TRUE(plays(*r).empty());
  EXPECT_EQ(au.reservedChannels(), 31);
}

TEST(Banks, RemoteModeSaysPick) {
  RunSetup s;
  // The store is the one setting changed from the defaults, so it alone brings the other wording.
  s.store = "Ouya";
  AppRun r(s);
  r.start();
  r.runTo(1200);
  EXPECT_EQ(r.engine->audio().fileOf(r.g().touchAsManySound), "Audio/pickAsMany.mp3");
  EXPECT_EQ(r.engine->audio().fileOf(r.g().youTouchedSound), "Audio/youPicked.mp3");
}

TEST(Channels, CursorAndPopSoundsTakeThirtyAndThirtyOneInTurn) {
  // The counter belongs to the caller and is passed by reference: each call hands out its present
  // value and flips it between 30 and 31. Cursor and pop sounds therefore alternate independently,
  // and one's turn does not shift the other's.
  int cursor = 30, pop = 30;
  EXPECT_EQ(App::takeAlternateChannel(cursor), 30);
  EXPECT_EQ(App::takeAlternateChannel(cursor), 31);
  EXPECT_EQ(App::takeAlternateChannel(pop), 30);  // its own counter
  EXPECT_EQ(App::takeAlternateChannel(cursor), 30);
  int channel = 0;  // the map names every channel, 1 to 31, once and in order
  for (const auto& use : zintara::reservedChannelMap) EXPECT_EQ(use.channel, ++channel);
  EXPECT_EQ(channel, 31);
}

TEST(SystemClick, PlaysThroughTheSystemPlayerOnlyWithSoundsOn) {
  auto on = started(true, true);
  // The test loads the sound into the global itself, so the result does not depend on whether the
  // start has done so.
  on->g().clickSound = on->engine->audio().loadSound("Audio/click.mp3");
  on->app->playSystemClick();
  auto p = on->events("play");
  ASSERT_EQ(p.size(), 1u);
  // The trace marks the system player with channel 0, outside the reserved channels 1 to 31.
  EXPECT_EQ(p[0]["channel"], 0);
  EXPECT_TRUE(on->engine->audio().isEventSoundPlaying());
  on->engine->advanceBy(1000);
  EXPECT_FALSE(on->engine->audio().isEventSoundPlaying());
  auto off = started(false, true);
  // Loaded here as well, so that the missing play can only be due to the sounds switch and not to
  // an empty handle.
  off->g().clickSound = off->engine->audio().loadSound("Audio/click.mp3");
  off->app->playSystemClick();
  EXPECT_TRUE(off->events("play").empty());
}

}  // namespace
