#pragma once
// The error of the updater: a message text meant for the user.

#include <stdexcept>
#include <string>

namespace freshwell {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message);
};

}  // namespace freshwell
