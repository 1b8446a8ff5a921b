// The cross-promotion kit against a real promotion server on 127.0.0.1.

#include <gtest/gtest.h>

#include "app_support.hpp"
#include "kit_server.hpp"

using namespace app_testing;
using engine::Json;
using testing_support::readText;
using testing_support::writeText;

namespace {

// Settings documents are keyed by store name. The runs here keep the default store of RunSetup, so
// this is the entry the kit looks for in them.
constexpr const char* kStore = "Google Play";

// A kit run: an app that is not started, whose kit talks to the test's server.
struct Kit {
  // Declared ahead of run, so it is built first, when its address is needed for the setup, and
  // destroyed last, after the app that talks to it.
  KitServer server;
  std::unique_ptr<AppRun> run;
  // In engine milliseconds; -1 means the callback has not come.
  double calledAt = -1;
  int calls = 0;

  // The server address goes in through RunSetup, so it has to be set before AppRun is built. Tests
  // can still change the server's answers and the documents folder until they call init.
  Kit() {
    RunSetup s;
    s.promoServer = server.address();
    run = std::make_unique<AppRun>(s);
  }
  zintara::Vantle& vantle() { return run->app->vantle; }
  // The callback captures this, so a Kit must stay where it was built while its run can still call
  // back. calls counts repeats, while calledAt holds the latest time.
  void init(const std::string& key = "zintara-colors-shapes", double minTime = 1100) {
    vantle().init(key, [this] {
      ++calls;
      calledAt = run->engine->getTimer();
    }, minTime);
  }
  bool saved(const std::string& name) const { return std::filesystem::exists(run->documents / name); }
  // Reads the disk anew at each call. The file holds the whole document, store names at the top,
  // whereas vantle().settings holds just this store's entry.
  Json savedCopy() const { return Json::parse(readText(run->documents / "vantleSettings.txt")); }
  std::vector<std::string> fileRequests() {
    std::vector<std::string> out;
    // The prefix is 10 characters long, so substr(10) leaves the bare name: "/zq/files/notes.dat"
    // gives "notes.dat". The request for the settings themselves does not match and is left out.
    for (auto& r : server.requests())
      if (r.rfind("/zq/files/", 0) == 0) out.push_back(r.substr(10));
    return out;
  }
};

// Taken from the built resources, so that expectations follow the shipped defaults instead of
// repeating their values.
Json builtInEntry() {
  return Json::parse(readText(testing_support::builtResources() / "vantleDefaults.txt"))[kStore];
}

// Of the five files listed, two are fetched: the @2x image, which fits this run's density, and
// notes.dat, which has no suffix and is absent. The @4x and plain images are for other densities,
// and present.dat is already on the device.
TEST(Kit, DownloadsWhatTheDeviceLacksForItsDensityThenSavesAndCallsBack) {
  Kit k;
  k.server.settingsBody = kitDocument(kStore, R"([
      {"fileName": "banner@2x.png", "type": "image", "suffix": "@2x"},
      {"fileName": "banner@4x.png", "type": "image", "suffix": "@4x"},
      {"fileName": "banner.png", "type": "image", "suffix": ""},
      {"fileName": "present.dat", "type": "data"},
      {"fileName": "notes.dat", "type": "data"}])");
  k.server.files["banner@2x.png"] = {200, "two"};
  k.server.files["notes.dat"] = {200, "notes"};
  writeText(k.run->documents / "present.dat", "already here");
  k.init();
  k.run->runTo(3000);
  EXPECT_EQ(k.calls, 1);
  EXPECT_EQ(k.calledAt, 1100);  // finished sooner, but never before the minimum time
  EXPECT_EQ(k.fileRequests(), (std::vector<std::string>{"banner@2x.png", "notes.dat"}));
  EXPECT_EQ(readText(k.run->documents / "banner@2x.png"), "two");
  EXPECT_EQ(readText(k.run->documents / "present.dat"), "already here");
  ASSERT_TRUE(k.vantle().settings);
  EXPECT_EQ((*k.vantle().settings)["links"]["rateThisAppURL"], "https://www.example.com/rate");
  const Json copy = k.savedCopy();
  // groupA has to come out as a draw from 0 up to but not including 1, while groupB has to stand
  // in the saved file as exactly 0.25.
  const double groupA = copy[kStore]["testGroups"]["groupA"].get<double>();
  EXPECT_GE(groupA, 0);
  EXPECT_LT(groupA, 1);
  EXPECT_EQ(copy[kStore]["testGroups"]["groupB"], 0.25);
}

