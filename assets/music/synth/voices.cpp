// The instruments. Each kind renders one note to a buffer that starts at the
// note's start and runs until the sound has died away; the mixer places it.
#include <algorithm>
#include <cmath>

#include "synth.hpp"

namespace zsynth {
namespace {

constexpr double kLn1000 = 6.907755278982137;  // ln(1000): -60 dB

// Rounds up and treats negative times as zero, so 0.0001 s (4.41 samples) gives 5. Renderers add
// one to the result, which keeps a buffer from ever being empty.
std::size_t samples(double seconds) { return std::size_t(std::max(0.0, std::ceil(seconds * kRate))); }

// Falls by 60 dB every `t60` seconds.
double decay60(double t, double t60) { return std::exp(-kLn1000 * t / std::max(t60, 1e-4)); }

// A raised-cosine rise over `a` seconds: no step at the start of a sound.
double rise(double t, double a) { return t >= a ? 1.0 : 0.5 - 0.5 * std::cos(kPi * t / a); }

// Eases the last `sec` seconds to silence, so a cut tail never clicks.
void easeOut(std::vector<float>& v, double sec) {
  // A voice shorter than the fade is faded over its whole length. With an empty buffer n is 0 and
  // the loop below, with its division by n, never runs.
  std::size_t n = std::min(v.size(), samples(sec));
  for (std::size_t i = 0; i < n; ++i) {
    // Runs backwards from the end: i = 0 is the last sample and gets a gain of exactly 0, and the
    // gain climbs towards 1 further in.
    double g = 0.5 - 0.5 * std::cos(kPi * double(i) / double(n));
    v[v.size() - 1 - i] *= float(g);
  }
}

// Dividing by tanh(drive) keeps an input of 1 at 1, so drive changes the shape more than the peak:
// with drive 1.5, 0.5 comes out near 0.70. A drive of 0 must take the early way out, or the
// division would be 0/0.
double softClip(double x, double drive) { return drive <= 0 ? x : std::tanh(drive * x) / std::tanh(drive); }

// Rounds off a jump of height 2 at the phase wrap, where a plain saw or pulse would alias. `t` is
// the phase in 0..1 and `dt` its step per sample; only phases within one step of the wrap are
// changed. The value climbs from 0 to 1 just before the wrap and goes from -1 back to 0 after it,
// so subtracting it from a saw brings both sides of the jump to 0.
double polyBlep(double t, double dt) {
  if (t < dt) { t /= dt; return t + t - t * t - 1.0; }
  if (t > 1.0 - dt) { t = (t - 1.0) / dt; return t * t + t + t + 1.0; }
  return 0.0;
}

// --- plucked strings: guitar, ukulele, bass --------------------------------
// A Karplus-Strong string: a burst of filtered noise circulates in a delay line
// one period long, losing its highs a little on every pass, as a real string does.
Voice pluck(const Note& n, const Instrument& in) {
  const double f = midiToHz(n.pitch);
  // The `decay` parameter is the ring time at 261.63 Hz; an octave higher it is multiplied by
  // 0.71, so 1.5 s becomes about 1.06 s.
  const double natural = in.get("decay") * std::pow(261.63 / f, 0.5);  // high strings die sooner
  const double release = in.get("release");
  // A note held longer than the string rings ends with the string, so no silence is rendered.
  const double total = std::min(n.length + release, natural);
  Voice v;
  v.l.assign(samples(total) + 1, 0.0f);

  // Loop delay: N samples of line + 1/2 from the averaging filter + a fractional allpass.
  const double d = kRate / f - 0.5;
  // Taking off 0.1 before rounding down keeps the fraction between 0.1 and 1.1 (unless the
  // two-sample minimum applies), so the allpass coefficient stays well below 1, where it would
  // ring. At 440 Hz, d is 99.73: 99 samples of line, a fraction of 0.73 and c of about 0.16.
  // Without the fraction, high notes would be audibly out of tune.
  int lineLen = std::max(2, int(std::floor(d - 0.1)));
  const double frac = d - lineLen;
  const double c = (1.0 - frac) / (1.0 + frac);

  Rng rng(n.seed);
  std::vector<double> line(lineLen);
  // A softer note is also a duller one: at vel 0 only 55% of `bright` is left, at vel 1 all of it.
  const double bright = std::clamp(in.get("bright") * (0.55 + 0.45 * n.vel), 0.02, 1.0);
  // The cutoff follows the pitch, so the tone keeps its character over the range. With `bright`
  // 0.6 and vel 0.8, bright is 0.546 and the cutoff about 13.4 times the fundamental.
  const double cutoff = std::min(0.45 * kRate, f * (1.5 + 40.0 * bright * bright));
  const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
  double s1 = 0, s2 = 0;
  for (int i = 0; i < lineLen; ++i) {  // two one-pole passes: a softer pluck for lower `bright`
    s1 += a * (rng.noise() - s1);
    s2 += a * (s1 - s2);
    line[i] = s2;
  }
  // Plucking at a point along the string removes the harmonics that have a node there.
  const int pick = std::clamp(int(std::lround(in.get("pickpos") * lineLen)), 1, lineLen - 1);
  // Needs a second buffer: each sample subtracts the original noise from `pick` samples before,
  // and working in place would subtract values already changed. With `pickpos` 0.18 and a
  // 99-sample line, pick is 18.
  std::vector<double> picked(lineLen);
  for (int i = 0; i < lineLen; ++i) picked[i] = line[i] - (i >= pick ? line[i - pick] : 0.0);
  // The mean has to go because the averaging filter in the loop passes a constant offset without
  // loss beyond the loop gain, so it would linger as long as the note. Scaling by the peak makes
  // the starting level independent of `bright`; the tiny starting value of `peak` avoids dividing
  // by zero.
  double mean = 0, peak = 1e-9;
  for (double x : picked) mean += x;
  mean /= lineLen;
  for (double& x : picked) { x -= mean; peak = std::max(peak, std::fabs(x)); }
  for (int i = 0; i < lineLen; ++i) line[i] = picked[i] / peak;

  // Gain per trip round the loop. The string makes f * natural trips in its ring time, and
  // together they must come to 0.001: at 261.63 Hz and 1.5 s that is 392 trips at about 0.9825
  // each. The damped gain is worked out the same way from the release time, held to at least 5 ms.
  const double ringGain = std::pow(0.001, 1.0 / (f * natural));
  const double dampGain = std::pow(0.001, 1.0 / (f * std::max(release, 0.005)));
  const std::size_t offAt = samples(n.length);
  const double sub = in.get("sub");
  const double attack = in.get("attack");
  double prev = 0, apIn = 0, apOut = 0;
  int idx = 0;
  // Each pass reads the oldest sample, filters it and writes it back into the same slot, to be
  // read again lineLen samples later. The output is taken before the filters, so the first period
  // heard is the prepared burst itself.
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double y = line[idx];
    // Letting go of the note only changes the loss per trip. The contents of the line carry on, so
    // there is no jump at the note's end.
    double g = i < offAt ? ringGain : dampGain;
    double avg = g * 0.5 * (y + prev);
    prev = y;
    // First-order allpass: it delays by the fractional part of a sample and leaves the level of
    // every frequency alone. It needs its own last input and output, so both are stored only after
    // this line has used them.
    double ap = c * avg + apIn - c * apOut;
    apIn = avg;
    apOut = ap;
    line[idx] = ap;
    idx = idx + 1 == lineLen ? 0 : idx + 1;
    double t = double(i) / kRate;
    double out = y;
    // The sub sine is added to the output and never to the line, so the loop gains don't fade it
    // and it carries its own ring and release envelopes.
    if (sub > 0) {
      double env = decay60(t, natural) * (i < offAt ? 1.0 : decay60(t - n.length, release));
      out += sub * env * std::sin(2.0 * kPi * f * t);
    }
    v.l[i] = float(out * n.vel * rise(t, attack));
  }
  easeOut(v.l, 0.01);
  return v;
}

// --- a synth lead: a band-limited pulse or saw through a low-pass filter -----
Voice lead(const Note& n, const Instrument& in) {
  const double f = midiToHz(n.pitch);
  const double release = in.get("release");
  const double total = n.length + release;
  Voice v;
  v.l.assign(samples(total) + 1, 0.0f);
  const double shape = in.get("shape"), detune = in.get("detune");
  const double attack = in.get("attack"), dec = in.get("decay"), sustain = in.get("sustain");
  const double cutoff = in.get("cutoff"), fenv = in.get("fenv"), reso = in.get("reso");
  const double vib = in.get("vibrato"), vibRate = in.get("vibrate"), vibDelay = in.get("vibdelay");
  Biquad filter;
  // The second oscillator starts at another point of its cycle, so a detuned pair does not begin
  // in step.
  double ph1 = 0, ph2 = 0.37;
  const std::size_t offAt = samples(n.length);
  // Holds the last envelope value before the note's end. The release starts from it, so a note let
  // go during its attack or decay fades from where it was without a step.
  double levelAtOff = 0;
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    double env;
    if (i < offAt) {
      // With the defaults (decay 0.25, sustain 0.6) the level rises to 1 in 5 ms and is
      // practically at 0.6 a quarter of a second later.
      env = rise(t, attack) * (sustain + (1.0 - sustain) * decay60(std::max(0.0, t - attack), dec));
      levelAtOff = env;
    } else {
      env = levelAtOff * decay60(t - n.length, release);
    }
    // Recomputing the filter 16 samples apart saves work while the steps stay too small to hear.
    // Sample 0 is included, so the filter is set before its first use, and the filter's memory is
    // kept across updates.
    if (i % 16 == 0) {
      // With the default cutoff 2500 and fenv 1.5 at vel 0.8, this starts at 2500 * 2.5 * 0.92 =
      // 5750 Hz and sinks towards 2300 Hz.
      double fc = cutoff * (1.0 + fenv * decay60(t, dec * 1.5)) * (0.6 + 0.4 * n.vel);
      filter.lowpass(std::min(fc, 0.45 * kRate), reso);
    }
    // Vibrato depth is in semitones, hence the division by 12 below. It stays at zero until
    // `vibdelay` and then swells in over 0.3 s.
    double vibDepth = vib * rise(std::max(0.0, t - vibDelay), 0.3) * (t > vibDelay ? 1.0 : 0.0);
    double fr = f * std::pow(2.0, vibDepth * std::sin(2.0 * kPi * vibRate * t) / 12.0);
    // Takes the phase by reference, so each oscillator keeps its own place in the cycle from
    // sample to sample.
    auto osc = [&](double& ph, double hz) {
      double dt = hz / kRate;
      double out;
      if (shape <= 0.01) {
        out = 2.0 * ph - 1.0 - polyBlep(ph, dt);
      } else {
        // A pulse has two jumps per cycle: up at phase 0 and down at phase `shape`. The fmod
        // shifts the phase so that the second jump also falls on 0, where polyBlep expects it; its
        // sign is reversed because the jump goes down.
        out = (ph < shape ? 1.0 : -1.0) + polyBlep(ph, dt) - polyBlep(std::fmod(ph + 1.0 - shape, 1.0), dt);
      }
      ph += dt;
      if (ph >= 1.0) ph -= 1.0;
      return out;
    };
    double s = osc(ph1, fr);
    // `detune` is in cents, 1200 to the octave. Halving the sum keeps the pair from exceeding the
    // range of a single oscillator.
    if (detune != 0) s = 0.5 * (s + osc(ph2, fr * std::pow(2.0, detune / 1200.0)));
    v.l[i] = float(0.5 * filter.run(s) * env * n.vel);
  }
  easeOut(v.l, 0.008);
  return v;
}

