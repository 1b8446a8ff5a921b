/*
 * Wraps the constants of build_settings.hpp as a Version record and turns edition numbers into
 * display names.
 */
#include "start/version.hpp"

#include "build_settings.hpp"

namespace zintara {

Version buildVersion() {
  // The values fill Version by position, so their order must match its fields.
  return Version{build::kAppStore, build::kAnalyticsID, build::kVantleID, build::kBundleID, build::kDefaultVersion};
}

std::string noPromoBundleID() { return build::kNoPromoBundleID; }

}  // namespace zintara

namespace zintara {

std::string editionName(int defaultVersion) {
  if (defaultVersion == 1 || defaultVersion == 3) return "Zintara Colors";
  if (defaultVersion == 2 || defaultVersion == 4) return "Zintara Shapes";
  return "Zintara Colors & Shapes";
}

}  // namespace zintara