TEST(Kit, AllFilesPresentMeansNoDownloads) {
  Kit k;
  k.server.settingsBody = kitDocument(kStore, R"([{"fileName": "a.dat", "type": "data"}])");
  writeText(k.run->documents / "a.dat", "x");
  // With a minimum time of 0 the callback time shows how long the work itself took; the default of
  // 1100 would hide it.
  k.init("zintara-colors-shapes", 0);
  k.run->runTo(2000);
  EXPECT_TRUE(k.fileRequests().empty());
  EXPECT_TRUE(k.saved("vantleSettings.txt"));
  EXPECT_EQ(k.calls, 1);
  EXPECT_LT(k.calledAt, 1000);
}

TEST(Kit, AFileAnswered404KeepsTheSavedCopy) {
  Kit k;
  // Its tracking ID "old" tells this copy apart from both the served document and the built-in
  // one.
  const std::string previous = kitDocument(kStore, "[]", R"([{"fileName": "old.png", "path": "<vantle>", "width": 10, "height": 10, "x": 1, "y": 2, "promoURL": "https://www.example.com/old", "trackingID": "old"}])");
  writeText(k.run->documents / "vantleSettings.txt", previous);
  k.server.settingsBody = kitDocument(kStore, R"([{"fileName": "gone.png", "type": "data"}])");
  k.init();
  k.run->runTo(3000);
  EXPECT_EQ(k.fileRequests(), (std::vector<std::string>{"gone.png"}));
  // Compared as raw text, so even writing the same settings back in another layout would fail
  // here.
  EXPECT_EQ(readText(k.run->documents / "vantleSettings.txt"), previous);
  ASSERT_TRUE(k.vantle().settings);
  EXPECT_EQ((*k.vantle().settings)["mainmenuPromo"][0]["trackingID"], "old");
  EXPECT_FALSE(k.saved("gone.png"));
  // A failed download does not cut the minimum time short.
  EXPECT_EQ(k.calledAt, 1100);
}

struct BadDocumentCase {
  const char* name;
  std::string body;
};

class KitRefuses : public ::testing::TestWithParam<BadDocumentCase> {};

TEST_P(KitRefuses, FallsBackToTheBuiltInCopyAndChangesNothingOutside) {
  Kit k;
  // The body is all that differs between the cases; the files on offer and the checks are the same
  // for each.
  k.server.settingsBody = GetParam().body;
  k.server.files["x"] = {200, "escaped"};
  k.server.files["savedData.txt"] = {200, "{\"appOpenNum\": 999}"};
  // 100u << 20 is 104857600, or 100 MiB.
  k.server.files["huge.dat"] = {200, "", 100u << 20};
  writeText(k.run->documents / "savedData.txt", R"({"appOpenNum": 3})");
  // The folder above documents, where a file named "../x" would land if the name were joined on as
  // it stands.
  const auto outside = k.run->documents.parent_path();
  k.init();
  k.run->runTo(2500);
  EXPECT_EQ(k.calls, 1);
  ASSERT_TRUE(k.vantle().settings);
  Json expected = builtInEntry();
  Json got = *k.vantle().settings;
  got["testGroups"] = expected["testGroups"];  // -1 values are drawn afresh
  EXPECT_EQ(got, expected);
  // Still 3, not the 999 that the server offers under the same name.
  EXPECT_EQ(readText(k.run->documents / "savedData.txt"), R"({"appOpenNum": 3})");
  EXPECT_FALSE(std::filesystem::exists(outside / "x"));
  EXPECT_FALSE(std::filesystem::exists("/etc/x-zintara"));
  EXPECT_FALSE(k.saved("huge.dat"));
  // Only the settings copy was written: no stray or half-downloaded files.
  std::set<std::string> names;
  // A set, because directory_iterator gives no fixed order. The settings copy is expected in every
  // case, since falling back also saves it.
  for (auto& p : std::filesystem::directory_iterator(k.run->documents)) names.insert(p.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"savedData.txt", "vantleSettings.txt"}));
}

