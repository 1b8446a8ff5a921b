#pragma once
// Plays the audio model's decisions through SDL_mixer.
//
// Short sounds (voices, effects) are decoded whole into a cache with a byte budget: a worker
// thread decodes the sounds the app loads before they are played, as far as half the budget
// allows (a voice decodes in half a millisecond: only a few are worth holding), and the least recently played sounds that no channel plays make room for new ones. Long
// sounds (the music loops, the applause) are never decoded whole: the worker decodes them a
// little ahead into a ring buffer that feeds their mixer channel, so they start at once and
// cost a few hundred kilobytes each. Both give the samples SDL_mixer itself would decode.

#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio.hpp"
#include "sdl/sound_decoder.hpp"

namespace engine::sdl {

class MixerSink : public AudioSink {
 public:
  struct Limits {
    std::size_t chunkBudget = 4u << 20;  // decoded short sounds kept (a voice is ~100 KiB)
    Micros streamFrom = 4'000'000;        // sounds this long or longer are streamed
  };
  MixerSink() = default;
  explicit MixerSink(Limits limits) : limits_(limits) {}
  ~MixerSink() override;
  // Opens the audio device; false (and silence) when there is none.
  bool open();
  void preload(const std::filesystem::path& file, Micros duration) override;
  void play(int channel, const std::filesystem::path& file, int loops, double volume, Micros from) override;
  void stop(int channel) override;
  void setVolume(int channel, double volume) override;
  void playSystemSound(const std::filesystem::path& file) override;
  void stopSystemSound() override;

  // What the sink holds, for tests and benchmarks.
  std::size_t cachedBytes() const { return cachedBytes_; }
  bool isCached(const std::filesystem::path& file) const { return cache_.count(file.string()) != 0; }
  bool isStreaming(int channel) const;
  // Waits until the worker has decoded everything asked of it.
  void settle();
  const DeviceFormat& deviceFormat() const { return device_; }

 private:
  struct Cached {
    Mix_Chunk* chunk = nullptr;
    std::vector<std::uint8_t> samples;  // owned when we decoded them ourselves
    std::size_t bytes = 0;
    std::list<std::string>::iterator lru;
  };
  struct Stream;

  Mix_Chunk* chunk(const std::filesystem::path& file);
  void adopt(const std::string& key, std::vector<std::uint8_t> samples);
  void evict();
  bool isPlayingChunk(const Mix_Chunk* c) const;
  void collectDecoded();
  bool startStream(int channel, const std::filesystem::path& file, int loops, Micros from);
  void releaseStream(int channel);
  void work();

  // A sound started part-way plays from a copy of its samples that begins at that point and
  // wraps round to the start, so that a loop goes on seamlessly.
  struct Rotated {
    std::vector<Uint8> samples;
    Mix_Chunk* chunk = nullptr;
  };
  void playFrom(int channel, const Mix_Chunk& c, int loops, Micros from);
  // Frees a channel's copy once the channel no longer plays it.
  void releaseRotated(int channel);

  Limits limits_;
  bool open_ = false;
  int rate_ = 44100, frameBytes_ = 4;
  DeviceFormat device_;
  std::unordered_map<std::string, Cached> cache_;
  std::list<std::string> lru_;  // most recently played first
  std::size_t cachedBytes_ = 0;
  std::map<std::string, Micros> durations_;
  std::set<std::string> broken_;  // neither decoder reads them
  std::map<int, Rotated> rotated_;

  // Shared with the worker.
  mutable std::mutex m_;
  std::condition_variable wake_, idle_;
  std::deque<std::string> queue_;                                 // to decode whole
  std::map<std::string, std::vector<std::uint8_t>> decoded_;      // decoded, not yet in the cache
  std::string decoding_;                                          // what the worker decodes now
  std::size_t queuedBytes_ = 0;
  std::map<int, std::shared_ptr<Stream>> streams_;                // by mixer channel
  bool quit_ = false;
  std::thread worker_;
  // Silence that a streamed sound's mixer channel plays; its samples are replaced by the
  // stream's. Pages of zeros that are only read take no memory.
  const std::uint8_t* zeros_ = nullptr;
  std::size_t zeroBytes_ = 0;
};

}  // namespace engine::sdl
