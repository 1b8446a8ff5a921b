/*
 * Builds the parts of a running game around one scheduler and drives them by its time. advanceTo
 * hands over network answers and then lets the scheduler run what is due. Among that is runFrame,
 * which updates transitions and audio, calls the frame listeners and books the next frame. The
 * trace takes its timestamps from the same scheduler, while the wall clock is either a configured
 * epoch plus engine time or the system's own.
 */
#include "engine/engine.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "engine/log.hpp"

namespace engine {

std::filesystem::path defaultDocumentsDir() {
  // A variable that is set but empty counts as unset, here and for HOME. With neither, the
  // system's temporary folder is used.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "quorvel" / "zintara";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "quorvel" / "zintara";
  return std::filesystem::temp_directory_path() / "zintara";
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), transitions_(sched_, &trace_) {
  if (config_.documentsDir.empty()) config_.documentsDir = defaultDocumentsDir();
  sched_.setErrorHandler([](const char* what) { log::error(std::string("a callback failed: ") + what); });
  trace_.setClock([this] { return sched_.now(); });
  trace_.setCapture(config_.captureTrace);
  trace_.setAnimations(config_.traceAnimations);
  sched_.setTrace(&trace_);
  // The trace gets its clock and settings before its file is opened.
  if (!config_.tracePath.empty()) trace_.openFile(config_.tracePath);
  system_ = detectSystemInfo(config_.system);
  // Display, Audio, Native and Network are all built from *files_, so this has to come first.
  // Input needs the display in the same way.
  files_ = std::make_unique<Files>(config_.resourceDir, config_.documentsDir);
  files_->onWritten = [this](const std::string& name) { trace_.emit("save", {{"file", name}}); };
  // A run killed during a save or a download leaves its temporary file behind; nothing else
  // would ever remove it.
  files_->removeStaleTemporaries();
  display_ = std::make_unique<Display>(*files_, config_.screenWidth, config_.screenHeight);
  display_->loadFontMap();
  input_ = std::make_unique<Input>(*display_, sched_);
  audio_ = std::make_unique<Audio>(sched_, *files_, trace_);
  native_ = std::make_unique<Native>(sched_, *files_, trace_);
  net_ = std::make_unique<Network>(*files_, trace_);
  // Books the first frame; from then on each frame books the one after it.
  scheduleFrame();
}

Engine::~Engine() {
  // Network workers first: their answers would reach a half-destroyed engine.
  net_.reset();
}

std::int64_t Engine::wallClockSeconds() const {
  if (config_.epoch) {
    // Engine time is in microseconds and the division drops the part second: an epoch of 100 at
    // 2500000 microseconds gives 102.
    std::int64_t s = 0;
    // The command line keeps the epoch in range; a configuration made in code saturates.
    if (__builtin_add_overflow(*config_.epoch, sched_.now() / 1'000'000, &s))
      return *config_.epoch < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return s;
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t Engine::wallClockMicros() const {
  if (config_.epoch) return *config_.epoch * 1'000'000 + sched_.now();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool Engine::addFrameListener(std::string name, FrameListener fn) {
  // One failing listener must not stop the frames.
  return frameListeners_.add(std::move(name), [fn = std::move(fn)](FrameEvent& e) {
    try {
      fn(e);
    } catch (const std::exception& ex) {
      log::error(std::string("a frame listener failed: ") + ex.what());
    }
    return false;
  });
}

void Engine::scheduleFrame() {
  // The time comes from the frame's number, not from when the last frame ran, so a late frame does
  // not push back the ones after it.
  sched_.at(frameTime(frames_), [this] { runFrame(); });
}

void Engine::runFrame() {
  FrameEvent e{sched_.now(), frames_};
  transitions_.update(e.time);
  audio_->update(e.time);
  // Listeners run after transitions and audio have been brought to this frame's time.
  frameListeners_.dispatch(e);
  // The count must go up before scheduleFrame reads it, or the same frame would be booked again.
  ++frames_;
  scheduleFrame();
}

void Engine::advanceTo(Micros t) {
  net_->deliver();
  sched_.advanceTo(t);
}

}  // namespace engine