// --- drums -------------------------------------------------------------------
Voice kick(const Note& n, const Instrument& in) {
  const double hi = in.get("hi"), lo = in.get("lo"), sweep = in.get("sweep");
  const double dec = in.get("decay"), click = in.get("click"), drive = in.get("drive");
  Voice v;
  v.l.assign(samples(dec) + 1, 0.0f);
  Rng rng(n.seed);
  Biquad clickFilter;
  clickFilter.lowpass(4000, 0.7);
  double ph = 0;
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    // After `sweep` seconds 37% of the way is left: with the defaults, about 85.5 Hz on the way
    // from 150 to 48.
    double hz = lo + (hi - lo) * std::exp(-t / sweep);
    // The phase is summed step by step because the pitch moves; sin(2 pi hz t) with a changing hz
    // would give the wrong frequency.
    ph += 2.0 * kPi * hz / kRate;
    double body = std::sin(ph) * decay60(t, dec);
    double tick = click * clickFilter.run(rng.noise()) * decay60(t, 0.012);
    // Velocity is applied after the clipper, so a soft hit is quieter but has the same distortion.
    v.l[i] = float(softClip((body + tick) * rise(t, 0.0008), drive) * n.vel);
  }
  easeOut(v.l, 0.02);
  return v;
}

// Two sine tones for the drum body and filtered noise for the wires, each with its own decay; the
// buffer is made for the longer of the two.
Voice snare(const Note& n, const Instrument& in) {
  const double tone = in.get("tone"), toneDecay = in.get("tonedecay"), toneMix = in.get("tonemix");
  const double dec = in.get("decay"), noise = in.get("noise");
  Voice v;
  v.l.assign(samples(std::max(dec, toneDecay)) + 1, 0.0f);
  Rng rng(n.seed);
  Biquad hp, lp;
  hp.highpass(in.get("hp"), 0.7);
  lp.lowpass(in.get("lp"), 0.7);
  double p1 = 0, p2 = 0;
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    // The body starts 25% sharp and settles with a time constant of 10 ms.
    double bend = 1.0 + 0.25 * std::exp(-t / 0.01);
    p1 += 2.0 * kPi * tone * bend / kRate;
    p2 += 2.0 * kPi * tone * 1.78 * bend / kRate;
    double body = (std::sin(p1) + 0.5 * std::sin(p2)) * decay60(t, toneDecay) * toneMix;
    double rattle = noise * lp.run(hp.run(rng.noise())) * decay60(t, dec);
    v.l[i] = float(softClip((body + rattle) * rise(t, 0.0005), 1.2) * n.vel);
  }
  easeOut(v.l, 0.02);
  return v;
}

