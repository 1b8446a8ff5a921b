/*
 * Keeps a saved count of starts, shows the rating alert at multiples of the frequency until it is
 * answered or the limit passes, and opens the store link on yes.
 */
#include "screens/alert_link.hpp"

#include "start/app.hpp"

namespace zintara {

void AlertLink::create(int frequency, int iterations, const std::string& title, const std::string& message,
                       const std::string& yesLabel, const std::string& noLabel, const std::string& link) {
  const double limit = static_cast<double>(frequency) * iterations;
  if (app_.savedNumber("showPopupAt") == 0) app_.setSavedNumber("showPopupAt", frequency);
  app_.setSavedNumber("appOpenNum", app_.savedNumber("appOpenNum") + 1);
  const double opened = app_.savedNumber("appOpenNum");
  // With frequency 5 and iterations 3, unanswered alerts come at starts 5, 10 and 15; showPopupAt
  // then stands at 20, past the limit.
  if (opened == app_.savedNumber("showPopupAt") && opened <= limit) {
    app_.e.native().showAlert(title, message, {noLabel, yesLabel}, [this, limit, link](int index) {
      if (index != 1 && index != 2) return;  // closed without an answer: nothing changes
      // Either answer lifts the count past the limit, here to 16, so the check above fails from
      // then on.
      app_.setSavedNumber("appOpenNum", limit + 1);
      app_.save();
      if (index == 2) openAppStoreURL(link);
    });
    app_.setSavedNumber("showPopupAt", app_.savedNumber("showPopupAt") + frequency);
  }
}

void AlertLink::openAppStoreURL(const std::string& link) {
  std::string url = link;
  if (const StoreLinkTable* table = app_.settingsData.appStore) {
    const auto& aff = table->affiliates;
    auto it = aff.find(app_.e.system().country);
    // Without a country or "default" entry the link stays unchanged.
    if (it != aff.end()) url += it->second;
    else if (auto d = aff.find("default"); d != aff.end()) url += d->second;
  }
  app_.print(url);
  app_.e.native().openURL(url);
}

}  // namespace zintara
