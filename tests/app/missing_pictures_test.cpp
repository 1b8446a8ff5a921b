// A packager can leave a picture out, or ship one that does not decode. The screen then shows
// nothing in its place, but every window can still be closed and every button still leads on:
// each case removes (or spoils) pictures in a copy of the content and walks the road that
// passes through them.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "app_support.hpp"

using namespace app_testing;
using testing_support::writeText;

namespace {

double now(AppRun& r) { return r.engine->getTimer(); }
std::string state(AppRun& r) { return r.g().currentState.get(); }
// Taps a button a moment after its screen took input, once it has begun to fade in.
bool tapSoon(AppRun& r, const std::string& name) {
  r.runTo(now(r) + 100);
  return tapNamed(r, name);
}

// Settings of a fourth start that opens no start-up window.
constexpr const char* kNoWindow =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 3, "showPopupAt": 0,
        "showPromoUpfront": false})";
// A fifth start: the rate window opens.
constexpr const char* kRateWindow =
    R"({"enableSounds": true, "enableMusic": true, "enablePromo": true, "appOpenNum": 4, "showPopupAt": 0,
        "showPromoUpfront": false, "showRateUpfront": true})";
// A first start (no saved settings): the promotion window opens.
constexpr const char* kFirstStart = "";

// ---- the roads ----

// From the start to the title, or to the start-up window it opens, taking input.
void reachFirstScreen(AppRun& r, const std::string& expected) {
  ASSERT_GE(runUntilInput(r, 9000), 0) << "the first screen never took input";
  ASSERT_EQ(state(r), expected);
}

// A touch on the window's backdrop outside its closing box closes it.
void closeWindow(AppRun& r) {
  r.engine->input().tap(r.g().halfW + 200, r.g().halfH);
  EXPECT_EQ(state(r), "title");
  ASSERT_GE(runUntilInput(r, now(r) + 1000), 0) << "the title never took input";
}

void playToSelect(AppRun& r) {
  ASSERT_TRUE(tapSoon(r, "play"));
  EXPECT_EQ(state(r), "select");
  ASSERT_GE(runUntilInput(r, now(r) + 5000), 0) << "the select screen never took input";
}

void backToTitle(AppRun& r) {
  ASSERT_TRUE(tapSoon(r, "back"));
  EXPECT_EQ(state(r), "title");
  ASSERT_GE(runUntilInput(r, now(r) + 3000), 0) << "the title never took input";
}

// Chooses colours and picks the question's right cards; the next question is dealt.
void answerAQuestion(AppRun& r) {
  ASSERT_TRUE(tapSoon(r, "colors"));
  const double chosen = now(r);
  r.runTo(chosen + kAskAfterChoice + kInputAfterAsk + 100);
  ASSERT_EQ(state(r), "choiceGame");
  ASSERT_TRUE(r.g().buttonsActive.get());
  const auto right = unpickedCards(r, true);
  ASSERT_FALSE(right.empty());
  for (int k : right) {
    ASSERT_TRUE(tapCard(r, k)) << "card " << k;
    EXPECT_TRUE(r.app->card(k).selected) << "card " << k;
    r.runTo(now(r) + 300);
  }
  const std::size_t deals = r.events("deal").size();
  r.runTo(now(r) + kNextAskAfterLastPick + kDealAfterAsk + 600);
  EXPECT_EQ(r.events("deal").size(), deals + 1);
  EXPECT_EQ(state(r), "choiceGame");
}

// Opens the parental gate with the for-parents button, passes it, and leaves the parents' menu.
void throughTheGateAndBack(AppRun& r) {
  auto& g = r.g();
  r.runTo(now(r) + 700);  // the for-parents button has slid in
  ASSERT_TRUE(tapNamed(r, "openParentsMenu"));
  ASSERT_EQ(state(r), "parentalGate");
  r.runTo(now(r) + 1200);
  for (int digit : g.gateRandomNumbers) {
    bool found = false;
    for (const auto& b : g.gateNumberButtons)
      if (b->name == std::to_string(digit)) {
        r.engine->input().tap(b->x + g.parentalGateGroup->x, b->y + g.parentalGateGroup->y);
        found = true;
      }
    ASSERT_TRUE(found) << digit;
  }
  r.runTo(now(r) + 600);
  EXPECT_EQ(state(r), "parentsMenu");
  ASSERT_GE(runUntilInput(r, now(r) + 3000), 0) << "the parents' menu never took input";
  backToTitle(r);
}

