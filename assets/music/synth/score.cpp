// Reads a score. The format, one statement a line ('#' after a space starts a comment):
//
//   tempo 120                  beats per minute
//   meter 4                    beats per bar
//   length 4 bars | 14 beats | 7 s
//   loop                       render a seamless loop of exactly that length
//   channels 1|2
//   peak -3                    normalise the sample peak to -3 dBFS
//   fade 0.25                  fade out over the last 0.25 s (pieces played once)
//   reverb mix=0.2 room=0.8 damp=0.4
//   include kit.inst           read another file here (instruments, chords, patterns)
//   instrument NAME KIND key=value ...
//   chord NAME NOTE NOTE ...   a named chord, used as @NAME in a seq
//   note INSTR TIME LENGTH PITCH [VEL]
//   seq INSTR TIME STEP [vel=V] [len=L] : TOKEN TOKEN ...
//   pattern NAME ... end       a block of statements, placed by play
//   play NAME at TIME TIME ... [transpose=N]
//   play NAME from TIME to TIME every STEP [transpose=N]
//
// Times and lengths are in beats; a TIME may also be written bN or bN+BEATS
// (bar N, counted from 1). Seq tokens, one a step: a note (C4, F#3, Bb2), notes
// struck together (C4+E4+G4), a chord (@C, strummed; @C^ strums upwards), x for
// the instrument's own pitch, X an accented and o a ghost hit, '.' a rest, '-'
// holds the previous hit a step longer, '|' marks a bar and is skipped. A hit may
// end in :VEL to give its velocity.
#include "synth.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace zsynth {
namespace {

// One statement split into words, with its place in the source for error messages. readLines drops
// blank lines, so words[0] can be read without a check.
struct Line {
  std::string file;
  int number = 0;
  std::vector<std::string> words;
};

std::string where(const Line& line) { return line.file + ":" + std::to_string(line.number) + ": "; }

[[noreturn]] void fail(const Line& line, const std::string& message) {
  throw ScoreError(where(line) + message);
}

// Accepts only text that strtod consumes to its last character and that gives a finite value:
// "1.5" passes, "7s", "nan" and an empty string fail. On failure *out keeps its old value.
bool toNumber(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

double number(const Line& line, const std::string& text, const char* what) {
  double v;
  if (!toNumber(text, &v)) fail(line, std::string("expected a number for ") + what + ", got '" + text + "'");
  return v;
}

// Line numbers count every line of the file, blank and comment lines included, so that messages
// point to the right place.
std::vector<Line> readLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw ScoreError(path + ": cannot open");
  std::vector<Line> lines;
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    // '#' starts a comment at the start of a line or after a space; inside a
    // word it is a sharp (F#4).
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '#' && (i == 0 || std::isspace((unsigned char)text[i - 1]))) { text.erase(i); break; }
    std::istringstream words(text);
    Line line{path, n, {}};
    for (std::string w; words >> w;) line.words.push_back(w);
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// Statements kept as words. They are run afresh at each place the pattern is played, so a mistake
// in one shows up only then.
struct Pattern {
  std::vector<Line> lines;
};

// Runs statements in the order they are read, so instruments, chords and patterns must be defined
// before a line that uses them is run. finish must come after the last parseLines, as its checks
// need the whole score.
struct Parser {
  Score& score;
  std::map<std::string, Instrument*> instruments;
  std::map<std::string, std::vector<double>> chords;
  std::map<std::string, Pattern> patterns;
  // The length as written. finish turns it into seconds, so it may stand above tempo and meter; an
  // empty unit means that none was given.
  double lengthValue = 0;
  std::string lengthUnit;
  Line lengthLine;
  std::uint64_t noteCounter = 0;
  // Entry i belongs to score.notes[i]; addNote is the one place that grows both.
  std::vector<std::string> noteOrigins;  // "file:line: " of each note, for errors found at the end

  explicit Parser(Score& s) : score(s) {}

