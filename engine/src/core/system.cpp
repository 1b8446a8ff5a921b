/*
 * Fills a SystemInfo from the overrides, and detects the model and the country only where no
 * override is given. The model comes from a DMI file or from uname, the country from the locale
 * variables, and both fall back to fixed values.
 */
#include "engine/system.hpp"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>

namespace engine {

std::string countryFromLocale(const std::string& locale) {
  auto us = locale.find('_');
  if (us == std::string::npos) return {};
  std::string cc;
  // Collecting up to three capitals tells a longer run from a two-letter code: "en_US.UTF-8" gives
  // "US", while "en_USA" gives an empty string, as "C" does.
  for (std::size_t i = us + 1; i < locale.size() && cc.size() < 3; ++i) {
    const char c = locale[i];
    if (c < 'A' || c > 'Z') break;
    cc += c;
  }
  return cc.size() == 2 ? cc : std::string();
}

namespace {

std::string readFirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

std::string detectModel() {
  std::string product = readFirstLine("/sys/class/dmi/id/product_name");
  if (!product.empty()) return product;
  utsname u{};
  if (uname(&u) == 0) return std::string("Linux ") + u.machine;
  return "Linux";
}

std::string detectCountry() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      auto cc = countryFromLocale(v);
      if (!cc.empty()) return cc;
    }
  }
  return "US";
}

}  // namespace

SystemInfo detectSystemInfo(const SystemOverrides& o) {
  SystemInfo s;
  s.platformName = o.platformName.value_or("Linux");
  s.model = o.model ? *o.model : detectModel();
  s.environment = o.environment.value_or("device");
  s.country = o.country ? *o.country : detectCountry();
  return s;
}

}  // namespace engine
