#pragma once
// Decodes an MP3 file step by step into the audio device's sample format, exactly as SDL_mixer
// decodes a whole sound when it loads one (libmpg123 with the same output formats, then SDL's
// audio stream conversion), so that a sound streamed in pieces and the same sound loaded whole
// give the same samples.

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

struct mpg123_handle_struct;

namespace engine::sdl {

// The device's sample format.
struct DeviceFormat {
  SDL_AudioFormat format = AUDIO_S16SYS;
  int channels = 2;
  int rate = 44100;
  int frameBytes() const { return static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels; }
};

class SoundDecoder {
 public:
  SoundDecoder() = default;
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // Opens an MP3 file; false (with a reason in error()) when it is not one libmpg123 reads.
  bool open(const std::filesystem::path& file, const DeviceFormat& out);
  // Whole frames of one pass through the sound in the device's format, when the file says
  // (gapless MP3s do) and the device plays at the file's own rate; 0 when unknown.
  std::uint64_t frames() const { return frames_; }
  int sourceRate() const { return static_cast<int>(rate_); }
  // Writes up to `bytes` (a whole number of frames) into `dst`; returns how many it wrote, 0 at
  // the end of the sound, -1 on a decoding error.
  long read(std::uint8_t* dst, std::size_t bytes);
  const char* error() const { return error_; }

  // The whole sound in the device's format (empty on failure).
  static std::vector<std::uint8_t> decodeAll(const std::filesystem::path& file, const DeviceFormat& out,
                                             const char** error = nullptr);

 private:
  bool newStream(int encoding, int channels, long rate);
  mpg123_handle_struct* mh_ = nullptr;
  SDL_AudioStream* stream_ = nullptr;
  DeviceFormat out_;
  long rate_ = 0;
  std::uint64_t frames_ = 0;
  bool ended_ = false;
  std::vector<std::uint8_t> buf_;
  const char* error_ = "";
};

}  // namespace engine::sdl
