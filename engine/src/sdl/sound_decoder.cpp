/*
 * Turns MP3 data into device samples in two stages: libmpg123 decodes into buf_, and stream_
 * converts those samples to the format in out_. open() has to succeed before read() can deliver
 * anything. read() empties stream_ first and decodes more only when nothing comes out, so buf_ is
 * filled in small steps. decodeAll() takes the same path to the end of the sound, which keeps
 * streamed and whole sounds alike.
 */
#include "sdl/sound_decoder.hpp"

#include <mpg123.h>

#include <cstdio>
#include <mutex>

namespace engine::sdl {

namespace {

// Threads that arrive together wait for the one call and share its result; a failed start is
// remembered, not tried again.
bool initLibrary() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
  return ok;
}

// -1 cannot clash with a real format, because SDL_AudioFormat is unsigned.
int toSdlFormat(int encoding) {
  switch (encoding) {
    case MPG123_ENC_SIGNED_8: return AUDIO_S8;
    case MPG123_ENC_UNSIGNED_8: return AUDIO_U8;
    case MPG123_ENC_SIGNED_16: return AUDIO_S16SYS;
    case MPG123_ENC_UNSIGNED_16: return AUDIO_U16SYS;
    case MPG123_ENC_SIGNED_32: return AUDIO_S32SYS;
    case MPG123_ENC_FLOAT_32: return AUDIO_F32SYS;
    default: return -1;
  }
}

}  // namespace

// Either pointer can still be null here, when open() stopped early or was not called.
SoundDecoder::~SoundDecoder() {
  if (mh_) {
    mpg123_close(mh_);
    mpg123_delete(mh_);
  }
  if (stream_) SDL_FreeAudioStream(stream_);
}

bool SoundDecoder::newStream(int encoding, int channels, long rate) {
  const int format = toSdlFormat(encoding);
  // Checked before the old stream is freed, so an unknown encoding leaves stream_ as it was.
  if (format < 0) {
    error_ = "unknown sample encoding";
    return false;
  }
  if (stream_) SDL_FreeAudioStream(stream_);
  stream_ = SDL_NewAudioStream(static_cast<SDL_AudioFormat>(format), static_cast<Uint8>(channels),
                               static_cast<int>(rate), out_.format, static_cast<Uint8>(out_.channels), out_.rate);
  if (!stream_) {
    error_ = "cannot convert its samples";
    return false;
  }
  rate_ = rate;
  return true;
}

bool SoundDecoder::open(const std::filesystem::path& file, const DeviceFormat& out) {
  out_ = out;
  if (!initLibrary()) {
    error_ = "libmpg123 cannot start";
    return false;
  }
  int err = MPG123_OK;
  mh_ = mpg123_new(nullptr, &err);
  if (!mh_) {
    error_ = "libmpg123 cannot make a decoder";
    return false;
  }
  // The output formats SDL_mixer offers libmpg123, so that it picks the same one.
  mpg123_format_none(mh_);
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  // With mono and stereo allowed at each listed rate, changing rate or channels is left to
  // stream_.
  for (std::size_t i = 0; i < count; ++i)
    mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO,
                  MPG123_ENC_SIGNED_8 | MPG123_ENC_UNSIGNED_8 | MPG123_ENC_SIGNED_16 | MPG123_ENC_UNSIGNED_16 |
                      MPG123_ENC_SIGNED_32 | MPG123_ENC_FLOAT_32);
  if (mpg123_open(mh_, file.c_str()) != MPG123_OK) {
    error_ = "not an MP3 file libmpg123 reads";
    return false;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK || !newStream(encoding, channels, rate)) {
    if (!*error_) error_ = "no sample format";
    return false;
  }
  const off_t length = mpg123_length(mh_);
  // The length counts frames at the file's rate, so it holds for the output only when the rates
  // match: 441000 frames at 44100 stay 441000 on a 44100 device, but give 0 (unknown) on a 48000
  // one.
  frames_ = (length > 0 && rate == out_.rate) ? static_cast<std::uint64_t>(length) : 0;
  buf_.resize(4096);  // what SDL_mixer reads at a time
  return true;
}

long SoundDecoder::read(std::uint8_t* dst, std::size_t bytes) {
  if (!mh_ || !stream_) return -1;
  const std::size_t frame = static_cast<std::size_t>(out_.frameBytes());
  // Rounds down to whole frames: with 4-byte frames, 4099 becomes 4096. A request smaller than one
  // frame returns 0, which looks like the end of the sound, so callers must ask for at least one.
  bytes -= bytes % frame;
  if (bytes == 0) return 0;
  while (true) {
    const int got = SDL_AudioStreamGet(stream_, dst, static_cast<int>(bytes));
    if (got < 0) {
      error_ = "cannot convert its samples";
      return -1;
    }
    if (got > 0) return got;
    // Tested only once the stream is empty, so the flushed tail is handed out before the end is
    // reported.
    if (ended_) return 0;
    std::size_t amount = 0;
    const int r = mpg123_read(mh_, buf_.data(), buf_.size(), &amount);
    // The last samples can come with the end.
    if (r == MPG123_OK || r == MPG123_DONE) {
      if (amount > 0 && SDL_AudioStreamPut(stream_, buf_.data(), static_cast<int>(amount)) < 0) {
        error_ = "cannot convert its samples";
        return -1;
      }
      if (r == MPG123_DONE) {
        ended_ = true;
        // The converter may hold back samples while it waits for more input; the flush releases
        // them.
        SDL_AudioStreamFlush(stream_);
      }
    } else if (r == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK || !newStream(encoding, channels, rate))
        return -1;
    } else {
      error_ = "the MP3 data is damaged";
      return -1;
    }
  }
}

std::vector<std::uint8_t> SoundDecoder::decodeAll(const std::filesystem::path& file, const DeviceFormat& out,
                                                  const char** error) {
  std::vector<std::uint8_t> all;
  SoundDecoder d;
  if (!d.open(file, out)) {
    // error_ points to string literals, so the text stays valid after d is destroyed.
    if (error) *error = d.error();
    return {};
  }
  const std::size_t frame = static_cast<std::size_t>(out.frameBytes());
  if (d.frames()) all.reserve(d.frames() * frame);
  std::size_t used = 0;
  while (true) {
    // Keeps at least 64 KiB free for each read: a 262144-byte buffer grows once more than 196608
    // bytes are used.
    if (all.size() - used < 64 * 1024) all.resize(used + 256 * 1024);
    const long got = d.read(all.data() + used, all.size() - used);
    if (got < 0) {
      if (error) *error = d.error();
      return {};
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  // Cuts off the zero-filled room that was never written.
  all.resize(used);
  all.shrink_to_fit();
  return all;
}

}  // namespace engine::sdl