  // Turns a TIME into beats, to which the callers add the offset of the pattern being played. In
  // meter 4, b3+1.5 gives (3 - 1) * 4 + 1.5 = 9.5. The meter is the one in force when the
  // statement runs.
  double time(const Line& line, const std::string& text) const {
    if (!text.empty() && text[0] == 'b') {
      auto plus = text.find('+');
      double bar = number(line, text.substr(1, plus == std::string::npos ? std::string::npos : plus - 1), "a bar");
      if (bar < 1 || bar != std::floor(bar)) fail(line, "bars are counted from 1: '" + text + "'");
      double extra = plus == std::string::npos ? 0 : number(line, text.substr(plus + 1), "beats after the bar");
      return (bar - 1) * score.meter + extra;
    }
    return number(line, text, "a time in beats");
  }

  double pitch(const Line& line, const std::string& text) const {
    bool ok = false;
    double m = parseNoteName(text, &ok);
    if (!ok) fail(line, "not a note name: '" + text + "'");
    return m;
  }

  Instrument* instrument(const Line& line, const std::string& name) const {
    auto it = instruments.find(name);
    if (it == instruments.end()) fail(line, "no instrument named '" + name + "'");
    return it->second;
  }

  // key=value options after the fixed words of a statement.
  std::map<std::string, double> options(const Line& line, std::size_t from, std::size_t to,
                                        const std::vector<std::string>& allowed) const {
    // Reads the words from "from" up to, but not including, "to". A key given twice keeps its last
    // value; an absent key stays out of the map, so callers can apply their own default.
    std::map<std::string, double> out;
    for (std::size_t i = from; i < to; ++i) {
      const auto& w = line.words[i];
      auto eq = w.find('=');
      if (eq == std::string::npos) fail(line, "expected key=value, got '" + w + "'");
      std::string key = w.substr(0, eq);
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) fail(line, "unknown option '" + key + "'");
      out[key] = number(line, w.substr(eq + 1), key.c_str());
    }
    return out;
  }

  // Both note and seq add their notes here. Beats become seconds at the tempo set so far, so a
  // later tempo statement does not move notes already added.
  void addNote(const Line& line, Instrument* inst, double startBeats, double lengthBeats, double midi, double vel) {
    if (lengthBeats <= 0) fail(line, "a note needs a positive length");
    if (vel <= 0 || vel > 1.5) fail(line, "velocity out of range (0..1.5)");
    if (startBeats < 0) fail(line, "a note starts before the beginning");
    Note n;
    n.inst = inst;
    n.start = startBeats * score.beatSeconds();
    n.length = lengthBeats * score.beatSeconds();
    n.pitch = midi;
    n.vel = vel;
    // The counter gives repeated hits of one instrument different seeds. Seeds therefore depend on
    // order: inserting a note changes those of the notes after it.
    n.seed = ++noteCounter * 0x2545F4914F6CDD1Dull ^ std::hash<std::string>{}(inst->name);
    score.notes.push_back(n);
    noteOrigins.push_back(where(line));
  }

