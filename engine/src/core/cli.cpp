/*
 * Turns the program's arguments into a CommandLine and runs an engine from it. parseCommandLine
 * stores each flag's value as it goes from left to right, and looks at the named files once all
 * flags are in. It returns an exit code when the program should stop (0 after the help, 2 after an
 * error) and nothing when the run may go on. runCommandLine then fills in defaults that were left
 * open, builds the engine, hands it to the start callback and enters the headless or the window
 * loop.
 */
#include "engine/cli.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <string_view>
#include <vector>

#include "engine/limits.hpp"

namespace engine {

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

// The wall clock a headless run may start at: from 1970 to the end of the year 9999.
constexpr std::int64_t kMaxEpoch = 253402300799;
// Both bounds are allowed values. The message for a bad --screen repeats them as text, so change
// the two together.
constexpr int kMinScreen = 64, kMaxScreen = 16384;

// A finite number written out in full: nothing before or after it ("100abc", " 5", "nan",
// "inf" and "1e999" are not numbers here).
std::optional<double> parseNumber(const std::string& s) {
  // strtod skips leading blanks by itself, so they must be refused beforehand. An empty string
  // must be too: strtod would stop at its start, which is also its end, and it would pass as 0.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // spoil a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A whole number in decimal digits (an optional minus sign), without overflow.
std::optional<std::int64_t> parseInteger(std::string_view s) {
  std::int64_t v = 0;
  // from_chars takes neither leading blanks nor a plus sign, so " 5" and "+5" fail. For "12x" it
  // reads 12 and stops early, which the comparison of end catches.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Engine milliseconds: 0 or more, and not past kMaxMs.
std::optional<double> parseTime(const std::string& s) {
  auto v = parseNumber(s);
  // A NaN would pass both comparisons; parseNumber has already refused it.
  if (!v || *v < 0 || *v > kMaxEngineMs) return std::nullopt;
  return v;
}

// Splits at the first 'x', so "1280x720x2" fails because "720x2" is not a whole number. w and h
// are written only when both halves are good, so a refused size leaves the old one in place.
bool parseSize(const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  const auto pw = parseInteger(std::string_view(s).substr(0, x)), ph = parseInteger(std::string_view(s).substr(x + 1));
  // The range is checked on the 64-bit values, before they are narrowed to int.
  if (!pw || !ph || *pw < kMinScreen || *ph < kMinScreen || *pw > kMaxScreen || *ph > kMaxScreen) return false;
  w = static_cast<int>(*pw);
  h = static_cast<int>(*ph);
  return true;
}

// Why a file the run will read cannot be read, or nothing when it can: it must be a regular
// file (a FIFO would block the start, a folder or a device is no script).
std::optional<std::string> unreadable(const std::filesystem::path& file) {
  // stat follows links, so a link to a regular file is accepted.
  struct stat named {};
  if (::stat(file.c_str(), &named) != 0) return std::string(std::strerror(errno));
  if (!S_ISREG(named.st_mode)) return std::string("not a regular file");  // a device is never opened
  // Opening the file also tests the permission to read it. O_NONBLOCK matters if a FIFO has taken
  // the file's place since the check above: a plain open would wait for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::string(std::strerror(errno));
  struct stat st {};
  // The path may name something else by now, so the open descriptor is what gets judged.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) return std::string("not a regular file");
  return std::nullopt;
}

// Why a file the run will write cannot be written, or nothing when, as far as can be told
// before the run, it can (a write that still fails later stops the run with the same code).
std::optional<std::string> unwritable(const std::filesystem::path& file) {
  // Nothing is created or opened here: an existing file is tested for write permission, and for a
  // new one its folder is tested instead.
  if (file.empty()) return std::string("no file named");
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::string("a folder");
    if (::access(file.c_str(), W_OK) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
  }
  // ENOENT may just mean that the file is new, so the folder decides. Other errors, such as a path
  // that goes through a plain file, are reported at once.
  if (errno != ENOENT) return std::string(std::strerror(errno));
  // A bare name such as "out.json" has no parent path and goes into the current folder.
  const std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  if (::stat(dir.c_str(), &st) != 0) return "no folder " + dir.string();
  if (!S_ISDIR(st.st_mode)) return dir.string() + " is not a folder";
  // Creating a file takes both write and search permission on its folder.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "cannot write in " + dir.string() + ": " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace

// f is filled in as the flags are read, so after an error it holds the values that came before it.
// argc must be at least 1, because the program's name is skipped.
std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& f) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto fail = [](const std::string& message) {
    std::cerr << "zintara: " << message << "\n";
    return 2;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i], value;
    bool hasValue = false;
    // Only arguments that begin with "--" are split, and at the first '=', so "--trace=a=b" gives
    // the value "a=b".
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasValue = true;
    }
    // Takes the value after '=' if there was one, otherwise the next argument, moving i past it.
    // That argument is taken whatever it looks like: "--model --headless" sets the model to
    // "--headless".
    auto need = [&]() -> std::optional<std::string> {
      if (hasValue) return value;
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto missing = [&] {
      std::cerr << "zintara: " << a << " needs a value\n" << kCommandLineUsage;
      return 2;
    };
    auto bad = [&](const std::string& v, const std::string& wanted) {
      return fail(a + " " + v + ": " + wanted);
    };
    static const std::set<std::string, std::less<>> kSwitches = {"--help", "-h", "--headless", "--fullscreen"};
    // Each flag that reads *v in the chain below must be listed here, since this is what fills v.
    // One left out would dereference an empty optional.
    static const std::set<std::string, std::less<>> kValued = {
        "--run-ms",   "--script", "--trace",       "--screenshot", "--documents", "--resources", "--platform",
        "--model",    "--environment", "--country", "--screen",    "--epoch",     "--store",     "--promo-server"};
    // "--headless=1" is an error rather than a switch with an ignored value.
    if (kSwitches.count(a) && hasValue) return fail(a + " takes no value");
    std::optional<std::string> v;
    if (kValued.count(a)) {
      v = need();
      if (!v) return missing();
    }
    // Help ends the parsing at once: flags after it are not looked at, while a bad flag before it
    // has already failed.
    if (a == "--help" || a == "-h") {
      std::cout << kCommandLineUsage;
      return 0;
    } else if (a == "--headless") {
      f.headless = true;
    } else if (a == "--fullscreen") {
      f.run.fullscreen = true;
    } else if (a == "--run-ms") {
      auto ms = parseTime(*v);
      if (!ms) return bad(*v, "needs a number of milliseconds from 0 to 1e12");
      f.run.runMs = *ms;
    } else if (a == "--script") {
      if (v->empty()) return bad(*v, "needs a file");
      f.run.script = *v;
    } else if (a == "--trace") {
      if (v->empty()) return bad(*v, "needs a file");
      f.config.tracePath = *v;
    } else if (a == "--screenshot") {
      // The first colon ends the time, so the file name may hold more of them: "1500:a:b.png"
      // saves "a:b.png" at 1500 ms.
      const auto colon = v->find(':');
      Screenshot s;
      const auto ms = colon == std::string::npos ? std::nullopt : parseTime(v->substr(0, colon));
      // Without a colon ms is empty, so the test stops before colon + 1 is computed from npos.
      if (!ms || colon + 1 >= v->size()) return bad(*v, "needs MS:FILE, MS a number of milliseconds from 0 to 1e12");
      s.ms = *ms;
      s.file = v->substr(colon + 1);
      f.run.screenshots.push_back(s);
    } else if (a == "--documents") {
      // An empty folder is let through: the Engine constructor puts its default in place of an
      // empty documentsDir. An empty resourceDir is filled in by runCommandLine.
      f.config.documentsDir = *v;
    } else if (a == "--resources") {
      f.config.resourceDir = *v;
    } else if (a == "--platform") {
      f.config.system.platformName = *v;
    } else if (a == "--model") {
      f.config.system.model = *v;
    } else if (a == "--environment") {
      if (*v != "simulator" && *v != "device") return bad(*v, "is simulator or device");
      f.config.system.environment = *v;
    } else if (a == "--country") {
      f.config.system.country = *v;
    } else if (a == "--screen") {
      if (!parseSize(*v, f.config.screenWidth, f.config.screenHeight))
        return bad(*v, "needs WxH in whole pixels from 64 to 16384, e.g. 1280x720");
    } else if (a == "--epoch") {
      const auto epoch = parseInteger(*v);
      if (!epoch || *epoch < 0 || *epoch > kMaxEpoch) return bad(*v, "needs whole seconds from 0 to 253402300799");
      f.config.epoch = *epoch;
    } else if (a == "--store") {
      f.store = *v;
    } else if (a == "--promo-server") {
      f.promoServer = *v;
    } else {
      std::cerr << "zintara: unknown flag " << a << "\n" << kCommandLineUsage;
      return 2;
    }
  }
  // The files the run reads and writes, checked before anything starts.
  if (!f.run.script.empty())
    if (auto why = unreadable(f.run.script)) return fail("--script " + f.run.script.string() + ": " + *why);
  // A repeated --trace overwrites the earlier one, so just the last is checked. Screenshots add
  // up, and each of them is checked below.
  if (!f.config.tracePath.empty())
    if (auto why = unwritable(f.config.tracePath))
      return fail("--trace " + f.config.tracePath.string() + " cannot be written: " + *why);
  for (const Screenshot& s : f.run.screenshots)
    if (auto why = unwritable(s.file)) return fail("--screenshot " + s.file.string() + " cannot be written: " + *why);
  return std::nullopt;
}


// Changes cl while filling in its defaults. start may be empty; if given, it gets the engine
// before the loop begins.
int runCommandLine(CommandLine& cl, const std::filesystem::path& defaultResources,
                   const std::function<void(Engine&)>& start) {
  if (cl.config.resourceDir.empty()) cl.config.resourceDir = defaultResources;
  // A fixed epoch gives headless runs the same wall clock each time. A window run without --epoch
  // keeps it unset, and the engine then reads the system's clock.
  if (cl.headless && !cl.config.epoch) cl.config.epoch = kHeadlessEpoch;
  auto e = makeEngine(cl.config);
  if (start) start(*e);
  int rc = cl.headless ? runHeadless(*e, cl.run) : runWindow(*e, cl.run);
  // A trace cut short (a full disk, a file that went away) is as bad as a bad flag.
  if (e->trace().failed()) {
    std::cerr << "zintara: --trace " << cl.config.tracePath.string() << ": the trace could not be written in full\n";
    // This replaces the loop's own result, even a successful one.
    rc = 2;
  }
  return rc;
}

}  // namespace engine
