#pragma once
// The run trace: one JSON object a line, {"t": engine ms, "ev": name, ...}, in the order
// things happened. Also kept in memory when capture is on (tests read it there).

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
  void setClock(std::function<Micros()> clock) { clock_ = std::move(clock); }
  void setCapture(bool on) { capture_ = on; }

  // Records an event; `fields` (a JSON object) follow "t" and "ev" in their own order.
  void emit(std::string_view ev, const Fields& fields = Fields::object());

  const std::vector<Fields>& events() const { return events_; }
  void clear() { events_.clear(); }
  bool active() const { return file_ || capture_; }

 private:
  std::FILE* file_ = nullptr;
  bool capture_ = false;
  std::function<Micros()> clock_;
  std::vector<Fields> events_;
};

}  // namespace engine
