#pragma once
// The rate alert: counts every start and, on the schedule its values set, asks for a rating.

#include <string>

namespace zintara {

class App;

class AlertLink {
 public:
  explicit AlertLink(App& app) : app_(app) {}
  // Counts the start in appOpenNum; shows the alert when the schedule reaches it. Does not save.
  void create(int frequency, int iterations, const std::string& title, const std::string& message,
              const std::string& yesLabel, const std::string& noLabel, const std::string& link = "");
  // Completes a store link with the affiliate suffix of the device's country and opens it.
  void openAppStoreURL(const std::string& link);

 private:
  App& app_;
};

}  // namespace zintara
