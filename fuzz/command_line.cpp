// The command line: arguments separated by NUL bytes. A line that parses leaves only values
// in their ranges; nothing is run.

#include <cstring>
#include <iostream>
#include <vector>

#include "check.hpp"
#include "engine/cli.hpp"
#include "engine/limits.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The usage text and the error lines would flood the run.
  std::cout.rdbuf(nullptr);
  // A stream without a buffer drops what is written to it, while FUZZ_CHECK prints through stdio's
  // stderr, so its message still appears.
  std::cerr.rdbuf(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"zintara"};
  std::string current;
  for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      // Empty arguments are kept: the bytes a, NUL, NUL, b give "a", "" and "b".
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The last argument needs no closing NUL. When the loop stops at 64 entries, program name
  // included, current has just been cleared, so nothing is added past that limit.
  if (!current.empty()) args.push_back(current);
  std::vector<const char*> argv;
  // These pointers reach into the strings of args, which must not change from here on.
  for (const auto& a : args) argv.push_back(a.c_str());
  engine::CommandLine cl;
  const auto rc = engine::parseCommandLine(static_cast<int>(argv.size()), argv.data(), cl);
  // With an exit code returned, the values in cl are not checked.
  if (rc) {
    FUZZ_CHECK(*rc == 0 || *rc == 2);
    return 0;
  }
  if (cl.run.runMs) FUZZ_CHECK(std::isfinite(*cl.run.runMs) && *cl.run.runMs >= 0 && *cl.run.runMs <= engine::kMaxEngineMs);
  FUZZ_CHECK(cl.config.screenWidth >= 64 && cl.config.screenWidth <= 16384);
  FUZZ_CHECK(cl.config.screenHeight >= 64 && cl.config.screenHeight <= 16384);
  if (cl.config.epoch) FUZZ_CHECK(*cl.config.epoch >= 0 && *cl.config.epoch <= 253402300799);
  for (const auto& s : cl.run.screenshots)
    FUZZ_CHECK(std::isfinite(s.ms) && s.ms >= 0 && s.ms <= engine::kMaxEngineMs && !s.file.empty());
  if (cl.config.system.environment) {
    const std::string& env = *cl.config.system.environment;
    FUZZ_CHECK(env == "simulator" || env == "device");
  }
  return 0;
}
