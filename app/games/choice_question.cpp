// A choice question: the large picture and the sentence word by word, each word spoken as it
// fades in, then the question, then the six cards. Timed by its own transitions and timers
// only; it never waits for a recording.

#include "games/channels.hpp"
#include "games/prompt_lines.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Easing;

namespace {

// The verb after the opener: by the opener in the colours category, by the code in shapes.
std::string verbFor(const ItemText& t, int gameCategory) {
  // Only the colour category looks at the opener; Silly and Wenna belong to shape rows, whose verb
  // goes by the code.
  if (gameCategory == 1) return t.thisOrThese == "These" ? "are" : "is";
  // Codes 15 and 20 are the oval and octagon rows, whose names begin with a vowel.
  return t.color == 15 || t.color == 20 ? "is an" : "is a";
}

}  // namespace

// Starts a chain in which each step launches the next from a timer or a finished fade. By the set
// durations the cards are dealt 6730 ms after this call: 500 to startGameTimer, 3330 for the
// sentence and 2900 for the question.
void App::startGame() {
  clearButtonChoices();
  const auto& seq = *g.itemSequence;
  if (seq.empty() || g.categoryNumber <= 0) {
    print("startGame: no category has been chosen");
    return;
  }
  g.nextItem += 1;
  // The position counts from 1 and wraps: with 40 items, 41 becomes 1 and the same order starts
  // over.
  if (g.nextItem > g.categoryNumber || g.nextItem > static_cast<int>(seq.size())) g.nextItem = 1;
  g.itemChoice = seq[static_cast<std::size_t>(g.nextItem - 1)];
  e.trace().emit("ask", {{"item", g.itemChoice}});
  e.timers().after(500, [this] { startGameTimer(); }, "startGameTimer");
  // The whack game has its own spoken intro, cued in startGameTimer, so the opener is left out.
  if (g.gameType == "whack") return;
  const std::string& opener = items.text(g.itemChoice).thisOrThese;
  const engine::SoundHandle sound = opener == "These"   ? g.theseSound
                                    : opener == "Silly" ? g.sillySound
                                    : opener == "Wenna" ? g.wennaSound
                                                        : g.thisSound;
  // Uses the same 500 ms as the timer above, so the word is heard as its text begins to fade in.
  // Later steps pair cue and fade in this way too; change both together.
  cueSound(500, sound, ch::opener);
}

void App::startGameTimer() {
  const ItemText& t = items.text(g.itemChoice);
  g.correctAnswers = {t.p1, t.p2, t.p3};
  // Fills the list of wrong items that getPossibleAnswers draws from at the deal, so it has to run
  // in this step or earlier.
  updateIncorrectAnswers();
  adjustText();
  g.correctCount = 0;
  if (g.gameType == "whack") {
    e.timers().after(300, [this] { startWhackGame(); }, "startWhackGame");
    cueSound(300, g.gameCategory == 1 ? g.whenISaySound : g.whenISayAShapeSound, ch::whenISay);
    return;
  }
  show(g.largeCards, 0, g.itemChoice);
  if (g.largeImage)
    e.transitions().to(g.largeImage, {.time = 900, .easing = Easing::outExpo, .y = g.largeImageHome});
  g.line1->setText(t.thisOrThese);
  if (g.cursor) g.cursor->toFront();
  e.transitions().to(g.line1, {.time = 500, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] {
                                 introAnimation1();
                               }});
  e.timers().after(500 - g.soundDelay, [this] {
    // Read when the timer fires, so switching music off during the wait still counts.
    if (!savedBool("enableMusic")) return;
    playReservedChannel(g.zintaraDrumsSound, ch::drums, -1);
    playReservedChannel(g.zintaraBassSound, ch::bass, 0);
  }, "gameMusic");
  cueSound(500, itemSound(g.itemChoice), ch::itemWord);
}

