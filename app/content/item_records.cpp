/*
 * Builds the fixed rows from which the 80 items are shown: words with their sentence layout, small
 * card picture, large picture. Three independent functions each return a full array by value, and
 * the item number joins them: item n is row n - 1 in each, so a row added, dropped or moved in one
 * table has to be matched in the others. The words come from a compact table that a loop widens
 * into full rows, while the two picture tables are returned as written.
 */
#include "content/item_records.hpp"

#include "start/globals.hpp"

namespace zintara {

namespace {

// Holds just what the table states for each item; the loop below adds the layout and what follows
// from the word. Plain pointers are enough because they point at string literals, which live as
// long as the program.
struct Words {
  // Not unique: SNAKE and MONSTER come back in each shape group, and BUS stands at both 25 and 56,
  // so look an item up by its number, not by its word.
  const char* description;
  // Picks the recording as well as the text: startGame compares it with These, Silly and Wenna and
  // plays the This recording for anything else. In the colour category it sets the verb too, so
  // GRAPES with These gets "are" and APPLE with This gets "is".
  const char* thisOrThese;
  // The code has to equal codeOf(item), because some question steps read this field and others
  // call codeOf: item 7 gives (7 + 3) / 4 = 2. The other three are ranked, since a deal may take
  // p1 alone, or p1 and p2. To write such a list, take the group's second, third and fourth items
  // and put the first in place of the item itself: item 7, in group 5 to 8, gets 6, 5, 8.
  int color, p1, p2, p3;
};

}  // namespace

// Expands each table line into a complete ItemText that owns its strings. Keep the table at
// exactly 80 lines: a shorter one would still compile and leave null word pointers at its end,
// which a std::string must not be given.
std::array<ItemText, kItemCount> itemTextDetails(double& newTextOffsetY) {
  // Overwrites whatever the caller held, and has to come before the loop, which subtracts the
  // offset from each word's height. An offset of 10 would lift the word by 10.
  newTextOffsetY = 0;
  // Word, opener, code, and the group's other items in the order the harder levels deal them.
  static const Words kWords[kItemCount] = {
      {"FLOWER", "This", 1, 2, 3, 4},  // 1
      {"SHOE", "This", 1, 1, 3, 4},  // 2
      {"CANDY", "This", 1, 2, 1, 4},  // 3
      {"PIG", "This", 1, 2, 3, 1},  // 4
      {"GUITAR", "This", 2, 6, 7, 8},  // 5
      {"CRAYON", "This", 2, 5, 7, 8},  // 6
      {"JEANS", "These", 2, 6, 5, 8},  // 7
      {"BIRD", "This", 2, 6, 7, 5},  // 8
      {"BALL", "This", 3, 10, 11, 12},  // 9
      {"PUMPKIN", "This", 3, 9, 11, 12},  // 10
      {"CAT", "This", 3, 10, 9, 12},  // 11
      {"CARROT", "This", 3, 10, 11, 9},  // 12
      {"FROG", "This", 4, 14, 15, 16},  // 13
      {"TRACTOR", "This", 4, 13, 15, 16},  // 14
      {"APPLE", "This", 4, 14, 13, 16},  // 15
      {"TOOTHBRUSH", "This", 4, 14, 15, 13},  // 16
      {"BALLOON", "This", 5, 18, 19, 20},  // 17
      {"BACKPACK", "This", 5, 17, 19, 20},  // 18
      {"HIPPO", "This", 5, 18, 17, 20},  // 19
      {"GRAPES", "These", 5, 18, 19, 17},  // 20
      {"TOMATO", "This", 6, 22, 23, 24},  // 21
      {"HAT", "This", 6, 21, 23, 24},  // 22
      {"LADYBUG", "This", 6, 22, 21, 24},  // 23
      {"WAGON", "This", 6, 22, 23, 21},  // 24
      {"BUS", "This", 7, 26, 27, 28},  // 25
      {"DUCK", "This", 7, 25, 27, 28},  // 26
      {"BANANA", "This", 7, 26, 25, 28},  // 27
      {"SUN", "This", 7, 26, 27, 25},  // 28
      {"BEAR", "This", 8, 30, 31, 32},  // 29
      {"BOOT", "This", 8, 29, 31, 32},  // 30
      {"PUPPY", "This", 8, 30, 29, 32},  // 31
      {"COCONUT", "This", 8, 30, 31, 29},  // 32
      {"CAR", "This", 9, 34, 35, 36},  // 33
      {"GLASSES", "These", 9, 33, 35, 36},  // 34
      {"SPIDER", "This", 9, 34, 33, 36},  // 35
      {"SHIRT", "This", 9, 34, 35, 33},  // 36
      {"BUNNY", "This", 10, 38, 39, 40},  // 37
      {"CLOUD", "This", 10, 37, 39, 40},  // 38
      {"ELEPHANT", "This", 10, 38, 37, 40},  // 39
      {"SOCK", "This", 10, 38, 39, 37},  // 40
      {"SNAKE", "Silly", 11, 42, 43, 44},  // 41
      {"MONSTER", "Wenna", 11, 41, 43, 44},  // 42
      {"WAFFLE", "This", 11, 42, 41, 44},  // 43
      {"ROBOT", "This", 11, 42, 43, 41},  // 44
      {"SNAKE", "Silly", 12, 46, 47, 48},  // 45
      {"MONSTER", "Wenna", 12, 45, 47, 48},  // 46
      {"DONUT", "This", 12, 46, 45, 48},  // 47
      {"TRAIN", "This", 12, 46, 47, 45},  // 48
      {"SNAKE", "Silly", 13, 50, 51, 52},  // 49
      {"MONSTER", "Wenna", 13, 49, 51, 52},  // 50
      {"PIE", "This", 13, 50, 49, 52},  // 51
      {"XYLOPHONE", "This", 13, 50, 51, 49},  // 52
      {"SNAKE", "Silly", 14, 54, 55, 56},  // 53
      {"MONSTER", "Wenna", 14, 53, 55, 56},  // 54
      {"CAKE", "This", 14, 54, 53, 56},  // 55
      {"BUS", "This", 14, 54, 55, 53},  // 56
      {"SNAKE", "Silly", 15, 58, 59, 60},  // 57
      {"MONSTER", "Wenna", 15, 57, 59, 60},  // 58
      {"MELON", "This", 15, 58, 57, 60},  // 59
      {"BABY", "This", 15, 58, 59, 57},  // 60
      {"SNAKE", "Silly", 16, 62, 63, 64},  // 61
      {"MONSTER", "Wenna", 16, 61, 63, 64},  // 62
      {"COOKIE", "This", 16, 62, 61, 64},  // 63
      {"BADGE", "This", 16, 62, 63, 61},  // 64
      {"SNAKE", "Silly", 17, 66, 67, 68},  // 65
      {"MONSTER", "Wenna", 17, 65, 67, 68},  // 66
      {"LOLLIPOP", "This", 17, 66, 65, 68},  // 67
      {"PILLOW", "This", 17, 66, 67, 65},  // 68
      {"SNAKE", "Silly", 18, 70, 71, 72},  // 69
      {"MONSTER", "Wenna", 18, 69, 71, 72},  // 70
      {"TORTILLA", "This", 18, 70, 69, 72},  // 71
      {"GEM", "This", 18, 70, 71, 69},  // 72
      {"SNAKE", "Silly", 19, 74, 75, 76},  // 73
      {"MONSTER", "Wenna", 19, 73, 75, 76},  // 74
      {"TOAST", "This", 19, 74, 73, 76},  // 75
      {"MAZE", "This", 19, 74, 75, 73},  // 76
      {"SNAKE", "Silly", 20, 78, 79, 80},  // 77
      {"MONSTER", "Wenna", 20, 77, 79, 80},  // 78
      {"PIZZA", "This", 20, 78, 77, 80},  // 79
      {"PUZZLE", "This", 20, 78, 79, 77},  // 80
  };
  std::array<ItemText, kItemCount> rows;
  for (int i = 0; i < kItemCount; ++i) {
    // Index i stands for item i + 1, the shift that ItemRecords::text undoes with n - 1: FLOWER,
    // item 1, is read from kWords[0] and written to rows[0].
    const Words& w = kWords[i];
    ItemText& r = rows[static_cast<std::size_t>(i)];
    r.description = w.description;
    r.thisOrThese = w.thisOrThese;
    r.color = w.color;
    r.p1 = w.p1;
    r.p2 = w.p2;
    r.p3 = w.p3;
    // Every sentence stands in one column left of the large picture.
    r.thisX = 140;
    // With a content height of 384 (the card row's 320 times 1.2) the lines step down the screen
    // as thisY 86, y 144.9, isY 187, colorY 246 and zintaraY 288. The gaps alternate between about
    // 59 and 42, so moving one line alone upsets two of them.
    r.thisY = 86;
    r.x = 140;
    // This height, isY and zintaraY follow kContentHeight, while thisY and colorY are plain
    // numbers. A new content height would therefore move three of the lines and leave the other
    // two where they are.
    r.y = kContentHeight / 2.65 - newTextOffsetY;
    r.isX = 140;
    r.isY = kContentHeight / 2 - 5;
    // introAnimation3 hands this place to updateColorText for the code word in the sentence. The
    // question that follows reuses the same text line at g.center and another height, so the pair
    // holds for the sentence only.
    r.colorX = 140;
    r.colorY = 246;
    r.zintaraX = 142;
    r.zintaraY = kContentHeight / 1.3333;
    std::string lower = w.description;
    // Shifts each character by the distance between the capital and the small alphabet, so F
    // becomes f. It relies on words made of A to Z alone: a space, code 32 in ASCII, would turn
    // into @, code 64, and end up in the file name.
    for (auto& c : lower) c = static_cast<char>(c - 'A' + 'a');
    // FLOWER gives flowerWord.png. Items that share a word share this name, so all ten SNAKE rows
    // hold snakeWord.png.
    r.image = lower + "Word.png";
    r.width = 200;
    r.height = 60;
    // The same for all 80 rows, the These ones included; the verb put on screen is worked out by
    // verbFor in the question code.
    r.is = "is";
  }
  return rows;
}

// Rows are filled by position, with the scaler last; the large table has it fourth, so a row
// copied across would compile and mix up offset and scale. loadImages divides the size by the
// scaler: the flower's 59 by 59 is drawn at about 51.3 by 51.3 on a card of 75 by 75, the ball's
// 143 by 111 at about 124.3 by 96.5. A negative yOffset moves a picture up, so the bird's 6 sets
// it lower.
std::array<ColorItem, kItemCount> colorItemDetails() {
  // Picture, its size, its offset from the card's centre and its scaler. The ball stands high
  // and large, so that the same picture can reach over the card's top.
  return {{
      {"pinkFlowerSmall.png", 59, 59, 0, 0, 1.15},  // 1
      {"pinkShoeSmall.png", 61, 42, -1, 0, 1.15},  // 2
      {"pinkCandySmall.png", 54, 59, 1, -0.5, 1.15},  // 3
      {"pinkPigSmall.png", 58, 44, 0, 0, 1.15},  // 4
      {"blueGuitarSmall.png", 60, 60, 0, 0, 1.15},  // 5
      {"blueCrayonSmall.png", 60, 60, 0, 0, 1.15},  // 6
      {"blueJeansSmall.png", 45, 60, 0, 0, 1.15},  // 7
      {"blueBirdSmall.png", 58, 51, 0, 6, 1.15},  // 8
      {"orangeBallSmall.png", 143, 111, -1.25, -20.75, 1.15},  // 9
      {"orangePumpkinSmall.png", 60, 52, 0, 0, 1.15},  // 10
      {"orangeCatSmall.png", 56, 60, 0, 0, 1.15},  // 11
      {"orangeCarrotSmall.png", 60, 60, 0, 0, 1.15},  // 12
      {"greenFrogSmall.png", 60, 50, 0, 0, 1.15},  // 13
      {"greenTractorSmall.png", 60, 48, 0, 0, 1.15},  // 14
      {"greenAppleSmall.png", 56, 60, 0, 0, 1.15},  // 15
      {"greenToothbrushSmall.png", 60, 60, 0, 0, 1.15},  // 16
      {"purpleBalloonSmall.png", 35, 62, 0, 0, 1.15},  // 17
      {"purpleBackpackSmall.png", 51, 60, 0, 0, 1.15},  // 18
      {"purpleHippoSmall.png", 60, 46, 0, 0, 1.15},  // 19
      {"purpleGrapesSmall.png", 48, 60, 0, 0, 1.15},  // 20
      {"redTomatoSmall.png", 60, 55, 0, 0, 1.15},  // 21
      {"redHatSmall.png", 60, 42, 0, 0, 1.15},  // 22
      {"redLadybugSmall.png", 60, 57, 0, 0, 1.15},  // 23
      {"redWagonSmall.png", 62, 42, 0, 0, 1.15},  // 24
      {"yellowBusSmall.png", 62, 40, 0, 0, 1.15},  // 25
      {"yellowDuckSmall.png", 60, 54, 0, 0, 1.15},  // 26
      {"yellowBananaSmall.png", 62, 40, 0, 0, 1.15},  // 27
      {"yellowSunSmall.png", 60, 60, 0, 0, 1.15},  // 28
      {"brownBearSmall.png", 43, 60, 0, 0, 1.15},  // 29
      {"brownBootSmall.png", 58, 60, 0, 0, 1.15},  // 30
      {"brownPuppySmall.png", 60, 55, 0, 0, 1.15},  // 31
      {"brownCoconutSmall.png", 60, 50, 0, 0, 1.15},  // 32
      {"blackCarSmall.png", 62, 38, 0, 0, 1.15},  // 33
      {"blackGlassesSmall.png", 62, 28, 0, 0, 1.15},  // 34
      {"blackSpiderSmall.png", 60, 55, 0, 0, 1.15},  // 35
      {"blackShirtSmall.png", 60, 54, 0, 0, 1.15},  // 36
      {"grayBunnySmall.png", 39, 61, 0, 0, 1.15},  // 37
      {"grayCloudSmall.png", 60, 38, 0, 0, 1.15},  // 38
      {"grayElephantSmall.png", 61, 45, 0, 0, 1.15},  // 39
      {"graySockSmall.png", 43, 60, 0, 0, 1.15},  // 40
      {"squareSnakeSmall.png", 58, 60, 0, 0, 1.15},  // 41
      {"squareMonsterSmall.png", 60, 57, 0, 0, 1.15},  // 42
      {"squareWaffleSmall.png", 58, 58, 0, 0, 1.15},  // 43
      {"squareRobotSmall.png", 47, 60, 0, 0, 1.15},  // 44
      {"circleSnakeSmall.png", 57, 60, 0, 0, 1.15},  // 45
      {"circleMonsterSmall.png", 60, 53, 0, 0, 1.15},  // 46
      {"circleDonutSmall.png", 58, 58, 0, 0, 1.15},  // 47
      {"circleTrainSmall.png", 62, 44, 0, 0, 1.15},  // 48
      {"triangleSnakeSmall.png", 60, 55, 0, 0, 1.15},  // 49
      {"triangleMonsterSmall.png", 60, 57, 0, 0, 1.15},  // 50
      {"trianglePieSmall.png", 58, 58, 0, 0, 1.15},  // 51
      {"triangleXylophoneSmall.png", 60, 50, 0, 0, 1.15},  // 52
      {"rectangleSnakeSmall.png", 60, 35, 0, 0, 1.15},  // 53
      {"rectangleMonsterSmall.png", 52, 60, 0, 0, 1.15},  // 54
      {"rectangleCakeSmall.png", 62, 44, 0, 0, 1.15},  // 55
      {"rectangleBusSmall.png", 62, 35, 0, 0, 1.15},  // 56
      {"ovalSnakeSmall.png", 60, 41, 0, 0, 1.15},  // 57
      {"ovalMonsterSmall.png", 55, 60, 0, 0, 1.15},  // 58
      {"ovalMelonSmall.png", 62, 44, 0, 0, 1.15},  // 59
      {"ovalBabySmall.png", 49, 60, 0, 0, 1.15},  // 60
      {"starSnakeSmall.png", 60, 58, 0, 0, 1.15},  // 61
      {"starMonsterSmall.png", 60, 58, 0, 0, 1.15},  // 62
      {"starCookieSmall.png", 60, 58, 0, 0, 1.15},  // 63
      {"starBadgeSmall.png", 60, 58, 0, 0, 1.15},  // 64
      {"heartSnakeSmall.png", 60, 55, 0, 0, 1.15},  // 65
      {"heartMonsterSmall.png", 60, 55, 0, 0, 1.15},  // 66
      {"heartLollipopSmall.png", 45, 60, 0, 0, 1.15},  // 67
      {"heartPillowSmall.png", 62, 56, 0, 0, 1.15},  // 68
      {"diamondSnakeSmall.png", 46, 60, 0, 0, 1.15},  // 69
      {"diamondMonsterSmall.png", 60, 60, 0, 0, 1.15},  // 70
      {"diamondTortillaSmall.png", 48, 60, 0, 0, 1.15},  // 71
      {"diamondGemSmall.png", 48, 60, 0, 0, 1.15},  // 72
      {"pentagonSnakeSmall.png", 60, 59, 0, 0, 1.15},  // 73
      {"pentagonMonsterSmall.png", 60, 57, 0, 0, 1.15},  // 74
      {"pentagonToastSmall.png", 56, 59, 0, 0, 1.15},  // 75
      {"pentagonMazeSmall.png", 60, 56, 0, 0, 1.15},  // 76
      {"octagonSnakeSmall.png", 58, 60, 0, 0, 1.15},  // 77
      {"octagonMonsterSmall.png", 60, 55, 0, 0, 1.15},  // 78
      {"octagonPizzaSmall.png", 58, 58, 0, 0, 1.15},  // 79
      {"octagonPuzzleSmall.png", 58, 58, 0, 0, 1.15},  // 80
  }};
}

// The scaler is 1 throughout, so sizes are drawn as written. Resting heights are 192 except for
// the bird, 192 + 26 = 218, and the ball, 192 - 104 = 88. The picture does not start there: show
// keeps the height in g.largeImageHome and places the picture at -200, and startGameTimer then
// drops it to its home. Sideways, the pig and the bird rest at 364 and the balloon at 412 instead
// of 380.
std::array<ColorLargeItem, kItemCount> colorLargeItemDetails() {
  // Picture, its size, scaler and resting place, right of the sentence.
  return {{
      {"pinkFlower.png", 231, 231, 1, 380, kContentHeight / 2},  // 1
      {"pinkShoe.png", 250, 172, 1, 380, kContentHeight / 2},  // 2
      {"pinkCandy.png", 229, 250, 1, 380, kContentHeight / 2},  // 3
      {"pinkPig.png", 265, 201, 1, 364, kContentHeight / 2},  // 4
      {"blueGuitar.png", 250, 250, 1, 380, kContentHeight / 2},  // 5
      {"blueCrayon.png", 250, 250, 1, 380, kContentHeight / 2},  // 6
      {"blueJeans.png", 188, 250, 1, 380, kContentHeight / 2},  // 7
      {"blueBird.png", 265, 231, 1, 364, kContentHeight / 2 + 26},  // 8
      {"orangeBall.png", 606, 468, 1, 380, kContentHeight / 2 - 104},  // 9
      {"orangePumpkin.png", 250, 217, 1, 380, kContentHeight / 2},  // 10
      {"orangeCat.png", 233, 250, 1, 380, kContentHeight / 2},  // 11
      {"orangeCarrot.png", 250, 250, 1, 380, kContentHeight / 2},  // 12
      {"greenFrog.png", 240, 200, 1, 380, kContentHeight / 2},  // 13
      {"greenTractor.png", 250, 200, 1, 380, kContentHeight / 2},  // 14
      {"greenApple.png", 233, 250, 1, 380, kContentHeight / 2},  // 15
      {"greenToothbrush.png", 250, 250, 1, 380, kContentHeight / 2},  // 16
      {"purpleBalloon.png", 169, 301, 1, 412, kContentHeight / 2},  // 17
      {"purpleBackpack.png", 212, 250, 1, 380, kContentHeight / 2},  // 18
      {"purpleHippo.png", 250, 192, 1, 380, kContentHeight / 2},  // 19
      {"purpleGrapes.png", 200, 250, 1, 380, kContentHeight / 2},  // 20
      {"redTomato.png", 240, 220, 1, 380, kContentHeight / 2},  // 21
      {"redHat.png", 240, 168, 1, 380, kContentHeight / 2},  // 22
      {"redLadybug.png", 240, 228, 1, 380, kContentHeight / 2},  // 23
      {"redWagon.png", 250, 170, 1, 380, kContentHeight / 2},  // 24
      {"yellowBus.png", 250, 162, 1, 380, kContentHeight / 2},  // 25
      {"yellowDuck.png", 244, 220, 1, 380, kContentHeight / 2},  // 26
      {"yellowBanana.png", 250, 162, 1, 380, kContentHeight / 2},  // 27
      {"yellowSun.png", 240, 240, 1, 380, kContentHeight / 2},  // 28
      {"brownBear.png", 172, 240, 1, 380, kContentHeight / 2},  // 29
      {"brownBoot.png", 232, 240, 1, 380, kContentHeight / 2},  // 30
      {"brownPuppy.png", 240, 220, 1, 380, kContentHeight / 2},  // 31
      {"brownCoconut.png", 240, 200, 1, 380, kContentHeight / 2},  // 32
      {"blackCar.png", 240, 148, 1, 380, kContentHeight / 2},  // 33
      {"blackGlasses.png", 250, 112, 1, 380, kContentHeight / 2},  // 34
      {"blackSpider.png", 240, 220, 1, 380, kContentHeight / 2},  // 35
      {"blackShirt.png", 244, 220, 1, 380, kContentHeight / 2},  // 36
      {"grayBunny.png", 160, 250, 1, 380, kContentHeight / 2},  // 37
      {"grayCloud.png", 250, 159, 1, 380, kContentHeight / 2},  // 38
      {"grayElephant.png", 244, 180, 1, 380, kContentHeight / 2},  // 39
      {"graySock.png", 172, 240, 1, 380, kContentHeight / 2},  // 40
      {"squareSnake.png", 240, 248, 1, 380, kContentHeight / 2},  // 41
      {"squareMonster.png", 240, 228, 1, 380, kContentHeight / 2},  // 42
      {"squareWaffle.png", 230, 230, 1, 380, kContentHeight / 2},  // 43
      {"squareRobot.png", 203, 260, 1, 380, kContentHeight / 2},  // 44
      {"circleSnake.png", 240, 253, 1, 380, kContentHeight / 2},  // 45
      {"circleMonster.png", 240, 212, 1, 380, kContentHeight / 2},  // 46
      {"circleDonut.png", 230, 230, 1, 380, kContentHeight / 2},  // 47
      {"circleTrain.png", 250, 177, 1, 380, kContentHeight / 2},  // 48
      {"triangleSnake.png", 240, 220, 1, 380, kContentHeight / 2},  // 49
      {"triangleMonster.png", 240, 228, 1, 380, kContentHeight / 2},  // 50
      {"trianglePie.png", 230, 230, 1, 380, kContentHeight / 2},  // 51
      {"triangleXylophone.png", 250, 208, 1, 380, kContentHeight / 2},  // 52
      {"rectangleSnake.png", 240, 140, 1, 380, kContentHeight / 2},  // 53
      {"rectangleMonster.png", 240, 277, 1, 380, kContentHeight / 2},  // 54
      {"rectangleCake.png", 250, 177, 1, 380, kContentHeight / 2},  // 55
      {"rectangleBus.png", 250, 141, 1, 380, kContentHeight / 2},  // 56
      {"ovalSnake.png", 240, 164, 1, 380, kContentHeight / 2},  // 57
      {"ovalMonster.png", 240, 262, 1, 380, kContentHeight / 2},  // 58
      {"ovalMelon.png", 250, 177, 1, 380, kContentHeight / 2},  // 59
      {"ovalBaby.png", 213, 260, 1, 380, kContentHeight / 2},  // 60
      {"starSnake.png", 240, 232, 1, 380, kContentHeight / 2},  // 61
      {"starMonster.png", 240, 232, 1, 380, kContentHeight / 2},  // 62
      {"starCookie.png", 240, 230, 1, 380, kContentHeight / 2},  // 63
      {"starBadge.png", 240, 230, 1, 380, kContentHeight / 2},  // 64
      {"heartSnake.png", 240, 220, 1, 380, kContentHeight / 2},  // 65
      {"heartMonster.png", 240, 220, 1, 380, kContentHeight / 2},  // 66
      {"heartLollipop.png", 195, 260, 1, 380, kContentHeight / 2},  // 67
      {"heartPillow.png", 250, 227, 1, 380, kContentHeight / 2},  // 68
      {"diamondSnake.png", 215, 280, 1, 380, kContentHeight / 2},  // 69
      {"diamondMonster.png", 240, 240, 1, 380, kContentHeight / 2},  // 70
      {"diamondTortilla.png", 208, 260, 1, 380, kContentHeight / 2},  // 71
      {"diamondGem.png", 208, 260, 1, 380, kContentHeight / 2},  // 72
      {"pentagonSnake.png", 240, 236, 1, 380, kContentHeight / 2},  // 73
      {"pentagonMonster.png", 240, 228, 1, 380, kContentHeight / 2},  // 74
      {"pentagonToast.png", 236, 250, 1, 380, kContentHeight / 2},  // 75
      {"pentagonMaze.png", 248, 231, 1, 380, kContentHeight / 2},  // 76
      {"octagonSnake.png", 240, 248, 1, 380, kContentHeight / 2},  // 77
      {"octagonMonster.png", 240, 220, 1, 380, kContentHeight / 2},  // 78
      {"octagonPizza.png", 230, 230, 1, 380, kContentHeight / 2},  // 79
      {"octagonPuzzle.png", 230, 230, 1, 380, kContentHeight / 2},  // 80
  }};
}

}  // namespace zintara
