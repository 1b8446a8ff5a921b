#pragma once
// The run trace: one JSON object a line, {"t": engine ms, "ev": name, ...}, in the order
// things happened. Also kept in memory when capture is on (tests read it there).
//
// Animation rows are an opt-in kind (EngineConfig::traceAnimations), off in the runner's trace
// file unless asked for, so that file keeps its lines:
//   {"t":T,"ev":"tween","name":N,"in":P,"prop":"alpha","from":0,"to":1,"ms":500,"delay":0,"ease":"outExpo"}
//     one row per animated property, at the moment the transition starts (its delay over), with
//     the value it starts from. N is the object's name; an unnamed object is described by its
//     picture ("Images/UI/cardX.png") or its kind ("text", "group", "rect"), and "in" then
//     names its nearest named ancestor, when it has one.
//   {"t":T,"ev":"timer","label":L,"ms":M} when a labelled timer starts ("count":K is added for
//     a repeating one), {"t":T,"ev":"timerCancel","label":L} when one is cancelled while
//     pending. Unlabelled timers are not recorded.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/time.hpp"

namespace engine {

class Trace {
 public:
  using Fields = nlohmann::ordered_json;

  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool openFile(const std::filesystem::path& path);
  // Whether the trace file could not be opened, or a line of it could not be written (the
  // first failure is logged; the trace then goes on in memory only).
  bool failed() const { return failed_; }
  void setClock(std::function<Micros()> clock) { clock_ = std::move(clock); }
  void setCapture(bool on) { capture_ = on; }
  // Whether transitions and labelled timers write their rows.
  void setAnimations(bool on) { animations_ = on; }
  bool animations() const { return animations_ && active(); }

  // Records an event; `fields` (a JSON object) follow "t" and "ev" in their own order.
  void emit(std::string_view ev, const Fields& fields = Fields::object());

  const std::vector<Fields>& events() const { return events_; }
  void clear() { events_.clear(); }
  bool active() const { return file_ || capture_; }

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  bool failed_ = false;
  bool capture_ = false;
  bool animations_ = false;
  std::function<Micros()> clock_;
  std::vector<Fields> events_;
};

}  // namespace engine
