/*
 * Passes alerts, links, cursor state and videos to hooks that the host may set. Alerts, links and
 * the cursor state are recorded even without a hook, while a video without an opener reports an
 * error. An alert stays in the pending list until it is answered, and its callback then runs once.
 * A VideoView measures playback by the scheduler's clock, and its timers hold weak references so
 * that they do not keep it alive.
 */
#include "engine/native.hpp"

#include <algorithm>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"

namespace engine {

std::uint64_t Native::showAlert(const std::string& title, const std::string& message,
                                const std::vector<std::string>& buttons, std::function<void(int)> onAnswer) {
  Alert a{nextAlert_++, title, message, buttons, std::move(onAnswer)};
  trace_.emit("alert", {{"title", title}, {"message", message}, {"buttons", buttons}});
  alerts_.push_back(a);
  if (alertPresenter) {
    // Shown after the current callback, so an answer never arrives inside showAlert.
    const std::uint64_t id = a.id;
    // Only the id is captured and looked up again, so an alert answered before this runs is not
    // presented.
    sched_.after(0, [this, id] {
      auto it = std::find_if(alerts_.begin(), alerts_.end(), [&](const Alert& x) { return x.id == id; });
      if (it != alerts_.end()) alertPresenter(*it);
    });
  }
  return a.id;
}

bool Native::answerAlert(std::uint64_t id, int buttonIndex) {
  auto it = std::find_if(alerts_.begin(), alerts_.end(), [&](const Alert& x) { return x.id == id; });
  if (it == alerts_.end()) return false;
  // The alert leaves the list before its callback runs. A callback that answers the same id again
  // gets false, and one that shows a new alert cannot disturb the iterator.
  Alert a = std::move(*it);
  alerts_.erase(it);
  // Buttons count from 1 and 0 means none was chosen. With two buttons 0, 1 and 2 pass, while -1
  // and 3 become 0, the value that cancelAlert sends.
  if (buttonIndex < 0 || buttonIndex > static_cast<int>(a.buttons.size())) buttonIndex = 0;
  if (a.onAnswer) a.onAnswer(buttonIndex);
  return true;
}

bool Native::answerAlert(int buttonIndex) {
  if (alerts_.empty()) return false;
  // Without an id the newest pending alert is answered.
  return answerAlert(alerts_.back().id, buttonIndex);
}

void Native::cancelAlert(std::uint64_t id) { answerAlert(id, 0); }

bool Native::isAcceptableUrl(const std::string& url, const std::set<std::string>& extraSchemes) {
  if (url.empty() || url.size() > 2048) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = url.substr(0, colon);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "http" || scheme == "https") return url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
  return extraSchemes.count(scheme) > 0;
}

bool Native::openURL(const std::string& url) {
  if (!isAcceptableUrl(url, schemes_)) {
    log::warn("refused to open a link that is not http(s) or not well formed: " + url.substr(0, 200));
    return false;
  }
  // Traced and recorded before the opener is tried, so a link that the system fails to open
  // appears there too. Without an opener the call succeeds.
  trace_.emit("url", {{"url", url}});
  opened_.push_back(url);
  if (urlOpener && !urlOpener(url)) {
    log::warn("the system could not open " + url);
    return false;
  }
  return true;
}

void Native::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
  if (cursorPresenter) cursorPresenter(visible);
}

std::shared_ptr<VideoView> Native::newVideo(double x, double y, double w, double h) {
  std::shared_ptr<VideoView> v(new VideoView(*this));
  v->x = x;
  v->y = y;
  v->width = w;
  v->height = h;
  // The list holds weak references, so the caller's pointer decides how long a view lives; expired
  // entries are swept out whenever a new view is made.
  std::erase_if(videos_, [](const std::weak_ptr<VideoView>& p) { return p.expired(); });
  videos_.push_back(v);
  return v;
}

std::vector<std::shared_ptr<VideoView>> Native::videos() const {
  std::vector<std::shared_ptr<VideoView>> out;
  for (const auto& w : videos_)
    if (auto v = w.lock(); v && !v->isRemoved()) out.push_back(v);
  return out;
}

// ---- VideoView ----

void VideoView::emit(VideoEvent e) {
  if (removed_) return;
  // Keeps the view alive if a listener drops the last reference to it. The loop runs over a copy
  // of the listeners, since a listener may change the list, and stops once the view has been
  // removed.
  auto keep = shared_from_this();
  auto ls = listeners_;
  for (auto& fn : ls) {
    if (removed_) break;
    if (fn) fn(e);
  }
}

void VideoView::load(const std::string& path, BaseDir base) {
  if (removed_) return;
  path_ = path;
  source_.reset();
  playing_ = false;
  offset_ = 0;
  // Otherwise the end timer of the previous video could end the new one.
  native_.sched_.cancel(endTimer_);
  std::string error;
  auto full = native_.files_.pathFor(path, base);
  std::error_code ec;
  if (!full || !std::filesystem::is_regular_file(*full, ec)) {
    error = "The video file could not be found: " + path;
  } else if (!native_.videoOpener) {
    error = "Video is not available";
  } else {
    source_ = native_.videoOpener(full->string(), error);
    if (!source_ && error.empty()) error = "The video could not be opened: " + path;
  }
  std::weak_ptr<VideoView> self = weak_from_this();
  if (!error.empty()) log::warn(error);
  // Deferred even on failure, so listeners added right after load still hear the result.
  native_.sched_.after(0, [self, error] {
    if (auto v = self.lock()) v->emit(error.empty() ? VideoEvent{"ready", ""} : VideoEvent{"error", error});
  });
}

Micros VideoView::duration() const { return source_ ? source_->duration() : 0; }

Micros VideoView::position() const {
  if (!playing_) return offset_;
  // An offset of 2 s and a start 3 s ago give 5 s, capped at the duration.
  return std::min(duration(), offset_ + (native_.sched_.now() - playStart_));
}

void VideoView::play() {
  if (removed_ || !source_ || playing_) return;
  // Playing again after the end starts from the beginning.
  if (offset_ >= duration()) offset_ = 0;
  playing_ = true;
  playStart_ = native_.sched_.now();
  std::weak_ptr<VideoView> self = weak_from_this();
  // The end is timed here and not reported by the source: from an offset of 4 s in a 10 s video
  // the timer is due in 6 s.
  endTimer_ = native_.sched_.at(playStart_ + (duration() - offset_), [self] {
    auto v = self.lock();
    if (!v || v->removed_) return;
    v->offset_ = v->duration();
    v->playing_ = false;
    v->emit(VideoEvent{"ended", ""});
  });
}

void VideoView::pause() {
  if (!playing_) return;
  // Must be read while playing_ is still true, because position() afterwards returns the old
  // offset.
  offset_ = position();
  playing_ = false;
  native_.sched_.cancel(endTimer_);
}

void VideoView::seek(double ms) {
  const bool was = playing_;
  // Cancels the end timer that was set for the old position; play() below sets one that fits the
  // new offset.
  pause();
  offset_ = std::clamp<Micros>(msToMicros(ms), 0, duration());
  if (was) play();
}

void VideoView::removeSelf() {
  if (removed_) return;
  // Comes before the source is released, since pause() needs its duration to work out the
  // position.
  pause();
  removed_ = true;
  listeners_.clear();
  source_.reset();
}

}  // namespace engine
