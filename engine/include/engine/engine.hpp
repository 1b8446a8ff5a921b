#pragma once
// The engine: one event thread, one clock, and every service the app reaches the platform
// through. A driver (the real-time window or the headless runner) moves its clock on.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio.hpp"
#include "engine/files.hpp"
#include "engine/input.hpp"
#include "engine/native.hpp"
#include "engine/net.hpp"
#include "engine/scheduler.hpp"
#include "engine/stage.hpp"
#include "engine/system.hpp"
#include "engine/trace.hpp"
#include "engine/transition.hpp"

namespace engine {

struct EngineConfig {
  std::filesystem::path resourceDir = "resources";
  std::filesystem::path documentsDir;  // empty: the user's data folder
  int screenWidth = 1024, screenHeight = 768;
  // The wall clock: when set, epoch + engine time (repeatable runs); else the real clock.
  std::optional<std::int64_t> epoch;
  SystemOverrides system;
  std::filesystem::path tracePath;  // empty: no trace file
  bool captureTrace = false;        // keep trace events in memory (tests)
  bool traceAnimations = false;     // also trace started transitions and labelled timers
};

struct FrameEvent {
  Micros time = 0;
  std::int64_t frame = 0;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineConfig& config() const { return config_; }
  Scheduler& timers() { return sched_; }
  Display& display() { return *display_; }
  Transitions& transitions() { return transitions_; }
  Input& input() { return *input_; }
  Audio& audio() { return *audio_; }
  Files& files() { return *files_; }
  Network& net() { return *net_; }
  Native& native() { return *native_; }
  Trace& trace() { return trace_; }
  const SystemInfo& system() const { return system_; }

  Micros now() const { return sched_.now(); }
  // Milliseconds since the app started.
  double getTimer() const { return microsToMs(sched_.now()); }
  // Whole seconds of the wall clock.
  std::int64_t wallClockSeconds() const;
  // The wall clock in microseconds since 1970 (epoch + engine time when an epoch is set).
  std::int64_t wallClockMicros() const;

  // Per-frame listeners (60 frames a second of engine time), by name.
  using FrameListener = std::function<void(const FrameEvent&)>;
  bool addFrameListener(std::string name, FrameListener fn);
  bool removeFrameListener(std::string_view name) { return frameListeners_.remove(name); }
  bool hasFrameListener(std::string_view name) const { return frameListeners_.has(name); }
  std::int64_t frameCount() const { return frames_; }

  // Delivers finished network answers, then runs everything due up to t.
  void advanceTo(Micros t);
  void advanceBy(double ms) { advanceTo(now() + msToMicros(ms)); }
  // Network answers only.
  std::size_t deliverNetwork() { return net_->deliver(); }

  void setScreenSize(int w, int h) { display_->setScreenSize(w, h); }

 private:
  void scheduleFrame();
  void runFrame();

  EngineConfig config_;
  Scheduler sched_;
  Trace trace_;
  SystemInfo system_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<Display> display_;
  Transitions transitions_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Native> native_;
  std::unique_ptr<Network> net_;
  NamedListeners<FrameEvent> frameListeners_;
  std::int64_t frames_ = 0;
};

// The user's data folder for the game (created when missing).
std::filesystem::path defaultDocumentsDir();

// An engine with the platform's own services (fonts, video decoding) plugged in.
std::unique_ptr<Engine> makeEngine(EngineConfig config);

}  // namespace engine