// The metallic core of hats and cymbals: square waves at unrelated pitches.
struct Metal {
  std::vector<double> hz, phase;
  // Draws two random numbers per square wave from the caller's generator, so changing `count` also
  // changes the noise the caller draws afterwards. `count` must be above zero, since next()
  // divides by it.
  Metal(Rng& rng, int count, double lo, double hi) {
    for (int i = 0; i < count; ++i) {
      // Spreads pitches evenly by ratio, not by Hz: between 3000 and 9500, a draw of 0.5 gives
      // about 5340 Hz.
      hz.push_back(lo * std::pow(hi / lo, rng.uniform()));
      phase.push_back(rng.uniform());
    }
  }
  // Averages the squares, so the result stays within -1..1 however many there are. One subtraction
  // is enough to wrap a phase because each pitch is below the sample rate.
  double next() {
    double s = 0;
    for (std::size_t i = 0; i < hz.size(); ++i) {
      phase[i] += hz[i] / kRate;
      if (phase[i] >= 1.0) phase[i] -= 1.0;
      s += phase[i] < 0.5 ? 1.0 : -1.0;
    }
    return s / double(hz.size());
  }
};

// Crossfades between the metal bank and plain noise by `metal`. Two high-passes in a row cut the
// lows twice as steeply as one.
Voice hat(const Note& n, const Instrument& in) {
  const double dec = in.get("decay"), metal = in.get("metal");
  Voice v;
  v.l.assign(samples(dec) + 1, 0.0f);
  Rng rng(n.seed);
  Metal bank(rng, 6, 3000, 9500);
  Biquad hp1, hp2;
  hp1.highpass(in.get("hp"), 0.7);
  hp2.highpass(in.get("hp"), 0.7);
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    double s = metal * bank.next() + (1.0 - metal) * rng.noise();
    v.l[i] = float(hp2.run(hp1.run(s)) * decay60(t, dec) * rise(t, 0.0004) * n.vel * 1.6);
  }
  easeOut(v.l, 0.01);
  return v;
}

