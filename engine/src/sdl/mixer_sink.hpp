#pragma once
// Plays the audio model's decisions through SDL_mixer. Sounds are decoded the first time
// they play and kept.

#include <SDL2/SDL_mixer.h>

#include <map>
#include <string>

#include "engine/audio.hpp"

namespace engine::sdl {

class MixerSink : public AudioSink {
 public:
  ~MixerSink() override;
  // Opens the audio device; false (and silence) when there is none.
  bool open();
  void play(int channel, const std::filesystem::path& file, int loops, double volume) override;
  void stop(int channel) override;
  void setVolume(int channel, double volume) override;
  void playSystemSound(const std::filesystem::path& file) override;
  void stopSystemSound() override;

 private:
  Mix_Chunk* chunk(const std::filesystem::path& file);
  bool open_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace engine::sdl
