// zqhost: the substitute host that loads the plug-ins and runs them.

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "Host.h"
#include "Log.h"
#include "Options.h"

namespace {

std::terminate_handler previousTerminate = nullptr;

// The trace waiting in standard error's buffer tells what led up to the end:
// it is written out before the report of the exception that nothing caught.
[[noreturn]] void TerminateAfterTheTrace() {
    zqhost::FlushLog();
    if (previousTerminate) previousTerminate();
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    // Under a file size limit a write past it is an error the writers report
    // (and undo, leaving the old file), not the end of the host with a
    // temporary file left behind.
    ::signal(SIGXFSZ, SIG_IGN);
    std::string error;
    auto options = zqhost::ParseOptions(argc, argv, error);
    if (!options) {
        zqhost::LogError(error);
        std::cerr << zqhost::Usage();
        return 2;
    }
    if (options->help) {
        std::cout << zqhost::Usage();
        return 0;
    }
    if (options->verbose) {
        zqhost::SetVerbose(true);
        previousTerminate = std::set_terminate(TerminateAfterTheTrace);
    }
    // What is still buffered when main returns (or exit is called) is
    // written out by the C library, so a run that ends in an error keeps
    // its whole trace, in order.
    zqhost::Host host(std::move(*options));
    return host.Run();
}