  // Walks the tokens with a clock t that moves one step per token, '|' excepted. A hit waits in
  // pending until a later token shows how long it is held: with step 0.5 from beat 0, "C4 - . E4"
  // gives C4 at 0 for 1 beat and E4 at 1.5 for 0.5.
  void seq(const Line& line, double offset, double transpose) {
    const auto& w = line.words;
    auto colon = std::find(w.begin(), w.end(), ":");
    if (w.size() < 4 || colon == w.end() || colon - w.begin() < 4) fail(line, "seq INSTR TIME STEP [vel=V] [len=L] : TOKENS");
    Instrument* inst = instrument(line, w[1]);
    double t0 = offset + time(line, w[2]);
    double step = number(line, w[3], "the step");
    if (step <= 0) fail(line, "the step must be positive");
    std::size_t colonAt = colon - w.begin();
    auto opt = options(line, 4, colonAt, {"vel", "len"});
    double vel = opt.count("vel") ? opt["vel"] : 0.8;
    // Zero means no len=, and the held steps then decide the length. With len= a '-' still moves
    // the clock but does not lengthen the note.
    double fixedLen = opt.count("len") ? opt["len"] : 0;
    // get throws if the kind has no strum parameter, so a kind played by seq needs one even for
    // single notes.
    const double strum = inst->get("strum") / score.beatSeconds();  // seconds -> beats

    // Hits waiting for their length (grown by '-').
    struct Pending { double start; double midi; double vel; };
    std::vector<Pending> pending;
    double pendingSteps = 0;
    auto flush = [&]() {
      for (const auto& p : pending) addNote(line, inst, p.start, fixedLen > 0 ? fixedLen : pendingSteps * step, p.midi, p.vel);
      pending.clear();
    };

    double t = t0;
    for (std::size_t i = colonAt + 1; i < w.size(); ++i) {
      std::string tok = w[i];
      if (tok == "|") continue;
      if (tok == "-") {
        if (pending.empty()) fail(line, "'-' with nothing to hold");
        pendingSteps += 1;
        t += step;
        continue;
      }
      flush();
      if (tok == ".") { t += step; continue; }
      double v = vel;
      auto c = tok.find(':');
      // Cut off before the token is matched, so x:0.6, @C^:0.6 and C4+E4:0.6 are read like their
      // bare forms. The velocity covers the whole hit.
      if (c != std::string::npos) {
        v = number(line, tok.substr(c + 1), "a velocity");
        tok.erase(c);
      }
      if (tok == "x" || tok == "X" || tok == "o") {
        // With the default 0.8, X plays at 1.0 and o at 0.36. A written velocity overrides the
        // letter, so X:0.5 and o:0.5 come out equal.
        if (c == std::string::npos) v = tok == "X" ? std::min(1.0, vel * 1.25) : tok == "o" ? vel * 0.45 : vel;
        // The instrument's own pitch ignores transpose, so transposing a pattern leaves its x, X
        // and o hits unchanged.
        pending.push_back({t, inst->get("pitch"), v});
      } else if (tok[0] == '@') {
        bool up = tok.back() == '^';
        std::string name = tok.substr(1, tok.size() - 1 - (up ? 1 : 0));
        auto it = chords.find(name);
        if (it == chords.end()) fail(line, "no chord named '" + name + "'");
        std::vector<double> notes = it->second;
        if (up) std::reverse(notes.begin(), notes.end());
        // Each further note starts one strum later and 6% softer: from 0.8 the first three get
        // 0.8, 0.752 and about 0.707.
        for (std::size_t k = 0; k < notes.size(); ++k)
          pending.push_back({t + k * strum, notes[k] + transpose, v * std::pow(0.94, double(k))});
      } else {
        std::stringstream parts(tok);
        for (std::string part; std::getline(parts, part, '+');) pending.push_back({t, pitch(line, part) + transpose, v});
      }
      pendingSteps = 1;
      t += step;
    }
    // No token follows the last hit to release it, so it is added here.
    flush();
  }

