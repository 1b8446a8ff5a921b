// The SDL_mixer sink with SDL's dummy audio device: what it mixes is taken from the mixer's
// post-mix hook, so a test hears exactly what would reach a real device. Streamed sounds must
// give the very samples SDL_mixer decodes when it loads a sound whole, loops included, and the
// cache of decoded sounds must stay in its budget without dropping a sound that plays.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "sdl/mixer_sink.hpp"
#include "sdl/sound_decoder.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using engine::sdl::MixerSink;
using engine::sdl::SoundDecoder;

namespace {

fs::path audio(const char* name) { return testing_support::builtResources() / "Audio" / name; }

// Everything the mixer sends to the device from the moment it is made.
struct Heard {
  static std::mutex m;
  static std::vector<std::uint8_t> bytes;
  static void SDLCALL hook(void*, Uint8* stream, int len) {
    std::lock_guard lock(m);
    bytes.insert(bytes.end(), stream, stream + len);
  }
  Heard() {
    std::lock_guard lock(m);
    bytes.clear();
    Mix_SetPostMix(&Heard::hook, nullptr);
  }
  ~Heard() { Mix_SetPostMix(nullptr, nullptr); }
  // Waits (in real time: the dummy device plays at the device's pace) until `n` bytes are in.
  std::vector<std::uint8_t> first(std::size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(m);
        if (bytes.size() >= n) return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the device heard too little";
    return {};
  }
};
std::mutex Heard::m;
std::vector<std::uint8_t> Heard::bytes;

struct SinkTest : ::testing::Test {
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!fs::exists(audio("zintaraGuitar.mp3"))) GTEST_SKIP() << "the game's sounds are not built";
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
};

// The whole sound as SDL_mixer decodes it.
std::vector<std::uint8_t> loadedWhole(const fs::path& file) {
  Mix_Chunk* c = Mix_LoadWAV(file.c_str());
  EXPECT_TRUE(c) << file;
  if (!c) return {};
  std::vector<std::uint8_t> v(c->abuf, c->abuf + c->alen);
  Mix_FreeChunk(c);
  return v;
}

// Where `heard` starts to play `sound` (its first sample that is not silence), or npos.
std::size_t startOf(const std::vector<std::uint8_t>& heard, const std::vector<std::uint8_t>& sound) {
  std::size_t lead = 0;
  while (lead + 4 < sound.size() && std::all_of(sound.begin() + lead, sound.begin() + lead + 4, [](auto b) { return b == 0; }))
    lead += 4;
  const std::size_t probe = std::min<std::size_t>(2048, sound.size() - lead);
  auto it = std::search(heard.begin(), heard.end(), sound.begin() + lead, sound.begin() + lead + probe);
  if (it == heard.end()) return std::string::npos;
  return static_cast<std::size_t>(it - heard.begin()) - lead;
}

}  // namespace

TEST_F(SinkTest, DecodesEverySoundAsSdlMixerDoes) {
  MixerSink sink;
  ASSERT_TRUE(sink.open());
  // Stereo music loops, the applause, a mono voice and a short effect.
  for (const char* name : {"zintaraGuitar.mp3", "zintaraDrums.mp3", "zintaraBass.mp3", "applause.mp3", "this.mp3",
                           "pop1.mp3"}) {
    const auto whole = loadedWhole(audio(name));
    const auto mine = SoundDecoder::decodeAll(audio(name), sink.deviceFormat());
    ASSERT_EQ(mine.size(), whole.size()) << name;
    EXPECT_TRUE(mine == whole) << name;
    SoundDecoder d;
    ASSERT_TRUE(d.open(audio(name), sink.deviceFormat()));
    EXPECT_EQ(d.frames() * sink.deviceFormat().frameBytes(), whole.size()) << name << ": the length the file gives";
  }
}

