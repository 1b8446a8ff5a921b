// The choice question: from `startGame` to the deal, the sentence word by word with each word
// spoken on its channel as it fades in, the question and its ending, on the real road from
// the title through "play" and a category.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "app_support.hpp"

using namespace app_testing;

namespace {

// The tests' default build is "Google Play", whose voice cues lead their words by 300 ms.
constexpr double kSoundDelay = 300;

// Holds the run through a pointer, so the `AppRun&` each test takes from it refers to one fixed
// object; that reference lives only as long as the `Question` does.
struct Question {
  std::unique_ptr<AppRun> run;
  double ask = -1;  // engine ms of its startGame
};

// Chooses the category and makes the first question ask `item`.
Question firstQuestion(const std::string& category, int item, RunSetup s = {}, bool sounds = true, bool music = true) {
  Question q;
  q.run = std::make_unique<AppRun>(s);
  writeQuietSettings(*q.run, sounds, music);
  q.ask = setUpFirstQuestion(*q.run, category, item);
  // A fatal assertion can't be used in a function that returns a value, so a failed road is only
  // recorded here and the test goes on with a negative `ask`. A test that must stop then has to
  // assert on `ask` itself.
  EXPECT_GE(q.ask, 0) << "the road to the category failed";
  return q;
}

// One sound start as the tests compare it. Equality covers all four members, so a cue on the right
// channel but 1 ms late or with another loop count counts as a mismatch.
struct Heard {
  double t;
  int channel;
  std::string file;
  int loops;
  friend bool operator==(const Heard&, const Heard&) = default;
};

// Lets a failed comparison print the cues in readable form instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const Heard& p) {
  return o << "{" << p.t << ", ch " << p.channel << ", " << p.file << ", loops " << p.loops << "}";
}

// Turns the run's "play" events of the window into `Heard` values in a fixed order, so that a
// whole stretch of sound can be compared with a list such as the one from `bananaCues` in a single
// assertion.
std::vector<Heard> playsBetween(const AppRun& r, double from, double to) {
  std::vector<Heard> out;
  for (const auto& e : eventsBetween(r, "play", from, to))
    out.push_back({e["t"].get<double>(), e["channel"].get<int>(), e["file"].get<std::string>(), e["loops"].get<int>()});
  // Time alone would not settle the order: drums, bass and the item word start in the same
  // millisecond. The channel breaks the tie, so the order in which the app started them doesn't
  // matter.
  std::sort(out.begin(), out.end(), [](const Heard& a, const Heard& b) { return std::tie(a.t, a.channel) < std::tie(b.t, b.channel); });
  return out;
}

// Every cue of the chain for BANANA (item 27, "This", yellow), due `stepMs - S` after the
// question starts; `music` says whether drums and bass are among them.
std::vector<Heard> bananaCues(double ask, double S, bool voices, bool music) {
  // `stepMs` is the moment in the chain that the cue belongs to, before the sound delay is taken
  // off.
  struct Cue {
    double stepMs;
    int channel;
    const char* file;
    int loops;
    bool isMusic;
  };
  // The delay is taken off music and voices alike. With `S` = 300 the opener due at step 500 is
  // expected at `ask` + 200, and the drums due at step 1000 at `ask` + 700; with `S` = 0 they fall
  // on the steps themselves.
  const Cue cues[] = {
      {500, 25, "Audio/this.mp3", 0, false},           {1000, 2, "Audio/zintaraDrums.mp3", -1, true},
      {1000, 3, "Audio/zintaraBass.mp3", 0, true},     {1000, 20, "Audio/banana.mp3", 0, false},
      {1500, 16, "Audio/is.mp3", 0, false},            {2000, 15, "Audio/yellow.mp3", 0, false},
      {2930, 14, "Audio/ifYouZintara.mp3", 0, false},  {4830, 13, "Audio/whatOther.mp3", 0, false},
      {5830, 12, "Audio/yellow2.mp3", 0, false},       {6750, 10, "Audio/thingsCanYouSee.mp3", 0, false},
  };
  std::vector<Heard> out;
  for (const auto& c : cues)
    if (c.isMusic ? music : voices) out.push_back({ask + c.stepMs - S, c.channel, c.file, c.loops});
  // Must use the same ordering as `playsBetween`, as the two vectors are compared element by
  // element.
  std::sort(out.begin(), out.end(), [](const Heard& a, const Heard& b) { return std::tie(a.t, a.channel) < std::tie(b.t, b.channel); });
  return out;
}

