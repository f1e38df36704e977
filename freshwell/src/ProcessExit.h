#pragma once
// The end of the process with an exit code, asked for by the window's run. It
// travels as an exception so that everything on the way is cleaned up; the
// program block turns it into the exit code.

namespace freshwell {

class EProcessExit {
 public:
  explicit EProcessExit(int code) : FCode(code) {}
  int Code() const { return FCode; }

 private:
  int FCode;
};

}  // namespace freshwell