Voice shaker(const Note& n, const Instrument& in) {
  const double dec = in.get("decay"), attack = in.get("attack");
  Voice v;
  v.l.assign(samples(attack + dec) + 1, 0.0f);
  Rng rng(n.seed);
  Biquad bp1, bp2;
  bp1.bandpass(in.get("center"), in.get("q"));
  bp2.bandpass(in.get("center") * 1.3, in.get("q"));
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    // Squaring the rise makes a slower swell, 0.25 instead of 0.5 halfway through the attack. Both
    // branches are 1 at t = attack, so they meet without a step.
    double env = t < attack ? rise(t, attack) * rise(t, attack) : decay60(t - attack, dec);
    // Drawn once and fed to both band-passes, so they colour the same noise.
    double x = rng.noise();
    v.l[i] = float((bp1.run(x) + 0.6 * bp2.run(x)) * env * n.vel * 1.8);
  }
  easeOut(v.l, 0.01);
  return v;
}

Voice tom(const Note& n, const Instrument& in) {
  const double f = midiToHz(n.pitch);
  const double dec = in.get("decay"), drop = in.get("drop"), sweep = in.get("sweep");
  const double noise = in.get("noise"), drive = in.get("drive");
  Voice v;
  v.l.assign(samples(dec) + 1, 0.0f);
  Rng rng(n.seed);
  Biquad skin;
  skin.bandpass(f * 3.0, 0.8);
  double p1 = 0, p2 = 0;
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    // Glides from the note's pitch down to `drop` times it: a 100 Hz tom with the default 0.72
    // settles at 72 Hz.
    double hz = f * (drop + (1.0 - drop) * std::exp(-t / sweep));
    p1 += 2.0 * kPi * hz / kRate;
    p2 += 2.0 * kPi * hz * 1.59 / kRate;  // the drum head's second mode
    double s = std::sin(p1) * decay60(t, dec) + 0.25 * std::sin(p2) * decay60(t, dec * 0.35);
    s += noise * skin.run(rng.noise()) * decay60(t, 0.04);
    v.l[i] = float(softClip(s * rise(t, 0.0008), drive) * n.vel);
  }
  easeOut(v.l, 0.03);
  return v;
}

