// zqhost: the substitute host that loads the plug-ins and runs them.

#include <iostream>

#include "Host.h"
#include "Log.h"
#include "Options.h"

int main(int argc, char** argv) {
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
