#pragma once
// Scratch folders, files, started programs and their records for the freshwell tests.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace freshwell::testing {

// A fresh folder under /tmp, removed with everything in it at the end. Links in
// it are removed, never followed.
class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

// Sets an environment variable for the life of the object, then restores it.
class TScopedEnv {
 public:
  TScopedEnv(std::string name, const std::string& value);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string FName;
  bool FHadValue;
  std::string FOldValue;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
bool PathExists(const std::string& path);

// Starts Exe with Args in Dir and waits for its end, at most Timeout; the exit
// code, or -1 after a kill at the time-out (the test fails then).
int RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Waits for the end of the child Pid, at most Timeout; its exit code, or -1 after
// a kill at the time-out or an end by a signal (the test fails then).
int WaitForExit(int pid, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The lines of a record file, each split at the byte 0x1F.
using TRecord = std::vector<std::string>;
std::vector<TRecord> ReadRecords(const std::string& path);
// Waits, at most Timeout, until the record file has Count lines; answers what it has then.
std::vector<TRecord> WaitForRecords(const std::string& path, std::size_t count,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace freshwell::testing