Voice crash(const Note& n, const Instrument& in) {
  const double dec = in.get("decay"), metal = in.get("metal");
  Voice v;
  v.l.assign(samples(dec) + 1, 0.0f);
  Rng rng(n.seed);
  Metal bank(rng, 14, 420, 8800);
  Biquad hp1, hp2, lp;
  hp1.highpass(in.get("hp"), 0.6);
  hp2.highpass(in.get("hp") * 0.8, 0.6);
  lp.lowpass(15000, 0.7);
  double sh = 0;
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    sh += 0.25 * (rng.noise() - sh);  // a little darker noise for the wash
    double s = metal * bank.next() + (1.0 - metal) * (0.6 * rng.noise() + 0.8 * sh);
    // A quick splash and a long wash that add up to 1 at the start. The wash decays over 1.15
    // times `dec`, so it has not quite reached -60 dB when the buffer ends; the long fade over the
    // last fifth below takes it to silence.
    double env = 0.55 * decay60(t, dec * 0.18) + 0.45 * decay60(t, dec * 1.15);
    v.l[i] = float(lp.run(hp2.run(hp1.run(s))) * env * rise(t, 0.0015) * n.vel * 1.7);
  }
  easeOut(v.l, dec * 0.2);
  return v;
}

// --- tuned percussion ------------------------------------------------------
// A bar struck by a hard mallet: a few inharmonic modes, the high ones short.
Voice xylo(const Note& n, const Instrument& in) {
  const double f = midiToHz(n.pitch);
  const double dec = in.get("decay"), hard = in.get("hard");
  const double ratios[] = {1.0, 3.0, 6.2};
  const double amps[] = {1.0, 0.32 * hard, 0.12 * hard};
  const double lives[] = {dec, dec * 0.3, dec * 0.1};
  Voice v;
  v.l.assign(samples(dec) + 1, 0.0f);
  Rng rng(n.seed);
  Biquad mallet;
  // The struck noise is centred two octaves above the note, capped at 0.4 of the sample rate for
  // very high notes.
  mallet.bandpass(std::min(f * 4.0, 0.4 * kRate), 0.7);
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    double s = 0;
    // Modes at or above 0.45 of the sample rate (19845 Hz) are left out, as they would lie near or
    // beyond the limit and could fold back as wrong pitches. For a 4000 Hz bar the 6.2 mode, 24800
    // Hz, is dropped and the 3.0 mode kept.
    for (int k = 0; k < 3; ++k)
      if (f * ratios[k] < 0.45 * kRate) s += amps[k] * std::sin(2.0 * kPi * f * ratios[k] * t) * decay60(t, lives[k]);
    s += 0.4 * hard * mallet.run(rng.noise()) * decay60(t, 0.006);
    v.l[i] = float(s * rise(t, 0.0004) * n.vel * 0.7);
  }
  easeOut(v.l, 0.02);
  return v;
}

// A wood block: a short, hollow knock (the clock of the whack game).
Voice block(const Note& n, const Instrument& in) {
  const double f = midiToHz(n.pitch);
  const double dec = in.get("decay");
  Voice v;
  v.l.assign(samples(dec * 1.2) + 1, 0.0f);
  Rng rng(n.seed);
  Biquad knock;
  knock.bandpass(std::min(f * 2.5, 0.4 * kRate), 1.2);
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    // Two tones at an unrelated ratio, the upper one dying twice as fast, make the knock sound
    // hollow rather than sung.
    double s = std::sin(2.0 * kPi * f * t) * decay60(t, dec) + 0.35 * std::sin(2.0 * kPi * f * 2.21 * t) * decay60(t, dec * 0.5);
    s += 0.5 * knock.run(rng.noise()) * decay60(t, 0.004);
    v.l[i] = float(s * rise(t, 0.0003) * n.vel * 0.8);
  }
  easeOut(v.l, 0.01);
  return v;
}

// --- effects -----------------------------------------------------------------
// A soft tone that slides down: "bwip".
Voice bwip(const Note& n, const Instrument& in) {
  // The note's own pitch is where the slide starts; `to` is the end, also a MIDI note number.
  const double f0 = midiToHz(n.pitch), f1 = midiToHz(in.get("to"));
  const double glide = in.get("glide"), harm = in.get("harm"), attack = in.get("attack");
  const double len = n.length;
  Voice v;
  v.l.assign(samples(len) + 1, 0.0f);
  double ph = 0;
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    double u = std::min(1.0, t / glide);
    // Fast at first, then slowing: halfway through the glide, 75% of the way is done.
    double eased = 1.0 - (1.0 - u) * (1.0 - u);
    // Raising the ratio to a power slides evenly in semitones rather than Hz. From note 60 to 55,
    // the halfway point is 3.75 semitones down.
    ph += 2.0 * kPi * f0 * std::pow(f1 / f0, eased) / kRate;
    double s = std::sin(ph) + harm * std::sin(2.0 * ph) + 0.3 * harm * std::sin(3.0 * ph);
    // Full level for the first 40% of the note, then a cosine fall that reaches zero at its end,
    // so this voice needs no easeOut.
    double tail = t < 0.4 * len ? 1.0 : 0.5 + 0.5 * std::cos(kPi * (t - 0.4 * len) / (0.6 * len));
    v.l[i] = float(s * rise(t, attack) * tail * n.vel);
  }
  return v;
}

