// Downloads from a loopback HTTP server that the test runs.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "InternetSession.h"
#include "LastError.h"

namespace freshwell {
namespace {

// Byte i is (i * 31 + 7) cut to a char, so byte 0 is 7 and byte 1 is 38. A body that is cut short,
// shifted or padded therefore never equals Bytes(n) for the length asked.
std::string Bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
  return bytes;
}

// Serves the routes of the tests on 127.0.0.1 at a free port. Every loop of a
// route ends after a bounded count of steps, and at once when the test ends.
class TLoopbackServer {
 public:
  TLoopbackServer() {
    // The number in the path is the body length: /bytes/1000 answers Bytes(1000). Each request is
    // counted, so a test can show that a fetch never reached the server.
    server.Get(R"(/bytes/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
      ++requests;
      response.set_content(Bytes(std::stoul(request.matches[1].str())), "application/octet-stream");
    });
    // This route is counted too. Its 404 carries an HTML body, so a non-empty body alone must not
    // count as a success.
    server.Get("/missing", [this](const httplib::Request&, httplib::Response& response) {
      ++requests;
      response.status = 404;
      response.set_content("<html>not here</html>", "text/html");
    });
    server.Get("/error", [](const httplib::Request&, httplib::Response& response) {
      response.status = 500;
      response.set_content("<html>server error</html>", "text/html");
    });
    server.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("", "application/octet-stream");
    });
    // Sets a Content-Length of 1000, so the client expects 1000 bytes.
    server.Get("/truncated", [](const httplib::Request&, httplib::Response& response) {
      // Promises 1000 bytes, sends 500 and closes the connection.
      response.set_content_provider(1000, "application/octet-stream",
                                    [](size_t offset, size_t, httplib::DataSink& sink) {
                                      // The provider is called again with offset 500 after the
                                      // first write. Returning false there ends the connection 500
                                      // bytes short of the promised length.
                                      if (offset > 0) return false;
                                      const std::string half = Bytes(500);
                                      sink.write(half.data(), half.size());
                                      return true;
                                    });
    });
    // Sends a chunked body with no length: up to 400 pieces of 256 bytes, 10 ms apart, which is
    // about 4 s in all.
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        // The stopping flag ends the loop at once when the fixture ends. A failed write means the
        // client has gone, so the provider gives up.
        for (int piece = 0; piece < 400 && !stopping; ++piece) {
          const std::string bytes = Bytes(256);
          if (!sink.write(bytes.data(), bytes.size())) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sink.done();
        return true;
      });
    });
    // Sends 100 bytes and then stays silent for up to 5 s (500 steps of 10 ms), or until stopping
    // is set. Returning false then drops the connection. This route drives the read timeout and
    // the check deadline.
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        const std::string bytes = Bytes(100);
        sink.write(bytes.data(), bytes.size());
        for (int step = 0; step < 500 && !stopping; ++step) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
      });
    });
    // Redirects to a file URL, so a test can show that a redirect cannot lead the client away from
    // HTTP.
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("file:///etc/hostname");
    });
    server.Get("/to-bytes", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/bytes/300");
    });
    // Echoes three request headers joined by '|', so a test can read back what the client sent.
    server.Get("/headers", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.get_header_value("User-Agent") + "|" + request.get_header_value("Cache-Control") +
                               "|" + request.get_header_value("Pragma"),
                           "text/plain");
    });
    // Binding to any port first means Url() knows the free port before the listening thread
    // starts.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() only ends a server that runs.
    for (int i = 0; i < 2000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TLoopbackServer() {
    // Setting stopping first makes the /slow and /stall loops end early. Without it, join could
    // wait until they run their full count.
    stopping = true;
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // Atomic, because the handlers increment it on server threads while the test thread reads it.
  std::atomic<int> requests{0};

 private:
  httplib::Server server;
  std::atomic<bool> stopping{false};
  int port = 0;
  std::thread thread;
};

class FetchUrlTest : public ::testing::Test {
 protected:
  FetchUrlTest() {
    // Each test starts with a session open.
    EXPECT_TRUE(OpenSession());
    // Records every value reported. abort turns true once more than abortAt values have been
    // recorded: with abortAt 3, the fourth call aborts. With -1 the callback never aborts.
    progress = [this](int32_t value, bool& abort) {
      values.push_back(value);
      abort = abortAt >= 0 && values.size() > static_cast<std::size_t>(abortAt);
    };
  }
  ~FetchUrlTest() override {
    // Restores the default limits so that one test's SetFetchLimits cannot reach the next. Closing
    // the session also lets the server stop promptly.
    SetFetchLimits(TFetchLimits{});
    CloseSession();
  }

  bool Fetch(const std::string& path, int64_t size) { return FetchUrl(server.Url(path), data, size, progress); }

  TLoopbackServer server;
  // Starts non-empty, so a test can see that a failed fetch clears the output.
  std::string data = "stale";
  std::vector<int32_t> values;
  int abortAt = -1;  // abort at the call after this many calls
  TDownloadProgress progress;
};

// 1000 bytes of 1000 report 0 at the start, then one value per 256 bytes: 256 gives 25.6, shown as
// 26; 512 gives 51.2, shown as 51; 768 gives 76.8, shown as 77; 1000 gives 100. A final -1 closes
// the series.
TEST_F(FetchUrlTest, ProgressAfterEvery256Bytes) {
  ASSERT_TRUE(Fetch("/bytes/1000", 1000));
  EXPECT_EQ(data, Bytes(1000));
  EXPECT_EQ(values, (std::vector<int32_t>{0, 26, 51, 77, 100, -1}));
}

TEST_F(FetchUrlTest, ProgressRoundsHalvesToEven) {
  // 256 of 512 is exactly 50; 128 of 256 would be too. 640 bytes of 1280: 20 (20.0), 40, 50.
  ASSERT_TRUE(Fetch("/bytes/640", 1280));
  // 640 bytes of 1280: 0 at the start, then 256 gives 20, 512 gives 40, 640 gives 50, then -1.
  EXPECT_EQ(values, (std::vector<int32_t>{0, 20, 40, 50, -1}));
  EXPECT_EQ(DownloadPercent(1, 200), 0);   // 0.5 goes to 0
  EXPECT_EQ(DownloadPercent(3, 200), 2);   // 1.5 goes to 2
  EXPECT_EQ(DownloadPercent(5, 200), 2);   // 2.5 goes to 2
  // Sizes beyond 32 bits still give the right percent: 2^40 of 2^41 is 50.
  EXPECT_EQ(DownloadPercent(int64_t{1} << 40, int64_t{1} << 41), 50);
  // 2^62 of 1 times 100 does not fit in 64 bits, and the expected result is clamped to INT64_MAX.
  EXPECT_EQ(DownloadPercent(int64_t{1} << 62, 1), INT64_MAX);
}

TEST_F(FetchUrlTest, UnknownSizeReportsNothing) {
  // A size of zero or below turns progress off, yet the whole body still arrives.
  for (const int64_t size : {int64_t{-1}, int64_t{0}, int64_t{-5}}) {
    ASSERT_TRUE(Fetch("/bytes/1000", size));
    EXPECT_EQ(data.size(), 1000u);
  }
  EXPECT_TRUE(values.empty());
  // A null progress callback is accepted.
  ASSERT_TRUE(FetchUrl(server.Url("/bytes/10"), data, 10, nullptr));
  EXPECT_EQ(data, Bytes(10));
}

// An HTTP error status becomes kHttpStatusErrorBase plus the status, with its own text. The output
// is cleared, and progress still closes with -1 after the 0 at the start.
TEST_F(FetchUrlTest, ErrorStatusIsAFailure) {
  EXPECT_FALSE(Fetch("/missing", 100));
  EXPECT_EQ(GetLastErrorCode(), kHttpStatusErrorBase + 404);
  EXPECT_EQ(LastErrorText(GetLastErrorCode()), "The server answered with HTTP status 404");
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(values, (std::vector<int32_t>{0, -1}));
  EXPECT_FALSE(Fetch("/error", -1));
  EXPECT_EQ(GetLastErrorCode(), kHttpStatusErrorBase + 500);
}

// An empty 200 body has its own error code. The truncated body carries curl's partial-file code
// offset by kInternetErrorBase.
TEST_F(FetchUrlTest, EmptyAndTruncatedBodiesFail) {
  EXPECT_FALSE(Fetch("/empty", 100));
  EXPECT_EQ(GetLastErrorCode(), kErrorEmptyDownload);
  EXPECT_EQ(LastErrorText(GetLastErrorCode()), "The server sent no data");
  EXPECT_FALSE(Fetch("/truncated", 1000));
  EXPECT_EQ(GetLastErrorCode(), kInternetErrorBase + CURLE_PARTIAL_FILE);
  EXPECT_FALSE(LastErrorText(GetLastErrorCode()).empty());
  EXPECT_TRUE(data.empty());
}

TEST_F(FetchUrlTest, AbortEndsTheDownload) {
  // Gives 0, three progress steps (the third of which aborts), then -1: five values in all.
  abortAt = 3;
  EXPECT_FALSE(Fetch("/slow", 256 * 400));
  EXPECT_EQ(GetLastErrorCode(), kErrorDownloadCancelled);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values.back(), -1);
  EXPECT_TRUE(data.empty());
}

