// The rate alert's schedule over launches, the store links' affiliate suffix by store and
// country, and the settings record's values.

#include <gtest/gtest.h>

#include "app_support.hpp"

using namespace app_testing;
using engine::Json;

namespace {

Json savedFile(const std::filesystem::path& documents) {
  auto j = engine::decodeJson(testing_support::readText(documents / "savedData.txt"));
  return j ? *j : Json();
}

// One launch on a shared documents folder, run through start-up's save (1100 ms with the
// server down). `frequency` replaces the record's before start-up reads it (< 0 keeps it).
std::unique_ptr<AppRun> launch(const std::filesystem::path& documents, int frequency = -1,
                               const char* store = "Google Play") {
  RunSetup s;
  s.documents = documents;
  s.store = store;
  auto r = std::make_unique<AppRun>(s);
  r->start();
  if (frequency >= 0) r->app->settingsData.alertLinkValues.frequency = frequency;
  r->runTo(1200);
  return r;
}

TEST(RateAlert, ThisBuildsValuesNeverShowItAndOnlyCountStarts) {
  AppRun r;
  writeQuietSettings(r);
  r.start();
  const auto& a = r.app->settingsData.alertLinkValues;
  EXPECT_EQ(a.frequency, 0);
  EXPECT_EQ(a.iterations, 3);
  EXPECT_EQ(a.title, "");
  EXPECT_EQ(a.description, "Your rating is very important to us.\nWould you mind rating\nZintara Shapes?");
  EXPECT_EQ(a.yesButton, "Sure, I'll rate");
  EXPECT_EQ(a.noButton, "No, thanks");

  testing_support::TempDir docs;
  testing_support::writeText(docs / "savedData.txt",
                             R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 4, "showPopupAt": 0})");
  for (int start = 5; start <= 8; ++start) {
    auto run = launch(docs.path());
    EXPECT_TRUE(run->engine->native().openAlerts().empty()) << start;
    const Json saved = savedFile(docs.path());
    EXPECT_EQ(saved["appOpenNum"], start);
    EXPECT_EQ(saved["showPopupAt"], 0) << start;
  }
}

// The schedule over launches from a first start (both counters 0), left unanswered: every
// `frequency` starts up to frequency x iterations.
TEST(RateAlert, ShowsEveryFrequencyStartsUpToItsLimit) {
  struct Start {
    int appOpenNum, showPopupAt;  // saved after the start
    bool alert;
  };
  const struct {
    int frequency;  // iterations 3
    std::vector<Start> starts;
  } schedules[] = {
      {2, {{1, 2, false}, {2, 4, true}, {3, 4, false}, {4, 6, true}, {5, 6, false}, {6, 8, true}, {7, 8, false}, {8, 8, false}}},
      {1, {{1, 2, true}, {2, 3, true}, {3, 4, true}, {4, 4, false}, {5, 4, false}}},
  };
  for (const auto& schedule : schedules) {
    testing_support::TempDir docs;
    testing_support::writeText(docs / "savedData.txt",
                               R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 0, "showPopupAt": 0})");
    for (const Start& s : schedule.starts) {
      const std::string what = "frequency " + std::to_string(schedule.frequency) + ", start " + std::to_string(s.appOpenNum);
      auto run = launch(docs.path(), schedule.frequency);
      const auto& alerts = run->engine->native().openAlerts();
      ASSERT_EQ(alerts.size(), s.alert ? 1u : 0u) << what;
      if (s.alert) {
        EXPECT_EQ(alerts[0].title, "");
        EXPECT_EQ(alerts[0].message, "Your rating is very important to us.\nWould you mind rating\nZintara Shapes?");
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"No, thanks", "Sure, I'll rate"}));
      }
      // Left unanswered: the schedule moved on at once, the start was counted and saved.
      const Json saved = savedFile(docs.path());
      EXPECT_EQ(saved["appOpenNum"], s.appOpenNum) << what;
      EXPECT_EQ(saved["showPopupAt"], s.showPopupAt) << what;
    }
  }
}

struct AnswerCase {
  const char* name;
  int button;  // 1 "No, thanks", 2 "Sure, I'll rate", 0 closed without an answer
  int appOpenNumAfter;
  std::vector<int> laterAlerts;  // among the next five starts, counted as saved
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class RateAlertAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RateAlertAnswer, AtItsFirstShowing) {
  const AnswerCase& k = GetParam();
  testing_support::TempDir docs;
  testing_support::writeText(docs / "savedData.txt",
                             R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 1, "showPopupAt": 2})");
  {
    auto run = launch(docs.path(), 2);
    ASSERT_EQ(run->engine->native().openAlerts().size(), 1u);
    ASSERT_TRUE(run->engine->native().answerAlert(k.button));
    run->runTo(1300);
    EXPECT_EQ(savedFile(docs.path())["appOpenNum"], k.appOpenNumAfter);
  }
  std::vector<int> shown;
  for (int i = 0; i < 5; ++i) {
    auto run = launch(docs.path(), 2);
    if (!run->engine->native().openAlerts().empty()) shown.push_back(savedFile(docs.path())["appOpenNum"].get<int>());
  }
  EXPECT_EQ(shown, k.laterAlerts);
}

const AnswerCase kAnswers[] = {
    {"NoEndsIt", 1, 7, {}},
    {"YesEndsIt", 2, 7, {}},
    {"ClosedItShowsAgain", 0, 2, {4, 6}},
};

