// The order in which each category's items are asked.

#include "start/app.hpp"

namespace zintara {

void App::versionSetUp() {
  if (!g.playLogoButton) {
    g.playLogoButton = e.display().newImageRect(nullptr, "Images/UI/playButtonColorLogo.png", 390, 214);
    // Hidden until the title shows it.
    if (g.playLogoButton) g.playLogoButton->alpha = 0;
  }
  g.cat1Sequence = {2, 10, 26, 37, 27, 16, 15, 14, 35, 21, 34, 24, 7, 36, 31, 5, 20, 3, 29, 40,
                    17, 33, 11, 13, 38, 6, 28, 39, 22, 32, 4, 9, 1, 19, 12, 8, 23, 18, 25, 30};
  g.cat2Sequence = {51, 72, 78, 48, 69, 45, 61, 47, 41, 70, 65, 79, 66, 44, 71, 50, 63, 53, 80, 49,
                    67, 46, 77, 52, 58, 73, 62, 75, 42, 68, 60, 57, 43, 56, 76, 54, 74, 64, 55, 59};
  scrambleItems();
}

void App::scrambleItems() {
  randomizeTable(g.cat1Sequence);
  randomizeTable(g.cat2Sequence);
  improveSequence(g.cat1Sequence);
  improveSequence(g.cat2Sequence);
}

std::vector<int>& App::improveSequence(std::vector<int>& seq) {
  // Items of one group differ by at most 3: one that follows its neighbour of the same group
  // goes to the end. The item that moves up into its place is not compared again.
  const std::size_t length = seq.size();
  for (std::size_t i = 2; i <= length; ++i) {
    const int here = seq[i - 1], before = seq[i - 2];
    if (std::abs(here - before) < 5) {
      seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i - 1));
      seq.push_back(here);
    }
  }
  return seq;
}

}  // namespace zintara