  // Works out the start times, then runs the pattern's statements once for each. Offsets and
  // transpositions add up through nested plays: a pattern placed at beat 8 with transpose=5 that
  // plays another at 4 with transpose=2 puts it at beat 12, seven semitones up.
  void play(const Line& line, double offset, double transpose, int depth) {
    const auto& w = line.words;
    if (w.size() < 3) fail(line, "play NAME at TIME ... | play NAME from T to T every S");
    auto it = patterns.find(w[1]);
    if (it == patterns.end()) fail(line, "no pattern named '" + w[1] + "'");
    // Also stops a pattern that plays itself, directly or through others, which would otherwise
    // recurse without end.
    if (depth > 8) fail(line, "patterns nest too deeply");
    std::vector<double> times;
    std::size_t optFrom = w.size();
    for (std::size_t i = 2; i < w.size(); ++i)
      if (w[i].find('=') != std::string::npos) { optFrom = i; break; }
    auto opt = options(line, optFrom, w.size(), {"transpose"});
    double tr = transpose + (opt.count("transpose") ? opt["transpose"] : 0);
    if (w[2] == "at") {
      for (std::size_t i = 3; i < optFrom; ++i) times.push_back(time(line, w[i]));
    } else if (w[2] == "from" && optFrom == 8 && w[4] == "to" && w[6] == "every") {
      double a = time(line, w[3]), b = time(line, w[5]), s = number(line, w[7], "the step");
      if (s <= 0) fail(line, "the step must be positive");
      // The end is left out: from 0 to 4 every 1 places the pattern at 0, 1, 2 and 3. The small
      // margin keeps rounding in the repeated sum from adding one more at the end.
      for (double x = a; x < b - 1e-9; x += s) times.push_back(x);
    } else {
      fail(line, "play NAME at TIME ... | play NAME from T to T every S");
    }
    if (times.empty()) fail(line, "play places the pattern nowhere");
    for (double at : times)
      for (const auto& inner : it->second.lines) statement(inner, offset + at, tr, depth + 1);
  }

  void defineInstrument(const Line& line) {
    const auto& w = line.words;
    if (w.size() < 3) fail(line, "instrument NAME KIND key=value ...");
    if (instruments.count(w[1])) fail(line, "instrument '" + w[1] + "' is defined twice");
    const auto& kinds = instrumentKinds();
    auto kind = kinds.find(w[2]);
    if (kind == kinds.end()) fail(line, "unknown instrument kind '" + w[2] + "'");
    auto inst = std::make_unique<Instrument>();
    inst->name = w[1];
    inst->kind = w[2];
    // Starts from a copy of the kind's own values. Its keys are also the only ones accepted below,
    // so a misspelt parameter is an error.
    inst->p = kind->second;
    for (std::size_t i = 3; i < w.size(); ++i) {
      auto eq = w[i].find('=');
      if (eq == std::string::npos) fail(line, "expected key=value, got '" + w[i] + "'");
      std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
      if (!inst->p.count(key)) fail(line, "a " + w[2] + " has no parameter '" + key + "'");
      double v;
      bool ok = toNumber(value, &v);
      if (!ok) v = parseNoteName(value, &ok);  // pitch-like parameters may be note names
      if (!ok) fail(line, "bad value for " + key + ": '" + value + "'");
      inst->p[key] = v;
    }
    // The raw pointer is taken before the move empties inst. The object itself stays where it is,
    // so the map and the notes can keep pointing to it while score owns it.
    instruments[inst->name] = inst.get();
    score.instruments.push_back(std::move(inst));
  }

