/*
 * Holds a user-facing message as the runtime_error's text.
 */
#include "Exception.h"

namespace freshwell {

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

}  // namespace freshwell
