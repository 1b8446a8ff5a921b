// The audio channel model in engine time.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine.hpp"
#include "test_support.hpp"

using namespace engine;
using testing_support::makeTestEngine;
using testing_support::writeWav;

namespace {

// Checks the audio model by moving an engine clock by hand and asking what each channel is doing
// at chosen moments. Bench owns a test engine, and its helpers create a sound file, load it and
// advance the time. A usual test makes its sounds, plays them on channels, then steps to just
// before or at an expected change. The MP3 test works without Bench and measures encoded files
// directly.
struct Bench {
  std::unique_ptr<testing_support::TestEngine> t = makeTestEngine();
  Audio& audio() { return t->engine->audio(); }
  // Takes an absolute engine time, not a step: at(499) followed by at(500) moves one millisecond.
  void at(double ms) { t->engine->advanceTo(msToMicros(ms)); }
  // The file must exist before loadSound, which gets the name relative to the resources directory.
  SoundHandle sound(const std::string& name, double seconds) {
    writeWav(t->resources / name, seconds);
    return audio().loadSound(name);
  }
};

// The last argument of play counts repeats after the first pass: 0 ends at 500 ms, 1 at 1000 ms,
// and -1 goes on until stopped.
TEST(AudioModel, FiniteSoundsEndLoopsDoNot) {
  Bench b;
  auto once = b.sound("Audio/once.wav", 0.5);
  auto twice = b.sound("Audio/twice.wav", 0.5);
  auto ever = b.sound("Audio/ever.wav", 0.5);
  ASSERT_TRUE(once && twice && ever);
  EXPECT_EQ(*b.audio().duration(once), 500'000);
  b.audio().play(once, 5, 0);
  b.audio().play(twice, 6, 1);
  b.audio().play(ever, 1, -1);
  b.at(499);
  EXPECT_TRUE(b.audio().isChannelPlaying(5));
  // The end time itself already counts as finished.
  b.at(500);
  EXPECT_FALSE(b.audio().isChannelPlaying(5));
  EXPECT_TRUE(b.audio().isChannelPlaying(6));
  b.at(1000);
  EXPECT_FALSE(b.audio().isChannelPlaying(6));
  b.at(100000);
  EXPECT_TRUE(b.audio().isChannelPlaying(1));
  b.audio().stop(1);
  EXPECT_FALSE(b.audio().isChannelPlaying(1));
}

TEST(AudioModel, FadesMoveVolumeOnlyAndSetVolumeCancelsThem) {
  Bench b;
  auto music = b.sound("Audio/m.wav", 0.2);
  b.audio().play(music, 1, -1);
  b.audio().fade(1, 0, 1000);
  b.at(500);
  // Halfway through a fade from 1 to 0, the volume is about 0.5.
  EXPECT_NEAR(b.audio().getVolume(1), 0.5, 0.02);
  b.at(1000);
  EXPECT_EQ(b.audio().getVolume(1), 0);
  EXPECT_TRUE(b.audio().isChannelPlaying(1));  // a fade never stops a channel

  b.audio().fade(1, 1, 1000);
  b.at(1250);
  b.audio().setVolume(0.3, 1);
  EXPECT_FALSE(b.audio().isFading(1));
  // Had the fade survived, it would have reached 1 at 2000 ms, so 0.3 at 3000 ms shows it was
  // cancelled.
  b.at(3000);
  EXPECT_EQ(b.audio().getVolume(1), 0.3);

  b.audio().fade(2, 0, 0);  // a 0 ms fade is silent at once
  EXPECT_EQ(b.audio().getVolume(2), 0);
}

TEST(AudioModel, MissingSoundsAndBadChannelsDoNothing) {
  Bench b;
  EXPECT_FALSE(b.audio().loadSound("Audio/none.mp3"));
  testing_support::writeText(b.t->resources / "Audio/junk.mp3", "not a sound at all");
  EXPECT_FALSE(b.audio().loadSound("Audio/junk.mp3"));
  auto s = b.sound("Audio/s.wav", 0.1);
  EXPECT_EQ(b.audio().play(SoundHandle{}, 5), 0);
  // The sound is valid here, so the 0 returned comes from the channel number alone.
  EXPECT_EQ(b.audio().play(s, 0), 0);
  EXPECT_EQ(b.audio().play(s, 99), 0);
  EXPECT_FALSE(b.audio().isChannelPlaying(99));
}

// The clock stays at 10 ms throughout, so the 100 ms sound is still playing when stop is called.
// Fades and direct volume changes share one event kind, told apart by "ms".
TEST(AudioModel, TraceRecordsPlaysStopsAndVolumes) {
  Bench b;
  auto s = b.sound("Audio/s.wav", 0.1);
  b.at(10);
  b.audio().play(s, 7, 0);
  b.audio().fade(7, 0, 400);
  b.audio().setVolume(1, 7);
  b.audio().stop(7);
  std::vector<std::string> lines;
  for (const auto& e : b.t->engine->trace().events()) lines.push_back(e.dump());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"({"t":10,"ev":"play","channel":7,"file":"Audio/s.wav","loops":0})",
                       R"({"t":10,"ev":"volume","channel":7,"to":0.0,"ms":400.0})",
                       R"({"t":10,"ev":"volume","channel":7,"to":1.0,"ms":0})",
                       R"({"t":10,"ev":"stop","channel":7})",
                   }));
}

