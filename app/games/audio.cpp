// Every sound plays on one of the reserved channels through these functions.

#include "games/channels.hpp"
#include "start/app.hpp"

namespace zintara {

// The null check comes first because a sound not yet loaded is null too: without it an empty
// handle would equal an unloaded zintaraTimerSound and count as music.
bool App::isMusicPart(engine::SoundHandle s) const {
  return s && (s == g.zintaraDrumsSound || s == g.zintaraBassSound || s == g.zintaraTimerSound);
}

// Whatever plays on the channel is stopped before the new sound starts. An empty handle returns
// before that, so a missing recording leaves the current sound running. With enableSounds off, the
// drums, bass and timer still play and everything else is dropped here.
void App::playReservedChannel(engine::SoundHandle sound, int channel, int loops) {
  if (!sound) return;
  if (!savedBool("enableSounds") && !isMusicPart(sound)) return;
  engine::Audio& a = e.audio();
  if (a.isChannelPlaying(channel)) a.stop(channel);
  a.setVolume(1, channel);  // undoes an earlier fade
  a.play(sound, channel, loops);
}

// Hands out the current channel and moves the counter on, wrapping to alternateA after alternateB.
// Since playReservedChannel cuts off what its channel plays, taking turns lets one sound ring out
// while the next begins. The counter must start between the two.
int App::takeAlternateChannel(int& counter) {
  const int channel = counter;
  counter = counter + 1 > ch::alternateB ? ch::alternateA : counter + 1;
  return channel;
}

// The stop is set 1 ms after the fade's end so that it does not cut the fade short: fadeBass fades
// for 140 ms and stops its channel at 141.
void App::fadeReservedChannel(int channel, double ms) {
  e.audio().fade(channel, 0, ms);
  // The stop falls on whatever plays there by then.
  e.audio().stopWithDelay(ms + 1, channel);
}

void App::fadeBass() { fadeReservedChannel(ch::bass, 140); }

// The timer keeps its own listener and a copy of params, so the caller's variables may be gone
// when it fires. No handle is returned to cancel it with.
void App::soundPerformWithDelay(double delay, std::function<void(const SoundTimerParams&)> listener,
                                SoundTimerParams params, int iterations) {
  e.timers().every(delay, iterations, [listener = std::move(listener), params] {
    if (listener) listener(params);
  });
}

// The sound setting is read when the timer fires, not when the cue is made, so switching sounds
// off also silences cues still waiting.
void App::playSoundTimer(const SoundTimerParams& p) { playReservedChannel(p.sound, p.reservedChannel, p.loopNumber); }

// Fires g.soundDelay early: a step of 500 with a delay of 100 would fire at 400. A step shorter
// than the delay would give the timer a negative time.
void App::cueSound(double stepMs, engine::SoundHandle sound, int channel) {
  soundPerformWithDelay(stepMs - g.soundDelay, [this](const SoundTimerParams& p) { playSoundTimer(p); },
                        SoundTimerParams{sound, channel, 0});
}

void App::stopButtonSound() { e.audio().stopEventSound(); }

void App::playSystemClick() {
  if (!savedBool("enableSounds")) return;
  e.audio().playEventSound(g.clickSound, [this] { stopButtonSound(); });
}

// Needs the item words in place, because the item sounds are named after them. The lists are
// cleared before filling, so a second call replaces the entries instead of adding to them.
void App::loadChoiceGameSounds() {
  engine::Audio& a = e.audio();
  g.zintaraDrumsSound = a.loadSound("Audio/zintaraDrums.mp3");
  g.zintaraBassSound = a.loadSound("Audio/zintaraBass.mp3");
  g.thisSound = a.loadSound("Audio/this.mp3");
  g.theseSound = a.loadSound("Audio/these.mp3");
  g.wennaSound = a.loadSound("Audio/wennaMonster.mp3");
  g.sillySound = a.loadSound("Audio/sillySnake.mp3");
  g.isSound = a.loadSound("Audio/is.mp3");
  g.isASound = a.loadSound("Audio/isA.mp3");
  g.isAnSound = a.loadSound("Audio/isAn.mp3");
  g.areSound = a.loadSound("Audio/are.mp3");
  g.ifYouZintaraSound = a.loadSound("Audio/ifYouZintara.mp3");
  g.whatOtherSound = a.loadSound("Audio/whatOther.mp3");
  g.thingsCanYouSeeSound = a.loadSound("Audio/thingsCanYouSee.mp3");
  g.shapesCanYouSeeSound = a.loadSound("Audio/shapesCanYouSee.mp3");
  g.canYouSeeSound = a.loadSound("Audio/canYouSee.mp3");
  g.bwipSound = a.loadSound("Audio/bwip.mp3");
  g.tom1Sound = a.loadSound("Audio/tom1.mp3");
  g.tom2Sound = a.loadSound("Audio/tom2.mp3");
  g.crashSound = a.loadSound("Audio/crash.mp3");
  g.shakeSound = a.loadSound("Audio/shake.mp3");
  g.correctGateSound = a.loadSound("Audio/xyloUp.mp3");
  g.wrongGateSound = a.loadSound("Audio/bwip.mp3");  // a sound of its own from the same file

  // The code words: the sentence take and the question take (pink and star trade places).
  static const char* const kCodeWords[20] = {"pink",   "blue",   "orange",   "green",     "purple",
                                             "red",    "yellow", "brown",    "black",     "gray",
                                             "square", "circle", "triangle", "rectangle", "oval",
                                             "star",   "heart",  "diamond",  "pentagon",  "octagon"};
  g.colorSounds.clear();
  g.colorAltSounds.clear();
  for (int code = 1; code <= 20; ++code) {
    const std::string w = kCodeWords[code - 1];
    // Code 2 gives blue.mp3 for the sentence and blue2.mp3 for the question; code 1 gives
    // pink2.mp3 and then pink.mp3, and code 16 does the same with star.
    const bool swapped = code == 1 || code == 16;
    g.colorSounds.push_back(a.loadSound("Audio/" + w + (swapped ? "2" : "") + ".mp3"));
    g.colorAltSounds.push_back(a.loadSound("Audio/" + w + (swapped ? "" : "2") + ".mp3"));
  }
  // One sound of its own for each item, by its word.
  g.itemSounds.clear();
  for (int n = 1; n <= kItemCount; ++n) {
    std::string word = items.text(n).description;
    for (auto& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Pushed in item order, so item n sits at index n - 1, as itemSound expects. BUS loads bus.mp3
    // twice, for items 25 and 56.
    g.itemSounds.push_back(a.loadSound("Audio/" + word + ".mp3"));
  }
}

void App::loadWhackGameSounds() {
  engine::Audio& a = e.audio();
  const bool remote = isTVMode();
  g.zintaraTimerSound = a.loadSound("Audio/zintaraTimer.mp3");
  g.whenISaySound = a.loadSound("Audio/whenISay.mp3");
  g.whenISayAShapeSound = a.loadSound("Audio/whenISayAShape.mp3");
  g.touchAsManySound = a.loadSound(remote ? "Audio/pickAsMany.mp3" : "Audio/touchAsMany.mp3");
  g.youTouchedSound = a.loadSound(remote ? "Audio/youPicked.mp3" : "Audio/youTouched.mp3");
  g.correctColorsSound = a.loadSound("Audio/correctColors.mp3");
  g.correctShapesSound = a.loadSound("Audio/correctShapes.mp3");
  g.goodJobSound = a.loadSound("Audio/goodJob.mp3");
  g.applauseSound = a.loadSound("Audio/applause.mp3");
  g.popSounds = {a.loadSound("Audio/pop1.mp3"), a.loadSound("Audio/pop2.mp3"), a.loadSound("Audio/pop3.mp3")};
  // Spoken counts: 1 to 27, 29 and 30. There is no recording of 28, nor of anything above 30.
  static const char* const kNumbers[] = {
      "one",         "two",          "three",       "four",       "five",       "six",         "seven",
      "eight",       "nine",         "ten",         "eleven",     "twelve",     "thirteen",    "fourteen",
      "fifteen",     "sixteen",      "seventeen",   "eighteen",   "nineteen",   "twenty",      "twentyOne",
      "twentyTwo",   "twentyThree",  "twentyFour",  "twentyFive", "twentySix",  "twentySeven"};
  g.numberSounds.clear();
  // Keyed by the number itself, so the gap at 28 needs no filler: numberSound(28) returns an empty
  // handle, which playReservedChannel ignores.
  for (int n = 1; n <= 27; ++n) g.numberSounds[n] = a.loadSound(std::string("Audio/") + kNumbers[n - 1] + ".mp3");
  g.numberSounds[29] = a.loadSound("Audio/twentyNine.mp3");
  g.numberSounds[30] = a.loadSound("Audio/thirty.mp3");
}

// Item 0, the value resetChoiceValues leaves in itemChoice, falls outside the range and gives an
// empty handle.
engine::SoundHandle App::itemSound(int item) const {
  return item >= 1 && item <= static_cast<int>(g.itemSounds.size()) ? g.itemSounds[item - 1] : engine::SoundHandle{};
}

engine::SoundHandle App::colorSound(int code) const {
  return code >= 1 && code <= static_cast<int>(g.colorSounds.size()) ? g.colorSounds[code - 1] : engine::SoundHandle{};
}

engine::SoundHandle App::colorAltSound(int code) const {
  return code >= 1 && code <= static_cast<int>(g.colorAltSounds.size()) ? g.colorAltSounds[code - 1]
                                                                       : engine::SoundHandle{};
}

engine::SoundHandle App::numberSound(int n) const {
  auto it = g.numberSounds.find(n);
  return it == g.numberSounds.end() ? engine::SoundHandle{} : it->second;
}

}  // namespace zintara
