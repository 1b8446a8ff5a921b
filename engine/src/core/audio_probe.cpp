// Reads the length of a sound from its file without decoding it: WAV from its header, MP3
// from its Xing/LAME header (exact, gapless) or by walking its frames.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio.hpp"

namespace engine {

namespace {

// The top byte is widened before its shift, since a value of 0x80 or more moved up 24 bits would
// not fit a signed int. Bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint32_t be32(const unsigned char* p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Walks the chunks until "data" and divides its size by the byte rate that "fmt " gave. An empty
// result makes probeAudioDuration try the bytes as MP3.
std::optional<Micros> wavDuration(const std::vector<unsigned char>& d) {
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  std::uint32_t byteRate = 0;
  std::size_t p = 12;
  while (p + 8 <= d.size()) {
    const std::uint32_t size = le32(&d[p + 4]);
    // The byte rate lies 8 bytes into the chunk's body, after the format tag, the channel count
    // and the sample rate. The test asks for 12 body bytes, so the four read here lie within the
    // file.
    if (std::memcmp(&d[p], "fmt ", 4) == 0 && p + 8 + 12 <= d.size()) byteRate = le32(&d[p + 8 + 8]);
    if (std::memcmp(&d[p], "data", 4) == 0) {
      // A "data" chunk that comes before any usable "fmt " ends here, which also keeps the
      // division below from dividing by zero.
      if (byteRate == 0) return std::nullopt;
      const std::uint64_t avail = d.size() - (p + 8);
      // A header that claims more than the file holds is cut to what is there. At 176400 bytes a
      // second, 88200 bytes give 500000 microseconds.
      const std::uint64_t bytes = std::min<std::uint64_t>(size, avail);
      return static_cast<Micros>(bytes * 1'000'000ULL / byteRate);
    }
    p += 8 + size + (size & 1);
  }
  return std::nullopt;
}

struct FrameInfo {
  int version = 0;  // 1, 2 or 25 (2.5)
  int layer = 0;
  int sampleRate = 0;
  int samples = 0;
  int length = 0;
  bool mono = false;
};

// Reads four bytes, so the caller must have checked that they exist. On false, f may already be
// partly filled in, so use it only after true.
bool parseFrame(const unsigned char* h, FrameInfo& f) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  const int ver = (h[1] >> 3) & 3, lay = (h[1] >> 1) & 3;
  const int br = (h[2] >> 4) & 15, sr = (h[2] >> 2) & 3, pad = (h[2] >> 1) & 1;
  // These are the reserved values, and the free-format rate 0, which gives no frame length.
  // Refusing 15 and 3 here also keeps br and sr inside the tables below.
  if (ver == 1 || lay == 0 || br == 0 || br == 15 || sr == 3) return false;
  static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  static const int v1[3][15] = {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
  static const int v2[3][15] = {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
  f.version = ver == 3 ? 1 : (ver == 2 ? 2 : 25);
  // The layer bits count backwards: 3 is layer 1 and 1 is layer 3.
  f.layer = 4 - lay;
  f.sampleRate = rates[f.version == 1 ? 0 : (f.version == 2 ? 1 : 2)][sr];
  const int kbps = (f.version == 1 ? v1 : v2)[f.layer - 1][br];
  f.mono = ((h[3] >> 6) & 3) == 3;
  if (f.layer == 1) {
    f.samples = 384;
    // Layer 1 is measured in slots of four bytes, so its padding adds 4 bytes rather than 1.
    f.length = (12 * kbps * 1000 / f.sampleRate + pad) * 4;
  } else if (f.layer == 2 || f.version == 1) {
    f.samples = 1152;
    // At 128 kbps and 44100 Hz this is 18432000 / 44100 = 417 bytes, or 418 with padding.
    f.length = 144 * kbps * 1000 / f.sampleRate + pad;
  } else {
    f.samples = 576;
    f.length = 72 * kbps * 1000 / f.sampleRate + pad;
  }
  return f.length > 4;
}

std::optional<Micros> mp3Duration(const std::vector<unsigned char>& d) {
  std::size_t p = 0;
  // ID3v2 tags in front.
  while (p + 10 <= d.size() && std::memcmp(&d[p], "ID3", 3) == 0) {
    // Each size byte carries seven bits: 00 00 02 01 means 2 * 128 + 1 = 257. The size leaves out
    // the tag's 10-byte header and the optional 10-byte footer, both added next.
    const std::size_t size = ((d[p + 6] & 0x7F) << 21) | ((d[p + 7] & 0x7F) << 14) | ((d[p + 8] & 0x7F) << 7) | (d[p + 9] & 0x7F);
    p += 10 + size + ((d[p + 5] & 0x10) ? 10 : 0);
  }
  FrameInfo f;
  // Find the first frame (allow a little junk).
  const std::size_t searchEnd = std::min(d.size(), p + 65536);
  while (p + 4 <= searchEnd && !parseFrame(&d[p], f)) ++p;
  if (p + 4 > searchEnd) return std::nullopt;

  // A Xing/Info header in the first frame gives the frame count, and LAME's tag the encoder
  // delay and padding.
  const std::size_t side = f.version == 1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
  // The tag follows the 4-byte frame header and the side information, so it is 36 bytes into an
  // MPEG-1 stereo frame and 21 into a mono one.
  const std::size_t x = p + 4 + side;
  if (x + 12 <= d.size() && (std::memcmp(&d[x], "Xing", 4) == 0 || std::memcmp(&d[x], "Info", 4) == 0)) {
    const std::uint32_t flags = be32(&d[x + 4]);
    // Bit 1 says that a frame count is present. Without it the header is of no use here and the
    // frames are walked instead.
    if (flags & 1) {
      std::size_t q = x + 8;
      const std::uint32_t frames = be32(&d[q]);
      q += 4;
      // The other flag bits each mark an optional field. All of them have to be stepped over to
      // reach the encoder's tag: with all three, q ends at x + 120.
      if (flags & 2) q += 4;
      if (flags & 4) q += 100;
      if (flags & 8) q += 4;
      std::int64_t samples = static_cast<std::int64_t>(frames) * f.samples;
      if (q + 24 <= d.size() && (std::memcmp(&d[q], "LAME", 4) == 0 || std::memcmp(&d[q], "Lavc", 4) == 0 ||
                                 std::memcmp(&d[q], "Lavf", 4) == 0)) {
        // Two 12-bit numbers share three bytes: 24 04 80 holds a delay of 0x240 = 576 and a
        // padding of 0x480 = 1152.
        const int delay = (d[q + 21] << 4) | (d[q + 22] >> 4);
        const int padding = ((d[q + 22] & 0x0F) << 8) | d[q + 23];
        if (delay + padding < samples) samples -= delay + padding;
      }
      return static_cast<Micros>(samples * 1'000'000LL / f.sampleRate);
    }
  }
  // Walk the frames.
  std::int64_t samples = 0;
  int rate = f.sampleRate;
  while (p + 4 <= d.size()) {
    FrameInfo g;
    if (!parseFrame(&d[p], g)) {
      // Resynchronise over a short stretch of junk; stop at trailing tags.
      std::size_t q = p + 1, lim = std::min(d.size(), p + 4096);
      while (q + 4 <= lim && !parseFrame(&d[q], g)) ++q;
      if (q + 4 > lim) break;
      // The search has already filled g from the header at q, so the frame is counted below
      // without parsing it again.
      p = q;
    }
    // A last frame cut off by the end of the file is not counted.
    if (p + static_cast<std::size_t>(g.length) > d.size()) break;
    samples += g.samples;
    rate = g.sampleRate;
    p += g.length;
  }
  if (samples == 0) return std::nullopt;
  return static_cast<Micros>(samples * 1'000'000LL / rate);
}

}  // namespace

std::optional<Micros> probeAudioDuration(const std::filesystem::path& file) {
  // Opening at the end makes tellg() give the file's size; the read therefore has to seek back to
  // 0 first.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // In one read: the start script probes every sound the game has.
  const std::streamoff size = in.tellg();
  if (size <= 0) return std::nullopt;
  std::vector<unsigned char> d(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(d.data()), size)) return std::nullopt;
  if (auto w = wavDuration(d)) return w;
  return mp3Duration(d);
}

}  // namespace engine