TEST_F(FetchUrlTest, AbortBeforeTheStartOpensNothing) {
  // Aborting at the first call (the 0) sends no request and reports no closing -1.
  abortAt = 0;
  EXPECT_FALSE(Fetch("/bytes/10", 10));
  EXPECT_EQ(values, (std::vector<int32_t>{0}));
  EXPECT_EQ(server.requests, 0);
}

TEST_F(FetchUrlTest, AbortAtTheLastPieceFails) {
  // Aborting at 100, with the whole body already received, still fails. The values are the same as
  // in a full download.
  abortAt = 4;  // 0, 26, 51, 77, then 100 aborts
  EXPECT_FALSE(Fetch("/bytes/1000", 1000));
  EXPECT_EQ(values, (std::vector<int32_t>{0, 26, 51, 77, 100, -1}));
}

// Binding to port 0 gets a free port, getsockname reads it back, and close frees it, so a
// connection there is refused.
TEST_F(FetchUrlTest, ConnectionRefused) {
  // A port that was free a moment ago and has no listener.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  // Reset so the test can see that this failure clears the output as well.
  data = "stale";
  EXPECT_FALSE(FetchUrl("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", data, 10, progress));
  EXPECT_EQ(GetLastErrorCode(), kInternetErrorBase + CURLE_COULDNT_CONNECT);
  EXPECT_EQ(values, (std::vector<int32_t>{0, -1}));
  EXPECT_TRUE(data.empty());
}

