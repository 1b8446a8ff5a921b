// Input scripts: parsed once, then replayed as scheduled events in engine time.

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/driver.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/limits.hpp"
#include "engine/log.hpp"
#include "sdl/keys.hpp"

namespace engine {

namespace {

// Accepts the string only when stod uses it whole and the value is finite, so "12ms" and "inf"
// fail. stod throws on an empty or out-of-range string, and the catch turns that into false.
bool toNumber(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// A whole number that an int holds ("19", "-1"; not "19.5" or "1e300").
bool toInt(const std::string& s, int& out) {
  double v = 0;
  if (!toNumber(s, v) || v != std::floor(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(v);
  return true;
}

std::string trim(std::string s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<std::vector<ScriptEvent>> parseScript(const std::string& text, std::string& error) {
  std::vector<ScriptEvent> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::string line = trim(raw);
    if (line.empty()) continue;
    auto bad = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why + ": " + line;
      return std::nullopt;
    };
    std::istringstream words(line);
    std::string msText;
    ScriptEvent ev;
    ev.line = lineNo;
    words >> msText >> ev.verb;
    if (!toNumber(msText, ev.ms) || ev.ms < 0 || ev.ms > kMaxEngineMs)
      return bad("the time must be a number of milliseconds from 0 to 1e12");
    std::string w;
    while (words >> w) ev.args.push_back(w);
    const auto verbAt = line.find(ev.verb, msText.size());
    ev.rest = trim(line.substr(verbAt + ev.verb.size()));
    double num = 0;
    int whole = 0;
    if (ev.verb == "tap") {
      if (ev.rest.empty()) return bad("tap needs the name of an object");
    } else if (ev.verb == "touch") {
      if (ev.args.size() != 3 || !toNumber(ev.args[0], num) || !toNumber(ev.args[1], num))
        return bad("touch needs x, y and a phase");
      const std::string& p = ev.args[2];
      if (p != "began" && p != "moved" && p != "ended" && p != "cancelled")
        return bad("the phase must be began, moved, ended or cancelled");
    } else if (ev.verb == "key") {
      if (ev.args.size() < 2 || ev.args.size() > 3) return bad("key needs a key name, down or up, and maybe a code");
      if (ev.args[1] != "down" && ev.args[1] != "up") return bad("the key phase must be down or up");
      if (ev.args.size() == 3 && !toInt(ev.args[2], whole)) return bad("the native key code must be a whole number");
    } else if (ev.verb == "mouse") {
      if (ev.args.size() != 3 || !toNumber(ev.args[0], num) || !toNumber(ev.args[1], num) || !toInt(ev.args[2], whole) ||
          whole < 0)
        return bad("mouse needs x, y and a click count");
    } else if (ev.verb == "alert") {
      if (ev.args.size() != 1 || !toInt(ev.args[0], whole)) return bad("alert needs a button number");
    } else {
      return bad("unknown verb \"" + ev.verb + "\"");
    }
    out.push_back(std::move(ev));
  }
  return out;
}

void scheduleScript(Engine& e, const std::vector<ScriptEvent>& events) {
  const auto codes = sdl::keyCodesFor(e.system().platformName);
  for (const ScriptEvent& ev : events) {
    // The event and the codes are copied because the vector can be gone when the timer fires, as
    // it is after loadScript(). The engine is held by reference and must outlive the timer.
    e.timers().at(msToMicros(ev.ms), [&e, ev, codes] {
      if (ev.verb == "tap") {
        // The object is looked up when the event fires, not when the script is loaded, so a tap
        // can name something that is created in between.
        auto obj = e.display().findByName(ev.rest);
        auto box = obj ? obj->contentBounds() : std::nullopt;
        if (!box) {
          log::warn("script line " + std::to_string(ev.line) + ": nothing named \"" + ev.rest + "\" is shown");
          return;
        }
        const Point c = box->center();
        e.input().tap(c.x, c.y);
      } else if (ev.verb == "touch") {
        const std::string& p = ev.args[2];
        const TouchPhase phase = p == "began" ? TouchPhase::began
                                 : p == "moved" ? TouchPhase::moved
                                 : p == "ended" ? TouchPhase::ended
                                                : TouchPhase::cancelled;
        e.input().touch(phase, std::stod(ev.args[0]), std::stod(ev.args[1]));
      } else if (ev.verb == "key") {
        KeyEvent k;
        k.keyName = ev.args[0];
        k.phase = ev.args[1];
        // Without a third argument the code comes from the key name, in the code set chosen for
        // the platform name when the script was scheduled.
        k.nativeKeyCode = ev.args.size() == 3 ? static_cast<int>(std::stod(ev.args[2]))
                                              : sdl::nativeCodeForName(k.keyName, codes);
        e.input().key(k);
      } else if (ev.verb == "mouse") {
        MouseEvent m;
        m.x = std::stod(ev.args[0]);
        m.y = std::stod(ev.args[1]);
        m.clickCount = static_cast<int>(std::stod(ev.args[2]));
        m.isPrimaryButtonDown = m.clickCount > 0;
        e.input().mouse(m);
      } else if (ev.verb == "alert") {
        if (!e.native().answerAlert(static_cast<int>(std::stod(ev.args[0]))))
          log::warn("script line " + std::to_string(ev.line) + ": no alert is open");
      }
    });
  }
}

bool loadScript(Engine& e, const std::filesystem::path& file, double* lastMs) {
  // A regular file only, of a size a script can have (a FIFO or /dev/zero would never end).
  constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;
  const auto text = readRegularFile(file, kMaxScriptBytes);
  if (!text) {
    log::error("cannot read the input script " + file.string());
    return false;
  }
  std::string error;
  auto events = parseScript(*text, error);
  if (!events) {
    log::error(file.string() + ": " + error);
    return false;
  }
  if (lastMs) {
    *lastMs = 0;
    for (const auto& ev : *events) *lastMs = std::max(*lastMs, ev.ms);
  }
  scheduleScript(e, *events);
  return true;
}

}  // namespace engine
