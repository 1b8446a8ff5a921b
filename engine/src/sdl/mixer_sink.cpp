/*
 * Turns play, stop and volume calls into SDL_mixer calls. open() must succeed first: until it sets
 * open_, those methods return without touching the mixer, so a machine with no sound device still
 * runs the game, silently. System sounds and the app's channels share one table of sounds, looked
 * up through chunk().
 */
#include "sdl/mixer_sink.hpp"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/log.hpp"

namespace engine::sdl {

namespace {
// Mixer channel 0 is the system-sound player; channels 1..32 are the app's.
constexpr int kSystemChannel = 0;
// Clamps to 0..1 first, then scales to SDL_mixer's 0..128: 0.5 gives 64 and 1.7 gives 128.
int mixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }
}  // namespace

// Channels are halted before the chunks are freed, so nothing still playing reads them, and the
// device closes last.
MixerSink::~MixerSink() {
  if (!open_) return;
  Mix_HaltChannel(-1);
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
  open_ = true;
  return true;
}

Mix_Chunk* MixerSink::chunk(const std::filesystem::path& file) {
  const std::string key = file.string();
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(key.c_str());
  if (!c) log::warn("cannot decode the sound " + key + ": " + Mix_GetError());
  // A failed decode is stored as null too, so a bad file is warned about once and later plays
  // return quietly.
  chunks_[key] = c;
  return c;
}

void MixerSink::play(int channel, const std::filesystem::path& file, int loops, double volume) {
  if (!open_) return;
  Mix_Chunk* c = chunk(file);
  if (!c) return;
  Mix_Volume(channel, mixVolume(volume));
  Mix_PlayChannel(channel, c, loops);
}

void MixerSink::stop(int channel) {
  if (open_) Mix_HaltChannel(channel);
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
