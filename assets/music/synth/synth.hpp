// The game's little synthesiser: reads a text score, renders it to a WAV file.
// Everything the game plays as music or as an effect is made by it, so that the
// sounds can be rebuilt (and changed) from the scores in assets/music.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zsynth {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// An error in a score, already prefixed with "file:line: ".
struct ScoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Instrument {
  std::string name;
  std::string kind;
  std::map<std::string, double> p;  // every parameter of its kind, defaults filled in
  double get(const std::string& key) const;
};

// One sounding event. Times are in seconds, pitch is a MIDI note number
// (fractional allowed), vel 0..1.
struct Note {
  const Instrument* inst = nullptr;
  double start = 0;
  double length = 0;
  double pitch = 60;
  double vel = 0.8;
  std::uint64_t seed = 0;
};

struct Reverb {
  bool on = false;
  double mix = 0.2;    // wet level
  double room = 0.8;   // comb feedback, 0..0.98
  double damp = 0.4;   // high-frequency loss in the tail, 0..1
};

struct Score {
  double tempo = 120;      // beats per minute
  int meter = 4;           // beats per bar
  double seconds = 0;      // rendered length
  bool loop = false;       // render as a seamless loop of exactly `seconds`
  int channels = 2;
  double peakDb = -3;      // normalised to this sample peak
  double fadeOut = 0;      // seconds of fade at the end (not for loops)
  Reverb reverb;
  std::vector<std::unique_ptr<Instrument>> instruments;
  std::vector<Note> notes;
  std::vector<std::string> files;  // the score and everything it included

  double beatSeconds() const { return 60.0 / tempo; }
};

Score parseScore(const std::string& path);

// A rendered voice. Mono voices are panned by the mixer; a stereo voice
// (applause, with its claps spread across the room) brings both sides.
struct Voice {
  std::vector<float> l, r;
  bool stereo = false;
};

Voice renderVoice(const Note& note);

// Parameter table of every instrument kind: name -> defaults.
const std::map<std::string, std::map<std::string, double>>& instrumentKinds();

struct Render {
  std::vector<float> l, r;  // final samples, -1..1
  int channels = 2;
};

// Per-instrument levels of the mix, before normalising (a mixing aid).
struct Level {
  double rms = 0, peak = 0;
  double heard = 0;  // rms with the lows taken out (below ~150 Hz), nearer to how loud it sounds
  int notes = 0;
};

Render renderScore(const Score& score, std::map<std::string, Level>* levels = nullptr);

// A loop played `times` times end to end as one long piece, without wrapping:
// what the loop must sound like when the game repeats it (for checking seams).
Score unrolled(const Score& loop, int times);
void writeWav(const std::string& path, const Render& render);

// Small shared tools.
double midiToHz(double midi);
double parseNoteName(const std::string& text, bool* ok);  // "C4", "F#3", "Bb2" -> MIDI

struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }  // [0,1)
  double range(double a, double b) { return a + (b - a) * uniform(); }
  double noise() { return 2.0 * uniform() - 1.0; }  // [-1,1)
};

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  void lowpass(double hz, double q);
  void highpass(double hz, double q);
  void bandpass(double hz, double q);  // 0 dB at the centre
  double run(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

}  // namespace zsynth
