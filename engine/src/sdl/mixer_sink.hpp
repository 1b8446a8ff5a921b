#pragma once
// Plays the audio model's decisions through SDL_mixer. Sounds are decoded the first time
// they play and kept.

#include <SDL2/SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio.hpp"

namespace engine::sdl {

class MixerSink : public AudioSink {
 public:
  ~MixerSink() override;
  // Opens the audio device; false (and silence) when there is none.
  bool open();
  void play(int channel, const std::filesystem::path& file, int loops, double volume, Micros from) override;
  void stop(int channel) override;
  void setVolume(int channel, double volume) override;
  void playSystemSound(const std::filesystem::path& file) override;
  void stopSystemSound() override;

 private:
  Mix_Chunk* chunk(const std::filesystem::path& file);
  // A sound started part-way plays from a copy of its samples that begins at that point and
  // wraps round to the start, so that a loop goes on seamlessly.
  struct Rotated {
    std::vector<Uint8> samples;
    Mix_Chunk* chunk = nullptr;
  };
  void playFrom(int channel, const Mix_Chunk& c, int loops, Micros from);
  // Frees a channel's copy once the channel no longer plays it.
  void releaseRotated(int channel);
  bool open_ = false;
  int rate_ = 44100, frameBytes_ = 4;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<int, Rotated> rotated_;
};

}  // namespace engine::sdl
