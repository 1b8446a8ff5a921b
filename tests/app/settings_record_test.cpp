// The settings record's store links to the maker's apps: 28, on the three stores, each a
// link of its own store that the game could open.

#include <gtest/gtest.h>

#include <set>

#include "engine/native.hpp"
#include "screens/settings.hpp"

namespace {

TEST(SettingsRecord, HoldsTheMakersAppsOnThreeStores) {
  const zintara::SettingsData s = zintara::settings(3);
  const std::pair<const char*, const char*> stores[] = {{"iTunes", "https://apps.apple.com/app/"},
                                                        {"Google Play", "https://play.google.com/store/apps/details?id="},
                                                        {"Amazon", "https://www.amazon.com/dp/"}};
  std::set<std::string> all;
  for (const auto& [store, prefix] : stores) {
    ASSERT_TRUE(s.otherAppLinks.count(store)) << store;
    for (const std::string& link : s.otherAppLinks.at(store)) {
      EXPECT_EQ(link.rfind(prefix, 0), 0u) << store << ": " << link;
      EXPECT_TRUE(engine::Native::isAcceptableUrl(link, {})) << link;
      all.insert(link);
    }
  }
  EXPECT_EQ(s.otherAppLinks.size(), 3u);
  EXPECT_EQ(all.size(), 28u);  // and no link twice
  EXPECT_EQ(s.socialLinks.size(), 4u);
  EXPECT_TRUE(engine::Native::isAcceptableUrl(s.privacyPolicyURL, {}));
}

}  // namespace
