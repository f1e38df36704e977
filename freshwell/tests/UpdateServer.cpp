/*
 * Runs a loopback HTTP server on its own thread for the update tests. The constructor registers
 * three GET handlers, binds a free port and waits until the server runs. The destructor raises
 * FStopping, then stops and joins. The handlers share the info list, the file map and the request
 * counts under FLock, so setters can run while requests are served. Stalled and slow answers poll
 * FStopping, so neither holds up shutdown.
 */
#include "UpdateServer.h"

#include <algorithm>
#include <chrono>

namespace freshwell::testing {
namespace {

// Slow answers go out in pieces of 256 bytes with a 20 ms pause before each, so a 1000-byte file
// takes four calls, about 80 ms.
constexpr std::size_t kSlowPiece = 256;
constexpr auto kSlowPause = std::chrono::milliseconds(20);

}  // namespace

TUpdateServer::TUpdateServer() {
  FServer.Get("/Freshwell.dat", [this](const httplib::Request&, httplib::Response& response) {
    Count("/Freshwell.dat");
    if (FStallInfo) {
      // Waits in 10 ms steps, at most 1000 of them (10 s), and leaves early once the destructor
      // sets FStopping.
      for (int step = 0; step < 1000 && !FStopping; ++step) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      response.status = 503;
      return;
    }
    std::lock_guard lock(FLock);
    // Count has already raised the tally, so the first request gives served 0. With two infos,
    // requests 1, 2 and 3 get Infos[0], Infos[1] and Infos[1].
    const int served = FRequests["/Freshwell.dat"] - 1;
    if (FInfos.empty()) {
      response.status = 404;
      return;
    }
    response.set_content(FInfos[std::min<std::size_t>(static_cast<std::size_t>(served), FInfos.size() - 1)],
                         "application/octet-stream");
  });
  FServer.Get(R"(/files/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
    if (const auto bytes = File(request, response)) response.set_content(*bytes, "application/octet-stream");
  });
  FServer.Get(R"(/slow/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
    const auto file = File(request, response);
    if (!file) return;
    response.set_content_provider(
        file->size(), "application/octet-stream",
        [this, bytes = *file](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          // offset is where the previous piece ended, so the last piece is shorter: 600 bytes go
          // out as 256, 256 and 88.
          const std::size_t length = std::min(kSlowPiece, bytes.size() - offset);
          std::this_thread::sleep_for(kSlowPause);
          if (FStopping || !sink.write(bytes.data() + offset, length)) {
            FSlowEnded = true;
            return false;
          }
          // The end is marked only after the last byte is written, so SlowAnswerEnded turns true
          // here, on a failed write or on shutdown.
          if (offset + length == bytes.size()) FSlowEnded = true;
          return true;
        });
  });
  FPort = FServer.bind_to_any_port("127.0.0.1");
  FThread = std::thread([this] { FServer.listen_after_bind(); });
  // stop() only ends a server that runs.
  for (int i = 0; i < 2000 && !FServer.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TUpdateServer::~TUpdateServer() {
  // Set before stop so that a stalled or slow handler gives up instead of holding the listen
  // thread, which join waits for.
  FStopping = true;
  FServer.stop();
  FThread.join();
}

std::string TUpdateServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

void TUpdateServer::SetInfo(std::vector<std::string> infos) {
  std::lock_guard lock(FLock);
  FInfos = std::move(infos);
}

void TUpdateServer::SetFile(const std::string& name, std::string bytes) {
  std::lock_guard lock(FLock);
  FFiles[name] = std::move(bytes);
}

int TUpdateServer::Requests(const std::string& path) const {
  std::lock_guard lock(FLock);
  const auto found = FRequests.find(path);
  return found == FRequests.end() ? 0 : found->second;
}

void TUpdateServer::Count(const std::string& path) {
  std::lock_guard lock(FLock);
  ++FRequests[path];
}

std::optional<std::string> TUpdateServer::File(const httplib::Request& request, httplib::Response& response) {
  Count(request.path);
  std::lock_guard lock(FLock);
  // matches[1] is the name captured after "/files/" or "/slow/", and a copy of the bytes is
  // returned while FLock is held.
  const auto file = FFiles.find(request.matches[1].str());
  if (file != FFiles.end()) return file->second;
  response.status = 404;
  return std::nullopt;
}

}  // namespace freshwell::testing
