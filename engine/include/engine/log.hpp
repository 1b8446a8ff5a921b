#pragma once
// Logging. Warnings and errors of the engine always go to standard error. The app's own
// debug output (`print`) can be silenced, as it is on devices.

#include <functional>
#include <string_view>

namespace engine::log {

void warn(std::string_view msg);
void error(std::string_view msg);
// The app's debug output.
void print(std::string_view msg);
void setPrintEnabled(bool on);
bool printEnabled();
// Silences warnings too (benchmarks and tests that provoke them on purpose).
void setQuiet(bool quiet);

// Sees every warning and error line as it is written, quiet or not (tests that watch a run
// for failures). It may be called from the network's worker threads, one line at a time, and
// must not log itself. An empty function removes it.
using Observer = std::function<void(bool isError, std::string_view msg)>;
void setObserver(Observer fn);

}  // namespace engine::log
