#pragma once
// The settings record: the rate alert's values, the store link tables that give store links
// their affiliate suffix, and the maker's links.

#include <map>
#include <string>
#include <vector>

namespace zintara {

// A country code to the suffix appended to store links, with "default" for all others.
struct StoreLinkTable {
  std::map<std::string, std::string> affiliates;
};

struct AlertLinkValues {
  int frequency = 0;   // starts between two rate alerts (0: never)
  int iterations = 3;  // rate alerts at most
  std::string title, description, yesButton, noButton;
};

struct SettingsData {
  AlertLinkValues alertLinkValues;
  StoreLinkTable iTunes, googlePlay;
  const StoreLinkTable* appStore = nullptr;  // chosen at start from the build's store
  std::string moreURL;     // the maker's page in the "iTunes" store
  std::string gMoreURL;    // the maker's developer page in the "Google Play" store
  std::string aMoreURL;    // a search for the maker in the "Amazon" store
  std::string quorvelURL;  // the maker's web site
  // Kept with the record for the maker's other pages; nothing in the game opens them: the
  // privacy policy, four social networks, and the store links of the maker's apps by store
  // ("iTunes", "Google Play", "Amazon"), 28 in all.
  std::string privacyPolicyURL;
  std::vector<std::string> socialLinks;
  std::map<std::string, std::vector<std::string>> otherAppLinks;
};

// The module `settings`: this build's record, for the edition of `defaultVersion`.
SettingsData settings(int defaultVersion);

}  // namespace zintara
