#pragma once
// HTTP(S) GET of a text document and download of a file into the documents folder, on
// worker threads (libcurl). Answers are delivered on the event thread when the engine calls
// deliver(), so callbacks never run concurrently with the app.
//
// Every request has a connect and a total time-out and a body size cap. A download is
// written to a temporary name and renamed to its file name only on status 200; otherwise the
// temporary file is deleted, so a failed or cut-off download never counts as present.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Files;
class Trace;

struct NetworkResponse {
  bool isError = false;
  std::string phase = "ended";
  int status = 0;            // HTTP status, 0 when no answer came
  std::string response;      // the body; for a download, the file name
  std::string url;
  std::string errorMessage;  // why it failed, when it did
};

struct RequestOptions {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  std::size_t maxBytes = 8u << 20;
};

class Network {
 public:
  struct Job;
  using Callback = std::function<void(const NetworkResponse&)>;

  Network(Files& files, Trace& trace, int workers = 2);
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  std::uint64_t request(const std::string& url, Callback cb, RequestOptions opts = {});
  // Downloads into the documents folder under `fileName` (a plain name inside the folder).
  std::uint64_t download(const std::string& url, const std::string& fileName, Callback cb, RequestOptions opts = {});
  // Drops a request: its callback will not be called.
  void cancel(std::uint64_t id);

  bool inFlight() const;
  // Runs the callbacks of finished requests; returns how many ran.
  std::size_t deliver();
  // Waits until a request finishes or the time passes; returns whether one is ready.
  bool waitForAnswer(std::chrono::milliseconds timeout);

 private:
  // Queues a job; one with a failure message fails at once, without a transfer.
  std::uint64_t enqueue(std::shared_ptr<Job> job, std::string failure = {});
  void worker();
  void perform(Job& job);

  Files& files_;
  Trace& trace_;
  mutable std::mutex m_;
  std::condition_variable cv_, doneCv_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::shared_ptr<Job>> done_;
  std::map<std::uint64_t, std::shared_ptr<Job>> pending_;
  std::vector<std::thread> threads_;
  std::uint64_t nextId_ = 1;
  bool stopping_ = false;
};

// Percent-encodes everything but unreserved characters (for a name put into a URL path).
std::string urlEncode(const std::string& s);

}  // namespace engine
