/*
 * Turns events into single lines of JSON and sends them to a file, to a list in memory, or to
 * both; emit() does nothing while active() is false. The file is owned here and is closed on
 * reopening and on destruction.
 */
#include "engine/trace.hpp"

#include <cmath>

#include "engine/log.hpp"

namespace engine {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

bool Trace::openFile(const std::filesystem::path& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) log::warn("cannot open the trace file " + path.string());
  return file_ != nullptr;
}

void Trace::emit(std::string_view ev, const Fields& fields) {
  if (!active()) return;
  Fields line = Fields::object();
  const Micros t = clock_ ? clock_() : 0;
  // Whole milliseconds print as integers, others with their microseconds.
  if (t % 1000 == 0) line["t"] = t / 1000;
  else line["t"] = static_cast<double>(t) / 1000.0;
  line["ev"] = std::string(ev);
  // Copied after t and ev, so a field with either name replaces that value.
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  if (file_) {
    const std::string s = line.dump(-1, ' ', false, Fields::error_handler_t::replace);
    std::fputs(s.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
  if (capture_) events_.push_back(std::move(line));
}

}  // namespace engine