TEST(AudioModel, SystemSoundCallsItsCompletionAtItsEnd) {
  Bench b;
  auto click = b.sound("Audio/click.wav", 0.25);
  Micros done = -1;
  b.audio().playEventSound(click, [&] { done = b.t->engine->now(); });
  b.at(1000);
  // The clock jumps to 1000 ms, yet the completion sees 250 ms: it runs at the sound's own end,
  // not at the end of the jump.
  EXPECT_EQ(done, 250'000);
  done = -1;
  b.audio().playEventSound(click, [&] { done = 1; });
  b.audio().stopEventSound();
  b.at(2000);
  // The second sound would have ended at 1250 ms; stopping it drops the completion, so the marker
  // keeps its -1.
  EXPECT_EQ(done, -1);
}

// What a sink was told, one line a call.
struct RecordingSink : AudioSink {
  std::vector<std::string> calls;
  void play(int channel, const std::filesystem::path& file, int loops, double volume, Micros from) override {
    calls.push_back("play " + std::to_string(channel) + " " + file.filename().string() + " loops " +
                    std::to_string(loops) + " volume " + std::to_string(volume).substr(0, 4) + " from " +
                    std::to_string(from));
  }
  void stop(int channel) override { calls.push_back("stop " + std::to_string(channel)); }
  void setVolume(int channel, double volume) override {
    calls.push_back("volume " + std::to_string(channel) + " " + std::to_string(volume).substr(0, 4));
  }
  void playSystemSound(const std::filesystem::path& file) override { calls.push_back("system " + file.filename().string()); }
  void stopSystemSound() override { calls.push_back("system stop"); }
};

// A window attaches its sink only after the start script has started the title music: what
// plays then must be heard from where the model has got to, not left silent.
TEST(AudioSinkAttach, StartsWhatPlaysFromItsCurrentPosition) {
  Bench b;
  auto music = b.sound("Audio/music.wav", 2.0);
  auto voice = b.sound("Audio/voice.wav", 1.0);
  auto twice = b.sound("Audio/twice.wav", 0.8);
  auto ended = b.sound("Audio/ended.wav", 0.5);
  b.audio().play(music, 1, -1);
  b.audio().fade(1, 0.5, 1000);
  b.at(1500);
  b.audio().play(voice, 5, 0);
  b.audio().play(twice, 6, 2);  // three passes: 1500 to 3900
  b.audio().play(ended, 7, 0);
  b.at(2000);
  b.audio().play(voice, 8, 0);
  b.audio().stop(8);
  b.at(5300);
  b.audio().play(voice, 9, 0);
  b.at(5750);
  RecordingSink sink;
  b.audio().setSink(&sink);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{
                            // 5750 ms into a 2 s loop: the third pass, 1.75 s in, at the faded volume
                            "play 1 music.wav loops -1 volume 0.50 from 1750000",
                            "play 9 voice.wav loops 0 volume 1.00 from 450000",
                        }));

  // Re-attached part-way through a sound of three passes: the passes that are left.
  Bench c;
  auto t = c.sound("Audio/twice.wav", 0.8);
  c.audio().play(t, 6, 2);
  c.at(1000);
  RecordingSink first, second;
  c.audio().setSink(&first);
  EXPECT_EQ(first.calls, std::vector<std::string>{"play 6 twice.wav loops 1 volume 1.00 from 200000"});
  c.at(1900);
  c.audio().setSink(&second);
  // The sink that is replaced falls silent; the new one takes over at the same point.
  EXPECT_EQ(first.calls.back(), "stop 6");
  EXPECT_EQ(second.calls, std::vector<std::string>{"play 6 twice.wav loops 0 volume 1.00 from 300000"});
  // Attaching the same sink again starts nothing twice.
  c.audio().setSink(&second);
  EXPECT_EQ(second.calls.size(), 1u);
  c.audio().setSink(nullptr);
  EXPECT_EQ(second.calls.back(), "stop 6");
  c.at(2500);
  EXPECT_FALSE(c.audio().isChannelPlaying(6));
}