// Each body breaks one rule. A banner option with a field of the wrong type sinks the document
// here because it is the only option; beside a good one it is just passed over. BannerNameNotPlain
// does have a good second option and is still refused whole, so a name that leaves its folder
// weighs more than a wrong type.
const BadDocumentCase kBadDocuments[] = {
    {"NotJson", "<html>Service unavailable</html>"},
    {"NoEntryForThisStore", kitDocument("iTunes")},
    {"NoLinks", R"({"Google Play": {"files": [], "mainmenuPromo": [{"fileName": "a.png", "path": "", "width": 1, "height": 1, "x": 0, "y": 0}], "testGroups": {}}})"},
    {"EmptyBanner", kitDocument(kStore, "[]", "[]")},
    {"BannerWithoutNumbers", kitDocument(kStore, "[]", R"([{"fileName": "a.png", "path": "Images/UI/", "width": "wide", "height": 1, "x": 0, "y": 0}])")},
    {"ParentFolderName", kitDocument(kStore, R"([{"fileName": "../x", "type": "data"}])")},
    {"AbsoluteName", kitDocument(kStore, R"([{"fileName": "/etc/x-zintara", "type": "data"}])")},
    {"TheGamesOwnFile", kitDocument(kStore, R"([{"fileName": "savedData.txt", "type": "data"}])")},
    {"HugeFile", kitDocument(kStore, R"([{"fileName": "huge.dat", "type": "data"}])")},
    {"BannerNameNotPlain", kitDocument(kStore, "[]", R"([{"fileName": "../x", "path": "<vantle>", "width": 1, "height": 1, "x": 0, "y": 0}, {"fileName": "a.png", "path": "Images/UI/", "width": 1, "height": 1, "x": 0, "y": 0}])")},
    {"BannerLinkNotText", kitDocument(kStore, "[]", R"([{"fileName": "a.png", "path": "Images/UI/", "width": 1, "height": 1, "x": 0, "y": 0, "promoURL": 5}])")},
    {"BannerWeightingNotANumber", kitDocument(kStore, "[]", R"([{"fileName": "a.png", "path": "Images/UI/", "width": 1, "height": 1, "x": 0, "y": 0, "weighting": "heavy"}])")},
};

// The names become part of the test names, so googletest needs them unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Kit, KitRefuses, ::testing::ValuesIn(kBadDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Kit, UnusableBannerOptionsArePassedOverButTheWholeDocumentIsKept) {
  Kit k;
  k.server.settingsBody = kitDocument(kStore, "[]", R"([
      {"fileName": "a.png", "path": "Images/UI/", "width": "wide", "height": 1, "x": 0, "y": 0},
      {"fileName": "b.png", "path": "Images/UI/", "width": 1, "height": 1, "x": 0, "y": 0, "trackingID": null},
      {"fileName": "c.png", "path": "Images/UI/", "width": 1, "height": 1, "x": 0, "y": 0, "promoURL": "https://www.example.com/c"}])");
  k.init("zintara-colors-shapes", 0);
  k.run->runTo(1000);
  ASSERT_TRUE(k.vantle().settings);
  ASSERT_EQ((*k.vantle().settings)["mainmenuPromo"].size(), 1u);
  EXPECT_EQ((*k.vantle().settings)["mainmenuPromo"][0]["fileName"], "c.png");
  EXPECT_EQ(k.savedCopy()[kStore]["mainmenuPromo"].size(), 3u);
}

