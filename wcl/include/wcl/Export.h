#pragma once

// libwcl.so is shared by zqhost and every plug-in of a process: its classes
// keep default visibility so that all modules agree on one type identity
// (an exception thrown in a plug-in is caught as the same type in the host).
#define WCL_API __attribute__((visibility("default")))