// Does one of two jobs, depending on the target: g.cards puts a picture on the given card, and
// anything else replaces the large picture and ignores the card number. An item outside 1 to 80
// changes nothing.
void App::show(const std::shared_ptr<engine::Group>& target, int cardNumber, int item) {
  if (item < 1 || item > kItemCount) return;
  if (target == g.cards) {
    if (cardNumber < 1 || cardNumber > 6) return;
    AnswerCard& c = card(cardNumber);
    const auto& picture =
        g.choiceCardItems.size() >= static_cast<std::size_t>(item) ? g.choiceCardItems[item - 1].image : nullptr;
    if (picture) {
      c.group->insert(picture);
      picture->alpha = 1;
    }
    c.group->rotation = 0;
    c.currentlyShowing = item;
    const ItemText& asked = items.text(g.itemChoice);
    // Judged against the whole group, not against what was dealt, so it holds at each level: with
    // item 3 asked, 2, 1 and 4 are right.
    c.correct = item == asked.p1 || item == asked.p2 || item == asked.p3;
    return;
  }
  if (g.largeImage) g.largeImage->removeSelf();
  const ColorLargeItem& row = items.large(item);
  g.largeImage = e.display().newImageRect(nullptr, "Images/" + row.image, row.width / row.scaler, row.height / row.scaler);
  g.largeImageHome = row.y;
  if (g.largeImage) {
    g.largeImage->x = row.x;
    g.largeImage->y = -200;
  }
}

void App::introAnimation1() {
  // Comes first because the fill colour below reads g.rgb, whose 0 to 255 parts are divided down
  // to 0 to 1.
  updateCurrentColorRGB();
  startColorMorph(4, 1);
  const ItemText& t = items.text(g.itemChoice);
  g.line2->setFillColor(g.rgb[0] / 255.0, g.rgb[1] / 255.0, g.rgb[2] / 255.0);
  g.line2->setText(t.description);
  // Longer words get smaller type: CRAYON with 6 letters takes 66, PUMPKIN with 7 takes 64, and
  // the three words named below take 56.
  double size = t.description.size() > 6 ? 64 : 66;
  if (t.description == "ELEPHANT" || t.description == "XYLOPHONE" || t.description == "BACKPACK") size = 56;
  g.line2->setSize(size);
  e.transitions().to(g.line2, {.time = 500, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] {
                                 introAnimation2();
                               }});
  const std::string verb = verbFor(t, g.gameCategory);
  const bool onSixteen = verb == "is" || verb == "is an";
  const engine::SoundHandle sound = verb == "is"      ? g.isSound
                                    : verb == "are"   ? g.areSound
                                    : verb == "is an" ? g.isAnSound
                                                      : g.isASound;
  cueSound(500, sound, onSixteen ? ch::isOrIsAn : ch::areOrIsA);
}

void App::introAnimation2() {
  const ItemText& t = items.text(g.itemChoice);
  g.line3->setText(verbFor(t, g.gameCategory));
  e.transitions().to(g.line3, {.time = 500, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] {
                                 introAnimation3();
                               }});
  cueSound(500, colorSound(codeOf(g.itemChoice)), ch::sentenceCode);
}

void App::introAnimation3() {
  const ItemText& t = items.text(g.itemChoice);
  updateColorText(*g.line4, t.colorX, t.colorY, false);
  e.transitions().to(g.line4, {.time = 500, .easing = Easing::outExpo, .alpha = 1});
  // Waits 430 ms beyond the 500 ms fade, so the code word stands fully visible before the closing
  // phrase begins.
  e.timers().after(930, [this] { introAnimation4(); }, "introAnimation4");
  cueSound(930, g.ifYouZintaraSound, ch::tagline);
}

void App::introAnimation4() {
  updateText("if you zintara!");
  e.transitions().to(g.line5, {.time = 900, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] {
                                 questionAnimation1();
                               }});
}

// Three clean-ups overlap, and only line5 carries the chain on. line4 is gone and the text moved
// at 500 ms, the large picture is reset at 900, and questionAnimation2 starts at 1000, after both.
void App::questionAnimation1() {
  auto& tr = e.transitions();
  tr.to(g.line5, {.time = 1000, .easing = Easing::outExpo, .alpha = 0, .onComplete = [this] { questionAnimation2(); }});
  cueSound(1000, g.whatOtherSound, ch::whatOther);
  tr.to(g.line4, {.time = 500, .easing = Easing::outExpo, .alpha = 0, .onComplete = [this] { moveTextToCenter(); }});
  for (auto* line : {&g.line3, &g.line2, &g.line1}) tr.to(*line, {.time = 500, .easing = Easing::outExpo, .alpha = 0});
  if (g.largeImage)
    tr.to(g.largeImage, {.time = 900, .easing = Easing::outExpo, .alpha = 0, .onComplete = [this] { resetPosition(); }});
}

