#pragma once
// Logging. Warnings and errors of the engine always go to standard error. The app's own
// debug output (`print`) can be silenced, as it is on devices.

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

}  // namespace engine::log
