#pragma once
// The 31 reserved audio channels and what plays on each. Every play names its channel.

#include <array>

namespace zintara {

namespace ch {
inline constexpr int titleMusic = 1;     // zintaraGuitar, for ever from start
inline constexpr int drums = 2;          // zintaraDrums under a choice question
inline constexpr int bass = 3;           // zintaraBass, once, cut after the deal
inline constexpr int whackMusic = 4;     // zintaraTimer, once
inline constexpr int youTouched = 5;     // "You touched" / "You picked"
inline constexpr int category = 6;       // "Colors!" / "Shapes!"
inline constexpr int tom2 = 7;           // a right pick to 2, a whack hit to 1
inline constexpr int windowClick = 8;    // clicks of the start-up windows and the gate; "Good job!"
inline constexpr int correctWords = 9;   // "correct colors!" / "correct shapes!"
inline constexpr int questionEnd = 10;   // "...can you see?"; the gate's right and wrong sounds
inline constexpr int number = 11;        // the tally's count
inline constexpr int questionCode = 12;  // the code word after "What other"
inline constexpr int whatOther = 13;     // "What other"
inline constexpr int tagline = 14;       // "if you zintara!"
inline constexpr int sentenceCode = 15;  // the code word in the sentence
inline constexpr int isOrIsAn = 16;      // "is" / "is an"
inline constexpr int crash = 17;         // the last right pick of a question
inline constexpr int whatToPlay = 18;    // "What do you want to play?"
inline constexpr int colorsOrShapes = 19;
inline constexpr int itemWord = 20;      // the item word
inline constexpr int whackTarget = 21;   // the whack target's code word
inline constexpr int touchAsMany = 22;   // "Touch (pick) as many as you can!"
inline constexpr int whenISay = 23;      // "When I say a color / a shape"
inline constexpr int tom1 = 24;          // a right pick to 1, a whack hit to 2
inline constexpr int opener = 25;        // This / These / Silly / Wenna; bwip
inline constexpr int unused = 26;        // nothing plays here
inline constexpr int areOrIsA = 27;      // "are" / "is a"
inline constexpr int tom2Third = 28;     // a whack hit to 3
inline constexpr int click = 29;         // screen buttons and switches; applause
inline constexpr int alternateA = 30;    // cursor moves and balloon pops take 30 and 31 in turn
inline constexpr int alternateB = 31;
inline constexpr int reserved = 31;
}  // namespace ch

struct ChannelUse {
  int channel;
  const char* sounds;
  const char* played;
};

// Every channel's uses, for whoever needs to know what may cut what off.
inline constexpr std::array<ChannelUse, 31> reservedChannelMap{{
    {1, "zintaraGuitar", "from start, for ever; its volume follows the music switch and the games"},
    {2, "zintaraDrums", "500 - S after a choice question begins, with music on; stopped at the last right pick"},
    {3, "zintaraBass", "with the drums; cut 500 ms after the deal"},
    {4, "zintaraTimer", "1800 - S after the whack game's intro begins, with music on"},
    {5, "youTouched / youPicked", "600 - S into the whack game's close"},
    {6, "colors / shapes", "at once on a category choice"},
    {7, "tom2", "a right pick that brings the count to 2; a whack hit that brings it to 1"},
    {8, "click; goodJob", "the start-up windows' and the gate's clicks; \"Good job!\" 900 - S into its step"},
    {9, "correctColors / correctShapes", "1000 - S into the tally's second step"},
    {10, "thingsCanYouSee / canYouSee / shapesCanYouSee; xyloUp / bwip", "the question's end; the gate's answer"},
    {11, "the count's number", "1000 - S into the tally"},
    {12, "the code word, second take", "1000 - S into the question's second step"},
    {13, "whatOther", "1000 - S into the question's first step"},
    {14, "ifYouZintara", "930 - S into the sentence's third step"},
    {15, "the code word", "500 - S into the sentence's second step"},
    {16, "is / isAn", "500 - S into the sentence's first step"},
    {17, "crash", "at once at a question's last right pick"},
    {18, "whatDoYouWantToPlay", "700 - S after play, and when a game is left"},
    {19, "colorsOrShapes", "900 - S into the select screen's second step"},
    {20, "the item word", "500 - S after the question's opener"},
    {21, "the whack target's code word", "900 - S at the first target, 500 - S at each later one"},
    {22, "touchAsMany / pickAsMany", "1600 - S into the whack intro; at once at the first check"},
    {23, "whenISay / whenISayAShape", "300 - S into the whack intro"},
    {24, "tom1", "a right pick that brings the count to 1; a whack hit that brings it to 2"},
    {25, "this / these / sillySnake / wennaMonster; bwip", "500 - S after a question starts; a wrong pick"},
    {26, "nothing", "-"},
    {27, "are / isA", "500 - S into the sentence's first step"},
    {28, "tom2", "a whack hit that brings the count to 3"},
    {29, "click; applause", "screen buttons and switches; applause at the tally"},
    {30, "shake; pop1-3", "cursor moves and balloon pops, in turn with 31"},
    {31, "shake; pop1-3", "cursor moves and balloon pops, in turn with 30"},
}};

}  // namespace zintara
