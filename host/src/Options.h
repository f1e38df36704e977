#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zqhost {

struct Options {
    std::string pluginDir;      // --plugins DIR
    std::string languageExt;    // --language EXT
    std::string settingsFile;   // --settings FILE
    std::string answersFile;    // --answers FILE
    std::string snapshotDir;    // --snapshots DIR
    std::string snapshotFile;   // --snapshot FILE.png: the current view at the end
    std::vector<std::string> openFiles;  // --open FILE (repeatable)
    std::vector<std::string> scripts;    // --run SCRIPT (repeatable)
    std::vector<std::vector<std::string>> commands;  // --command NAME [PARAM...] --
    long cancelAt = 0;          // --cancel-at N: the n-th progress report cancels
    bool listPlugins = false;   // --list-plugins
    bool showMenus = false;     // --menus
    bool printClipboard = false;  // --print-clipboard
    std::string saveClipboard;    // --save-clipboard FILE
    bool verbose = false;         // --verbose, -v: the trace on standard error
    bool help = false;
};

// Parses the command line; the error text is set when it cannot.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
std::string Usage();

}  // namespace zqhost
