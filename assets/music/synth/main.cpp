// zintara-synth SCORE OUT.wav [--depfile FILE] [--report] [--unroll N]
//
// Renders a score to a 16-bit, 44.1 kHz WAV file. With --depfile it also writes
// the list of files the score read (itself and its includes), so that the build
// re-renders it when any of them changes. --report prints the level of each
// instrument in the finished mix, for balancing a score without listening.
// --unroll N renders a loop N times end to end without wrapping it round: the
// reference its seam is checked against.
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "synth.hpp"

namespace {

std::string escape(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

int usage() {
  std::cerr << "usage: zintara-synth SCORE OUT.wav [--depfile FILE] [--report] [--unroll N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scorePath, outPath, depPath;
  bool report = false;
  int unroll = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--depfile" && i + 1 < argc) depPath = argv[++i];
    else if (a == "--report") report = true;
    else if (a == "--unroll" && i + 1 < argc) unroll = std::atoi(argv[++i]);
    else if (!a.empty() && a[0] == '-') return usage();
    else if (scorePath.empty()) scorePath = a;
    else if (outPath.empty()) outPath = a;
    else return usage();
  }
  if (scorePath.empty() || outPath.empty()) return usage();
  try {
    zsynth::Score score = zsynth::parseScore(scorePath);
    if (unroll) {
      if (!score.loop || unroll < 1 || unroll > 16) throw std::runtime_error("--unroll takes 1 to 16, for a loop");
      zsynth::Score once = zsynth::unrolled(score, unroll);
      zsynth::writeWav(outPath, zsynth::renderScore(once));
      return 0;
    }
    std::map<std::string, zsynth::Level> levels;
    zsynth::Render render = zsynth::renderScore(score, report ? &levels : nullptr);
    auto db = [](double x) { return 20.0 * std::log10(std::max(x, 1e-9)); };
    for (const auto& [name, lv] : levels)
      std::printf("%-10s %4d notes  rms %6.1f  heard %6.1f  peak %6.1f dBFS\n", name.c_str(), lv.notes, db(lv.rms),
                  db(lv.heard), db(lv.peak));
    zsynth::writeWav(outPath, render);
    if (!depPath.empty()) {
      std::ofstream dep(depPath, std::ios::trunc);
      dep << escape(outPath) << ":";
      for (const auto& f : score.files) dep << " " << escape(std::filesystem::absolute(f).lexically_normal().string());
      dep << "\n";
      if (!dep) throw std::runtime_error(depPath + ": cannot write");
    }
  } catch (const std::exception& e) {
    std::cerr << "zintara-synth: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
