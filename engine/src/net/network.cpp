/*
 * Runs HTTP requests and downloads on worker threads and hands the answers to whichever thread
 * calls deliver(). A job goes from enqueue() into queue_, a worker takes it through perform(), and
 * it lands in done_, where deliver() picks it up and runs its callback. pending_ holds a job from
 * enqueue() until it is delivered or cancelled, and this is what inFlight() reports. One mutex
 * guards these containers and the stop flag; transfers and callbacks run outside it.
 */
#include "engine/net.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"

namespace engine {

// Held by shared_ptr, so a job that cancel() drops from pending_ stays alive while a worker still
// uses it. After queueing, one worker alone touches the transfer state; cancelled is atomic
// because other threads set it in mid-transfer.
struct Network::Job {
  std::uint64_t id = 0;
  std::string url;
  std::string fileName;  // empty: a plain request
  std::filesystem::path target, temp;
  Callback cb;
  RequestOptions opts;
  std::atomic<bool> cancelled{false};
  NetworkResponse result;
  // transfer state
  std::string body;
  // -1 means no file is open, and onData then collects the bytes in body.
  int fd = -1;
  std::size_t received = 0;
  // libcurl reports both refusals of onData as the same write error, so these flags keep the real
  // reason for perform().
  bool tooBig = false;
  bool writeFailed = false;
};

namespace {

// Runs once per process, however many Network objects there are, and before the constructor starts
// a thread that could use libcurl.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool httpUrl(const std::string& url) {
  auto lower = url.substr(0, 8);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

std::string urlEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Bytes must be unsigned here: a negative char would index outside hex. A space (0x20) gives
  // "%20", and the two UTF-8 bytes C3 A9 give "%C3%A9".
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

Network::Network(Files& files, Trace& trace, int workers) : files_(files), trace_(trace) {
  globalInit();
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { worker(); });
}

Network::~Network() {
  {
    std::lock_guard lock(m_);
    // Set under the lock, so that a worker cannot check the flag, miss the change and then sleep
    // through the notify.
    stopping_ = true;
    // Running transfers see this in onProgress and abort, which keeps the joins below short. Jobs
    // still queued are dropped without a callback.
    for (auto& [id, job] : pending_) job->cancelled = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

// An empty failure means the job may run. A refused job skips the workers and goes straight to
// done_, so its callback also comes from deliver() and not from inside the caller's request.
std::uint64_t Network::enqueue(std::shared_ptr<Job> job, std::string failure) {
  if (failure.empty() && !httpUrl(job->url)) failure = "only http and https addresses are fetched";
  if (!failure.empty()) log::warn("request refused: " + failure + " (" + job->url + ")");
  std::uint64_t id;
  {
    std::lock_guard lock(m_);
    id = job->id = nextId_++;
    pending_[id] = job;
    if (!failure.empty()) {
      job->result.isError = true;
      job->result.url = job->url;
      job->result.errorMessage = std::move(failure);
      job->result.response = job->fileName;
      done_.push_back(job);
    } else {
      queue_.push_back(job);
    }
  }
  cv_.notify_one();
  doneCv_.notify_all();
  return id;
}

std::uint64_t Network::request(const std::string& url, Callback cb, RequestOptions opts) {
  trace_.emit("request", {{"url", url}});
  auto job = std::make_shared<Job>();
  job->url = url;
  job->cb = std::move(cb);
  job->opts = opts;
  return enqueue(std::move(job));
}

std::uint64_t Network::download(const std::string& url, const std::string& fileName, Callback cb, RequestOptions opts) {
  trace_.emit("request", {{"url", url}});
  auto job = std::make_shared<Job>();
  job->url = url;
  job->fileName = fileName;
  job->cb = std::move(cb);
  job->opts = opts;
  auto target = files_.pathFor(fileName, BaseDir::documents);
  if (!target || !isPlainBaseName(fileName)) return enqueue(std::move(job), "not a plain file name: " + fileName);
  job->target = *target;
  // The temporary file sits in the target's own directory, so the final rename stays within one
  // file system and replaces the target in one step.
  job->temp = target->parent_path() / temporaryFileName(fileName, TemporaryKind::download);
  return enqueue(std::move(job));
}

void Network::cancel(std::uint64_t id) {
  std::lock_guard lock(m_);
  auto it = pending_.find(id);
  // An id that is unknown, or that deliver() has already taken, is ignored.
  if (it == pending_.end()) return;
  it->second->cancelled = true;
  pending_.erase(it);
}

bool Network::inFlight() const {
  std::lock_guard lock(m_);
  return !pending_.empty();
}

std::size_t Network::deliver() {
  std::vector<std::shared_ptr<Job>> ready;
  {
    std::lock_guard lock(m_);
    // The batch is taken under the lock and the callbacks run after its release, so a callback may
    // itself start or cancel requests.
    ready.swap(done_);
    for (auto& j : ready) pending_.erase(j->id);
  }
  std::size_t n = 0;
  for (auto& j : ready) {
    if (j->cancelled || !j->cb) continue;
    // Counted before the call, so a callback that throws still counts as delivered.
    ++n;
    try {
      j->cb(j->result);
    } catch (const std::exception& e) {
      log::error(std::string("network callback failed: ") + e.what());
    }
  }
  return n;
}

bool Network::waitForAnswer(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_);
  // With nothing pending there is no answer to wait for, so this returns false at once instead of
  // using up the timeout.
  doneCv_.wait_for(lock, timeout, [&] { return !done_.empty() || pending_.empty(); });
  return !done_.empty();
}

void Network::worker() {
  while (true) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = queue_.front();
      queue_.pop_front();
    }
    // A job cancelled while queued skips the network but still goes to done_, where deliver()
    // discards it.
    if (!job->cancelled) perform(*job);
    {
      std::lock_guard lock(m_);
      done_.push_back(job);
    }
    doneCv_.notify_all();
  }
}

