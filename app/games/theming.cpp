// The accent colour follows the asked item; ten shapes drift behind every screen.

#include <cmath>
#include <map>

#include "start/app.hpp"

namespace zintara {

namespace {

// Chooses the accent colour and its companion for the asked item, glides the screen towards the
// accent, and keeps shapes drifting from right to left. updateCurrentColorRGB only sets the target
// in g.rgb; what is seen changes when a timer runs morphColor, which brings g.lastRgb closer tick
// by tick. Set the target before starting a morph: one that finds the two equal cancels itself on
// its first tick. The same ticks tint the underline and the shapes, so they share one colour. A
// shape's transition ends by sending that shape on another crossing, which keeps the drift going.
struct ItemColour {
  const char* word;
  Rgb rgb, alt;
};

// The colours of each code's words. In every shape code the first two are the snake and the
// monster.
const std::map<int, std::vector<ItemColour>>& colourTable() {
  // Rows 11 to 20 all copy these two entries, so a change here reaches every one of them.
  static const ItemColour kSnake{"SNAKE", {163, 207, 94}, {128, 71, 149}};
  static const ItemColour kMonster{"MONSTER", {247, 149, 42}, {86, 61, 45}};
  // A word may stand under several codes, as BUS does under 7 and 14, so a search has to stay
  // inside one code's row.
  static const std::map<int, std::vector<ItemColour>> kTable{
      {1, {{"FLOWER", {239, 171, 205}, {167, 234, 179}}, {"SHOE", {236, 0, 140}, {12, 237, 0}},
           {"CANDY", {244, 189, 215}, {185, 238, 199}}, {"PIG", {245, 163, 199}, {158, 238, 185}}}},
      {2, {{"GUITAR", {0, 138, 209}, {255, 139, 0}}, {"CRAYON", {38, 186, 236}, {255, 147, 33}},
           {"JEANS", {0, 102, 155}, {244, 133, 0}}, {"BIRD", {0, 138, 209}, {255, 139, 0}}}},
      {3, {{"BALL", {246, 134, 41}, {33, 197, 33}}, {"PUMPKIN", {246, 134, 41}, {33, 197, 33}},
           {"CAT", {246, 134, 41}, {33, 197, 33}}, {"CARROT", {246, 134, 41}, {33, 197, 33}}}},
      {4, {{"FROG", {162, 187, 64}, {89, 52, 132}}, {"TRACTOR", {123, 157, 41}, {79, 34, 112}},
           {"APPLE", {123, 157, 41}, {79, 34, 112}}, {"TOOTHBRUSH", {123, 157, 41}, {79, 34, 112}}}},
      {5, {{"BALLOON", {151, 101, 171}, {197, 236, 135}}, {"BACKPACK", {131, 75, 153}, {170, 213, 100}},
           {"HIPPO", {151, 101, 171}, {197, 236, 135}}, {"GRAPES", {138, 67, 154}, {157, 213, 89}}}},
      {6, {{"TOMATO", {237, 28, 36}, {164, 226, 27}}, {"HAT", {237, 28, 36}, {164, 226, 27}},
           {"LADYBUG", {237, 28, 36}, {164, 226, 27}}, {"WAGON", {237, 28, 36}, {164, 226, 27}}}},
      {7, {{"BUS", {255, 206, 39}, {103, 38, 172}}, {"DUCK", {250, 225, 41}, {144, 30, 164}},
           {"BANANA", {250, 225, 41}, {144, 30, 164}}, {"SUN", {250, 225, 41}, {144, 30, 164}}}},
      {8, {{"BEAR", {158, 114, 93}, {86, 61, 45}}, {"BOOT", {152, 86, 61}, {86, 61, 45}},
           {"PUPPY", {171, 123, 63}, {86, 61, 45}}, {"COCONUT", {171, 123, 63}, {86, 61, 45}}}},
      {9, {{"CAR", {56, 56, 57}, {141, 144, 145}}, {"GLASSES", {44, 46, 48}, {141, 144, 145}},
           {"SPIDER", {56, 56, 57}, {141, 144, 145}}, {"SHIRT", {56, 56, 57}, {141, 144, 145}}}},
      {10, {{"BUNNY", {171, 174, 174}, {210, 212, 212}}, {"CLOUD", {158, 162, 163}, {210, 212, 212}},
            {"ELEPHANT", {171, 174, 174}, {210, 212, 212}}, {"SOCK", {188, 190, 191}, {144, 148, 149}}}},
      {11, {kSnake, kMonster, {"WAFFLE", {242, 221, 125}, {111, 96, 167}}, {"ROBOT", {72, 198, 228}, {225, 0, 0}}}},
      {12, {kSnake, kMonster, {"DONUT", {192, 113, 174}, {162, 224, 132}}, {"TRAIN", {254, 206, 62}, {64, 64, 178}}}},
      {13, {kSnake, kMonster, {"PIE", {234, 63, 63}, {50, 187, 50}}, {"XYLOPHONE", {94, 192, 235}, {244, 221, 48}}}},
      {14, {kSnake, kMonster, {"CAKE", {237, 147, 180}, {133, 214, 171}}, {"BUS", {255, 206, 39}, {103, 38, 172}}}},
      {15, {kSnake, kMonster, {"MELON", {159, 196, 99}, {122, 74, 141}}, {"BABY", {251, 206, 167}, {131, 198, 136}}}},
      {16, {kSnake, kMonster, {"COOKIE", {213, 177, 211}, {86, 61, 45}}, {"BADGE", {241, 198, 91}, {104, 72, 165}}}},
      {17, {kSnake, kMonster, {"LOLLIPOP", {240, 84, 83}, {66, 192, 66}}, {"PILLOW", {237, 127, 125}, {86, 61, 45}}}},
      {18, {kSnake, kMonster, {"TORTILLA", {244, 203, 51}, {67, 53, 169}}, {"GEM", {232, 79, 78}, {62, 186, 62}}}},
      {19, {kSnake, kMonster, {"TOAST", {240, 213, 179}, {94, 96, 142}}, {"MAZE", {240, 213, 179}, {94, 96, 142}}}},
      {20, {kSnake, kMonster, {"PIZZA", {216, 44, 48}, {43, 177, 36}}, {"PUZZLE", {237, 28, 38}, {40, 198, 23}}}},
  };
  return kTable;
}

}  // namespace

// Finds the row by colour code, then the word within it, and writes both colours together so that
// they stay a pair. An item number outside 1..kItemCount returns before its text is asked for and
// leaves the old colours.
void App::updateCurrentColorRGB() {
  if (g.itemChoice < 1 || g.itemChoice > kItemCount) return;
  const ItemText& t = items.text(g.itemChoice);
  // Both calls return the same static map, which is what allows the iterator to be compared with
  // end() below.
  auto row = colourTable().find(t.color);
  if (row == colourTable().end()) return;  // a code outside 1..20 changes nothing
  for (const ItemColour& c : row->second) {
    if (t.description == c.word) {
      g.rgb = c.rgb;
      g.altRgb = c.alt;
      return;
    }
  }
  // Reached when the code has a row but the word is not in it. Both colours are replaced, so
  // nothing of the previous item's pair stays behind.
  g.rgb = kDefaultRgb;
  g.altRgb = t.color == 19 ? Rgb{86, 61, 45} : Rgb{255, 167, 213};
}

// The rate is the number of levels, out of 255, that a channel may move per tick. morphColor cuts
// it to a whole number, so a rate below 1 would move nothing. At rate 1 the longest way, 255
// levels, still fits into the 256 ticks.
void App::startColorMorph(double periodMs, double rate) {
  g.morphRate = rate;
  g.colorMorphTimer = e.timers().every(periodMs, 256, [this] { morphColor(); }, "colorMorphTimer");
}

// Moves red, green and blue independently and stops the timer once all three have arrived. With a
// step of 20, a channel going from 0 to 163 stands at 160 after eight ticks and at 163 after the
// ninth.
void App::morphColor() {
  for (std::size_t i = 0; i < 3; ++i) {
    int& now = g.lastRgb[i];
    const int target = g.rgb[i];
    const int step = static_cast<int>(g.morphRate);
    // The clamp makes the channel land exactly on its target. Without it, a step of 20 would swing
    // between 160 and 180 around 163, and the equality test below would not end the morph.
    if (now < target) now = std::min(target, now + step);
    else if (now > target) now = std::max(target, now - step);
  }
  const double r = g.lastRgb[0] / 255.0, gr = g.lastRgb[1] / 255.0, b = g.lastRgb[2] / 255.0;
  if (g.underline) g.underline->setFillColor(r, gr, b);
  if (g.bgAnimationGroup)
    for (std::size_t i = 0; i < g.bgAnimationGroup->numChildren() && i < 10; ++i)
      g.bgAnimationGroup->child(i)->setFillColor(r, gr, b);
  if (g.lastRgb == g.rgb) e.timers().cancel(g.colorMorphTimer);
}

// Five names serve ten shapes: i = 6 starts again at index 0. A shape that could not be made
// leaves a null in its cir1 slot, which repeatBgAnimation skips.
void App::bgAnimationStart() {
  engine::Display& d = e.display();
  g.bgAnimationGroup = d.newGroup();
  g.cir1.assign(10, nullptr);
  const auto& names = g.gameCategory == 1 ? g.bgImages2 : g.bgImages;
  double prevX = 0, prevY = 0;
  for (int i = 1; i <= 10; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i <= 5 ? i - 1 : i - 6)];
    const int startSize = random.range(40, 220);
    const int endSize = random.range(40, 220);
    double y = random.range(-120, 320);
    double x;
    if (i > 1 && std::abs(y - prevY) < 100) {
      // Too close above or below the one before: move it along and away.
      x = prevX + random.range(300, 400);
      // Leaves at least 100 between the two heights: after prevY = 99 the new y is 200 or more,
      // after prevY = 100 it is 0 or less.
      y = prevY < 100 ? random.range(200, 320) : random.range(-120, 0);
    } else {
      x = random.range(640, 1200);
    }
    const double alpha = random.next() * 0.5;
    auto shape = d.newImageRect(g.bgAnimationGroup.get(), "Images/UI/" + name, 78, 78);
    // Stored before the null check, so the next shape keeps its distance even from a place that
    // stayed empty.
    prevX = x;
    prevY = y;
    if (!shape) continue;
    shape->setWidth(startSize);
    shape->setHeight(startSize);
    shape->x = x;
    shape->y = y;
    shape->alpha = alpha;
    shape->setFillColor(kDefaultRgb[0] / 255.0, kDefaultRgb[1] / 255.0, kDefaultRgb[2] / 255.0);
    g.cir1[static_cast<std::size_t>(i - 1)] = shape;
    // The wide spread, 2 to 38 seconds, ends the first crossings at different moments, so the
    // second ones do not set off in one bunch.
    const double time = random.range(2000, 38000);
    const double rotation = random.range(-130, 130);
    const double toAlpha = random.next() * 0.5;
    const double toX = random.range(-500, -300);
    const double toY = random.range(-120, 320);
    // The callback holds a weak pointer so that it does not keep the shape alive; a shape that is
    // gone by then is not sent again.
    std::weak_ptr<engine::Image> weak = shape;
    e.transitions().to(shape, {.time = time,
                               .x = toX,
                               .y = toY,
                               .alpha = toAlpha,
                               .rotation = rotation,
                               .width = static_cast<double>(endSize),
                               .height = static_cast<double>(endSize),
                               .onComplete = [this, weak] {
                                 if (auto s = weak.lock()) repeatBgAnimation(s);
                               }});
  }
  // From the back: the background, the shapes, everything else.
  g.bgAnimationGroup->toBack();
  // Sent back second, so it ends up under the shapes; in the other order it would cover them.
  if (g.bg) g.bg->toBack();
  if (g.currentState == "title") title();
}

