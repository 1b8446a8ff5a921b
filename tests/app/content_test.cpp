// The item records and the order in which items are asked.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app_support.hpp"

using namespace app_testing;
using zintara::App;

namespace {

TEST(ItemRecords, CodesAndPartnersFollowTheGroups) {
  AppRun r;
  r.start();
  const auto& items = r.app->items;
  for (int n = 1; n <= 80; ++n) {
    const auto& t = items.text(n);
    // Integer division gives four consecutive items one colour number: 1 to 4 give 1, 5 to 8 give
    // 2, and 80 gives 20.
    EXPECT_EQ(t.color, (n + 3) / 4) << n;
    const int first = 4 * t.color - 3;
    // Compared as sets, so partner order is free here, while a repeated partner shrinks the set
    // below three and fails. For item 6 the colour is 2, the group is 5 to 8, and the partners
    // must be 5, 7 and 8.
    std::set<int> partners{t.p1, t.p2, t.p3};
    std::set<int> group{first, first + 1, first + 2, first + 3};
    group.erase(n);
    EXPECT_EQ(partners, group) << n;
    EXPECT_TRUE(t.thisOrThese == "This" || t.thisOrThese == "These" || t.thisOrThese == "Silly" ||
                t.thisOrThese == "Wenna")
        << n;
    if (n > 40 && (n - 41) % 4 == 0) {
      EXPECT_EQ(t.thisOrThese, "Silly") << n;
    }
    if (n > 40 && (n - 41) % 4 == 1) {
      EXPECT_EQ(t.thisOrThese, "Wenna") << n;
    }
    EXPECT_NEAR(t.y, 144.91, 0.01);
    EXPECT_NEAR(t.zintaraY, 288.01, 0.01);
  }
  // These pin the partner order that the sets above ignore: item 3 lists 2 before 1.
  EXPECT_EQ(items.text(1).p1, 2);
  EXPECT_EQ(items.text(3).p1, 2);
  EXPECT_EQ(items.text(3).p2, 1);
  EXPECT_EQ(items.text(5).p1, 6);
}

TEST(ItemRecords, PictureSizesMatchThePictureManifest) {
  std::map<std::string, std::pair<double, double>> manifest;
  std::ifstream in(ZINTARA_SOURCE_DIR "/assets/art/manifest.tsv");
  std::string line;
  while (std::getline(in, line)) {
    // Blank and comment lines must be skipped, since std::stod throws when a column holds no
    // number.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    std::string file, w, h;
    std::getline(cols, file, '\t');
    std::getline(cols, w, '\t');
    std::getline(cols, h, '\t');
    manifest[file] = {std::stod(w), std::stod(h)};
  }
  AppRun r;
  r.start();
  for (int n = 1; n <= 80; ++n) {
    const auto& card = r.app->items.card(n);
    const auto& large = r.app->items.large(n);
    // Checked before the lookups below, because operator[] would insert a 0 by 0 entry for an
    // unlisted picture. An unopened manifest leaves the map empty and also stops here.
    ASSERT_TRUE(manifest.count("Images/" + card.image)) << card.image;
    ASSERT_TRUE(manifest.count("Images/" + large.image)) << large.image;
    EXPECT_EQ(manifest["Images/" + card.image], std::make_pair(card.width, card.height)) << card.image;
    EXPECT_EQ(manifest["Images/" + large.image], std::make_pair(large.width, large.height)) << large.image;
    EXPECT_EQ(card.scaler, 1.15);
    EXPECT_EQ(large.scaler, 1);
  }
  // The rows whose places are fixed.
  EXPECT_EQ(r.app->items.card(9).yOffset, -20.75);
  EXPECT_EQ(r.app->items.large(9).y, 88);
  EXPECT_EQ(r.app->items.large(8).y, 218);
  EXPECT_EQ(r.app->items.large(17).x, 412);
}

TEST(ItemOrder, ImproveSequenceMovesSameGroupNeighboursToTheEnd) {
  struct Case {
    std::vector<int> in, out;
  };
  // Neighbours are compared by group of four, and the item that slides into a gap stays put: in 5,
  // 6, 7, 30 the 6 goes to the end, yet 7 remains beside 5.
  const Case cases[] = {
      {{1, 2, 10, 20}, {1, 10, 20, 2}},
      {{5, 6, 7, 30}, {5, 7, 30, 6}},
      {{1, 6, 11, 16, 21}, {1, 6, 11, 16, 21}},
      {{40, 37, 38, 1}, {40, 38, 1, 37}},
      {{}, {}},
      {{3}, {3}},
  };
  for (const auto& c : cases) {
    auto seq = c.in;
    EXPECT_EQ(App::improveSequence(seq), c.out);
  }
}

TEST(ItemOrder, SequencesKeepTheirCategoryAndSameSecondShufflesRepeat) {
  AppRun r;
  r.start();
  r.runTo(1200);  // both shuffles of the start have run
  // Takes its vector by value, so sorting leaves the game's own sequence in its shuffled order.
  auto sorted = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  std::vector<int> colours(40), shapes(40);
  std::iota(colours.begin(), colours.end(), 1);
  std::iota(shapes.begin(), shapes.end(), 41);
  EXPECT_EQ(sorted(r.g().cat1Sequence), colours);
  EXPECT_EQ(sorted(r.g().cat2Sequence), shapes);

  // Two shuffles within one wall-clock second draw the same permutation.
  std::vector<int> a(10), b(10);
  // Starting exactly 100 apart, the two tables stay 100 apart at every index only if both undergo
  // the same swaps.
  std::iota(a.begin(), a.end(), 0);
  std::iota(b.begin(), b.end(), 100);
  r.app->randomizeTable(a);
  r.app->randomizeTable(b);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i] + 100, b[i]);
  // A second later, another one.
  std::vector<int> c(10);
  // Starts out equal to a's initial order, so a difference at the end comes from the shuffle
  // alone.
  std::iota(c.begin(), c.end(), 0);
  r.runTo(2200);
  r.app->randomizeTable(c);
  EXPECT_NE(a, c);
}

TEST(ItemOrder, ThePlayLogoIsMadeOnceAndWaitsHidden) {
  AppRun r;
  r.start();
  r.runTo(1200);
  auto logo = r.g().playLogoButton;
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->width(), 390);
  EXPECT_EQ(logo->alpha, 0);
  r.app->versionSetUp();
  // Compares pointers, so a second set-up that built a new logo would fail even if it looked the
  // same.
  EXPECT_EQ(r.g().playLogoButton, logo);
}

}  // namespace