// Runs the same question under two stores that differ in sound delay. Deal, state change and gate
// are expected at the same offsets from `ask` in both; only the cue times move, which shows that
// the delay shifts the sounds and not the chain.
TEST(ChoiceQuestion, ChainDealsAt6730OpensAt7230AndCuesEveryWordOnItsChannel) {
  struct Case {
    const char* store;
    double soundDelay;
  };
  for (const Case c : {Case{"iTunes", 0}, Case{"Google Play", 300}}) {
    SCOPED_TRACE(c.store);
    RunSetup s;
    s.store = c.store;
    Question q = firstQuestion("colors", 27, s);
    AppRun& r = *q.run;
    ASSERT_EQ(r.g().soundDelay, c.soundDelay);
    EXPECT_EQ(q.ask, 6600 + kAskAfterChoice);  // "play" at 3200, the category at 6600
    // Far enough to take in the last event checked: the gate opens at 7230 and the bass stops 141
    // ms later, at 7371. A shorter run would miss the stop.
    r.runTo(q.ask + 7400);
    auto asks = r.events("ask");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0]["t"].get<double>(), q.ask);
    EXPECT_EQ(asks[0]["item"], 27);
    EXPECT_EQ(r.firstTime("deal"), q.ask + kDealAfterAsk);
    // Exactly one state change is allowed in the window, so a passing detour through another state
    // would fail here even if the final state were right.
    auto states = eventsBetween(r, "state", q.ask, q.ask + 7400);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["t"].get<double>(), q.ask + kDealAfterAsk);
    EXPECT_EQ(states[0]["value"], "choiceGame");
    // The gate, closed by the choice, stays closed through the whole chain and opens 500 ms
    // after the deal.
    auto gate = eventsBetween(r, "input", q.ask - kAskAfterChoice, q.ask + 7400);
    // The window starts at the moment of the choice, not at `ask`, in order to catch the closing
    // of the gate. The count matters as much as the times: an extra opening and closing in
    // mid-chain would raise it.
    ASSERT_EQ(gate.size(), 3u);
    EXPECT_EQ(gate[1]["t"].get<double>(), q.ask - kAskAfterChoice);
    EXPECT_EQ(gate[1]["open"], false);
    EXPECT_EQ(gate[2]["t"].get<double>(), q.ask + kInputAfterAsk);
    EXPECT_EQ(gate[2]["open"], true);
    // Compares the complete list, so a missing cue, a doubled one and an unexpected one all fail.
    EXPECT_EQ(playsBetween(r, q.ask, q.ask + 7400), bananaCues(q.ask, c.soundDelay, true, true));
    // The bass is faded out from the opening of the gate and stopped after its 140 ms.
    auto stops = eventsBetween(r, "stop", q.ask, q.ask + 7400);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]["channel"], 3);
    EXPECT_EQ(stops[0]["t"].get<double>(), q.ask + kInputAfterAsk + 141);
    EXPECT_TRUE(r.engine->audio().isChannelPlaying(2));  // the drums go on under the picks
  }
}

