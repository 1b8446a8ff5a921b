// The prompt lines: every key's field, place and text; the word table; the two movers.

#include <gtest/gtest.h>

#include "app_support.hpp"
#include "games/prompt_lines.hpp"

using namespace app_testing;

namespace {

// Boots a fresh app for each test and runs it to 1200 ms, so fields and game state that one test
// overwrites never reach the next.
std::unique_ptr<AppRun> started() {
  auto r = std::make_unique<AppRun>();
  r->start();
  r->runTo(1200);
  return r;
}

// One call of updateText. The item is part of the input because the same key can give different
// words for different asked items.
struct KeyCase {
  const char* key;
  int item;  // the asked item
  const char* field;
  double x, y;
  const char* text;
};

TEST(UpdateText, EveryKeyPutsItsTextInItsFieldAtItsPlace) {
  // Places that are not round are kept as divisions, such as 384 / 3.4 = 112.94..., which is why x
  // and y are compared within 1e-9. Items come four to a code: 49 is code 13, whose question word
  // is already TRIANGLES, so "can you see?" stands alone; 61 is code 16, STAR, which has no plural
  // of its own and gets "shapes" added.
  const KeyCase cases[] = {
      {"What other", 1, "line6", 256, 96, "What other"},
      {"Good job!", 1, "line5", 256, 192, "Good job!"},
      {"if you zintara!", 9, "line5", 142, 384 / 1.3333, "if you zintara!"},
      {"When I say a color", 1, "line1", 256, 384 / 3.4, "When I say a color"},
      {"When I say a shape", 41, "line1", 256, 384 / 3.4, "When I say a shape"},
      {"touchAsMany1", 1, "line3", 256, 160, "touch as many"},
      {"pickAsMany1", 1, "line3", 256, 160, "pick as many"},
      {"touchAsMany2", 1, "line3", 256, 384 / 3.4, "touch as many"},
      {"pickAsMany2", 1, "line3", 256, 384 / 3.4, "pick as many"},
      {"asYouCan1", 1, "line5", 256, 204.8, "as you can!"},
      {"asYouCan2", 1, "line5", 256, 160, "as you can!"},
      {"things can you see?", 1, "line8", 256, 384 / 1.9, "things can you see?"},
      {"things can you see?", 45, "line8", 256, 384 / 1.9, "shapes can you see?"},  // by the code, not the key
      {"can you see?", 49, "line8", 256, 384 / 1.9, "can you see?"},
      {"can you see?", 61, "line8", 256, 384 / 1.9, "shapes can you see?"},
      {"You touched", 1, "line5", 256, 384 / 3.1, "You touched"},
      {"You picked", 1, "line5", 256, 384 / 3.1, "You picked"},
      {"correct colors!", 1, "line8", 256, 256, "correct colors!"},
      {"correct shapes!", 41, "line8", 256, 256, "correct shapes!"},
  };
  auto r = started();
  auto& g = r->g();
  // Maps each name to the address of the pointer in the game state, so a lookup reads the field
  // held there now. A mistyped name in the table throws from at().
  const std::map<std::string, std::shared_ptr<engine::Text>*> fields{
      {"line1", &g.line1}, {"line3", &g.line3}, {"line5", &g.line5}, {"line6", &g.line6}, {"line8", &g.line8}};
  for (const auto& c : cases) {
    // Must be set before the call, since updateText chooses between "things" and "shapes" by it.
    g.itemChoice = c.item;
    auto& f = *fields.at(c.field);
    f->alpha = 0;
    r->app->updateText(c.key);
    EXPECT_EQ(f->text(), c.text) << c.key;
    EXPECT_NEAR(f->x, c.x, 1e-9) << c.key;
    EXPECT_NEAR(f->y, c.y, 1e-9) << c.key;
    EXPECT_EQ(f->alpha, 0) << c.key;  // the caller fades it in
  }
}

// Runs each code in both forms on the same field, so the second pass also shows that the earlier
// text is replaced.
TEST(UpdateColorText, EveryCodeWithItsWordPluralAndSize) {
  auto r = started();
  auto& g = r->g();
  // Where the plural repeats the word, the question uses the word unchanged. One size serves both
  // forms, so it has to suit the longer one.
  struct Word {
    int code;
    const char* word;
    const char* plural;  // the question's form
    double size;
  };
  const Word table[] = {
      {1, "PINK", "PINK", 70},
      {2, "BLUE", "BLUE", 70},
      {3, "ORANGE", "ORANGE", 70},
      {4, "GREEN", "GREEN", 70},
      {5, "PURPLE", "PURPLE", 70},
      {6, "RED", "RED", 70},
      {7, "YELLOW", "YELLOW", 70},
      {8, "BROWN", "BROWN", 70},
      {9, "BLACK", "BLACK", 70},
      {10, "GRAY", "GRAY", 70},
      {11, "SQUARE", "SQUARE", 56},
      {12, "CIRCLE", "CIRCLE", 56},
      {13, "TRIANGLE", "TRIANGLES", 52},
      {14, "RECTANGLE", "RECTANGLES", 48},
      {15, "OVAL", "OVAL", 56},
      {16, "STAR", "STAR", 56},
      {17, "HEART", "HEART", 56},
      {18, "DIAMOND", "DIAMONDS", 54},
      {19, "PENTAGON", "PENTAGONS", 52},
      {20, "OCTAGON", "OCTAGONS", 54},
  };
  for (const Word& w : table) {
    SCOPED_TRACE(w.code);
    // Code 1 covers items 1 to 4 and code 20 covers 77 to 80, so 4 * code tests the upper edge of
    // each group: 52 is still 13, and 53 would be 14.
    g.itemChoice = 4 * w.code;  // the last item of the code's group
    // Goes after the item change and before the word is written, because the fill is compared with
    // g.rgb below.
    r->app->updateCurrentColorRGB();
    for (bool plural : {false, true}) {
      g.line4->alpha = 0;
      r->app->updateColorText(*g.line4, 140, 246, plural);
      EXPECT_EQ(g.line4->text(), plural ? w.plural : w.word);
      EXPECT_EQ(g.line4->size(), w.size);
      EXPECT_EQ(g.line4->x, 140);
      EXPECT_EQ(g.line4->y, 246);
      EXPECT_EQ(g.line4->alpha, 0);  // the caller fades it in
      // g.rgb holds 0 to 255 while the engine's colour runs from 0 to 1.
      EXPECT_EQ(g.line4->fillColor(), (engine::Color{g.rgb[0] / 255.0, g.rgb[1] / 255.0, g.rgb[2] / 255.0, 1}));
    }
  }
  g.itemChoice = 56;  // rectangle: RECTANGLES at 48 in the question, RECTANGLE in the sentence
  r->app->updateColorText(*g.line4, 256, 204.8, true);
  EXPECT_EQ(g.line4->text(), "RECTANGLES");
  EXPECT_EQ(g.line4->size(), 48);
  EXPECT_EQ(g.numberText->text(), "");  // nothing until the tally
}

// Both game types run on one app, so the whack half starts from the positions the choice half left
// behind.
TEST(TextMovers, ByGameType) {
  auto r = started();
  auto& g = r->g();
  g.itemChoice = 9;
  g.gameType = "choice";
  r->app->adjustText();
  EXPECT_EQ(g.line1->x, 140);
  EXPECT_EQ(g.line1->y, 86);
  EXPECT_EQ(g.line3->y, 187);
  EXPECT_NEAR(g.line2->y, 144.91, 0.01);
  r->app->moveTextToCenter();
  EXPECT_EQ(g.line4->x, 256);
  EXPECT_EQ(g.line4->y, 204.8);

  g.gameType = "whack";
  // The number counts from 1 and the array from 0: 2 means altColorTextfield[1], which is line2.
  g.altColorNumber = 2;  // the target word is in line2 now
  r->app->adjustText();
  EXPECT_EQ(g.line2->x, 256);
  EXPECT_NEAR(g.line2->y, 76.8, 1e-9);
  r->app->moveTextToCenter();
  EXPECT_NEAR(g.line2->y, 512 / 5.2, 1e-9);
  // Still the height set by the choice game's move above, so the whack branch moved only its own
  // target word vertically.
  EXPECT_EQ(g.line4->y, 204.8);  // untouched
}

TEST(PromptLines, FieldsAreMadeHiddenInTheirFonts) {
  auto r = started();
  auto& g = r->g();
  for (auto* f : {&g.line1, &g.line2, &g.line3, &g.line4, &g.line5, &g.line6, &g.line8, &g.numberText}) {
    // Stops the test on a null field before the next checks dereference it.
    ASSERT_TRUE(*f);
    EXPECT_EQ((*f)->alpha, 0);
    EXPECT_FALSE((*f)->fontFile().empty());
  }
  EXPECT_EQ(g.line2->font(), "Chubby Cheeks");
  EXPECT_EQ(g.line1->font(), "Bimbo JVE");
  EXPECT_NEAR(g.numberText->size(), 512 / 5.2, 1e-9);
  EXPECT_EQ(g.numberText->x, 256);
  EXPECT_EQ(g.numberText->y, 192);
  EXPECT_EQ(g.line1->fillColor(), (engine::Color{86 / 255.0, 61 / 255.0, 45 / 255.0, 1}));
  // Compares pointers, not contents: the array shares the very objects of line4 and line2, so a
  // change through either name shows in both.
  EXPECT_EQ(g.altColorTextfield[0], g.line4);
  EXPECT_EQ(g.altColorTextfield[1], g.line2);
  // The two fonts resolve to different files.
  EXPECT_NE(g.line2->fontFile(), g.line1->fontFile());
}

}  // namespace
