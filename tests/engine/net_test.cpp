// HTTP requests and downloads against a real server on 127.0.0.1, started by the test.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/engine.hpp"
#include "test_support.hpp"

using namespace engine;
using testing_support::makeTestEngine;

namespace {

// A small HTTP server running on its own thread, with one path for each kind of answer the tests
// need: whole, 404, late, large and broken off.
class LocalServer {
 public:
  LocalServer() {
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("no such thing", "text/plain");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
      // Longer than the 300 ms limit used in the timeout test, so the client has to give up first.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      r.set_content("late", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(64 * 1024, 'x'), "application/octet-stream");
    });
    server_.Get("/cut", [](const httplib::Request&, httplib::Response& r) {
      // The header promises 100000 bytes but 7 are sent before the provider gives up, so the
      // client can tell that the body is incomplete.
      r.set_content_provider(100000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;  // the connection drops after the first piece
        sink.write("partial", 7);
        return true;
      });
    });
    // The system picks a free port, so test runs side by side do not clash. Binding comes before
    // the thread starts, so port_ is known when url is called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The constructor then waits until the server is running, so a request made right after it
    // finds someone listening.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    // Stop makes the listening call return. Joining first would wait forever, and destroying a
    // thread that was not joined ends the program.
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Runs the engine's delivery until the answer came (at most 10 s of real time).
NetworkResponse await(Engine& e, const std::function<void(Network::Callback)>& start) {
  std::optional<NetworkResponse> got;
  start([&](const NetworkResponse& r) { got = r; });
  // Real time is used because the server and its answers do not follow engine time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!got && std::chrono::steady_clock::now() < deadline) {
    e.net().waitForAnswer(std::chrono::milliseconds(20));
    // Answers are handed over in this call, so the callback runs on the test's own thread while
    // the loop is polling.
    e.deliverNetwork();
  }
  EXPECT_TRUE(got.has_value());
  // After a timeout the failed check above is already recorded. An empty response lets the caller
  // carry on without reading an empty optional.
  return got.value_or(NetworkResponse{});
}

class Net : public ::testing::Test {
 protected:
  // Declared before the engine, so it is started first and destroyed last. Requests still open
  // when the engine goes away have a server behind them.
  LocalServer server;
  std::unique_ptr<testing_support::TestEngine> t = makeTestEngine();
  Network& net() { return t->engine->net(); }
};

TEST_F(Net, GetAnswersWithStatusAndBody) {
  // The first star reaches through the pointer and the second gives the engine inside the test
  // wrapper.
  auto ok = await(**t, [&](auto cb) { net().request(server.url("/ok"), cb); });
  EXPECT_FALSE(ok.isError);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.response, "hello");
  EXPECT_EQ(ok.phase, "ended");
  auto missing = await(**t, [&](auto cb) { net().request(server.url("/missing"), cb); });
  // A 404 is a complete answer, so callers must look at the status. isError is for requests that
  // brought no usable answer.
  EXPECT_FALSE(missing.isError);
  EXPECT_EQ(missing.status, 404);
  ASSERT_GE(t->engine->trace().events().size(), 2u);
  EXPECT_EQ(t->engine->trace().events()[0]["ev"], "request");
  EXPECT_EQ(t->engine->trace().events()[0]["url"], server.url("/ok"));
}

TEST_F(Net, TimeOutsAndOversizedBodiesAreErrors) {
  RequestOptions quick;
  quick.totalTimeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  auto slow = await(**t, [&](auto cb) { net().request(server.url("/slow"), cb, quick); });
  EXPECT_TRUE(slow.isError);
  // The reply would take 1500 ms, so finishing within 1400 ms shows that the limit ended the
  // request.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
  RequestOptions small;
  small.maxBytes = 1024;
  auto big = await(**t, [&](auto cb) { net().request(server.url("/big"), cb, small); });
  EXPECT_TRUE(big.isError);
  // The body is 64 KiB against a limit of 1024 bytes. What had arrived is dropped and not handed
  // over cut short.
  EXPECT_TRUE(big.response.empty());
  // Nothing listens here.
  auto dead = await(**t, [&](auto cb) { net().request("http://127.0.0.1:1/x", cb); });
  EXPECT_TRUE(dead.isError);
  // A scheme that is refused is reported through the callback as well, so callers need one path
  // for errors.
  auto scheme = await(**t, [&](auto cb) { net().request("file:///etc/passwd", cb); });
  EXPECT_TRUE(scheme.isError);
}

TEST_F(Net, DownloadsAreKeptOnlyWhenWholeWithStatus200) {
  const auto dir = t->documents.path();
  auto ok = await(**t, [&](auto cb) { net().download(server.url("/ok"), "banner.png", cb); });
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(testing_support::readText(dir / "banner.png"), "hello");

  testing_support::writeText(dir / "old.png", "previous");
  // The request itself succeeds and has a body, but with status 404 that body must not replace the
  // earlier file.
  auto missing = await(**t, [&](auto cb) { net().download(server.url("/missing"), "old.png", cb); });
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(testing_support::readText(dir / "old.png"), "previous");
  auto cut = await(**t, [&](auto cb) { net().download(server.url("/cut"), "cut.png", cb); });
  EXPECT_TRUE(cut.isError);
  EXPECT_FALSE(std::filesystem::exists(dir / "cut.png"));
  // The address is good here, so it is the file name that causes the refusal.
  auto hostile = await(**t, [&](auto cb) { net().download(server.url("/ok"), "../escape.png", cb); });
  EXPECT_TRUE(hostile.isError);
  EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "escape.png"));
  // Only the two finished files are left: no temporary downloads.
  int files = 0;
  for (auto& p : std::filesystem::directory_iterator(dir)) files += p.is_regular_file();
  // These are banner.png and old.png.
  EXPECT_EQ(files, 2);
}

TEST_F(Net, CancelledRequestsCallNothing) {
  bool called = false;
  auto id = net().request(server.url("/slow"), [&](const NetworkResponse&) { called = true; });
  net().cancel(id);
  // Cancelling counts at once, without waiting for the server's late reply.
  EXPECT_FALSE(net().inFlight());
  // Much shorter than the 1500 ms reply, so this looks for a cancel that is wrongly reported as an
  // answer of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t->engine->deliverNetwork();
  EXPECT_FALSE(called);
}

// The slash becomes %2F, so the name stays a single path segment and its dots cannot climb to
// another folder.
TEST(NetUrl, EncodesNamesForAPath) { EXPECT_EQ(urlEncode("a b/../c@2x.png"), "a%20b%2F..%2Fc%402x.png"); }

}  // namespace
