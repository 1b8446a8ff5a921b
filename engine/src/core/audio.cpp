/*
 * Keeps the app's sounds running in engine time, whether or not a sink is there to make them
 * heard. Loading a file gives it a handle and a length; a channel's end follows from its start
 * time, that length and its loop count, so the sink is not asked. Because the state is kept here,
 * setSink can resume playing channels on a new sink. Fades are stepped by update and landed by a
 * scheduler timer; the event sound runs beside the channels with its own end timer.
 */
#include "engine/audio.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"

namespace engine {

namespace {

// Durations are read once per file and process: a fresh app per test loads the same banks.
std::optional<Micros> cachedDuration(const std::filesystem::path& file) {
  static std::mutex m;
  static std::unordered_map<std::string, std::optional<Micros>> cache;
  std::error_code ec;
  const auto stamp = std::filesystem::last_write_time(file, ec);
  // The write time is part of the key, so a file replaced during the run is read anew. When the
  // time cannot be read, 0 takes its place.
  const std::string key = file.string() + "|" + std::to_string(ec ? 0 : stamp.time_since_epoch().count());
  {
    std::lock_guard lock(m);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
  }
  // The file is read without the lock, so a slow read does not hold up other look-ups; two threads
  // that miss together both read it. A failed read is stored too and is not repeated for that key.
  auto d = probeAudioDuration(file);
  std::lock_guard lock(m);
  cache[key] = d;
  return d;
}

const Audio::ChannelState kNoChannel{};

}  // namespace

int readSoundDurationsAhead(const std::filesystem::path& folder) {
  int n = 0;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (!it->is_regular_file(fec)) continue;
    const std::string ext = it->path().extension().string();
    if (ext != ".mp3" && ext != ".wav") continue;
    cachedDuration(it->path().lexically_normal());  // as Files::pathFor names it
    ++n;
  }
  return n;
}

Audio::Audio(Scheduler& s, Files& files, Trace& trace) : sched_(s), files_(files), trace_(trace) {}

SoundHandle Audio::loadSound(const std::string& path) {
  auto full = files_.pathFor(path, BaseDir::resource);
  std::error_code ec;
  if (!full || !std::filesystem::is_regular_file(*full, ec)) {
    log::warn("sound not found: " + path);
    return {};
  }
  auto d = cachedDuration(*full);
  if (!d) {
    log::warn("sound cannot be read: " + path);
    return {};
  }
  const int id = nextSound_++;
  sounds_[id] = Sound{*full, path, *d};
  if (sink_) sink_->preload(*full, *d);
  return SoundHandle{id};
}

std::optional<Micros> Audio::duration(SoundHandle h) const {
  auto it = sounds_.find(h.id);
  if (it == sounds_.end()) return std::nullopt;
  return it->second.duration;
}

std::string Audio::fileOf(SoundHandle h) const {
  auto it = sounds_.find(h.id);
  return it == sounds_.end() ? std::string() : it->second.name;
}

void Audio::reserveChannels(int n) { reserved_ = std::clamp(n, 0, kMaxChannels); }

const Audio::ChannelState& Audio::channel(int c) const { return valid(c) ? channels_[c] : kNoChannel; }

int Audio::play(SoundHandle h, int channel, int loops) {
  auto it = sounds_.find(h.id);
  if (it == sounds_.end() || !valid(channel)) return 0;
  ChannelState& c = channels_[channel];
  if (c.active && sink_) sink_->stop(channel);
  c.sound = h;
  c.startedAt = sched_.now();
  // Any negative count becomes -1, for ever. Otherwise it counts repeats after the first pass, so
  // 0 plays the sound once.
  c.loops = loops < 0 ? -1 : loops;
  c.active = true;
  trace_.emit("play", {{"channel", channel}, {"file", it->second.name}, {"loops", c.loops}});
  if (sink_) sink_->play(channel, it->second.file, c.loops, c.volume, 0);
  return channel;
}

void Audio::setSink(AudioSink* sink) {
  if (sink == sink_) return;
  if (sink_) {
    for (int ch = 1; ch <= kMaxChannels; ++ch)
      if (channels_[ch].active) sink_->stop(ch);
    // The event sound is not started again on the new sink, but its end timer keeps running, so
    // its completion still comes.
    if (eventSound_.playing) sink_->stopSystemSound();
  }
  sink_ = sink;
  if (!sink_) return;
  const Micros now = sched_.now();
  for (int ch = 1; ch <= kMaxChannels; ++ch) {
    if (!isChannelPlaying(ch)) continue;
    const ChannelState& c = channels_[ch];
    const Sound& s = sounds_.at(c.sound.id);
    // The pass the channel is in, and how far into it.
    const Micros elapsed = now - c.startedAt;
    // A 2 s sound with loops 2, started 5 s ago, is in pass 2, 1 s into it, with 0 repeats left.
    // The length test avoids a division by zero: an endless channel counts as playing even when
    // its sound has no length.
    const Micros pass = s.duration > 0 ? elapsed / s.duration : 0;
    const Micros from = s.duration > 0 ? elapsed % s.duration : 0;
    const int loops = c.loops < 0 ? -1 : c.loops - static_cast<int>(pass);
    sink_->play(ch, s.file, loops, c.volume, from);
  }
  // Then everything the app has loaded, in the order it was loaded.
  for (const auto& [id, s] : sounds_) sink_->preload(s.file, s.duration);
}