// A button click: a short bright tick on a small wooden "tock".
Voice click(const Note& n, const Instrument& in) {
  const double hz = in.get("freq"), dec = in.get("decay"), body = in.get("body");
  Voice v;
  // The wooden body rings longest, 1.5 times `dec`, and sets the buffer's length.
  v.l.assign(samples(dec * 1.5) + 1, 0.0f);
  Rng rng(n.seed);
  Biquad hp;
  hp.highpass(3000, 0.7);
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    double s = std::sin(2.0 * kPi * hz * t) * decay60(t, dec) + 0.5 * hp.run(rng.noise()) * decay60(t, dec * 0.3) +
               body * std::sin(2.0 * kPi * 620.0 * t) * decay60(t, dec * 1.5);
    v.l[i] = float(s * rise(t, 0.0003) * n.vel);
  }
  easeOut(v.l, 0.004);
  return v;
}

// A balloon pop: a sharp crack, a burst of noise whose colour falls, a soft thump.
Voice pop(const Note& n, const Instrument& in) {
  const double dec = in.get("decay"), center = in.get("center"), fall = in.get("fall");
  const double thump = in.get("thump"), thumpHz = in.get("thumphz"), crack = in.get("crack");
  // The thump takes 0.09 s to die whatever `decay` says, hence the minimum of 0.1 s.
  const double total = std::max(dec, 0.1) + 0.01;
  Voice v;
  v.l.assign(samples(total) + 1, 0.0f);
  Rng rng(n.seed);
  Biquad bp;
  double ph = 0;
  for (std::size_t i = 0; i < v.l.size(); ++i) {
    double t = double(i) / kRate;
    // The colour of the burst falls from `center` to `center` * `fall` over `dec` and stays there:
    // 1800 to 900 Hz over 60 ms by default.
    if (i % 32 == 0) bp.bandpass(center * std::pow(fall, std::min(1.0, t / dec)), 0.9);
    double x = rng.noise();
    ph += 2.0 * kPi * thumpHz * (0.6 + 0.4 * std::exp(-t / 0.015)) / kRate;
    double s = crack * x * decay60(t, 0.005) + 1.4 * bp.run(x) * decay60(t, dec) + thump * std::sin(ph) * decay60(t, 0.09);
    v.l[i] = float(softClip(s * rise(t, 0.0002), 1.4) * n.vel);
  }
  easeOut(v.l, 0.01);
  return v;
}

