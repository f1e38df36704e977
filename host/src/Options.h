#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zqhost {

// What the command line asks to be done, in its order: a document opened, a
// script run, a menu item run.
struct Step {
    enum Kind { Open, Run, Command } kind = Open;
    std::vector<std::string> words;  // the file; the script; the item's name and its parameters
};

struct Options {
    std::string pluginDir;      // --plugins DIR
    std::string languageExt;    // --language EXT
    std::string settingsFile;   // --settings FILE
    std::string answersFile;    // --answers FILE
    std::string snapshotDir;    // --snapshots DIR
    std::string snapshotFile;   // --snapshot FILE.png: the current view at the end
    // --open FILE, --run SCRIPT, --command NAME [PARAM...] --, each repeatable,
    // in the order given.
    std::vector<Step> steps;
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