// A window reads every sound's duration on a worker at launch, so that the sound banks load
// without reading a file: what it read is what loadSound gets (a file that changed after the read
// under the same time stamp still gives the duration read ahead).
TEST(AudioProbe, DurationsReadAheadAreTheOnesTheSoundBanksGet) {
  auto t = makeTestEngine();
  writeWav(t->resources / "Audio/tick.wav", 0.5);
  writeWav(t->resources / "Audio/voice/word.wav", 1.25);
  testing_support::writeText(t->resources / "Audio/notes.txt", "not a sound");
  EXPECT_EQ(readSoundDurationsAhead(t->engine->files().resourceDir()), 2);
  for (const char* name : {"Audio/tick.wav", "Audio/voice/word.wav"}) {
    const auto file = t->resources / name;
    const auto stamp = std::filesystem::last_write_time(file);
    writeWav(file, 3.0);
    std::filesystem::last_write_time(file, stamp);
  }
  auto& audio = t->engine->audio();
  EXPECT_EQ(audio.duration(audio.loadSound("Audio/tick.wav")), Micros{500'000});
  EXPECT_EQ(audio.duration(audio.loadSound("Audio/voice/word.wav")), Micros{1'250'000});
  EXPECT_EQ(readSoundDurationsAhead(t->resources / "missing"), 0);
}

TEST(AudioProbe, Mp3DurationMatchesTheEncodedLength) {
  testing_support::TempDir dir;
  writeWav(dir / "tone.wav", 1.5);
  const std::string cmd = "lame --quiet -b 96 '" + (dir / "tone.wav").string() + "' '" + (dir / "tone.mp3").string() + "'";
  if (std::system("command -v lame >/dev/null") != 0 || std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no lame";
  auto d = probeAudioDuration(dir / "tone.mp3");
  ASSERT_TRUE(d);
  // MP3 stores whole frames and encoders add padding, so the length may differ from 1.5 s by up to
  // 30 ms.
  EXPECT_NEAR(static_cast<double>(*d), 1'500'000.0, 30'000.0);
  // Without the header the frames are walked.
  const std::string cbr = "lame --quiet -t -b 96 '" + (dir / "tone.wav").string() + "' '" + (dir / "raw.mp3").string() + "'";
  // The encoder has already worked once, so a failure here fails the test instead of skipping it.
  ASSERT_EQ(std::system(cbr.c_str()), 0);
  auto raw = probeAudioDuration(dir / "raw.mp3");
  ASSERT_TRUE(raw);
  EXPECT_NEAR(static_cast<double>(*raw), 1'500'000.0, 60'000.0);
}

}  // namespace
