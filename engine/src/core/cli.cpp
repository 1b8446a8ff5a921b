/*
 * Turns the command-line flags into settings and then runs the engine with them. Parsing comes
 * first and decides whether there is a run at all: it yields an exit code when the program should
 * end, 0 for help and 2 for a mistake, and nothing when the run may go ahead. The run then fills
 * in the defaults the flags left open, builds the engine, lets the caller set it up and enters the
 * headless or the window loop.
 */
#include "engine/cli.hpp"

#include <iostream>
#include <vector>

namespace engine {

// Written by hand beside the parser, so a flag added or changed in one place needs the same in the
// other.
const char* const kCommandLineUsage = R"(usage: zintara [--headless] [--run-ms N] [--script FILE] [--trace FILE] [--screenshot MS:FILE]...
               [--documents DIR] [--resources DIR] [--platform NAME] [--store NAME] [--model NAME]
               [--environment simulator|device] [--country CC] [--screen WxH] [--epoch SECONDS]
               [--promo-server URL] [--fullscreen]

  --headless           run in virtual time without a window, as fast as possible
  --run-ms N           stop at N ms of engine time
  --script FILE        replay an input script (see README.md)
  --trace FILE         write what happens, one JSON object a line
  --screenshot MS:FILE save the frame at engine time MS as a PNG (may be repeated)
  --documents DIR      where the game keeps its settings (default: ~/.local/share/quorvel/zintara)
  --resources DIR      the game's pictures, sounds and fonts
  --platform NAME      pretend to run on NAME ("Win", "Mac OS X", "Android", ...)
  --store NAME         the store this build is for ("Google Play", "iTunes", "Amazon", ...)
  --model NAME         the device model ("AFT..." and "Nexus Player" are TV boxes)
  --environment E      "simulator" or "device"
  --country CC         the locale's country code
  --screen WxH         the screen (window) size in pixels, default 1024x768
  --epoch SECONDS      the wall clock at start (headless runs default to a fixed moment)
  --promo-server URL   the promotion server's address
  --fullscreen         start in full screen (F11 or Alt+Enter toggles it)
)";

namespace {

// Splits at the first "x", so "1280x720" gives 1280 and 720. The outputs may already be
// overwritten when this returns false, so they are not to be used then.
bool parseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  try {
    w = std::stoi(s.substr(0, x));
    h = std::stoi(s.substr(x + 1));
  } catch (...) {
    // Covers both text that is no number and numbers too large for an int.
    return false;
  }
  return w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

}  // namespace

// Flags are handled from left to right: a repeated one replaces the earlier value, except that
// screenshots add up. Settings read before an error stay in f.
std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& f) {
  // The program name is skipped, so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i], value;
    bool hasValue = false;
    // Only the first "=" splits, so "--script=a=b" has the value "a=b". Arguments that do not
    // begin with "--" are left whole.
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasValue = true;
    }
    // Takes the value after "=" or else the next argument, stepping i past it so that the loop
    // does not read it as a flag. The next argument is taken whatever it looks like: "--script
    // --headless" names a script called "--headless". "--model=" counts as given, with an empty
    // value.
    auto need = [&]() -> std::optional<std::string> {
      if (hasValue) return value;
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto missing = [&] {
      std::cerr << "zintara: " << a << " needs a value\n" << kCommandLineUsage;
      return 2;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kCommandLineUsage;
      // Ends at once; flags after this one are not looked at.
      return 0;
    } else if (a == "--headless") {
      f.headless = true;
    } else if (a == "--fullscreen") {
      f.run.fullscreen = true;
    } else if (a == "--run-ms") {
      auto v = need();
      if (!v) return missing();
      try {
        f.run.runMs = std::stod(*v);
      } catch (...) {
        std::cerr << "zintara: --run-ms needs a number\n";
        return 2;
      }
    } else if (a == "--script") {
      auto v = need();
      if (!v) return missing();
      f.run.script = *v;
    } else if (a == "--trace") {
      auto v = need();
      if (!v) return missing();
      f.config.tracePath = *v;
    } else if (a == "--screenshot") {
      auto v = need();
      if (!v) return missing();
      // Only the first colon separates, so the file name may hold more: "1500:C:/a.png" is 1500 ms
      // and "C:/a.png".
      auto colon = v->find(':');
      Screenshot s;
      try {
        // Thrown into the catch below so that a missing colon and a bad number share one message.
        if (colon == std::string::npos) throw 0;
        s.ms = std::stod(v->substr(0, colon));
        s.file = v->substr(colon + 1);
      } catch (...) {
        std::cerr << "zintara: --screenshot needs MS:FILE\n";
        return 2;
      }
      f.run.screenshots.push_back(s);
    } else if (a == "--documents") {
      auto v = need();
      if (!v) return missing();
      f.config.documentsDir = *v;
    } else if (a == "--resources") {
      auto v = need();
      if (!v) return missing();
      f.config.resourceDir = *v;
    } else if (a == "--platform") {
      auto v = need();
      if (!v) return missing();
      f.config.system.platformName = *v;
    } else if (a == "--model") {
      auto v = need();
      if (!v) return missing();
      f.config.system.model = *v;
    } else if (a == "--environment") {
      auto v = need();
      if (!v) return missing();
      // Checked here so that a misspelt word stops the program rather than passing as some other
      // environment.
      if (*v != "simulator" && *v != "device") {
        std::cerr << "zintara: --environment is simulator or device\n";
        return 2;
      }
      f.config.system.environment = *v;
    } else if (a == "--country") {
      auto v = need();
      if (!v) return missing();
      f.config.system.country = *v;
    } else if (a == "--screen") {
      auto v = need();
      if (!v) return missing();
      if (!parseSize(*v, f.config.screenWidth, f.config.screenHeight)) {
        std::cerr << "zintara: --screen needs WxH, e.g. 1280x720\n";
        return 2;
      }
    } else if (a == "--epoch") {
      auto v = need();
      if (!v) return missing();
      try {
        f.config.epoch = std::stoll(*v);
      } catch (...) {
        std::cerr << "zintara: --epoch needs whole seconds\n";
        return 2;
      }
    } else if (a == "--store") {
      auto v = need();
      if (!v) return missing();
      f.store = *v;
    } else if (a == "--promo-server") {
      auto v = need();
      if (!v) return missing();
      f.promoServer = *v;
    } else {
      std::cerr << "zintara: unknown flag " << a << "\n" << kCommandLineUsage;
      return 2;
    }
  }
  return std::nullopt;
}


// Returns the exit code of the run. The settings in cl are completed in place, so the caller sees
// the defaults afterwards.
int runCommandLine(CommandLine& cl, const std::filesystem::path& defaultResources,
                   const std::function<void(Engine&)>& start) {
  if (cl.config.resourceDir.empty()) cl.config.resourceDir = defaultResources;
  // A fixed wall clock makes headless runs repeatable. An --epoch flag wins, and a window run
  // without one leaves the epoch unset.
  if (cl.headless && !cl.config.epoch) cl.config.epoch = kHeadlessEpoch;
  auto e = makeEngine(cl.config);
  // Runs before the loop starts, so what it creates is there from the beginning. An empty function
  // is allowed.
  if (start) start(*e);
  return cl.headless ? runHeadless(*e, cl.run) : runWindow(*e, cl.run);
}

}  // namespace engine
