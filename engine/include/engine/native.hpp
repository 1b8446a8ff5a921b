#pragma once
// Native services: alerts with titled buttons, opening links outward, the system pointer,
// leaving the app, and video views drawn above the display list.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/display.hpp"  // BaseDir
#include "engine/scheduler.hpp"

namespace engine {

class Trace;
class Files;

struct Alert {
  std::uint64_t id = 0;
  std::string title, message;
  std::vector<std::string> buttons;
  std::function<void(int)> onAnswer;  // 1-based button index; 0 when cancelled
};

// Decoded video, read in engine time.
class VideoSource {
 public:
  virtual ~VideoSource() = default;
  virtual Micros duration() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Brings the picture to the frame shown at time t from the start; returns the RGBA pixels
  // (width x height x 4) or null. `serial` changes whenever the picture does.
  virtual const unsigned char* frameAt(Micros t, std::uint64_t& serial) = 0;
};

struct VideoEvent {
  std::string phase;  // "ready", "ended" or "error"
  std::string errorMessage;
};

class Native;

class VideoView : public std::enable_shared_from_this<VideoView> {
 public:
  using Listener = std::function<void(const VideoEvent&)>;

  double x = 0, y = 0, width = 0, height = 0;  // content units, centred
  bool isVisible = true;

  // Opens a file; "ready" or "error" follows after the current callback.
  void load(const std::string& path, BaseDir base = BaseDir::resource);
  // Plays from where it stands (from the start again once it has ended).
  void play();
  void pause();
  void seek(double ms);
  void addEventListener(Listener fn) { listeners_.push_back(std::move(fn)); }
  // Takes the view away; no further events.
  void removeSelf();

  bool isRemoved() const { return removed_; }
  bool isPlaying() const { return playing_; }
  bool isLoaded() const { return source_ != nullptr; }
  // Position in the clip now.
  Micros position() const;
  Micros duration() const;
  VideoSource* source() const { return source_.get(); }
  const std::string& path() const { return path_; }

 private:
  friend class Native;
  explicit VideoView(Native& n) : native_(n) {}
  void emit(VideoEvent e);
  Native& native_;
  std::unique_ptr<VideoSource> source_;
  std::vector<Listener> listeners_;
  std::string path_;
  bool playing_ = false, removed_ = false;
  Micros offset_ = 0;    // clip position at playStart_
  Micros playStart_ = 0;
  TimerHandle endTimer_;
};

class Native {
 public:
  using VideoOpener = std::function<std::unique_ptr<VideoSource>(const std::string& file, std::string& error)>;

  Native(Scheduler& s, Files& files, Trace& trace) : sched_(s), files_(files), trace_(trace) {}

  // Shows an alert; the answer comes through the callback (on the event thread).
  std::uint64_t showAlert(const std::string& title, const std::string& message,
                          const std::vector<std::string>& buttons, std::function<void(int)> onAnswer);
  // Closes an alert; its callback is called with 0.
  void cancelAlert(std::uint64_t id);
  // Answers the newest open alert (scripts and tests). False when none is open.
  bool answerAlert(int buttonIndex);
  bool answerAlert(std::uint64_t id, int buttonIndex);
  const std::vector<Alert>& openAlerts() const { return alerts_; }
  // Shows alerts for real (a window run); without it they wait for answerAlert.
  std::function<void(const Alert&)> alertPresenter;

  // Opens a link in the system's browser or store. Only http and https links, and links of
  // schemes the app allows, at most 2048 characters without spaces or control characters;
  // anything else is refused and logged. Returns whether it was opened.
  bool openURL(const std::string& url);
  void allowUrlScheme(const std::string& scheme) { schemes_.insert(scheme); }
  static bool isAcceptableUrl(const std::string& url, const std::set<std::string>& extraSchemes);
  // Opens links for real (a window run); without it they are only recorded.
  std::function<bool(const std::string&)> urlOpener;
  const std::vector<std::string>& openedUrls() const { return opened_; }

  void setCursorVisible(bool visible);
  bool cursorVisible() const { return cursorVisible_; }
  std::function<void(bool)> cursorPresenter;

  void requestExit() { exitRequested_ = true; }
  bool exitRequested() const { return exitRequested_; }

  // Video views: drawn above the display list in the order made.
  std::shared_ptr<VideoView> newVideo(double x, double y, double w, double h);
  std::vector<std::shared_ptr<VideoView>> videos() const;
  VideoOpener videoOpener;

 private:
  friend class VideoView;
  Scheduler& sched_;
  Files& files_;
  Trace& trace_;
  std::vector<Alert> alerts_;
  std::uint64_t nextAlert_ = 1;
  std::set<std::string> schemes_;
  std::vector<std::string> opened_;
  bool cursorVisible_ = true;
  bool exitRequested_ = false;
  std::vector<std::weak_ptr<VideoView>> videos_;
};

}  // namespace engine
