// Places every voice, adds the room, and writes the result.
//
// A loop is rendered on a circle: a voice that rings past the end of the loop
// carries on at its start, as it would when the piece repeats, and the room and
// the DC filter are run round the circle twice so that their state at the end
// feeds the start. The end then joins the start with no click and no gap.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "synth.hpp"

namespace zsynth {
namespace {

// A small Schroeder-Moorer room: eight damped combs and four allpasses a side,
// the right side a little longer than the left for width.
class Room {
 public:
  Room(const Reverb& r, int spread) : feedback_(0.7 + 0.28 * r.room), damp_(0.4 * r.damp) {
    const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int passes[] = {556, 441, 341, 225};
    for (int i = 0; i < 8; ++i) combs_[i].buf.assign(combs[i] + spread, 0.0);
    for (int i = 0; i < 4; ++i) passes_[i].buf.assign(passes[i] + spread, 0.0);
  }
  double run(double x) {
    double in = x * 0.015, out = 0;
    for (auto& c : combs_) {
      double y = c.buf[c.i];
      c.store = y * (1.0 - damp_) + c.store * damp_;
      c.buf[c.i] = in + c.store * feedback_;
      c.i = (c.i + 1) % c.buf.size();
      out += y;
    }
    for (auto& a : passes_) {
      double b = a.buf[a.i];
      double y = b - out;
      a.buf[a.i] = out + b * 0.5;
      a.i = (a.i + 1) % a.buf.size();
      out = y;
    }
    return out * 3.0;
  }

