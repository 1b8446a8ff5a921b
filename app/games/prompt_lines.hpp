#pragma once
// The word table of the colour-or-shape codes.

#include <array>

namespace zintara {

struct ColorWord {
  const char* word;    // in the sentence and the whack game
  const char* plural;  // in the question, where the code has one ("" otherwise)
  double size;         // the text size of line4
};

// Indexed by code - 1.
const std::array<ColorWord, 20>& colorWords();

// The shape codes whose question ends "shapes can you see?" (a singular word before it).
bool endsWithShapes(int code);

}  // namespace zintara
