#include "engine/log.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace engine::log {
namespace {
std::atomic<bool> g_print{true};
std::atomic<bool> g_quiet{false};
std::mutex g_mutex;
Observer g_observer;  // guarded by g_mutex

void write(std::FILE* to, const char* tag, std::string_view msg) {
  std::lock_guard lock(g_mutex);
  std::fprintf(to, "%s%.*s\n", tag, static_cast<int>(msg.size()), msg.data());
  std::fflush(to);
}

void observe(bool isError, std::string_view msg) {
  std::lock_guard lock(g_mutex);
  if (g_observer) g_observer(isError, msg);
}
}  // namespace

void warn(std::string_view msg) {
  observe(false, msg);
  if (!g_quiet) write(stderr, "zintara: warning: ", msg);
}
void error(std::string_view msg) {
  observe(true, msg);
  if (!g_quiet) write(stderr, "zintara: error: ", msg);
}
void print(std::string_view msg) {
  if (g_print) write(stdout, "", msg);
}
void setPrintEnabled(bool on) { g_print = on; }
bool printEnabled() { return g_print; }
void setQuiet(bool quiet) { g_quiet = quiet; }
void setObserver(Observer fn) {
  std::lock_guard lock(g_mutex);
  g_observer = std::move(fn);
}

}  // namespace engine::log