// A long loop is streamed, and what the device hears is the loop as SDL_mixer would play the
// whole decoded sound: sample for sample, across the seam into its second pass.
TEST_F(SinkTest, StreamedLoopsReachTheDeviceSampleForSample) {
  struct Case {
    const char* file;
    int loops;
    engine::Micros from;
    double seconds;  // heard
  };
  // With a limit of 0 every sound streams, so short ones show the seams in a short test.
  const Case cases[] = {
      {"pop1.mp3", -1, 0, 0.6},        // 0.16 s played round and round
      {"pop1.mp3", 1, 0, 0.6},         // twice, then silence
      {"click.mp3", 2, 40'000, 0.4},   // started part-way, as when a sink attaches: to the end, twice more
      {"zintaraBass.mp3", -1, 0, 1.0}, // a real loop's first second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(" loops ") + std::to_string(c.loops));
    MixerSink sink(MixerSink::Limits{.chunkBudget = 1 << 20, .streamFrom = 0});
    ASSERT_TRUE(sink.open());
    const auto whole = loadedWhole(audio(c.file));
    const int frame = sink.deviceFormat().frameBytes();
    const std::size_t passes = c.loops < 0 ? 100 : static_cast<std::size_t>(c.loops + 1);
    const std::size_t skip = static_cast<std::size_t>(c.from * sink.deviceFormat().rate / 1'000'000) * frame;
    std::vector<std::uint8_t> expected;
    for (std::size_t p = 0; p < passes; ++p) expected.insert(expected.end(), whole.begin(), whole.end());
    expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(skip));
    Heard heard;
    sink.play(3, audio(c.file), c.loops, 1.0, c.from);
    EXPECT_TRUE(sink.isStreaming(3));
    const std::size_t n = static_cast<std::size_t>(c.seconds * sink.deviceFormat().rate) * frame;
    const auto got = heard.first(n + 8192);
    const std::size_t at = startOf(got, expected);
    ASSERT_NE(at, std::string::npos) << "the sound never reached the device";
    // Before it: silence. From it: the sound, then silence when its passes are done.
    EXPECT_TRUE(std::all_of(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(at), [](auto b) { return b == 0; }));
    std::vector<std::uint8_t> want(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(std::min(expected.size(), n)));
    want.resize(n, 0);
    std::vector<std::uint8_t> have(got.begin() + static_cast<std::ptrdiff_t>(at), got.begin() + static_cast<std::ptrdiff_t>(at + n));
    std::size_t firstDiff = 0;
    while (firstDiff < n && have[firstDiff] == want[firstDiff]) ++firstDiff;
    EXPECT_EQ(firstDiff, n) << "differs from byte " << firstDiff << " of " << n << " (a pass is " << whole.size() << ")";
    sink.stop(3);
    EXPECT_FALSE(sink.isStreaming(3));
  }
}

// Short sounds are decoded ahead by the worker while they fit in the budget; the cache then
// stays within it, dropping the least recently played sounds, never one that a channel plays.
TEST_F(SinkTest, CacheOfDecodedSoundsStaysInItsBudget) {
  const char* voices[] = {"this.mp3", "is.mp3", "pink2.mp3", "blue.mp3", "orange.mp3", "green.mp3", "purple.mp3",
                          "red.mp3", "yellow.mp3", "brown.mp3", "black.mp3", "gray.mp3"};
  const std::size_t budget = 500'000;  // a handful of voices
  MixerSink sink(MixerSink::Limits{.chunkBudget = budget, .streamFrom = 4'000'000});
  ASSERT_TRUE(sink.open());
  for (const char* v : voices) sink.preload(audio(v), *engine::probeAudioDuration(audio(v)));
  sink.settle();
  // The first ones were decoded ahead (up to half of the budget), the rest were not.
  sink.play(5, audio("whatDoYouWantToPlay.mp3"), -1, 1.0, 0);  // a voice that goes on playing
  EXPECT_TRUE(sink.isCached(audio("this.mp3")));
  EXPECT_FALSE(sink.isCached(audio("gray.mp3")));
  EXPECT_FALSE(sink.isStreaming(5));
  for (const char* v : voices) {
    sink.play(6, audio(v), 0, 1.0, 0);
    EXPECT_LE(sink.cachedBytes(), budget) << v;
    EXPECT_TRUE(sink.isCached(audio(v))) << v;
    EXPECT_TRUE(sink.isCached(audio("whatDoYouWantToPlay.mp3"))) << "a sound that plays was dropped at " << v;
  }
  EXPECT_FALSE(sink.isCached(audio("this.mp3"))) << "the least recently played sound is dropped first";
  // Once its channel stops it may go too.
  sink.stop(5);
  for (const char* v : voices) sink.play(6, audio(v), 0, 1.0, 0);
  EXPECT_FALSE(sink.isCached(audio("whatDoYouWantToPlay.mp3")));
}

// A sound that is not an MP3 still plays through SDL_mixer's own loader; a damaged one stays
// silent, is not tried again, and takes nothing down, streamed or not.
TEST_F(SinkTest, OtherAndDamagedSoundsFallBackSafely) {
  testing_support::TempDir dir;
  testing_support::writeWav(dir / "tone.wav", 0.2);
  testing_support::writeText(dir / "damaged.mp3", std::string(5000, '\xff'));
  for (engine::Micros streamFrom : {engine::Micros{4'000'000}, engine::Micros{0}}) {
    MixerSink sink(MixerSink::Limits{.chunkBudget = 1 << 20, .streamFrom = streamFrom});
    ASSERT_TRUE(sink.open());
    sink.preload(dir / "tone.wav", 200'000);
    sink.preload(dir / "damaged.mp3", 200'000);
    sink.settle();
    sink.play(4, dir / "tone.wav", 0, 1.0, 0);
    EXPECT_TRUE(sink.isCached(dir / "tone.wav"));
    for (int i = 0; i < 3; ++i) sink.play(5, dir / "damaged.mp3", -1, 1.0, 0);
    EXPECT_FALSE(sink.isCached(dir / "damaged.mp3"));
    EXPECT_FALSE(sink.isStreaming(5));
    sink.stop(5);
    sink.playSystemSound(dir / "damaged.mp3");
    sink.stopSystemSound();
  }
}