 private:
  struct Line {
    std::vector<double> buf;
    std::size_t i = 0;
    double store = 0;
  };
  std::array<Line, 8> combs_;
  std::array<Line, 4> passes_;
  double feedback_, damp_;
};

// Runs a stateful filter over the buffer; a loop goes round twice and keeps the second turn.
template <typename F>
void runFilter(std::vector<double>& buf, bool loop, F&& f) {
  if (loop)
    for (double x : buf) f(x);
  for (double& x : buf) x = f(x);
}

}  // namespace

Score unrolled(const Score& loop, int times) {
  Score out;
  out.tempo = loop.tempo;
  out.meter = loop.meter;
  out.seconds = loop.seconds * times;
  out.loop = false;
  out.channels = loop.channels;
  out.peakDb = loop.peakDb;
  out.reverb = loop.reverb;
  out.files = loop.files;
  for (int k = 0; k < times; ++k)
    for (Note n : loop.notes) {  // same seeds: the same sound each time round, as when the loop repeats
      n.start += k * loop.seconds;
      out.notes.push_back(n);
    }
  return out;  // the instruments stay owned by `loop`
}

Render renderScore(const Score& score, std::map<std::string, Level>* levels) {
  const std::size_t total = std::size_t(std::llround(score.seconds * kRate));
  std::vector<double> left(total, 0.0), right(total, 0.0), send(total, 0.0);
  std::map<std::string, std::vector<double>> stems;
  for (const Note& n : score.notes) {
    Voice v = renderVoice(n);
    const Instrument& in = *n.inst;
    const double gain = in.get("gain"), sendLevel = in.get("send");
    const double a = (std::clamp(in.get("pan"), -1.0, 1.0) + 1.0) * kPi / 4.0;
    const double gl = gain * (v.stereo ? 1.0 : std::cos(a)), gr = gain * (v.stereo ? 1.0 : std::sin(a));
    const std::size_t at = std::size_t(std::llround(n.start * kRate));
    for (std::size_t i = 0; i < v.l.size(); ++i) {
      std::size_t k = at + i;
      if (score.loop) k %= total;
      else if (k >= total) break;
      double l = v.l[i] * gl, r = (v.stereo ? v.r[i] : v.l[i]) * gr;
      left[k] += l;
      right[k] += r;
      send[k] += (l + r) * 0.5 * sendLevel;
    }
    if (levels) {
      auto& stem = stems[in.name];
      stem.resize(total, 0.0);
      (*levels)[in.name].notes++;
      for (std::size_t i = 0; i < v.l.size(); ++i) {
        std::size_t k = at + i;
        if (score.loop) k %= total;
        else if (k >= total) break;
        stem[k] += 0.5 * (v.l[i] * gl + (v.stereo ? v.r[i] : v.l[i]) * gr);
      }
    }
  }

  if (score.reverb.on) {
    Room roomL(score.reverb, 0), roomR(score.reverb, 23);
    std::vector<double> wetL = send, wetR = send;
    runFilter(wetL, score.loop, [&](double x) { return roomL.run(x); });
    runFilter(wetR, score.loop, [&](double x) { return roomR.run(x); });
    for (std::size_t i = 0; i < total; ++i) {
      left[i] += score.reverb.mix * wetL[i];
      right[i] += score.reverb.mix * wetR[i];
    }
  }

  // No DC: a one-pole high-pass at about 5 Hz.
  for (auto* buf : {&left, &right}) {
    double x1 = 0, y1 = 0;
    runFilter(*buf, score.loop, [&](double x) {
      double y = x - x1 + 0.9993 * y1;
      x1 = x;
      y1 = y;
      return y;
    });
  }

  if (!score.loop && score.fadeOut > 0) {
    std::size_t n = std::min(total, std::size_t(score.fadeOut * kRate));
    for (std::size_t i = 0; i < n; ++i) {
      double g = 0.5 - 0.5 * std::cos(kPi * double(i) / double(n));
      left[total - 1 - i] *= g;
      right[total - 1 - i] *= g;
    }
  }

  if (score.channels == 1)
    for (std::size_t i = 0; i < total; ++i) left[i] = right[i] = 0.5 * (left[i] + right[i]);

  double peak = 1e-12;
  for (std::size_t i = 0; i < total; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  const double scale = std::pow(10.0, score.peakDb / 20.0) / peak;
  if (levels) {
    // Reported as they end up in the file, so levels of different scores compare.
    for (auto& [name, stem] : stems) {
      Level& lv = (*levels)[name];
      double sum = 0, heard = 0;
      Biquad lows1, lows2;
      lows1.highpass(150, 0.7);
      lows2.highpass(150, 0.7);
      for (double x : stem) {
        sum += x * x;
        double h = lows2.run(lows1.run(x));
        heard += h * h;
        lv.peak = std::max(lv.peak, std::fabs(x) * scale);
      }
      lv.rms = std::sqrt(sum / double(std::max<std::size_t>(1, total))) * scale;
      lv.heard = std::sqrt(heard / double(std::max<std::size_t>(1, total))) * scale;
    }
  }

  Render out;
  out.channels = score.channels;
  out.l.resize(total);
  out.r.resize(total);
  for (std::size_t i = 0; i < total; ++i) {
    out.l[i] = float(left[i] * scale);
    out.r[i] = float(right[i] * scale);
  }
  return out;
}

void writeWav(const std::string& path, const Render& render) {
  const std::uint32_t frames = std::uint32_t(render.l.size());
  const std::uint16_t channels = std::uint16_t(render.channels);
  const std::uint32_t rate = std::uint32_t(kRate);
  const std::uint32_t dataBytes = frames * channels * 2;
  std::vector<char> bytes;
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(char((v >> (8 * i)) & 0xff)); };
  auto u16 = [&](std::uint16_t v) { bytes.push_back(char(v & 0xff)); bytes.push_back(char(v >> 8)); };
  auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
  tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
  tag("fmt "); u32(16); u16(1); u16(channels); u32(rate); u32(rate * channels * 2); u16(std::uint16_t(channels * 2)); u16(16);
  tag("data"); u32(dataBytes);
  // A triangular dither of one step keeps the quiet ends of notes smooth.
  Rng rng(0x5eed);
  auto sample = [&](float x) {
    double d = (rng.uniform() - rng.uniform());
    long v = std::lround(double(x) * 32767.0 + d);
    u16(std::uint16_t(std::int16_t(std::clamp(v, -32767L, 32767L))));
  };
  for (std::uint32_t i = 0; i < frames; ++i) {
    sample(render.l[i]);
    if (channels == 2) sample(render.r[i]);
  }
  // Written beside the target and renamed, so an interrupted build leaves no half file.
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error(tmp + ": cannot write");
  }
  std::filesystem::rename(tmp, path);
}

}  // namespace zsynth
