#pragma once
// A loopback update server for the tests of the update run: the update
// information at "/Freshwell.dat", files at "/files/NAME", and the same files
// slowly at "/slow/NAME". Every answer is bounded in time and ends at once when
// the server goes.

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace freshwell::testing {

class TUpdateServer {
 public:
  TUpdateServer();
  ~TUpdateServer();
  TUpdateServer(const TUpdateServer&) = delete;
  TUpdateServer& operator=(const TUpdateServer&) = delete;

  std::string Url(const std::string& path) const;
  // The update information: request n gets Infos[n] (the last one from then on).
  void SetInfo(std::vector<std::string> infos);
  void SetInfo(std::string info) { SetInfo(std::vector<std::string>{std::move(info)}); }
  // The update information never comes (the answer stays silent for up to 10 s).
  void StallInfo() { FStallInfo = true; }
  void SetFile(const std::string& name, std::string bytes);
  int Requests(const std::string& path) const;
  // True once a slow answer has ended (finished or broken off by the client).
  bool SlowAnswerEnded() const { return FSlowEnded; }

 private:
  void Count(const std::string& path);
  // Counts the request; the file that it names, or nothing with the status 404.
  std::optional<std::string> File(const httplib::Request& request, httplib::Response& response);

  httplib::Server FServer;
  mutable std::mutex FLock;
  std::vector<std::string> FInfos;
  std::map<std::string, std::string> FFiles;
  std::map<std::string, int> FRequests;
  std::atomic<bool> FStallInfo{false};
  std::atomic<bool> FSlowEnded{false};
  std::atomic<bool> FStopping{false};
  int FPort = 0;
  std::thread FThread;
};

}  // namespace freshwell::testing