// A relative redirect to /bytes/300 is followed. A redirect to a file URL, or a file URL given
// directly, fails with curl's unsupported-protocol code.
TEST_F(FetchUrlTest, OnlyHttpAndHttpsAlsoOnRedirects) {
  ASSERT_TRUE(Fetch("/to-bytes", -1));
  EXPECT_EQ(data, Bytes(300));
  EXPECT_FALSE(Fetch("/to-file", -1));
  EXPECT_EQ(GetLastErrorCode(), kInternetErrorBase + CURLE_UNSUPPORTED_PROTOCOL);
  EXPECT_FALSE(FetchUrl("file:///etc/hostname", data, -1, nullptr));
  EXPECT_EQ(GetLastErrorCode(), kInternetErrorBase + CURLE_UNSUPPORTED_PROTOCOL);
}

TEST_F(FetchUrlTest, SizeCapAndReadTimeOut) {
  // MaxBytes 1000 lets exactly 1000 bytes through and rejects 1001. A ReadTimeoutMs of 1000 ends
  // /stall long before its 5 s of silence.
  SetFetchLimits({.ConnectTimeoutMs = 5000, .ReadTimeoutMs = 1000, .MaxBytes = 1000});
  EXPECT_TRUE(Fetch("/bytes/1000", -1));
  EXPECT_FALSE(Fetch("/bytes/1001", -1));
  EXPECT_EQ(GetLastErrorCode(), kErrorDownloadTooLarge);
  EXPECT_FALSE(Fetch("/slow", -1)) << "a chunked body without a length is capped too";
  EXPECT_EQ(GetLastErrorCode(), kErrorDownloadTooLarge);
  EXPECT_FALSE(Fetch("/stall", -1));
  EXPECT_EQ(GetLastErrorCode(), kInternetErrorBase + CURLE_OPERATION_TIMEDOUT);
}

