// zqhost: the substitute host that loads the plug-ins and runs them.

#include <csignal>
#include <iostream>

#include "Host.h"
#include "Log.h"
#include "Options.h"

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
    zqhost::Host host(std::move(*options));
    return host.Run();
}
