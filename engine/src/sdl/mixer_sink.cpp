#include "sdl/mixer_sink.hpp"

#include <SDL2/SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/log.hpp"

namespace engine::sdl {

namespace {
// Mixer channel 0 is the system-sound player; channels 1..32 are the app's.
constexpr int kSystemChannel = 0;
constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();
// A streamed sound is decoded this far ahead of what the device has played: enough to ride out
// a busy moment of the machine, small beside the decoded sound.
constexpr Micros kStreamAhead = 750'000;
// The longest silence a streamed mixer channel can play in one go (about six minutes).
constexpr std::size_t kZeroBytes = 64u << 20;
int mixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }
}  // namespace

// One streamed sound on one mixer channel. The event thread makes it and fills it first; then
// the worker alone writes into its ring and the audio thread alone reads from it.
struct MixerSink::Stream {
  std::filesystem::path file;
  DeviceFormat format;
  std::unique_ptr<SoundDecoder> decoder;
  std::uint64_t passBytes = 0;  // one time through the sound
  std::uint64_t inPass = 0;     // how far the decoder is into the current pass
  std::uint64_t left = 0;       // bytes still to decode (kForever for a loop without end)
  std::vector<std::uint8_t> ring, scratch;
  std::atomic<std::uint64_t> readAt{0}, writtenTo{0};
  std::atomic<bool> over{false};  // its channel has stopped: nothing reads it any more
  std::atomic<unsigned> underruns{0};
  bool failed = false;
  Mix_Chunk* carrier = nullptr;

  ~Stream() {
    if (carrier) Mix_FreeChunk(carrier);
  }

  void push(const std::uint8_t* p, std::size_t n) {
    const std::uint64_t w = writtenTo.load(std::memory_order_relaxed);
    const std::size_t at = static_cast<std::size_t>(w % ring.size());
    const std::size_t first = std::min(n, ring.size() - at);
    std::memcpy(ring.data() + at, p, first);
    std::memcpy(ring.data(), p + first, n - first);
    writtenTo.store(w + n, std::memory_order_release);
  }

  // Decodes until the ring is full or the sound is all decoded.
  void fill() {
    if (failed) return;
    while (left > 0 && !over.load(std::memory_order_relaxed)) {
      const std::uint64_t used = writtenTo.load(std::memory_order_relaxed) - readAt.load(std::memory_order_acquire);
      if (ring.size() - used < scratch.size()) return;
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::uint64_t>({scratch.size(), passBytes - inPass, left}));
      long got = decoder->read(scratch.data(), want);
      if (got < 0) {
        log::warn("cannot decode the sound " + file.string() + ": " + decoder->error());
        failed = true;
        return;
      }
      if (got == 0) {
        // The decoder ended before the length its file gave: the pass is made up with silence,
        // so that the next one starts on time.
        std::memset(scratch.data(), 0, want);
        got = static_cast<long>(want);
      }
      push(scratch.data(), static_cast<std::size_t>(got));
      inPass += static_cast<std::uint64_t>(got);
      if (left != kForever) left -= static_cast<std::uint64_t>(got);
      if (inPass >= passBytes && left > 0) {
        // The next pass from a fresh decoder, which gives exactly the first pass's samples.
        inPass = 0;
        decoder = std::make_unique<SoundDecoder>();
        if (!decoder->open(file, format)) {
          log::warn("cannot decode the sound " + file.string() + ": " + decoder->error());
          failed = true;
          return;
        }
      }
    }
  }

  // The mixer's channel effect: the channel's silence is replaced by the stream's samples.
  static void effect(int, void* buf, int len, void* self) {
    auto* s = static_cast<Stream*>(self);
    const std::uint64_t r = s->readAt.load(std::memory_order_relaxed);
    const std::uint64_t avail = s->writtenTo.load(std::memory_order_acquire) - r;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(len), avail));
    const std::size_t at = static_cast<std::size_t>(r % s->ring.size());
    const std::size_t first = std::min(n, s->ring.size() - at);
    auto* out = static_cast<std::uint8_t*>(buf);
    std::memcpy(out, s->ring.data() + at, first);
    std::memcpy(out + first, s->ring.data(), n - first);
    s->readAt.store(r + n, std::memory_order_release);
    if (n < static_cast<std::size_t>(len)) s->underruns.fetch_add(1, std::memory_order_relaxed);
  }
  static void done(int, void* self) { static_cast<Stream*>(self)->over.store(true, std::memory_order_release); }
};

