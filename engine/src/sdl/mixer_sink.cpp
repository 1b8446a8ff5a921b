#include "sdl/mixer_sink.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.hpp"

namespace engine::sdl {

namespace {
// Mixer channel 0 is the system-sound player; channels 1..32 are the app's.
constexpr int kSystemChannel = 0;
int mixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }
}  // namespace

MixerSink::~MixerSink() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [ch, r] : rotated_) Mix_FreeChunk(r.chunk);
  for (auto& [k, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
}

bool MixerSink::open() {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::warn(std::string("no audio: ") + SDL_GetError());
    return false;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    log::warn(std::string("no audio device, the game goes on silently: ") + Mix_GetError());
    return false;
  }
  Mix_AllocateChannels(Audio::kMaxChannels + 1);
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
  if (Mix_QuerySpec(&rate_, &format, &channels) == 0 || rate_ <= 0) rate_ = 44100;
  frameBytes_ = std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * std::max(1, channels));
  open_ = true;
  return true;
}

Mix_Chunk* MixerSink::chunk(const std::filesystem::path& file) {
  const std::string key = file.string();
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(key.c_str());
  if (!c) log::warn("cannot decode the sound " + key + ": " + Mix_GetError());
  chunks_[key] = c;
  return c;
}

void MixerSink::play(int channel, const std::filesystem::path& file, int loops, double volume, Micros from) {
  if (!open_) return;
  Mix_Chunk* c = chunk(file);
  if (!c) return;
  Mix_Volume(channel, mixVolume(volume));
  if (from > 0) {
    playFrom(channel, *c, loops, from);
    return;
  }
  Mix_PlayChannel(channel, c, loops);
  releaseRotated(channel);
}

void MixerSink::playFrom(int channel, const Mix_Chunk& c, int loops, Micros from) {
  const Uint64 frames = c.alen / frameBytes_;
  Uint64 start = static_cast<Uint64>(from) * rate_ / 1'000'000;
  // The model's length, read from the file's headers, can be a little longer than the decoded
  // samples: a sound played once has then ended.
  if (frames == 0 || (start >= frames && loops == 0)) {
    stop(channel);
    return;
  }
  start %= frames;
  Rotated r;
  const std::size_t bytes = frames * frameBytes_, head = start * frameBytes_;
  r.samples.resize(bytes);
  std::memcpy(r.samples.data(), c.abuf + head, bytes - head);
  std::memcpy(r.samples.data() + (bytes - head), c.abuf, head);
  r.chunk = Mix_QuickLoad_RAW(r.samples.data(), static_cast<Uint32>(bytes));
  if (!r.chunk) {
    log::warn(std::string("cannot resume a sound: ") + Mix_GetError());
    stop(channel);
    return;
  }
  // The copy plays as many times as the sound has passes left, cut off where the last one
  // ends; a loop without end plays for ever.
  int ticks = -1;
  if (loops >= 0) ticks = static_cast<int>(((loops + 1) * frames - start) * 1000 / rate_);
  Mix_PlayChannelTimed(channel, r.chunk, loops, ticks);
  releaseRotated(channel);
  rotated_[channel] = std::move(r);
}

void MixerSink::releaseRotated(int channel) {
  auto it = rotated_.find(channel);
  if (it == rotated_.end()) return;
  // Called once the channel plays something else or nothing (SDL_mixer swaps a channel's
  // sound under its audio lock), so the old copy is no longer read.
  Mix_FreeChunk(it->second.chunk);
  rotated_.erase(it);
}

void MixerSink::stop(int channel) {
  if (!open_) return;
  Mix_HaltChannel(channel);
  releaseRotated(channel);
}

void MixerSink::setVolume(int channel, double volume) {
  if (open_) Mix_Volume(channel, mixVolume(volume));
}

void MixerSink::playSystemSound(const std::filesystem::path& file) {
  if (!open_) return;
  if (Mix_Chunk* c = chunk(file)) {
    Mix_Volume(kSystemChannel, MIX_MAX_VOLUME);
    Mix_PlayChannel(kSystemChannel, c, 0);
  }
}

void MixerSink::stopSystemSound() {
  if (open_) Mix_HaltChannel(kSystemChannel);
}

}  // namespace engine::sdl
