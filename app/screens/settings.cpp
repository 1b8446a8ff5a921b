/*
 * Builds the settings record in one call and returns it by value: the rate alert's wording, the
 * affiliate suffixes and the links to the maker's pages and apps. The edition number affects just
 * the alert's description; the rest is fixed text, joined in places with the build's affiliate
 * token. A static table of apps is turned into full store links, one list for each store name.
 */
#include "screens/settings.hpp"

#include "build_settings.hpp"
#include "start/version.hpp"

namespace zintara {

// `appStore` stays null in the returned record. It is a plain pointer, so once it points into a
// record's own tables, a copy of that record still points into the first one.
SettingsData settings(int defaultVersion) {
  SettingsData s;
  s.alertLinkValues.frequency = 0;
  s.alertLinkValues.iterations = 3;
  s.alertLinkValues.title = "";
  s.alertLinkValues.description =
      "Your rating is very important to us.\nWould you mind rating\n" + editionName(defaultVersion) + "?";
  s.alertLinkValues.yesButton = "Sure, I'll rate";
  s.alertLinkValues.noButton = "No, thanks";
  // The suffix opens with "&", so it suits a link that already has a "?" part.
  s.iTunes.affiliates["default"] = std::string("&uo=4&at=") + build::kAffiliateToken;
  s.googlePlay.affiliates["default"] = "";
  s.moreURL = std::string("https://apps.apple.com/us/developer/quorvel/id1480000001?mt=8&uo=4&at=") + build::kAffiliateToken;
  s.gMoreURL = "https://play.google.com/store/apps/developer?id=Quorvel";
  s.aMoreURL = "https://www.amazon.com/s?i=mobile-apps&k=Quorvel";
  s.quorvelURL = "https://www.quorvel.example/";
  s.privacyPolicyURL = "https://www.quorvel.example/privacy";
  s.socialLinks = {"https://www.facebook.com/quorvel.example", "https://twitter.com/quorvel_example",
                   "https://www.instagram.com/quorvel.example", "https://www.youtube.com/@quorvel.example"};
  // The maker's apps: ten on the "iTunes" and "Google Play" stores, eight of them on "Amazon".
  struct MakerApp {
    const char* slug;     // its name in the "iTunes" link
    const char* apple;    // its "iTunes" number
    const char* package;  // its "Google Play" package
    const char* asin;     // its "Amazon" number; empty when it is not there
  };
  static constexpr MakerApp kApps[] = {
      {"zintara-colors", "1480000010", "com.quorvel.zintaracolors", "B0QUORVEL1"},
      {"zintara-shapes", "1480000011", "com.quorvel.zintarashapes", "B0QUORVEL2"},
      {"zintara-colors-shapes", "1480000012", "com.quorvel.zintaracolorsshapes", "B0QUORVEL3"},
      {"zintara-letters", "1480000002", "com.quorvel.zintaraletters", "B0QUORVEL4"},
      {"zintara-numbers", "1480000003", "com.quorvel.zintaranumbers", "B0QUORVEL5"},
      {"zintara-animals", "1480000004", "com.quorvel.zintaraanimals", "B0QUORVEL6"},
      {"zintara-opposites", "1480000005", "com.quorvel.zintaraopposites", "B0QUORVEL7"},
      {"zintara-puzzles", "1480000006", "com.quorvel.zintarapuzzles", "B0QUORVEL8"},
      {"zintara-music", "1480000007", "com.quorvel.zintaramusic", ""},
      {"zintara-vehicles", "1480000008", "com.quorvel.zintaravehicles", ""},
  };
  // `operator[]` makes a store's list at its first link, and the links keep the order of the
  // table.
  for (const MakerApp& a : kApps) {
    s.otherAppLinks["iTunes"].push_back(std::string("https://apps.apple.com/app/") + a.slug + "/id" + a.apple);
    s.otherAppLinks["Google Play"].push_back(std::string("https://play.google.com/store/apps/details?id=") + a.package);
    // The test reads the first character, so a missing number must be written as "" and not as a
    // null pointer.
    if (*a.asin) s.otherAppLinks["Amazon"].push_back(std::string("https://www.amazon.com/dp/") + a.asin);
  }
  return s;
}

}  // namespace zintara
