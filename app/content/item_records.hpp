#pragma once
// The three item records, one row per item 1..80: the words and sentence layout of each item,
// its small card picture and its large picture. Fixed data, never changed at run time.

#include <array>
#include <string>

namespace zintara {

struct ItemText {
  std::string description;  // the item word in capitals ("FLOWER")
  std::string thisOrThese;  // the opener: "This", "These", "Silly" or "Wenna"
  int color = 0;            // the colour-or-shape code, ceil(n / 4)
  int p1 = 0, p2 = 0, p3 = 0;  // the other three items of the group, in dealing order
  double thisX = 0, thisY = 0;
  double x = 0, y = 0;
  double isX = 0, isY = 0;
  double colorX = 0, colorY = 0;
  double zintaraX = 0, zintaraY = 0;
  // A picture of the word and the verb "is"; kept with the row, read by nothing.
  std::string image, is;
  double width = 0, height = 0;
};

struct ColorItem {
  std::string image;  // under "Images/"
  double width = 0, height = 0;
  double xOffset = 0, yOffset = 0;  // from the card's centre
  double scaler = 1;                // drawn at width / scaler by height / scaler
};

struct ColorLargeItem {
  std::string image;  // under "Images/"
  double width = 0, height = 0;
  double scaler = 1;
  double x = 0, y = 0;  // where it rests
};

inline constexpr int kItemCount = 80;

// Rows by item number: row(1) is "item1". Loading the words sets `newTextOffsetY` (0) first,
// which the rows' item-word height uses.
struct ItemRecords {
  std::array<ItemText, kItemCount> itemTexts;
  std::array<ColorItem, kItemCount> colorItems;
  std::array<ColorLargeItem, kItemCount> colorLargeItems;

  const ItemText& text(int n) const { return itemTexts.at(static_cast<std::size_t>(n - 1)); }
  const ColorItem& card(int n) const { return colorItems.at(static_cast<std::size_t>(n - 1)); }
  const ColorLargeItem& large(int n) const { return colorLargeItems.at(static_cast<std::size_t>(n - 1)); }
};

// The modules of the three records.
std::array<ItemText, kItemCount> itemTextDetails(double& newTextOffsetY);
std::array<ColorItem, kItemCount> colorItemDetails();
std::array<ColorLargeItem, kItemCount> colorLargeItemDetails();

// The item's colour-or-shape code: n / 4, rounded up.
constexpr int codeOf(int item) { return (item + 3) / 4; }

}  // namespace zintara