void App::questionAnimation2() {
  clearLargeItemImages();
  updateText("What other");
  e.transitions().to(g.line6, {.time = 1000, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] {
                                 questionAnimation3();
                               }});
  cueSound(1000, colorAltSound(codeOf(g.itemChoice)), ch::questionCode);
}

void App::questionAnimation3() {
  const int code = items.text(g.itemChoice).color;
  updateColorText(*g.line4, g.center, kContentHeight / 2.425, true);
  // The fade sets when the spoken ending begins, as the cue below takes the same value: 780 ms for
  // code 18 and the endings with "shapes", otherwise 920.
  const bool shortFade = endsWithShapes(code) || code == 18;
  const double fade = shortFade ? 780 : 920;
  const engine::SoundHandle ending = code <= 10 ? g.thingsCanYouSeeSound
                                     : endsWithShapes(code) ? g.shapesCanYouSeeSound
                                                            : g.canYouSeeSound;
  e.transitions().to(g.line4, {.time = fade, .easing = Easing::outExpo, .alpha = 1, .onComplete = [this] {
                                 questionAnimation4();
                               }});
  cueSound(fade, ending, ch::questionEnd);
  // Starts the underline alongside the fade of line4. The deal hangs on the underline's 900 ms, so
  // it does not wait for the text of questionAnimation4, which ends its own branch.
  e.timers().after(0, [this] { questionAnimation5(); }, "questionAnimation5");
}

void App::questionAnimation4() {
  updateText(g.gameCategory == 1 ? "things can you see?" : "can you see?");
  e.transitions().to(g.line8, {.time = 900, .easing = Easing::outExpo, .alpha = 1});
}

void App::questionAnimation5() {
  e.transitions().to(g.underlineGroup, {.time = 900, .easing = Easing::outExpo, .y = g.underlinePositionMid, .alpha = 1,
                                        .onComplete = [this] { questionAnimation6(); }});
}

void App::questionAnimation6() {
  // Must precede the loop, which shows what it deals. It runs this late so that its starting count
  // replaces the 0 from startGameTimer.
  getPossibleAnswers();
  for (int k = 1; k <= 6 && k <= static_cast<int>(g.possibleAnswers.size()); ++k)
    show(g.cards, k, g.possibleAnswers[static_cast<std::size_t>(k - 1)]);
  e.trace().emit("deal", {{"items", g.possibleAnswers}});
  for (int k = 1; k <= 6; ++k) {
    AnswerCard& c = card(k);
    c.group->y = kContentHeight / 1.2;
    e.transitions().to(c.group, {.time = 900, .easing = Easing::outExpo, .x = g.cardHome[k - 1], .alpha = 1});
  }
  // The handle is kept in shared state so that other code can reach the running hint timer; the
  // wait counts from the deal.
  g.hintTimer = e.timers().after(g.hintWaitTime, [this] { startHint(); }, "hintTimer");
  g.currentState = "choiceGame";
  const bool desktop = g.G_platformName == "Mac OS X" || g.G_platformName == "Win";
  if (isTVMode()) {
    if (g.cursor) {
      g.cursor->toFront();
      g.currentCursorSelect = std::to_string(1);
      if (!g.G_isMouseMode) {
        // Points at the first card, 30 right of and 30 below its centre (320 + 30 = 350). In mouse
        // mode the cursor stays where it is.
        setCursorX(g.cardHome[0] + 30, true);
        setCursorY(350, true);
      }
      e.transitions().cancel(g.cursorTrans);
      if (!g.G_isMouseMode) {
        g.cursor->alpha = 0;
        // The delay of 900 matches the cards' slide, so the cursor appears once they are at rest.
        g.cursorTrans = e.transitions().to(g.cursor, {.time = 700, .delay = 900, .easing = Easing::outExpo, .alpha = 1});
      }
    }
    if (desktop && g.backButton) e.transitions().to(g.backButton, {.time = 1100, .easing = Easing::outExpo, .alpha = 1});
  } else if (g.backButton) {
    e.transitions().to(g.backButton, {.time = 1100, .easing = Easing::outExpo, .alpha = 1});
  }
  // Cards accept picks before the 900 ms slide is over; by then outExpo has covered about 98
  // percent of the way.
  e.timers().after(500, [this] { makeButtonsActive(); }, "makeButtonsActive");
  e.timers().after(500, [this] { fadeBass(); }, "fadeBass");
}

}  // namespace zintara
