#pragma once
// The soak: a seeded random player that plays the real game on the headless engine for a
// stretch of engine time, launch after launch on one documents folder, and checks the game's
// invariants after every event it sends. One run is fixed by its build mode, its seed and its
// length: the same three give the same run.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace soak {

// A way the game is built and run: its store, device, platform and screen.
struct BuildMode {
  std::string name;  // the test's name: letters and digits only
  std::string store, model, platform;
  std::string environment = "device";
  int screenWidth = 1024, screenHeight = 768;
  bool noPromoBundle = false;  // the edition whose bundle identifier turns promotion off
};

// Every mode the suite soaks: each store on its usual device and on a TV box, the
// promotion-off edition, and the two desktops, also with the remote builds run on them.
const std::vector<BuildMode>& buildModes();

struct Options {
  std::uint64_t seed = 0;
  double engineMinutes = 4;
  // The run also fails unless it reached every screen that the mode can reach.
  bool requireEveryScreen = true;
};

struct Result {
  bool failed = false;
  std::string failure;  // what broke, with the seed, the mode and the last events
  double engineMs = 0;  // engine time played, over all launches
  int launches = 0;
  int actions = 0;
  int leaveChecks = 0;
  std::set<std::string> reached;      // screens seen ("title", ..., "reward")
  std::map<std::string, int> visits;  // how often each was entered
  std::set<std::string> reachable;    // what this mode can reach
  std::map<std::string, int> counts;  // actions sent, by kind
  std::string digest;                 // a fingerprint of the whole run (for the replay check)
};

// The seed of a mode's run: the base seed mixed with the mode's name, so that every mode plays
// differently from one base seed.
std::uint64_t modeSeed(std::uint64_t base, const std::string& modeName);

Result run(const BuildMode& mode, const Options& options);

}  // namespace soak
