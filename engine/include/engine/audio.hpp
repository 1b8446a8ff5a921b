#pragma once
// Audio channels. The engine keeps the model of every channel in engine time (what plays,
// since when, its volume, a running fade, whether it has ended); the sink (SDL_mixer in a
// window run, nothing in a headless run) only mirrors it. So whether a channel plays and
// where a fade stands are exact in virtual time.
//
// A play names its channel; loops 0 plays once, -1 for ever (n: n + 1 times). Setting a
// volume cancels a running fade on that channel; a fade changes the volume only, it never
// stops a channel. A short "system sound" player with a completion callback stands beside
// the channels.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scheduler.hpp"

namespace engine {

class Files;
class Trace;

struct SoundHandle {
  int id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(SoundHandle, SoundHandle) = default;
};

// What the real output does with the model's decisions.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Plays `file` on a channel from `from` microseconds into it (0: from its start), then
  // `loops` more whole times (-1: for ever), replacing what plays there. A sound is started
  // part-way when the sink is attached while the model already plays it.
  virtual void play(int channel, const std::filesystem::path& file, int loops, double volume, Micros from) = 0;
  virtual void stop(int channel) = 0;
  // A sound the app has loaded and may play (sounds load long before they play): the sink may
  // get it ready now. `duration` is one pass of it.
  virtual void preload(const std::filesystem::path& /*file*/, Micros /*duration*/) {}
  virtual void setVolume(int channel, double volume) = 0;
  virtual void playSystemSound(const std::filesystem::path& file) = 0;
  virtual void stopSystemSound() = 0;
};

class Audio {
 public:
  static constexpr int kMaxChannels = 32;

  Audio(Scheduler& s, Files& files, Trace& trace);

  // Attaches the real output (nullptr: none). Whatever the channels play at that moment is
  // started on the new sink from where the model has got to, so that a window plays the
  // sounds of its first moments too; a sink that is replaced is silenced.
  void setSink(AudioSink* sink);

  // Loads a sound from the resource folder ("Audio/this.mp3"). A missing or unreadable file
  // gives an empty handle (and a log line). The same file loaded twice gives two handles.
  SoundHandle loadSound(const std::string& path);
  std::optional<Micros> duration(SoundHandle h) const;
  std::string fileOf(SoundHandle h) const;

  // Keeps channels 1..n for the app.
  void reserveChannels(int n);
  int reservedChannels() const { return reserved_; }

  // Plays on a channel (1..32), replacing what plays there. Returns the channel, or 0 when
  // the handle or channel is not valid.
  int play(SoundHandle h, int channel, int loops = 0);
  // Stops one channel (0: all) at once.
  void stop(int channel);
  // Stops a channel after a delay (whatever plays there then).
  void stopWithDelay(double ms, int channel);
  bool isChannelPlaying(int channel) const;
  // Sets a channel's volume (0..1), cancelling a fade on it.
  void setVolume(double volume, int channel);
  double getVolume(int channel) const;
  // Moves a channel's volume to `volume` over `ms`.
  void fade(int channel, double volume, double ms);
  bool isFading(int channel) const;

  // The system-sound player: one short sound at a time, with a completion callback.
  SoundHandle newEventSound(const std::string& path) { return loadSound(path); }
  void playEventSound(SoundHandle h, std::function<void()> onComplete = {});
  void stopEventSound();
  bool isEventSoundPlaying() const { return eventSound_.playing; }

  // Steps running fades (called by the engine at each frame).
  void update(Micros now);

  struct ChannelState {
    SoundHandle sound;
    Micros startedAt = 0;
    int loops = 0;
    bool active = false;  // a sound was started and not stopped (it may have ended)
    double volume = 1;
    // fade
    bool fading = false;
    double fadeFrom = 1, fadeTo = 1;
    Micros fadeStart = 0, fadeEnd = 0;
    TimerHandle fadeTimer;
  };
  const ChannelState& channel(int c) const;

 private:
  struct Sound {
    std::filesystem::path file;
    std::string name;
    Micros duration = 0;
  };
  bool valid(int channel) const { return channel >= 1 && channel <= kMaxChannels; }
  void applyVolume(int channel, double v);
  void endFade(int channel);

  Scheduler& sched_;
  Files& files_;
  Trace& trace_;
  AudioSink* sink_ = nullptr;
  int reserved_ = 0;
  std::map<int, Sound> sounds_;
  int nextSound_ = 1;
  ChannelState channels_[kMaxChannels + 1];
  struct {
    bool playing = false;
    TimerHandle endTimer;
    std::function<void()> onComplete;
  } eventSound_;
};

// Duration of an MP3 or WAV file, read from its headers and frames.
std::optional<Micros> probeAudioDuration(const std::filesystem::path& file);

// Reads the duration of every MP3 and WAV file under a folder into the cache that loadSound
// reads (a window does it on a worker at launch, so that loading the sound banks later reads no
// file on the event thread). Returns how many were read.
int readSoundDurationsAhead(const std::filesystem::path& folder);

}  // namespace engine