// Children clapping and cheering. Each child claps at a rate of its own, with a
// hand shape of its own (a noise burst through its own band-pass), from its own
// place in the room; the claps swell in, and near the end the children stop one
// by one, so the applause fades out gently. A few breathy "yay"s ride on top.
Voice applause(const Note& n, const Instrument& in) {
  const double len = n.length;
  const int people = int(in.get("people"));
  const double rate = in.get("rate"), swell = in.get("swell"), fade = in.get("fade");
  const double lo = in.get("lo"), hi = in.get("hi"), clapDecay = in.get("clapdecay");
  Voice v;
  v.stereo = true;
  v.l.assign(samples(len) + 1, 0.0f);
  v.r.assign(v.l.size(), 0.0f);
  Rng rng(n.seed);
  // Mixes one sample into both sides and drops what falls past the end, so claps and cheers may
  // overrun the buffer. The cosine and sine keep the power equal at every position: a pan of 0
  // gives 0.707 to each side, -1 gives everything to the left.
  auto put = [&](std::size_t at, double s, double pan) {
    if (at >= v.l.size()) return;
    double a = (pan + 1.0) * kPi / 4.0;
    v.l[at] += float(s * std::cos(a));
    v.r[at] += float(s * std::sin(a));
  };
  const double end = len - 0.15;
  for (int p = 0; p < people; ++p) {
    const double myRate = rate * rng.range(0.75, 1.3);
    const double pan = rng.range(-0.85, 0.85);
    const double center = lo * std::pow(hi / lo, rng.uniform());
    const double q = rng.range(1.2, 2.6);
    const double loud = rng.range(0.5, 1.0);
    // Each child stops at a moment of its own, from the start of the fade to 0.35 s before the
    // end. For an 8 s note with the default fade that is between 3.5 and 7.65 s. A child whose
    // first clap would come after its stop stays silent.
    const double stop = rng.range(len - fade, end - 0.2);
    double t = rng.range(0.0, swell * 0.6);
    while (t < stop) {
      double life = clapDecay * rng.range(0.7, 1.4);
      double amp = loud * rng.range(0.6, 1.0) * rise(t, swell);
      // Taken at the clap's start and held for the whole clap, so the fade lowers whole claps
      // without bending their shape.
      if (t > len - fade) amp *= 0.5 + 0.5 * std::cos(kPi * (t - (len - fade)) / fade);
      // A new filter for every clap, so nothing of the last one rings on into it.
      Biquad hand;
      hand.bandpass(center * rng.range(0.9, 1.1), q);
      std::size_t at = samples(t);
      std::size_t count = samples(life * 1.2);
      for (std::size_t i = 0; i < count; ++i) {
        double ct = double(i) / kRate;
        put(at + i, hand.run(rng.noise()) * decay60(ct, life) * rise(ct, 0.0003) * amp * 2.2, pan);
      }
      // The gap varies by 15% either way around the child's own rate, which keeps the claps from
      // sounding like a machine.
      t += rng.range(0.85, 1.15) / myRate;
    }
  }

  // "Yay": a child's voice made from a buzz and breath through three moving formants.
  const int voices = int(in.get("voices"));
  const double cheer = in.get("cheer");
  // The cheers draw from the same generator after all the clapping, so changing `voices` or
  // `cheer` leaves the claps as they were, while changing `people` alters the cheers too.
  for (int k = 0; k < voices && cheer > 0; ++k) {
    // With a long enough note, a cheer (1.1 s at most) is over before the fade begins. In a short
    // one the start falls between 0.15 and 0.3 s.
    const double start = rng.range(0.15, std::max(0.3, len - fade - 1.5));
    const double dur = rng.range(0.55, 1.1);
    const double f0 = rng.range(330, 470);
    const double pan = rng.range(-0.7, 0.7);
    const double breath = rng.range(0.35, 0.6);
    Biquad f1, f2, f3;
    double ph = rng.uniform(), low = 0;
    std::size_t at = samples(start), count = samples(dur);
    for (std::size_t i = 0; i < count; ++i) {
      double t = double(i) / kRate, u = t / dur;
      if (i % 32 == 0) {
        // Opens over the first 20% of the cheer, holds, and closes to 0.65 from 60% on. The first
        // formant thus goes from 330 up to 950 Hz and ends near 733.
        double open = u < 0.2 ? u / 0.2 : 1.0 - 0.35 * std::max(0.0, (u - 0.6) / 0.4);  // "y" opening to "ay"
        f1.bandpass(330 + 620 * open, 5.0);
        f2.bandpass(2650 - 550 * open, 8.0);
        f3.bandpass(3500, 9.0);
      }
      // The voice rises to about 14% above f0 a third of the way in and ends 12% below it; the
      // second factor is a light 6 Hz vibrato.
      double pitch = f0 * (1.0 + 0.18 * std::sin(kPi * std::min(1.0, u * 1.4)) - 0.12 * u) *
                     (1.0 + 0.012 * std::sin(2.0 * kPi * 6.0 * t));
      double dt = pitch / kRate;
      ph += dt;
      if (ph >= 1.0) ph -= 1.0;
      double buzz = 2.0 * ph - 1.0 - polyBlep(ph, dt);
      // Smooths the buzz, taking off its harsh top before the breath is mixed in.
      low += 0.3 * (buzz - low);
      double src = (1.0 - breath) * low + breath * rng.noise();
      double s = 1.0 * f1.run(src) + 0.6 * f2.run(src) + 0.25 * f3.run(src);
      double env = rise(t, 0.06) * (u < 0.7 ? 1.0 : 0.5 + 0.5 * std::cos(kPi * (u - 0.7) / 0.3));
      put(at + i, s * env * cheer * 3.0, pan);
    }
  }
  // Velocity is applied once, after claps and cheers have been summed, and to both sides alike so
  // the stereo picture stays put.
  for (auto& x : v.l) x *= float(n.vel);
  for (auto& x : v.r) x *= float(n.vel);
  easeOut(v.l, 0.1);
  easeOut(v.r, 0.1);
  return v;
}

using Renderer = Voice (*)(const Note&, const Instrument&);

// A renderer and the parameters it reads, with their defaults.
struct Kind {
  Renderer render;
  std::map<std::string, double> params;
};