  // Runs one statement; play calls it again for each line of a pattern, one depth further down.
  // Inside a pattern only note, seq and play are allowed, because the others change settings or
  // definitions of the whole score.
  void statement(const Line& line, double offset, double transpose, int depth) {
    const auto& w = line.words;
    const std::string& op = w[0];
    bool top = depth == 0;
    auto only = [&](std::size_t n) { if (w.size() != n) fail(line, "'" + op + "' takes " + std::to_string(n - 1) + " value(s)"); };
    auto topOnly = [&]() { if (!top) fail(line, "'" + op + "' is not allowed inside a pattern"); };
    if (op == "tempo") {
      topOnly(); only(2);
      score.tempo = number(line, w[1], "the tempo");
      if (score.tempo < 20 || score.tempo > 400) fail(line, "tempo out of range");
    } else if (op == "meter") {
      topOnly(); only(2);
      double m = number(line, w[1], "the meter");
      if (m < 1 || m > 16 || m != std::floor(m)) fail(line, "meter must be a whole number of beats");
      score.meter = int(m);
    } else if (op == "length") {
      topOnly(); only(3);
      lengthValue = number(line, w[1], "the length");
      lengthUnit = w[2];
      lengthLine = line;
      if (lengthUnit != "bars" && lengthUnit != "beats" && lengthUnit != "s") fail(line, "length unit must be bars, beats or s");
      if (lengthValue <= 0) fail(line, "the length must be positive");
    } else if (op == "loop") {
      topOnly(); only(1);
      score.loop = true;
    } else if (op == "channels") {
      topOnly(); only(2);
      double c = number(line, w[1], "channels");
      if (c != 1 && c != 2) fail(line, "channels must be 1 or 2");
      score.channels = int(c);
    } else if (op == "peak") {
      topOnly(); only(2);
      score.peakDb = number(line, w[1], "the peak");
      if (score.peakDb > -0.1 || score.peakDb < -40) fail(line, "peak must be between -40 and -0.1 dBFS");
    } else if (op == "fade") {
      topOnly(); only(2);
      score.fadeOut = number(line, w[1], "the fade");
      if (score.fadeOut < 0) fail(line, "the fade cannot be negative");
    } else if (op == "reverb") {
      topOnly();
      auto opt = options(line, 1, w.size(), {"mix", "room", "damp"});
      score.reverb.on = true;
      if (opt.count("mix")) score.reverb.mix = opt["mix"];
      if (opt.count("room")) score.reverb.room = std::clamp(opt["room"], 0.0, 0.98);
      if (opt.count("damp")) score.reverb.damp = std::clamp(opt["damp"], 0.0, 1.0);
    } else if (op == "include") {
      topOnly(); only(2);
      auto path = (std::filesystem::path(line.file).parent_path() / w[1]).lexically_normal().string();
      if (std::find(score.files.begin(), score.files.end(), path) != score.files.end())
        fail(line, "'" + w[1] + "' is already included");
      if (!std::ifstream(path)) fail(line, "cannot open '" + w[1] + "'");
      // Listed before it is read, so a file that includes itself meets the check above instead of
      // recursing. main writes this list to the depfile.
      score.files.push_back(path);
      parseLines(readLines(path));
    } else if (op == "instrument") {
      topOnly();
      defineInstrument(line);
    } else if (op == "chord") {
      topOnly();
      if (w.size() < 3) fail(line, "chord NAME NOTE ...");
      std::vector<double> notes;
      for (std::size_t i = 2; i < w.size(); ++i) notes.push_back(pitch(line, w[i]));
      chords[w[1]] = notes;
    } else if (op == "note") {
      if (w.size() != 5 && w.size() != 6) fail(line, "note INSTR TIME LENGTH PITCH [VEL]");
      Instrument* inst = instrument(line, w[1]);
      double midi = w[4] == "x" ? inst->get("pitch") : pitch(line, w[4]) + transpose;
      addNote(line, inst, offset + time(line, w[2]), number(line, w[3], "the length"), midi,
              w.size() == 6 ? number(line, w[5], "the velocity") : 0.8);
    } else if (op == "seq") {
      seq(line, offset, transpose);
    } else if (op == "play") {
      play(line, offset, transpose, depth);
    } else {
      fail(line, "unknown statement '" + op + "'");
    }
  }

