// The 80 card pictures made at start: each carries its item number as its id and the size of
// its drawing before the row's scaler, and is drawn at that size divided by the scaler.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.hpp"

using namespace app_testing;

namespace {

TEST(CardPictures, CarryTheirItemNumberAndUnscaledSize) {
  AppRun r;
  writeQuietSettings(r);
  r.start();
  r.runTo(1500);  // finishInit has made them
  const auto& pictures = r.g().choiceCardItems;
  ASSERT_EQ(pictures.size(), 80u);
  for (std::size_t n = 1; n <= pictures.size(); ++n) {
    const auto& p = pictures[n - 1];
    EXPECT_EQ(p.id, static_cast<int>(n));
    ASSERT_TRUE(p.image) << n;
    EXPECT_NEAR(p.image->width(), p.origWidth / 1.15, 1e-9) << n;
    EXPECT_NEAR(p.image->height(), p.origHeight / 1.15, 1e-9) << n;
    // Drawn from a picture the build made.
    const std::string path = p.image->requestedPath();
    EXPECT_EQ(path.rfind("Images/", 0), 0u) << n << " " << path;
    EXPECT_TRUE(std::filesystem::exists(testing_support::builtResources() / path)) << n << " " << path;
  }
  // Rows the record gives: item 1 59 x 59, item 2 61 x 42, item 3 54 x 59, item 8 58 x 51 and
  // the largest, item 9, 143 x 111.
  struct Row {
    int item;
    double w, h;
  };
  for (const Row& row : {Row{1, 59, 59}, Row{2, 61, 42}, Row{3, 54, 59}, Row{8, 58, 51}, Row{9, 143, 111}}) {
    const auto& p = pictures[static_cast<std::size_t>(row.item - 1)];
    EXPECT_EQ(p.origWidth, row.w) << row.item;
    EXPECT_EQ(p.origHeight, row.h) << row.item;
  }
  // The numbering counter is back at rest.
  EXPECT_EQ(r.g().itemNumber, 0);
  // Each waits hidden until a card shows it: none shows over the title.
  r.runTo(6000);
  ASSERT_EQ(r.g().currentState.get(), "title");
  for (std::size_t n = 1; n <= pictures.size(); ++n) EXPECT_EQ(pictures[n - 1].image->alpha, 0) << n;
}

}  // namespace