const std::map<std::string, Kind>& kinds() {
  static const std::map<std::string, Kind> table = [] {
    // The parameter names must match, letter for letter, those the renderers pass to in.get().
    std::map<std::string, Kind> k = {
        {"pluck", {pluck, {{"bright", 0.6}, {"decay", 1.5}, {"release", 0.1}, {"pickpos", 0.18}, {"sub", 0}, {"attack", 0.0012}}}},
        {"lead", {lead, {{"shape", 0.5}, {"detune", 0}, {"cutoff", 2500}, {"fenv", 1.5}, {"reso", 0.8}, {"attack", 0.005},
                         {"decay", 0.25}, {"sustain", 0.6}, {"release", 0.12}, {"vibrato", 0.15}, {"vibrate", 5.5}, {"vibdelay", 0.25}}}},
        {"kick", {kick, {{"hi", 150}, {"lo", 48}, {"sweep", 0.045}, {"decay", 0.45}, {"click", 0.25}, {"drive", 1.5}}}},
        {"snare", {snare, {{"tone", 185}, {"tonedecay", 0.12}, {"tonemix", 0.6}, {"decay", 0.22}, {"noise", 0.9}, {"hp", 1200}, {"lp", 9000}}}},
        {"hat", {hat, {{"decay", 0.07}, {"hp", 7500}, {"metal", 0.5}}}},
        {"shaker", {shaker, {{"decay", 0.08}, {"attack", 0.012}, {"center", 6500}, {"q", 1.4}}}},
        {"tom", {tom, {{"decay", 0.7}, {"drop", 0.72}, {"sweep", 0.15}, {"noise", 0.12}, {"drive", 1.3}}}},
        {"crash", {crash, {{"decay", 1.6}, {"hp", 4200}, {"metal", 0.6}}}},
        {"xylo", {xylo, {{"decay", 0.9}, {"hard", 0.6}}}},
        {"block", {block, {{"decay", 0.07}}}},
        {"bwip", {bwip, {{"to", 55}, {"glide", 0.15}, {"harm", 0.2}, {"attack", 0.006}}}},
        {"click", {click, {{"freq", 2400}, {"decay", 0.02}, {"body", 0.4}}}},
        {"pop", {pop, {{"decay", 0.06}, {"center", 1800}, {"fall", 0.5}, {"thump", 0.6}, {"thumphz", 120}, {"crack", 0.7}}}},
        {"applause", {applause, {{"people", 18}, {"rate", 4.2}, {"swell", 0.8}, {"fade", 4.5}, {"cheer", 0.3}, {"voices", 10},
                                 {"clapdecay", 0.022}, {"lo", 700}, {"hi", 2600}}}},
    };
    // Every kind also has a level, a place left to right, a reverb send, a
    // pitch for hits written as x, and a spread for strummed chords.
    for (auto& [name, kind] : k) {
      // insert() leaves existing keys alone, so a kind that lists one of these names in its own
      // table keeps its own default.
      kind.params.insert({{"gain", 1.0}, {"pan", 0.0}, {"send", 0.0}, {"pitch", 60.0}, {"strum", 0.0}});
    }
    return k;
  }();
  return table;
}

}  // namespace

// Copies only the defaults out of kinds(), leaving the render functions private to this file.
// Built on the first call; the returned reference stays good for the rest of the program.
const std::map<std::string, std::map<std::string, double>>& instrumentKinds() {
  static const std::map<std::string, std::map<std::string, double>> table = [] {
    std::map<std::string, std::map<std::string, double>> t;
    for (const auto& [name, kind] : kinds()) t[name] = kind.params;
    return t;
  }();
  return table;
}

// The note must have an instrument, as the pointer is followed unchecked. A kind that is not in
// the table makes at() throw std::out_of_range.
Voice renderVoice(const Note& note) { return kinds().at(note.inst->kind).render(note, *note.inst); }

// Sets coefficients only and leaves z1 and z2 alone, so a filter can be retuned while it runs. All
// are divided by a0 here, which spares run() the division. Capping hz at 0.45 of the sample rate
// keeps the angle below pi; q must be above zero. Steady input passes at a gain of 1.
void Biquad::lowpass(double hz, double q) {
  double w = 2.0 * kPi * std::min(hz, 0.45 * kRate) / kRate, cs = std::cos(w), al = std::sin(w) / (2.0 * q);
  double a0 = 1.0 + al;
  b0 = (1.0 - cs) / 2.0 / a0; b1 = (1.0 - cs) / a0; b2 = b0;
  a1 = -2.0 * cs / a0; a2 = (1.0 - al) / a0;
}

// Same denominator as the low-pass, but the b values add up to zero, so a constant offset is
// removed completely.
void Biquad::highpass(double hz, double q) {
  double w = 2.0 * kPi * std::min(hz, 0.45 * kRate) / kRate, cs = std::cos(w), al = std::sin(w) / (2.0 * q);
  double a0 = 1.0 + al;
  b0 = (1.0 + cs) / 2.0 / a0; b1 = -(1.0 + cs) / a0; b2 = b0;
  a1 = -2.0 * cs / a0; a2 = (1.0 - al) / a0;
}

// A higher q makes `al` smaller and the band narrower, which also makes it ring longer.
void Biquad::bandpass(double hz, double q) {
  double w = 2.0 * kPi * std::min(hz, 0.45 * kRate) / kRate, cs = std::cos(w), al = std::sin(w) / (2.0 * q);
  double a0 = 1.0 + al;
  b0 = al / a0; b1 = 0; b2 = -al / a0;
  a1 = -2.0 * cs / a0; a2 = (1.0 - al) / a0;
}

}  // namespace zsynth