void App::repeatBgAnimation(const std::shared_ptr<engine::Image>& shape) {
  reseed();
  const int startSize = random.range(40, 200);
  const int endSize = random.range(40, 200);
  shape->setWidth(startSize);
  shape->setHeight(startSize);
  shape->x = random.range(912, 1300);
  shape->y = random.range(-120, 320);
  // Not right on top of another shape: step aside from each one it would cover.
  for (const auto& other : g.cir1) {
    if (!other || other == shape) continue;
    // The place changes inside the loop, so later shapes are compared with the place reached so
    // far. From (1000, 50), a neighbour at (950, 90) pushes the shape to (1150, 120).
    if (std::abs(shape->x - other->x) < 100 && std::abs(shape->y - other->y) < 100) {
      shape->x += 150;
      shape->y += other->y < 100 ? 70 : -70;
    }
  }
  shape->alpha = random.next() * 0.5;
  // Nearly equal times over similar distances give the shapes about the same speed from the second
  // crossing on.
  const double time = random.range(48000, 50000);
  const double toAlpha = random.next() * 0.5;
  const double toX = random.range(-1000, -912);
  const double toY = random.range(-120, 320);
  std::weak_ptr<engine::Image> weak = shape;
  e.transitions().to(shape, {.time = time,
                             .x = toX,
                             .y = toY,
                             .alpha = toAlpha,
                             .width = static_cast<double>(endSize),
                             .height = static_cast<double>(endSize),
                             .onComplete = [this, weak] {
                               if (auto s = weak.lock()) repeatBgAnimation(s);
                             }});
}

}  // namespace zintara