// With a switch off, its cues must be absent while the rest keep their times; with both off the
// expected list is empty. The deal must still come at its usual offset, so the chain can't depend
// on a sound having been started.
TEST(ChoiceQuestion, SwitchesSilenceTheirPartsAndKeepTheTiming) {
  struct Case {
    bool sounds, music;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "sounds " << c.sounds << ", music " << c.music);
    Question q = firstQuestion("colors", 27, {}, c.sounds, c.music);
    AppRun& r = *q.run;
    r.runTo(q.ask + 7400);
    EXPECT_EQ(playsBetween(r, q.ask, q.ask + 7400), bananaCues(q.ask, kSoundDelay, c.sounds, c.music));
    EXPECT_EQ(r.firstTime("deal"), q.ask + kDealAfterAsk);
    EXPECT_EQ(r.g().currentState.get(), "choiceGame");
    EXPECT_TRUE(r.g().buttonsActive.get());
  }
}

TEST(ChoiceQuestion, SentenceWordsVerbsAndSizes) {
  struct Case {
    const char* category;
    int item;
    const char* opener;
    const char* openerFile;
    const char* word;
    double size;
    const char* verb;
    const char* verbFile;
    int verbChannel;
  };
  // In these rows the size follows the word's length: up to six letters 66, seven letters 64,
  // eight or more 56. The verb's channel goes with its wording: "is" and "is an" on 16, "are" and
  // "is a" on 27.
  const Case cases[] = {
      {"colors", 27, "This", "Audio/this.mp3", "BANANA", 66, "is", "Audio/is.mp3", 16},
      {"colors", 7, "These", "Audio/these.mp3", "JEANS", 66, "are", "Audio/are.mp3", 27},
      {"colors", 39, "This", "Audio/this.mp3", "ELEPHANT", 56, "is", "Audio/is.mp3", 16},
      {"colors", 10, "This", "Audio/this.mp3", "PUMPKIN", 64, "is", "Audio/is.mp3", 16},
      {"colors", 5, "This", "Audio/this.mp3", "GUITAR", 66, "is", "Audio/is.mp3", 16},
      {"colors", 18, "This", "Audio/this.mp3", "BACKPACK", 56, "is", "Audio/is.mp3", 16},
      {"shapes", 52, "This", "Audio/this.mp3", "XYLOPHONE", 56, "is a", "Audio/isA.mp3", 27},
      {"shapes", 59, "This", "Audio/this.mp3", "MELON", 66, "is an", "Audio/isAn.mp3", 16},
      {"shapes", 79, "This", "Audio/this.mp3", "PIZZA", 66, "is an", "Audio/isAn.mp3", 16},
      {"shapes", 77, "Silly", "Audio/sillySnake.mp3", "SNAKE", 66, "is an", "Audio/isAn.mp3", 16},
      {"shapes", 43, "This", "Audio/this.mp3", "WAFFLE", 66, "is a", "Audio/isA.mp3", 27},
      {"shapes", 42, "Wenna", "Audio/wennaMonster.mp3", "MONSTER", 64, "is a", "Audio/isA.mp3", 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Question q = firstQuestion(c.category, c.item);
    AppRun& r = *q.run;
    auto& g = r.g();
    // The item's word starts at step 1000, the verb at 1500 and the code word at 2000, so at 2500
    // the first three lines can be checked at full alpha.
    r.runTo(q.ask + 2500);  // the verb has faded in, the code word is fading in
    EXPECT_EQ(g.itemChoice, c.item);
    EXPECT_EQ(g.line1->text(), c.opener);
    EXPECT_EQ(g.line2->text(), c.word);
    EXPECT_EQ(g.line2->size(), c.size);
    EXPECT_EQ(g.line3->text(), c.verb);
    for (const auto& line : {g.line1, g.line2, g.line3}) EXPECT_EQ(line->alpha, 1);
    // The item word wears the item's colour.
    EXPECT_EQ(g.line2->fillColor(), (engine::Color{g.rgb[0] / 255.0, g.rgb[1] / 255.0, g.rgb[2] / 255.0, 1}));
    // A window of one millisecond at the cue's due time, here `ask` + 200, checks the moment along
    // with the file: an early or late cue leaves it empty and stops the test at the size check.
    auto opener = playsBetween(r, q.ask + 500 - kSoundDelay, q.ask + 501 - kSoundDelay);
    ASSERT_EQ(opener.size(), 1u);
    EXPECT_EQ(opener[0].channel, 25);
    EXPECT_EQ(opener[0].file, c.openerFile);
    auto verb = playsBetween(r, q.ask + 1500 - kSoundDelay, q.ask + 1501 - kSoundDelay);
    ASSERT_EQ(verb.size(), 1u);
    EXPECT_EQ(verb[0].channel, c.verbChannel);
    EXPECT_EQ(verb[0].file, c.verbFile);
  }
}

TEST(ChoiceQuestion, TheSentenceStandsInOneColumnAndTheQuestionInTheMiddle) {
  struct Place {
    double at;  // ms after startGame, while the field shows
    const char* field;
    double x, y;
  };
  // One run serves all rows, so they must stay in ascending order of `at`. "line4" appears twice
  // because the same field shows the colour at the end of the sentence and again, moved to the
  // middle, in the question.
  const Place places[] = {
      {2900, "line1", 140, 86},            // "This"
      {2900, "line2", 140, 384 / 2.65},    // "BANANA"
      {2900, "line3", 140, 187},           // "is"
      {2900, "line4", 140, 246},           // "YELLOW"
      {3500, "line5", 142, 384 / 1.3333},  // "if you zintara!"
      {6500, "line6", 256, 96},            // "What other"
      {6500, "line4", 256, 384 / 2.425},   // "YELLOW", the question's take
      {7600, "line8", 256, 384 / 1.9},     // "things can you see?"
  };
  Question q = firstQuestion("colors", 27);
  AppRun& r = *q.run;
  // Stops at once if the road failed, since the times below would be counted from a meaningless
  // start.
  ASSERT_GE(q.ask, 0);
  auto& g = r.g();
  // Points at the fields of `g`, not at the texts they hold now. Each row then reads the text that
  // the field holds at its own time, even if the app has put a new one there since.
  const std::map<std::string, std::shared_ptr<engine::Text>*> fields{
      {"line1", &g.line1}, {"line2", &g.line2}, {"line3", &g.line3}, {"line4", &g.line4},
      {"line5", &g.line5}, {"line6", &g.line6}, {"line8", &g.line8}};
  for (const Place& p : places) {
    r.runTo(q.ask + p.at);
    const auto& f = *fields.at(p.field);
    // A text could have the right position while invisible, so the row also requires that it
    // shows.
    EXPECT_GT(f->alpha, 0) << p.field << " at " << p.at;
    EXPECT_NEAR(f->x, p.x, 0.01) << p.field << " at " << p.at;
    EXPECT_NEAR(f->y, p.y, 0.01) << p.field << " at " << p.at;
  }
}

// `fade` is how long the question word takes to fade in, and it sets when the ending begins. It
// doesn't follow from the ending's text: items 51 and 71 both end in "can you see?", yet take 920
// and 780 ms.
TEST(ChoiceQuestion, QuestionEndingFollowsTheCode) {
  struct Case {
    const char* category;
    int item;  // its code in the comment
    double fade;
    const char* endingFile;
    const char* ending;
  };
  const Case cases[] = {
      {"colors", 27, 920, "Audio/thingsCanYouSee.mp3", "things can you see?"},  // 7
      {"shapes", 43, 780, "Audio/shapesCanYouSee.mp3", "shapes can you see?"},  // 11
      {"shapes", 47, 780, "Audio/shapesCanYouSee.mp3", "shapes can you see?"},  // 12
      {"shapes", 51, 920, "Audio/canYouSee.mp3", "can you see?"},               // 13
      {"shapes", 55, 920, "Audio/canYouSee.mp3", "can you see?"},               // 14
      {"shapes", 59, 780, "Audio/shapesCanYouSee.mp3", "shapes can you see?"},  // 15
      {"shapes", 63, 780, "Audio/shapesCanYouSee.mp3", "shapes can you see?"},  // 16
      {"shapes", 67, 780, "Audio/shapesCanYouSee.mp3", "shapes can you see?"},  // 17
      {"shapes", 71, 780, "Audio/canYouSee.mp3", "can you see?"},               // 18
      {"shapes", 75, 920, "Audio/canYouSee.mp3", "can you see?"},               // 19
      {"shapes", 79, 920, "Audio/canYouSee.mp3", "can you see?"},               // 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Question q = firstQuestion(c.category, c.item);
    AppRun& r = *q.run;
    auto& g = r.g();
    const double qa3 = q.ask + 5830;  // the question word begins to fade in
    // Samples just before and exactly at the end of the fade, which pins its length to within 20
    // ms. For item 27 the end is 5830 + 920 = 6750, the step of the ending in `bananaCues`.
    r.runTo(qa3 + c.fade - 20);
    EXPECT_LT(g.line4->alpha, 1);
    EXPECT_EQ(g.line4->x, 256);
    EXPECT_NEAR(g.line4->y, 384 / 2.425, 1e-9);
    r.runTo(qa3 + c.fade);
    EXPECT_EQ(g.line4->alpha, 1);
    EXPECT_EQ(g.line8->alpha, 0);  // the ending follows the word
    r.runTo(qa3 + c.fade + 50);
    EXPECT_GT(g.line8->alpha, 0);
    EXPECT_EQ(g.line8->text(), c.ending);
    // The question word's own cue leads by 300 ms and so lies before `qa3`, outside this window.
    // That leaves the ending as the only sound in it, for item 27 at `ask` + 6450.
    auto ending = eventsBetween(r, "play", qa3, qa3 + 1000);
    ASSERT_EQ(ending.size(), 1u);
    EXPECT_EQ(ending[0]["t"].get<double>(), qa3 + c.fade - kSoundDelay);
    EXPECT_EQ(ending[0]["channel"], 10);
    EXPECT_EQ(ending[0]["file"], c.endingFile);
    EXPECT_EQ(g.line6->text(), "What other");
    EXPECT_EQ(g.line6->alpha, 1);
  }
}

// Follows one picture through its life: made at step 500 above the screen, home by 1400, fading
// from 3830 and parked again by 4730. The samples at 950 and 4280 lie halfway through the two
// moves, to show that they are gradual.
TEST(ChoiceQuestion, LargePictureSlidesToItsHomeAndIsParkedAfterTheSentence) {
  Question q = firstQuestion("colors", 27);
  AppRun& r = *q.run;
  auto& g = r.g();
  const auto& row = r.app->items.large(27);
  r.runTo(q.ask + 500);
  ASSERT_TRUE(g.largeImage);
  // Keeps a handle of its own, so the later checks look at this same picture whatever the field
  // holds by then.
  auto picture = g.largeImage;
  EXPECT_EQ(picture->requestedPath(), "Images/" + row.image);
  EXPECT_EQ(picture->width(), row.width / row.scaler);
  EXPECT_EQ(picture->height(), row.height / row.scaler);
  EXPECT_EQ(picture->x, row.x);
  EXPECT_EQ(picture->y, -200);
  // Made above the cards and the words; only the hand is brought above it.
  auto& stage = r.engine->display().stage();
  // A higher index on the stage means drawn later and therefore on top.
  EXPECT_GT(stage.indexOf(picture.get()), stage.indexOf(g.cards.get()));
  EXPECT_GT(stage.indexOf(picture.get()), stage.indexOf(g.line8.get()));
  EXPECT_GT(stage.indexOf(g.cursor.get()), stage.indexOf(picture.get()));
  r.runTo(q.ask + 950);
  EXPECT_GT(picture->y, -200);
  EXPECT_LT(picture->y, row.y);
  r.runTo(q.ask + 1400);
  EXPECT_EQ(picture->y, row.y);
  EXPECT_EQ(picture->alpha, 1);
  // It fades out in place with the sentence, then waits above the screen.
  r.runTo(q.ask + 3830 + 450);
  EXPECT_EQ(picture->y, row.y);
  EXPECT_GT(picture->alpha, 0);
  EXPECT_LT(picture->alpha, 1);
  r.runTo(q.ask + 3830 + 900);
  EXPECT_EQ(picture->alpha, 0);
  EXPECT_EQ(picture->y, -200);
  // Parking is not removal: the object must still be usable after it has left the screen.
  EXPECT_FALSE(picture->isRemoved());
}

TEST(ChoiceQuestion, DealPlacesTheRemoteHandOnCardOneAndShowsBackWhereAPointerCanReachIt) {
  struct Case {
    const char* store;
    const char* platform;
    bool mouseMode;
    bool handOnCardOne;  // placed, hidden and faded in from 900 ms
    bool backShown;
  };
  // The hand is placed only in the Amazon FTV rows without mouse mode. The back button stays
  // hidden in just one row, that store on Android without a mouse; the same store on Win shows
  // both.
  const Case cases[] = {
      {"Amazon FTV", "Android", false, true, false},
      {"Amazon FTV", "Win", false, true, true},
      {"Amazon FTV", "Mac OS X", true, false, true},
      {"Google Play", "Android", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.store << " on " << c.platform << (c.mouseMode ? ", mouse" : ""));
    RunSetup s;
    s.store = c.store;
    s.platform = c.platform;
    Question q = firstQuestion("colors", 27, s);
    AppRun& r = *q.run;
    auto& g = r.g();
    const double deal = q.ask + kDealAfterAsk;
    // Stops 1 ms short of the deal, so that the mouse mode is set in time for the deal to read it
    // but has no part in the road that led here. The hand's position and alpha are noted at the
    // same point, as the baseline for the rows where the deal must leave it alone.
    r.runTo(deal - 1);
    g.G_isMouseMode = c.mouseMode;
    const double x = g.cursor->x, y = g.cursor->y, alpha = g.cursor->alpha;
    r.runTo(deal);
    if (c.handOnCardOne) {
      EXPECT_EQ(g.currentCursorSelect, "1");
      EXPECT_EQ(g.cursor->x, 58.5 + 30);
      EXPECT_EQ(g.cursor->y, 350);
      EXPECT_EQ(g.cursor->alpha, 0);
      // The fade begins at this very moment, so the hand must still be invisible; 700 ms later it
      // must be fully shown.
      r.runTo(deal + 900);
      EXPECT_EQ(g.cursor->alpha, 0);
      r.runTo(deal + 1600);
      EXPECT_EQ(g.cursor->alpha, 1);
    } else {
      EXPECT_EQ(g.cursor->x, x);
      EXPECT_EQ(g.cursor->y, y);
      EXPECT_EQ(g.cursor->alpha, alpha);
    }
    r.runTo(deal + 1100);
    EXPECT_EQ(g.backButton->alpha, c.backShown ? 1 : 0);
  }
}

// Positions count from 1. The question steps to the next position before it picks its item, so 39
// leads to 40 and 40 wraps round to 1.
TEST(ChoiceQuestion, AfterTheLastPositionOfTheSequenceComesTheFirst) {
  struct Case {
    int nextItem;
    int expectedPosition;
  };
  for (const Case c : {Case{39, 40}, Case{40, 1}}) {
    SCOPED_TRACE(c.nextItem);
    AppRun r;
    const double chosen = chooseCategory(r, "shapes");
    ASSERT_GE(chosen, 0);
    // Has to be written after the choice and before the question starts, which is why this test
    // takes the road by `chooseCategory` and not by `firstQuestion`, where both are already past.
    r.g().nextItem = c.nextItem;
    r.runTo(chosen + kAskAfterChoice);
    EXPECT_EQ(r.g().nextItem, c.expectedPosition);
    auto asks = r.events("ask");
    ASSERT_EQ(asks.size(), 1u);
    // Position 40 is index 39 of the vector. `at` throws on an index out of range, so a sequence
    // that is too short fails the test instead of reading past its end.
    EXPECT_EQ(asks[0]["item"], r.g().cat2Sequence.at(static_cast<std::size_t>(c.expectedPosition - 1)));
  }
}

}  // namespace