void Audio::stop(int channel) {
  if (channel == 0) {
    for (int ch = 1; ch <= kMaxChannels; ++ch)
      if (channels_[ch].active) {
        channels_[ch].active = false;
        if (sink_) sink_->stop(ch);
      }
    trace_.emit("stop", {{"channel", 0}});
    return;
  }
  if (!valid(channel)) return;
  channels_[channel].active = false;
  trace_.emit("stop", {{"channel", channel}});
  if (sink_) sink_->stop(channel);
}

void Audio::stopWithDelay(double ms, int channel) {
  sched_.after(ms, [this, channel] { stop(channel); });
}

// The active flag stays set when a sound runs out, so the end is worked out from the clock: a 2 s
// sound with loops 2 started at 1 s plays until 7 s, and at exactly 7 s it is over.
bool Audio::isChannelPlaying(int channel) const {
  if (!valid(channel)) return false;
  const ChannelState& c = channels_[channel];
  if (!c.active) return false;
  if (c.loops < 0) return true;
  auto it = sounds_.find(c.sound.id);
  if (it == sounds_.end()) return false;
  return sched_.now() < c.startedAt + it->second.duration * (c.loops + 1);
}

void Audio::applyVolume(int channel, double v) {
  channels_[channel].volume = v;
  if (sink_) sink_->setVolume(channel, v);
}

void Audio::setVolume(double volume, int channel) {
  volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
  auto one = [&](int ch) {
    ChannelState& c = channels_[ch];
    // A fade left running would overwrite the new volume at the next update.
    if (c.fading) {
      sched_.cancel(c.fadeTimer);
      c.fading = false;
    }
    applyVolume(ch, volume);
  };
  if (channel == 0) {
    for (int ch = 1; ch <= kMaxChannels; ++ch) one(ch);
  } else if (valid(channel)) {
    one(channel);
  } else {
    return;
  }
  trace_.emit("volume", {{"channel", channel}, {"to", volume}, {"ms", 0}});
}

double Audio::getVolume(int channel) const { return valid(channel) ? channels_[channel].volume : 0; }

void Audio::fade(int channel, double volume, double ms) {
  if (!valid(channel)) return;
  volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
  ChannelState& c = channels_[channel];
  // The end timer of an earlier fade would otherwise fire during the new one and jump to its
  // target early.
  sched_.cancel(c.fadeTimer);
  trace_.emit("volume", {{"channel", channel}, {"to", volume}, {"ms", ms > 0 ? ms : 0}});
  const Micros len = msToMicros(ms);
  if (len == 0) {
    c.fading = false;
    applyVolume(channel, volume);
    return;
  }
  c.fading = true;
  c.fadeFrom = c.volume;
  c.fadeTo = volume;
  c.fadeStart = sched_.now();
  c.fadeEnd = c.fadeStart + len;
  c.fadeTimer = sched_.at(c.fadeEnd, [this, channel] { endFade(channel); });
}

bool Audio::isFading(int channel) const { return valid(channel) && channels_[channel].fading; }

void Audio::endFade(int channel) {
  ChannelState& c = channels_[channel];
  if (!c.fading) return;
  c.fading = false;
  applyVolume(channel, c.fadeTo);
}

void Audio::update(Micros now) {
  for (int ch = 1; ch <= kMaxChannels; ++ch) {
    ChannelState& c = channels_[ch];
    // The end value is left to endFade, which sets it exactly. Fading from 1 to 0 over 500 ms, 125
    // ms in gives t = 0.25 and volume 0.75.
    if (!c.fading || now >= c.fadeEnd) continue;
    const double t = static_cast<double>(now - c.fadeStart) / static_cast<double>(c.fadeEnd - c.fadeStart);
    applyVolume(ch, c.fadeFrom + (c.fadeTo - c.fadeFrom) * t);
  }
}

// An unknown handle leaves a running event sound alone; a known one cuts it off and drops its
// completion uncalled.
void Audio::playEventSound(SoundHandle h, std::function<void()> onComplete) {
  auto it = sounds_.find(h.id);
  if (it == sounds_.end()) return;
  stopEventSound();
  eventSound_.playing = true;
  eventSound_.onComplete = std::move(onComplete);
  trace_.emit("play", {{"channel", 0}, {"file", it->second.name}, {"loops", 0}});
  if (sink_) sink_->playSystemSound(it->second.file);
  eventSound_.endTimer = sched_.after(microsToMs(it->second.duration), [this] {
    eventSound_.playing = false;
    // Moved out before the call, because the completion may start another event sound, which
    // stores its own completion in the same field.
    auto done = std::move(eventSound_.onComplete);
    eventSound_.onComplete = nullptr;
    if (done) done();
  });
}

void Audio::stopEventSound() {
  if (!eventSound_.playing) return;
  sched_.cancel(eventSound_.endTimer);
  eventSound_.playing = false;
  eventSound_.onComplete = nullptr;
  if (sink_) sink_->stopSystemSound();
}

}  // namespace engine
