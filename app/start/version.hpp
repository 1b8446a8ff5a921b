#pragma once
// The build record: which store the build is made for, its keys and its edition.

#include <string>

namespace zintara {

struct Version {
  std::string appStore;     // "Google Play", "iTunes", "Amazon", "Amazon FTV", "Samsung", "Ouya"
  std::string analyticsID;  // the analytics key (never read: analytics are off)
  std::string vantleID;     // the promotion key; "" warns, "none" asks for nothing
  std::string bundleID;     // the application identifier
  int defaultVersion = 4;   // the edition: picks the edition's name in the rate window
};

// This build's record.
Version buildVersion();

// The one bundle identifier for which promotion is off.
std::string noPromoBundleID();

}  // namespace zintara

namespace zintara {

// The name of the edition: 1 or 3 the colours edition, 2 or 4 the shapes edition, any other
// number the edition with both.
std::string editionName(int defaultVersion);

}  // namespace zintara