TEST(Kit, ABannerWithAFieldOfTheWrongTypeNeverStopsTheStart) {
  // A saved copy whose only banner option has a number for its link: the start still reaches
  // the title, from the built-in settings.
  RunSetup s;
  AppRun r(s);
  // Both files must be in place before start(), which sets the kit going.
  testing_support::writeText(r.documents / "savedData.txt",
                             R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 3, "showPopupAt": 0})");
  testing_support::writeText(r.documents / "vantleSettings.txt",
                             kitDocument(kStore, "[]", R"([{"fileName": "promoBanner.png", "path": "Images/UI/", "width": 120, "height": 50, "x": 70, "y": 30, "promoURL": 5}])"));
  r.start();
  r.runTo(3200);
  // The kit's fallback must still lead to the end of the start, and only once.
  EXPECT_EQ(r.app->finishInitCount(), 1);
  EXPECT_EQ(r.engine->audio().reservedChannels(), 31);  // the second stage ran to its end
  ASSERT_TRUE(r.g().promo);
  EXPECT_EQ(r.g().promoLink, builtInEntry()["mainmenuPromo"][0]["promoURL"]);
}

TEST(Kit, LateAnswerAfterTheTimeOutChangesNothing) {
  Kit k;
  k.server.settingsBody = kitDocument(kStore, R"([{"fileName": "late.dat", "type": "data"}])");
  k.server.files["late.dat"] = {200, "late"};
  // The kit gives up at 10000 ms, so this answer comes 400 ms too late.
  k.server.settingsDelayMs = 10400;
  k.init();
  k.run->runTo(10000);
  EXPECT_EQ(k.calls, 1);
  EXPECT_EQ(k.calledAt, 10000);
  // Taken after the time-out has done its own saving, so any later difference could only come from
  // the late answer.
  const std::string copy = readText(k.run->documents / "vantleSettings.txt");
  k.run->runTo(11500);
  EXPECT_EQ(k.calls, 1);
  EXPECT_TRUE(k.fileRequests().empty());
  EXPECT_EQ(readText(k.run->documents / "vantleSettings.txt"), copy);
}

TEST(Kit, OnlyTheFirstInitActs) {
  Kit k;
  k.server.settingsBody = kitDocument(kStore);
  k.init();
  k.init();
  // Had this call acted, key "none" with no minimum time would have called back a second time.
  k.init("none", 0);
  k.run->runTo(2000);
  EXPECT_EQ(k.calls, 1);
  // The single request is the one for the settings; a second init with the real key would have
  // added another.
  EXPECT_EQ(k.server.requests().size(), 1u);
}

// Each block builds its own Kit, because a kit acts on its first init alone.
TEST(Kit, KeyNoneUsesTheSavedCopyElseSavesTheBuiltInOne) {
  {
    Kit k;
    k.init("none");
    k.run->runTo(1200);
    EXPECT_TRUE(k.server.requests().empty());
    // The minimum time holds even when no server is asked.
    EXPECT_EQ(k.calledAt, 1100);
    EXPECT_TRUE(k.saved("vantleSettings.txt"));
    EXPECT_EQ(k.savedCopy()[kStore]["links"], builtInEntry()["links"]);
  }
  {
    Kit k;
    const std::string mine = kitDocument(kStore);
    writeText(k.run->documents / "vantleSettings.txt", mine);
    k.init("none");
    k.run->runTo(1200);
    // A usable saved copy is left exactly as it was, byte for byte.
    EXPECT_EQ(readText(k.run->documents / "vantleSettings.txt"), mine);
    EXPECT_EQ((*k.vantle().settings)["links"]["rateThisAppURL"], "https://www.example.com/rate");
  }
  {
    Kit k;  // a damaged saved copy counts as none
    writeText(k.run->documents / "vantleSettings.txt", "{\"Google Play\": ");
    k.init("none");
    k.run->runTo(1200);
    EXPECT_EQ(k.savedCopy()[kStore]["links"], builtInEntry()["links"]);
  }
}

TEST(Kit, ServerAddressMustBeHttpsOrThisMachine) {
  for (const char* ok : {"https://promo.example.com", "http://127.0.0.1:8080", "http://localhost/x", "http://[::1]:9"})
    EXPECT_TRUE(zintara::Vantle::acceptableServer(ok)) << ok;
  // The second address only begins like this machine's, so the host has to be compared whole, not
  // by its start. The last one has the right scheme but no host.
  for (const char* bad : {"http://promo.example.com", "http://127.0.0.1.evil.example", "ftp://x", "", "https://"})
    EXPECT_FALSE(zintara::Vantle::acceptableServer(bad)) << bad;
  RunSetup s;
  s.promoServer = "http://promo.example.com";
  AppRun r(s);
  int calls = 0;
  r.app->vantle.init("key", [&] { ++calls; }, 0);
  r.runTo(100);
  EXPECT_TRUE(r.events("request").empty());
  // A refused address sends nothing, yet the callback still comes; a start that waits for it would
  // otherwise hang.
  EXPECT_EQ(calls, 1);
}