namespace {

size_t onData(char* data, size_t size, size_t n, void* user) {
  auto* job = static_cast<Network::Job*>(user);
  const size_t len = size * n;
  // The limit is inclusive: with maxBytes 1000 and 900 received, a block of 100 passes and one of
  // 101 is refused whole.
  if (job->received + len > job->opts.maxBytes) {
    job->tooBig = true;
    return 0;  // aborts the transfer
  }
  job->received += len;
  if (job->fd >= 0) {
    size_t off = 0;
    // write() may take only part of a block or be interrupted by a signal, so the loop goes on
    // from off.
    while (off < len) {
      ssize_t w = ::write(job->fd, data + off, len - off);
      if (w < 0) {
        if (errno == EINTR) continue;
        job->writeFailed = true;
        return 0;
      }
      off += static_cast<size_t>(w);
    }
  } else {
    job->body.append(data, len);
  }
  return len;
}

// libcurl calls this during the transfer, also while no data arrives; a non-zero result aborts it.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* job = static_cast<Network::Job*>(user);
  return job->cancelled ? 1 : 0;
}

}  // namespace

void Network::perform(Job& job) {
  NetworkResponse& r = job.result;
  r.url = job.url;
  if (!job.fileName.empty()) {
    // Opened before any network traffic, so an unwritable directory fails early. O_TRUNC clears
    // what an earlier attempt left.
    job.fd = ::open(job.temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (job.fd < 0) {
      r.isError = true;
      r.errorMessage = "cannot create " + job.temp.string();
      return;
    }
  }
  CURL* c = curl_easy_init();
  char err[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, job.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  // Redirects may lead only to https, even when the first address was plain http.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Without this libcurl may use signals for its timeouts, which does not work with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, job.opts.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, job.opts.totalTimeoutMs);
  // Stops an answer whose announced size is too large before its body is read; onData catches
  // those that announce none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.opts.maxBytes));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Zintara/1.5.0");
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &job);
  // Progress calls are off by default, and without them a cancel would not reach a running
  // transfer.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &job);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  r.status = static_cast<int>(status);

  // An HTTP status such as 404 is not an error here: the transfer succeeded, and the callback
  // finds the number in status.
  if (code != CURLE_OK) {
    r.isError = true;
    if (job.tooBig || code == CURLE_FILESIZE_EXCEEDED) r.errorMessage = "the answer is larger than allowed";
    else if (job.writeFailed) r.errorMessage = "cannot write " + job.temp.string();
    else r.errorMessage = *err ? err : curl_easy_strerror(code);
  }
  if (job.fileName.empty()) {
    if (!r.isError) r.response = std::move(job.body);
    return;
  }
  // Downloads: keep the file only when it came whole with status 200.
  bool ok = !r.isError && status == 200 && ::fsync(job.fd) == 0;
  // A late write error can first show up at close, so it counts against the file too.
  if (::close(job.fd) != 0) ok = false;
  job.fd = -1;
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(job.temp, job.target, ec);
    if (ec) {
      ok = false;
      r.isError = true;
      r.errorMessage = "cannot rename the download: " + ec.message();
    }
  }
  // Whatever failed, no partial file stays behind and an earlier target is left as it was.
  if (!ok) std::filesystem::remove(job.temp, ec);
  r.response = job.fileName;
}

}  // namespace engine