INSTANTIATE_TEST_SUITE_P(RateAlert, RateAlertAnswer, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RateAlert, YesOpensItsLinkWithTheStoresSuffix) {
  RunSetup s;
  s.store = "iTunes";
  s.platform = "iPhone OS";
  s.country = "FR";
  AppRun r(s);
  writeQuietSettings(r);
  r.start();
  r.runTo(1200);
  r.g().savedData["appOpenNum"] = 0;
  r.g().savedData["showPopupAt"] = 0;
  r.app->alertLink.create(1, 3, "Rate us", "Please", "Yes", "No", "https://apps.apple.com/app/id1480000003?mt=8");
  ASSERT_EQ(r.engine->native().openAlerts().size(), 1u);
  EXPECT_EQ(r.engine->native().openAlerts()[0].buttons, (std::vector<std::string>{"No", "Yes"}));
  EXPECT_EQ(r.g().savedData["showPopupAt"], 2);
  ASSERT_TRUE(r.engine->native().answerAlert(2));
  EXPECT_EQ(r.engine->native().openedUrls(),
            (std::vector<std::string>{"https://apps.apple.com/app/id1480000003?mt=8&uo=4&at=qv7k2m"}));
  EXPECT_EQ(r.g().savedData["appOpenNum"], 4);
  EXPECT_EQ(savedFile(r.documents)["appOpenNum"], 4);
}

// ---- store links ----

// A start on a store in a country, run past start-up's choice of the store's link table.
std::unique_ptr<AppRun> startedOn(const char* store, const char* country) {
  RunSetup s;
  s.store = store;
  s.country = country;
  auto r = std::make_unique<AppRun>(s);
  writeQuietSettings(*r);
  r->start();
  r->runTo(1200);
  return r;
}

struct LinkCase {
  const char* store;
  const char* country;
  const char* suffix;  // appended to the link
};

TEST(StoreLinks, TheSuffixGoesByStoreWhateverTheCountry) {
  const LinkCase cases[] = {
      {"iTunes", "US", "&uo=4&at=qv7k2m"}, {"iTunes", "GB", "&uo=4&at=qv7k2m"}, {"iTunes", "", "&uo=4&at=qv7k2m"},
      {"Google Play", "US", ""},           {"Google Play", "DE", ""},           {"Amazon", "JP", ""},
      {"Amazon FTV", "US", ""},            {"Samsung", "KR", ""},               {"Ouya", "US", ""},
  };
  const std::string link = "https://apps.example.com/zintara?id=1";
  for (const auto& c : cases) {
    auto r = startedOn(c.store, c.country);
    r->app->alertLink.openAppStoreURL(link);
    EXPECT_EQ(r->engine->native().openedUrls(), (std::vector<std::string>{link + c.suffix})) << c.store << " " << c.country;
  }
}

// The build's tables hold only their default; a table with a country of its own shows the
// look-up: the country's suffix, else the default, else nothing. "Amazon" shares the
// "Google Play" table; a store without a table adds nothing.
TEST(StoreLinks, ACountrysOwnSuffixElseTheDefault) {
  const std::string link = "https://apps.example.com/zintara?id=1";
  const struct {
    const char* store;
    const char* country;
    bool withDefault;
    const char* suffix;
  } cases[] = {{"Google Play", "GB", true, "&ref=gb"}, {"Google Play", "US", true, "&ref=all"},
               {"Google Play", "", true, "&ref=all"},  {"Google Play", "GB", false, "&ref=gb"},
               {"Google Play", "US", false, ""},       {"Amazon", "GB", true, "&ref=gb"},
               {"Amazon", "FR", true, "&ref=all"},     {"iTunes", "GB", true, "&ref=gb"},
               {"iTunes", "FR", true, "&ref=all"},     {"Samsung", "GB", true, ""}};
  for (const auto& c : cases) {
    auto r = startedOn(c.store, c.country);
    for (auto* table : {&r->app->settingsData.googlePlay.affiliates, &r->app->settingsData.iTunes.affiliates}) {
      table->clear();
      (*table)["GB"] = "&ref=gb";
      if (c.withDefault) (*table)["default"] = "&ref=all";
    }
    r->app->alertLink.openAppStoreURL(link);
    EXPECT_EQ(r->engine->native().openedUrls(), (std::vector<std::string>{link + c.suffix}))
        << c.store << " " << c.country << (c.withDefault ? " with a default" : " without a default");
  }
}

TEST(StoreLinks, TheSettingsRecordsTables) {
  AppRun r;
  writeQuietSettings(r);
  r.start();
  const auto& d = r.app->settingsData;
  EXPECT_EQ(d.iTunes.affiliates, (std::map<std::string, std::string>{{"default", "&uo=4&at=qv7k2m"}}));
  EXPECT_EQ(d.googlePlay.affiliates, (std::map<std::string, std::string>{{"default", ""}}));
  // The more-apps links: the maker's iTunes page carries the affiliate parameters.
  EXPECT_EQ(d.moreURL.rfind("https://apps.apple.com/", 0), 0u) << d.moreURL;
  EXPECT_TRUE(d.moreURL.ends_with("&uo=4&at=qv7k2m")) << d.moreURL;
  EXPECT_EQ(d.gMoreURL.rfind("https://play.google.com/", 0), 0u) << d.gMoreURL;
  EXPECT_EQ(d.aMoreURL.rfind("https://www.amazon.com/", 0), 0u) << d.aMoreURL;
  EXPECT_EQ(d.quorvelURL.rfind("https://", 0), 0u) << d.quorvelURL;
}

}  // namespace