struct Case {
  std::string name;
  std::vector<std::string> missing;  // patterns of files left out
  std::vector<std::string> spoiled;  // patterns of files that no longer decode
  const char* saved;                 // saved settings ("" for none)
  std::function<void(AppRun&)> road;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::vector<Case> kCases = {
    {"promotion window without its backdrop", {"Images/UI/dimBackdropWide*.png"}, {}, kFirstStart,
     [](AppRun& r) {
       reachFirstScreen(r, "PromoMenu");
       closeWindow(r);
       playToSelect(r);
     }},
    {"promotion window with none of its pictures",
     {"Images/UI/dimBackdropWide*.png", "Images/UI/promoUpfrontBG*.png", "Images/UI/promoVideoCover*.png"}, {},
     kFirstStart,
     [](AppRun& r) {
       reachFirstScreen(r, "PromoMenu");
       closeWindow(r);
     }},
    {"promotion window whose backdrop does not decode", {}, {"Images/UI/dimBackdropWide*.png"}, kFirstStart,
     [](AppRun& r) {
       reachFirstScreen(r, "PromoMenu");
       closeWindow(r);
     }},
    {"rate window without its backdrop", {"Images/UI/dimBackdrop*.png"}, {}, kRateWindow,
     [](AppRun& r) {
       reachFirstScreen(r, "RateMenu");
       closeWindow(r);
       playToSelect(r);
     }},
    {"no logo", {"Images/UI/logo*.png"}, {}, kNoWindow, [](AppRun& r) { reachFirstScreen(r, "title"); }},
    {"no play logo", {"Images/UI/playButtonColorLogo*.png"}, {}, kNoWindow,
     [](AppRun& r) {
       reachFirstScreen(r, "title");
       playToSelect(r);
     }},
    {"a play logo that does not decode", {}, {"Images/UI/playButtonColorLogo*.png"}, kNoWindow,
     [](AppRun& r) {
       reachFirstScreen(r, "title");
       playToSelect(r);
     }},
    {"no back button", {"Images/UI/backButton*.png"}, {}, kNoWindow,
     [](AppRun& r) {
       reachFirstScreen(r, "title");
       playToSelect(r);
       backToTitle(r);
     }},
    {"no select buttons", {"Images/UI/colorsButton*.png", "Images/UI/shapesButton*.png"}, {}, kNoWindow,
     [](AppRun& r) {
       reachFirstScreen(r, "title");
       playToSelect(r);
       answerAQuestion(r);
     }},
    {"no card pictures", {"Images/UI/card*.png", "Images/*Small*.png", "Images/UI/underline*.png"}, {}, kNoWindow,
     [](AppRun& r) {
       reachFirstScreen(r, "title");
       playToSelect(r);
       answerAQuestion(r);
     }},
    {"no parental gate or parents' menu pictures",
     {"Images/UI/parentalGate*.png", "Images/UI/dimBackdrop.png", "Images/UI/dimBackdrop@*.png",
      "Images/UI/forParentsButton*.png", "Images/UI/stripesWide*.png", "Images/UI/optionsLabel*.png",
      "Images/UI/onButton*.png", "Images/UI/offButton*.png"},
     {}, kNoWindow,
     [](AppRun& r) {
       reachFirstScreen(r, "title");
       throughTheGateAndBack(r);
     }},
    {"no pictures at all", {"*.png"}, {}, kFirstStart,
     [](AppRun& r) {
       reachFirstScreen(r, "PromoMenu");
       closeWindow(r);
       throughTheGateAndBack(r);
       playToSelect(r);
       answerAQuestion(r);
     }},
};

class MissingPictures : public testing::TestWithParam<Case> {};

TEST_P(MissingPictures, EveryWindowClosesAndEveryButtonLeadsOn) {
  const Case& c = GetParam();
  testing_support::ResourceCopy resources;
  for (const auto& p : c.missing) EXPECT_GT(resources.remove(p), 0) << p;
  for (const auto& p : c.spoiled) {
    ASSERT_GT(resources.remove(p), 0) << p;
    for (const char* density : {"", "@2x", "@4x"}) {
      std::string file = p;
      file.replace(file.find("*.png"), 5, std::string(density) + ".png");
      resources.replace(file, "this is not a picture");
    }
  }
  RunSetup s;
  s.resources = resources.path();
  AppRun r(s);
  if (*c.saved) writeText(r.documents / "savedData.txt", c.saved);
  r.start();
  c.road(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingPictures, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

}  // namespace
