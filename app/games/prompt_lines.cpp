// The prompt lines: the few text fields every game word goes through, and the word table of
// the colour-or-shape codes.

#include <cmath>
#include <limits>
#include <map>

#include "games/prompt_lines.hpp"
#include "start/app.hpp"

namespace zintara {

// Makes the prompt's text fields and refills them phrase by phrase. loadFonts() creates them
// transparent and has to run before the others have anything to change; updateText() then finds a
// phrase by key and sets its words and place, and updateColorText() writes the colour or shape
// word into the field it is given. Showing a field is left to the caller's transitions. Words are
// looked up by the asked item's code, so the order of this table is fixed: code 1 is the first
// entry, code 20 the last.
const std::array<ColorWord, 20>& colorWords() {
  static const std::array<ColorWord, 20> kWords{{
      {"PINK", "", 70},          {"BLUE", "", 70},          {"ORANGE", "", 70},        {"GREEN", "", 70},
      {"PURPLE", "", 70},        {"RED", "", 70},           {"YELLOW", "", 70},        {"BROWN", "", 70},
      {"BLACK", "", 70},         {"GRAY", "", 70},          {"SQUARE", "", 56},        {"CIRCLE", "", 56},
      {"TRIANGLE", "TRIANGLES", 52}, {"RECTANGLE", "RECTANGLES", 48}, {"OVAL", "", 56}, {"STAR", "", 56},
      {"HEART", "", 56},         {"DIAMOND", "DIAMONDS", 54}, {"PENTAGON", "PENTAGONS", 52}, {"OCTAGON", "OCTAGONS", 54},
  }};
  return kWords;
}

// These are the shapes with an empty plural in the table, such as 12, CIRCLE. Their question reads
// "CIRCLE shapes can you see?", while 13 uses "TRIANGLES". A change to a shape's plural needs a
// matching change here.
bool endsWithShapes(int code) { return code == 11 || code == 12 || code == 15 || code == 16 || code == 17; }

namespace {

constexpr engine::Color kTextBrown{86 / 255.0, 61 / 255.0, 45 / 255.0, 1};

}  // namespace

void App::loadFonts() {
  engine::Display& d = e.display();
  const double w = kContentWidth, h = kContentHeight;
  // Each field is named for the trace, which tells the fades of one field from another's.
  auto field = [&](const char* name, const std::string& font, double size, double x) {
    auto t = d.newText(nullptr, {.text = "...", .x = x, .y = h / 1.53, .font = font, .fontSize = size});
    t->name = name;
    t->setFillColor(kTextBrown.r, kTextBrown.g, kTextBrown.b);
    // Keeps the "..." unseen until a transition raises the alpha.
    t->alpha = 0;
    return t;
  };
  g.line1 = field("line1", g.textFont, 50, w / 3.2);
  g.line2 = field("line2", g.itemFont, 50, w / 3.2);
  g.line3 = field("line3", g.textFont, 50, w / 3.2);
  g.line4 = field("line4", g.itemFont, 64, g.center);
  g.line5 = field("line5", g.textFont, 50, w / 3.2);
  g.line6 = field("line6", g.textFont, 50, w / 3.2);
  g.line8 = field("line8", g.textFont, 50, w / 3.2);
  g.numberText = field("numberText", g.textFont, w / 5.2, w / 2);
  g.numberText->y = h / 2;
  g.numberText->setText("");
  // The item and code words are drawn in the asked item's colour.
  const engine::Color c{g.rgb[0] / 255.0, g.rgb[1] / 255.0, g.rgb[2] / 255.0, 1};
  g.line2->setFillColor(c.r, c.g, c.b);
  g.line4->setFillColor(c.r, c.g, c.b);
  // The order matters to currentTargetField: altColorNumber 1 means line4, 2 means line2.
  g.altColorTextfield = {g.line4, g.line2};
  g.altColorNumber = 1;
}

void App::updateText(const std::string& key) {
  const double h = kContentHeight;
  // 0 stands for an item number out of range; the lookups below then fall back to the plain
  // wording.
  const int code = g.itemChoice >= 1 && g.itemChoice <= kItemCount ? items.text(g.itemChoice).color : 0;
  struct Entry {
    std::shared_ptr<engine::Text> Globals::*field;
    double x, y;  // NaN x: the asked item's tagline place
    std::string text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string ending = endsWithShapes(code) ? "shapes can you see?" : "";
  // Built on each call because two endings depend on the item's code. Keys are not the words
  // shown: "touchAsMany1" and "touchAsMany2" write the same text at different heights.
  const std::map<std::string, Entry> table{
      {"What other", {&Globals::line6, g.center, h / 4, "What other"}},
      {"Good job!", {&Globals::line5, g.center, h / 2, "Good job!"}},
      {"if you zintara!", {&Globals::line5, nan, nan, "if you zintara!"}},
      {"When I say a color", {&Globals::line1, g.center, h / 3.4, "When I say a color"}},
      {"When I say a shape", {&Globals::line1, g.center, h / 3.4, "When I say a shape"}},
      {"touchAsMany1", {&Globals::line3, g.center, h / 2.4, "touch as many"}},
      {"pickAsMany1", {&Globals::line3, g.center, h / 2.4, "pick as many"}},
      {"touchAsMany2", {&Globals::line3, g.center, h / 3.4, "touch as many"}},
      {"pickAsMany2", {&Globals::line3, g.center, h / 3.4, "pick as many"}},
      {"asYouCan1", {&Globals::line5, g.center, h / 1.875, "as you can!"}},
      {"asYouCan2", {&Globals::line5, g.center, h / 2.4, "as you can!"}},
      {"things can you see?", {&Globals::line8, g.center, h / 1.9, ending.empty() ? "things can you see?" : ending}},
      {"can you see?", {&Globals::line8, g.center, h / 1.9, ending.empty() ? "can you see?" : ending}},
      {"You touched", {&Globals::line5, g.center, h / 3.1, "You touched"}},
      {"You picked", {&Globals::line5, g.center, h / 3.1, "You picked"}},
      {"correct colors!", {&Globals::line8, g.center, h / 1.5, "correct colors!"}},
      {"correct shapes!", {&Globals::line8, g.center, h / 1.5, "correct shapes!"}},
  };
  auto it = table.find(key);
  if (it == table.end()) return;
  const Entry& en = it->second;
  auto& field = g.*(en.field);
  if (!field) return;
  // NaN is unequal even to itself, so the mark has to be tested with isnan and not with ==.
  if (std::isnan(en.x)) {
    // Without a code there is no tagline place to use, so the field keeps its old text and
    // position.
    if (!code) return;
    field->x = items.text(g.itemChoice).zintaraX;
    field->y = items.text(g.itemChoice).zintaraY;
  } else {
    field->x = en.x;
    field->y = en.y;
  }
  field->setText(en.text);
}

// An item or code out of range leaves the field as it was, with its former word, colour and size.
void App::updateColorText(engine::Text& field, double x, double y, bool plural) {
  if (g.itemChoice < 1 || g.itemChoice > kItemCount) return;
  const int code = items.text(g.itemChoice).color;
  if (code < 1 || code > 20) return;
  const ColorWord& w = colorWords()[static_cast<std::size_t>(code - 1)];
  field.setFillColor(g.rgb[0] / 255.0, g.rgb[1] / 255.0, g.rgb[2] / 255.0);
  // Tests the first character of the plural: an empty one falls back to the singular, so with
  // plural set code 13 gives "TRIANGLES" and code 11 "SQUARE".
  field.setText(plural && *w.plural ? w.plural : w.word);
  field.setSize(w.size);
  field.x = x;
  field.y = y;
}

// Any altColorNumber other than 2 selects the first field. The pointer returned may be empty, so
// the callers here test it before use.
const std::shared_ptr<engine::Text>& App::currentTargetField() const {
  return g.altColorTextfield[g.altColorNumber == 2 ? 1 : 0];
}

// The choice game takes a separate place for each of three lines from the asked item's entry,
// since the words differ in length from item to item; the whack game centres just the current
// target word.
void App::adjustText() {
  if (g.gameType == "choice") {
    if (g.itemChoice < 1 || g.itemChoice > kItemCount) return;
    const ItemText& t = items.text(g.itemChoice);
    if (g.line1) {
      g.line1->x = t.thisX;
      g.line1->y = t.thisY;
    }
    if (g.line3) {
      g.line3->x = t.isX;
      g.line3->y = t.isY;
    }
    if (g.line2) {
      g.line2->x = t.x;
      g.line2->y = t.y;
    }
  } else if (g.gameType == "whack") {
    if (auto& f = currentTargetField()) {
      f->x = g.center;
      f->y = kContentHeight / 5;
    }
  }
}

// Sets the position at once, with no transition, and leaves the text and alpha alone.
void App::moveTextToCenter() {
  if (g.gameType == "choice") {
    if (g.line4) {
      g.line4->x = g.center;
      g.line4->y = kContentWidth / 2.5;
    }
  } else if (g.gameType == "whack") {
    if (auto& f = currentTargetField()) {
      f->x = g.center;
      f->y = kContentWidth / 5.2;
    }
  }
}

void App::resetPosition() {
  if (g.largeImage) g.largeImage->y = -200;
}

}  // namespace zintara
