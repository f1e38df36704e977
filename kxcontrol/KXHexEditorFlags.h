#pragma once

// For the control's own sources only.

namespace kxcontrol {

// Holds a flag at a value for a scope and puts the old value back when the
// scope ends, also by an exception.
class ScopedFlag {
public:
    ScopedFlag(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
    ~ScopedFlag() { flag_ = old_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
    bool old_;
};

}  // namespace kxcontrol