MixerSink::~MixerSink() {
  if (!open_) return;
  {
    std::lock_guard lock(m_);
    quit_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  Mix_HaltChannel(-1);
  streams_.clear();
  for (auto& [ch, r] : rotated_) Mix_FreeChunk(r.chunk);
  for (auto& [k, c] : cache_) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  if (zeros_) munmap(const_cast<std::uint8_t*>(zeros_), zeroBytes_);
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
  device_ = DeviceFormat{format, channels, rate_};
  void* z = mmap(nullptr, kZeroBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (z != MAP_FAILED) {
    zeros_ = static_cast<const std::uint8_t*>(z);
    zeroBytes_ = kZeroBytes;
  }
  open_ = true;
  worker_ = std::thread([this] { work(); });
  return true;
}

void MixerSink::work() {
  // A failed decode leaves SDL's error text in this thread, which SDL did not start: it gives
  // it back itself when it ends.
  struct ThreadData {
    ~ThreadData() { SDL_TLSCleanup(); }
  } threadData;
  std::unique_lock lock(m_);
  while (!quit_) {
    // Streams first, so that a decode of a whole sound never makes one run dry.
    std::vector<std::shared_ptr<Stream>> streams;
    for (auto& [ch, s] : streams_) streams.push_back(s);
    lock.unlock();
    for (auto& s : streams) s->fill();
    streams.clear();
    lock.lock();
    if (!queue_.empty()) {
      decoding_ = queue_.front();
      queue_.pop_front();
      const std::string key = decoding_;
      lock.unlock();
      const char* error = nullptr;
      auto samples = SoundDecoder::decodeAll(key, device_, &error);
      lock.lock();
      decoded_[key] = std::move(samples);  // empty: the event thread tries SDL_mixer's loader
      decoding_.clear();
      idle_.notify_all();
      continue;
    }
    idle_.notify_all();
    wake_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

void MixerSink::settle() {
  std::unique_lock lock(m_);
  idle_.wait(lock, [this] { return quit_ || (queue_.empty() && decoding_.empty()); });
}

void MixerSink::collectDecoded() {
  std::map<std::string, std::vector<std::uint8_t>> done;
  {
    std::lock_guard lock(m_);
    done.swap(decoded_);
    for (auto& [k, v] : done) queuedBytes_ -= std::min(queuedBytes_, v.size());
  }
  for (auto& [k, v] : done)
    if (!v.empty() && !cache_.count(k)) adopt(k, std::move(v));
}

void MixerSink::adopt(const std::string& key, std::vector<std::uint8_t> samples) {
  Cached& e = cache_[key];
  e.samples = std::move(samples);
  e.bytes = e.samples.size();
  e.chunk = Mix_QuickLoad_RAW(e.samples.data(), static_cast<Uint32>(e.samples.size()));
  lru_.push_front(key);
  e.lru = lru_.begin();
  cachedBytes_ += e.bytes;
  evict();
}

bool MixerSink::isPlayingChunk(const Mix_Chunk* c) const {
  for (int ch = 0; ch <= Audio::kMaxChannels; ++ch)
    if (Mix_Playing(ch) && Mix_GetChunk(ch) == c) return true;
  return false;
}

void MixerSink::evict() {
  // The least recently played first; a sound that a channel plays stays, and so does the one
  // just added.
  auto it = lru_.end();
  while (cachedBytes_ > limits_.chunkBudget && it != lru_.begin()) {
    --it;
    if (it == lru_.begin()) break;
    auto found = cache_.find(*it);
    if (found == cache_.end() || isPlayingChunk(found->second.chunk)) continue;
    Mix_FreeChunk(found->second.chunk);
    cachedBytes_ -= found->second.bytes;
    cache_.erase(found);
    it = lru_.erase(it);
  }
}

void MixerSink::preload(const std::filesystem::path& file, Micros duration) {
  const std::string key = file.string();
  durations_[key] = duration;
  if (!open_ || duration >= limits_.streamFrom) return;
  collectDecoded();
  if (cache_.count(key)) return;
  const std::size_t estimate =
      static_cast<std::size_t>(static_cast<double>(duration) * rate_ / 1e6) * static_cast<std::size_t>(frameBytes_);
  {
    std::lock_guard lock(m_);
    if (decoding_ == key || decoded_.count(key) || std::find(queue_.begin(), queue_.end(), key) != queue_.end()) return;
    // Ahead, up to half of the budget; the rest is decoded when it is first played.
    if (cachedBytes_ + queuedBytes_ + estimate > limits_.chunkBudget / 2) return;
    queue_.push_back(key);
    queuedBytes_ += estimate;
  }
  wake_.notify_one();
}

Mix_Chunk* MixerSink::chunk(const std::filesystem::path& file) {
  const std::string key = file.string();
  if (broken_.count(key)) return nullptr;
  collectDecoded();
  if (auto it = cache_.find(key); it != cache_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.chunk;
  }
  {
    // Taken from the worker's queue, or waited for when the worker is decoding it now.
    std::unique_lock lock(m_);
    if (auto q = std::find(queue_.begin(), queue_.end(), key); q != queue_.end()) queue_.erase(q);
    idle_.wait(lock, [&] { return decoding_ != key; });
  }
  collectDecoded();
  if (auto it = cache_.find(key); it != cache_.end()) return it->second.chunk;
  const char* error = nullptr;
  auto samples = SoundDecoder::decodeAll(file, device_, &error);
  if (!samples.empty()) {
    adopt(key, std::move(samples));
    return cache_[key].chunk;
  }
  // Not an MP3 that libmpg123 reads: SDL_mixer's own loader (WAV and the rest).
  Mix_Chunk* c = Mix_LoadWAV(key.c_str());
  if (!c) {
    // Said once: the sound stays silent.
    log::warn("cannot decode the sound " + key + ": " + Mix_GetError());
    broken_.insert(key);
    return nullptr;
  }
  Cached& e = cache_[key];
  e.chunk = c;
  e.bytes = c->alen;
  lru_.push_front(key);
  e.lru = lru_.begin();
  cachedBytes_ += e.bytes;
  evict();
  return c;
}

bool MixerSink::startStream(int channel, const std::filesystem::path& file, int loops, Micros from) {
  if (!zeros_) return false;
  auto s = std::make_shared<Stream>();
  s->file = file;
  s->format = device_;
  s->decoder = std::make_unique<SoundDecoder>();
  // Only a sound whose exact length the file gives, at the device's own rate, streams.
  if (!s->decoder->open(file, device_) || s->decoder->frames() == 0) return false;
  const std::uint64_t frame = static_cast<std::uint64_t>(frameBytes_);
  const std::uint64_t frames = s->decoder->frames();
  s->passBytes = frames * frame;
  std::uint64_t start = static_cast<std::uint64_t>(from) * static_cast<std::uint64_t>(rate_) / 1'000'000;
  if (start >= frames && loops == 0) {
    stop(channel);  // it has already ended
    return true;
  }
  start %= frames;
  // The mixer channel plays silence as long as the sound has left to play, once; or one
  // pass of it for ever.
  const std::uint64_t carrierBytes =
      loops < 0 ? s->passBytes : static_cast<std::uint64_t>(loops + 1) * s->passBytes - start * frame;
  if (carrierBytes > zeroBytes_ || carrierBytes > std::numeric_limits<Uint32>::max()) return false;
  s->left = loops < 0 ? kForever : carrierBytes;
  s->scratch.resize(4096 * frame);
  // A sound started part-way (a sink attached while it plays) skips what has been played.
  for (std::uint64_t skip = start * frame; skip > 0;) {
    const long got = s->decoder->read(s->scratch.data(), static_cast<std::size_t>(std::min<std::uint64_t>(skip, s->scratch.size())));
    if (got <= 0) break;
    skip -= static_cast<std::uint64_t>(got);
  }
  s->inPass = start * frame;
  const std::size_t ahead = static_cast<std::size_t>(kStreamAhead * rate_ / 1'000'000) * static_cast<std::size_t>(frame);
  s->ring.resize(std::max(ahead, 4 * s->scratch.size()));
  s->fill();
  if (s->failed) return false;
  s->carrier = Mix_QuickLoad_RAW(const_cast<std::uint8_t*>(zeros_), static_cast<Uint32>(carrierBytes));
  if (!s->carrier) return false;
  // The effect goes on before the play, so that no block of the carrier's silence reaches the
  // device without it; a channel that plays nothing keeps its effects until its next sound ends.
  Mix_HaltChannel(channel);
  const bool playing = Mix_RegisterEffect(channel, &Stream::effect, &Stream::done, s.get()) != 0 &&
                       Mix_PlayChannel(channel, s->carrier, loops < 0 ? -1 : 0) == channel;
  if (!playing) {
    log::warn("cannot stream the sound " + file.string() + ": " + Mix_GetError());
    Mix_UnregisterAllEffects(channel);
    return false;
  }
  releaseRotated(channel);
  {
    std::lock_guard lock(m_);
    streams_[channel] = std::move(s);
  }
  wake_.notify_one();
  return true;
}

void MixerSink::releaseStream(int channel) {
  std::shared_ptr<Stream> old;
  {
    std::lock_guard lock(m_);
    auto it = streams_.find(channel);
    if (it == streams_.end()) return;
    old = std::move(it->second);
    streams_.erase(it);
  }
  if (unsigned n = old->underruns.load()) log::warn("the sound " + old->file.string() + " ran dry " + std::to_string(n) + " times");
}

bool MixerSink::isStreaming(int channel) const {
  std::lock_guard lock(m_);
  auto it = streams_.find(channel);
  return it != streams_.end() && !it->second->over.load();
}

void MixerSink::play(int channel, const std::filesystem::path& file, int loops, double volume, Micros from) {
  if (!open_) return;
  const std::string key = file.string();
  auto d = durations_.find(key);
  if (d == durations_.end()) d = durations_.emplace(key, probeAudioDuration(file).value_or(0)).first;
  // What the channel played stops before its stream is let go of.
  Mix_HaltChannel(channel);
  releaseStream(channel);
  Mix_Volume(channel, mixVolume(volume));
  if (d->second >= limits_.streamFrom) {
    if (startStream(channel, file, loops, from)) return;
  }
  Mix_Chunk* c = chunk(file);
  if (!c) return;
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
  releaseStream(channel);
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
