/*
 * Fills one settings record by value with the rate alert's texts, the affiliate suffixes and the
 * maker's links; only the alert's description depends on the edition passed in.
 */
#include "screens/settings.hpp"

#include "build_settings.hpp"
#include "start/version.hpp"

namespace zintara {

// The appStore pointer keeps its null default here, so whoever takes the record must point it at
// one of the tables before following it.
SettingsData settings(int defaultVersion) {
  SettingsData s;
  s.alertLinkValues.frequency = 0;
  s.alertLinkValues.iterations = 3;
  s.alertLinkValues.title = "";
  s.alertLinkValues.description =
      "Your rating is very important to us.\nWould you mind rating\n" + editionName(defaultVersion) + "?";
  s.alertLinkValues.yesButton = "Sure, I'll rate";
  s.alertLinkValues.noButton = "No, thanks";
  // The suffix begins with "&", so it fits only links that already have a "?" part. moreURL has
  // the same parameters written in and needs no suffix.
  s.iTunes.affiliates["default"] = std::string("&uo=4&at=") + build::kAffiliateToken;
  s.googlePlay.affiliates["default"] = "";
  s.moreURL = std::string("https://apps.apple.com/us/developer/quorvel/id1480000001?mt=8&uo=4&at=") + build::kAffiliateToken;
  s.gMoreURL = "https://play.google.com/store/apps/developer?id=Quorvel";
  s.aMoreURL = "https://www.amazon.com/s?i=mobile-apps&k=Quorvel";
  s.quorvelURL = "https://www.quorvel.example/";
  s.privacyPolicyURL = "https://www.quorvel.example/privacy";
  s.socialLinks = {"https://www.facebook.com/quorvel.example", "https://twitter.com/quorvel_example",
                   "https://www.instagram.com/quorvel.example", "https://www.youtube.com/@quorvel.example"};
  s.otherAppLinks = {"https://play.google.com/store/apps/details?id=com.quorvel.zintaraletters",
                     "https://apps.apple.com/app/zintara-letters/id1480000002",
                     "https://www.amazon.com/dp/B0QUORVEL1"};
  return s;
}

}  // namespace zintara