  // Stores each pattern up to its 'end' and runs other statements at once. An include calls this
  // with a list of its own, so a pattern must begin and end in the same file.
  void parseLines(const std::vector<Line>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& line = lines[i];
      if (line.words[0] == "pattern") {
        if (line.words.size() != 2) fail(line, "pattern NAME");
        if (patterns.count(line.words[1])) fail(line, "pattern '" + line.words[1] + "' is defined twice");
        Pattern p;
        std::size_t j = i + 1;
        for (; j < lines.size() && lines[j].words[0] != "end"; ++j) {
          if (lines[j].words[0] == "pattern") fail(lines[j], "a pattern cannot be defined inside another");
          p.lines.push_back(lines[j]);
        }
        if (j == lines.size()) fail(line, "pattern without 'end'");
        patterns[line.words[1]] = std::move(p);
        i = j;
      } else if (line.words[0] == "end") {
        fail(line, "'end' without a pattern");
      } else {
        statement(line, 0, 0, 0);
      }
    }
  }

  // Turns the length into seconds and makes the checks that need the whole score. At tempo 120 and
  // meter 4, 4 bars are 16 beats, or 8 s.
  void finish() {
    if (lengthUnit.empty()) throw ScoreError(score.files.front() + ": the score has no length");
    double beats = lengthUnit == "bars" ? lengthValue * score.meter : lengthUnit == "beats" ? lengthValue : 0;
    score.seconds = lengthUnit == "s" ? lengthValue : beats * score.beatSeconds();
    if (score.loop) {
      // A loop must be whole bars long, and a bar a whole number of samples,
      // so that it can repeat for ever without drifting or clicking.
      if (lengthUnit == "s") fail(lengthLine, "a loop's length must be given in bars");
      if (beats / score.meter != std::floor(beats / score.meter)) fail(lengthLine, "a loop must be a whole number of bars");
      // At tempo 120 and meter 4 a bar is 4 * 0.5 * 44100 = 88200 samples. At 110 it would be
      // about 96218.18, which is refused; the tolerance only absorbs floating-point error.
      double barSamples = score.meter * score.beatSeconds() * kRate;
      if (std::fabs(barSamples - std::round(barSamples)) > 1e-6)
        fail(lengthLine, "at this tempo a bar is not a whole number of samples (" + std::to_string(barSamples) + ")");
      if (score.fadeOut > 0) fail(lengthLine, "a loop cannot fade out");
    }
    for (std::size_t i = 0; i < score.notes.size(); ++i) {
      const Note& n = score.notes[i];
      // Only the start is checked, so a note may ring past the end. In a piece of 8 s, one that
      // starts at 8 s is refused.
      if (n.start >= score.seconds - 1e-9)
        throw ScoreError(noteOrigins[i] + "a note of '" + n.inst->name + "' starts at " + std::to_string(n.start) +
                         " s, after the end (" + std::to_string(score.seconds) + " s)");
    }
    if (score.notes.empty()) throw ScoreError(score.files.front() + ": the score plays nothing");
  }
};

}  // namespace

double Instrument::get(const std::string& key) const {
  auto it = p.find(key);
  if (it == p.end()) throw std::logic_error("instrument kind " + kind + " has no parameter " + key);
  return it->second;
}

// Note 69 is A4 at 440 Hz, and 12 semitones double the frequency, so 81 gives 880.
double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// C4 gives (4 + 1) * 12 + 0 = 60, F#3 gives 54 and Bb2 gives 46. A failure returns 0, which is
// also the value of C-1, so callers must look at *ok.
double parseNoteName(const std::string& text, bool* ok) {
  *ok = false;
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return 0;
  int semis = base[text[0] - 'A'];
  std::size_t i = 1;
  if (text[i] == '#') { ++semis; ++i; }
  else if (text[i] == 'b') { --semis; ++i; }
  if (i >= text.size()) return 0;
  std::string oct = text.substr(i);
  // Only a single digit or -1 gets through, so the stoi below cannot throw.
  if (oct != "-1" && (oct.size() != 1 || oct[0] < '0' || oct[0] > '9')) return 0;
  *ok = true;
  return (std::stoi(oct) + 1) * 12 + semis;
}

// The path is listed first because finish names files.front() in its errors. The returned Score
// owns the instruments its notes point to, so it must outlive any use of those notes.
Score parseScore(const std::string& path) {
  Score score;
  score.files.push_back(path);
  Parser parser(score);
  parser.parseLines(readLines(path));
  parser.finish();
  return score;
}

}  // namespace zsynth