TEST(Kit, WeightedChoice) {
  AppRun r;
  auto& v = r.app->vantle;
  Json two = Json::parse(R"([{"weighting": 3, "n": 1}, {"weighting": 1, "n": 2}])");
  // The weights are normalised in place: 3 and 1 add up to 4, so they become 0.75 and 0.25.
  Json* pick = v.selectWeightedOption(two);
  ASSERT_TRUE(pick);
  EXPECT_EQ(two[0]["weighting"], 0.75);
  EXPECT_EQ(two[1]["weighting"], 0.25);
  // Same second, same draw: the choice follows r < 0.75.
  r.app->reseed();
  // No time has passed since the choice, so reseeding brings back the draw it used. A draw of 0.6
  // means the first option, 0.8 the second.
  const double draw = r.app->random.next();
  EXPECT_EQ((*pick)["n"], draw < 0.75 ? 1 : 2);

  // A weight of zero and a missing one count alike, so neither option is shut out and each gets
  // half.
  Json zeroAndAbsent = Json::parse(R"([{"weighting": 0}, {}])");
  v.selectWeightedOption(zeroAndAbsent);
  EXPECT_EQ(zeroAndAbsent[0]["weighting"], 0.5);
  EXPECT_EQ(zeroAndAbsent[1]["weighting"], 0.5);

  Json one = Json::parse(R"([{"n": 7}])");
  EXPECT_EQ((*v.selectWeightedOption(one))["n"], 7);
  // A lone option is returned without a draw, and no weighting is written into it.
  EXPECT_FALSE(one[0].contains("weighting"));
  Json none = Json::array();
  // An empty list gives a null pointer, so callers must check before they use the result.
  EXPECT_EQ(v.selectWeightedOption(none), nullptr);

  // Over many seconds the shares follow the weights.
  int first = 0;
  for (int s = 0; s < 400; ++s) {
    RunSetup setup;
    // The draw depends on the clock's second, so each run gets a second of its own; with one
    // shared epoch all 400 would choose alike.
    setup.epoch = 1767225600 + s;
    AppRun each(setup);
    Json opts = Json::parse(R"([{"weighting": 3, "n": 1}, {"weighting": 1, "n": 2}])");
    first += (*each.app->vantle.selectWeightedOption(opts))["n"] == 1;
  }
  // Expected are 300 first choices out of 400; the tolerance lets 272 to 328 pass.
  EXPECT_NEAR(first / 400.0, 0.75, 0.07);
}

TEST(Kit, GetImageFromEitherFolderOrAnEmptyGroup) {
  AppRun r;
  auto& v = r.app->vantle;
  auto builtIn = v.getImage("promoBanner.png", "Images/UI/", 120, 50);
  EXPECT_EQ(builtIn->kind(), engine::ObjectKind::image);
  EXPECT_EQ(builtIn->width(), 120);
  // The path "<vantle>" stands for the documents folder, so a real image is put there under a new
  // name.
  std::filesystem::copy_file(testing_support::builtResources() / "Images/UI/promoBanner.png", r.documents / "dl.png");
  EXPECT_EQ(v.getImage("dl.png", "<vantle>", 60, 25)->kind(), engine::ObjectKind::image);
  for (auto [file, path] : {std::pair{"missing.png", "<vantle>"}, std::pair{"../dl.png", "<vantle>"},
                            std::pair{"passwd", "/etc/"}, std::pair{"dl.png", "../documents/"}}) {
    auto o = v.getImage(file, path, 10, 10);
    // A refused or missing image still gives an object, an empty group, so the caller can place it
    // without a null check.
    EXPECT_EQ(o->kind(), engine::ObjectKind::group) << path << file;
    EXPECT_EQ(static_cast<engine::Group&>(*o).numChildren(), 0u);
  }
}

}  // namespace
