#include "engine/trace.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/log.hpp"

namespace engine {

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

bool Trace::openFile(const std::filesystem::path& path) {
  if (file_) std::fclose(file_);
  path_ = path;
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    log::error("cannot open the trace file " + path.string() + ": " + std::strerror(errno));
    failed_ = true;
  }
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
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  if (file_) {
    const std::string s = line.dump(-1, ' ', false, Fields::error_handler_t::replace);
    const bool written = std::fputs(s.c_str(), file_) >= 0 && std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
    if (!written) {
      log::error("cannot write the trace file " + path_.string() + ": " + std::strerror(errno));
      std::fclose(file_);
      file_ = nullptr;
      failed_ = true;
    }
  }
  if (capture_) events_.push_back(std::move(line));
}

}  // namespace engine