TEST_F(FetchUrlTest, RequestsBypassCachesAndNameTheUpdater) {
  ASSERT_TRUE(Fetch("/headers", -1));
  EXPECT_EQ(data, "korvat Freshwell|no-cache|no-cache");
}

TEST_F(FetchUrlTest, CheckCancelsAndBoundsAnyDownload) {
  // Asked also where the size is unknown and no progress is reported.
  int asked = 0;
  // The check runs during the download, even with no size and no progress callback. Its fourth
  // call returns the cancel code, which stops the download, so asked ends at exactly 4.
  EXPECT_FALSE(FetchUrl(server.Url("/slow"), data, -1, nullptr, [&asked] {
    return ++asked > 3 ? kErrorDownloadCancelled : 0;
  }));
  EXPECT_EQ(GetLastErrorCode(), kErrorDownloadCancelled);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(asked, 4);
  // Its code is the download's error: here a deadline for a server that falls silent.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // Whatever nonzero code the check returns becomes the last error. Here kErrorNoSession marks a
  // 300 ms deadline against the silent /stall.
  EXPECT_FALSE(FetchUrl(server.Url("/stall"), data, -1, nullptr, [deadline] {
    return std::chrono::steady_clock::now() >= deadline ? kErrorNoSession : 0;
  }));
  EXPECT_EQ(GetLastErrorCode(), kErrorNoSession);
  // A check that stops at once opens nothing; one that lets go changes nothing.
  EXPECT_FALSE(FetchUrl(server.Url("/bytes/10"), data, 10, progress, [] { return kErrorDownloadCancelled; }));
  EXPECT_EQ(server.requests, 0);
  EXPECT_EQ(values, (std::vector<int32_t>{0, -1}));
  // The previous fetch recorded 0 and -1; clearing them lets the next series be compared whole.
  values.clear();
  ASSERT_TRUE(FetchUrl(server.Url("/bytes/1000"), data, 1000, progress, [] { return 0; }));
  EXPECT_EQ(data, Bytes(1000));
  EXPECT_EQ(values, (std::vector<int32_t>{0, 26, 51, 77, 100, -1}));
}

TEST_F(FetchUrlTest, NoSessionNoDownload) {
  // With no session, the fetch fails with kErrorNoSession before any request reaches the server.
  CloseSession();
  EXPECT_FALSE(Fetch("/bytes/10", 10));
  EXPECT_EQ(GetLastErrorCode(), kErrorNoSession);
  EXPECT_EQ(values, (std::vector<int32_t>{0, -1}));
  EXPECT_EQ(server.requests, 0);
  // Opening an open session again succeeds, and fetching works afterwards.
  EXPECT_TRUE(OpenSession());
  EXPECT_TRUE(OpenSession());
  EXPECT_TRUE(Fetch("/bytes/10", 10));
}

}  // namespace
}  // namespace freshwell
