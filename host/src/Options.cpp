/*
 * Turns the command line into an Options value and keeps the usage text that lists the options.
 * Arguments are matched exactly, one by one; an option with a value takes the next argument
 * through the value lambda. --open, --run and --command add Steps in the order given. A final
 * check refuses --list-plugins together with any option that asks for other work, unless --help is
 * also given. The first problem found returns nullopt with error set.
 */
#include "Options.h"

#include <cstdlib>
#include <string_view>

#include <wcl/SysUtils.h>

namespace zqhost {

// The options listed here match the branches of ParseOptions one for one.
std::string Usage() {
    return "usage: zqhost [options]\n"
           "  --plugins DIR        load the plug-ins of DIR (default: the plugins folder beside bin/)\n"
           "  --language EXT       language extension passed to init (for example .deu)\n"
           "  --settings FILE      the settings file (default: $XDG_CONFIG_HOME/zqhost/zqhost.ini)\n"
           "  --answers FILE       answers for dialogs and questions, one a line\n"
           "  --snapshots DIR      write every shown form as a PNG into DIR\n"
           "  --snapshot FILE      write a picture of the current document's view as a PNG\n"
           "                       to FILE at the end of the run\n"
           "  --open FILE          open FILE as a document (repeatable)\n"
           "  --run SCRIPT         run a .kxs script (repeatable)\n"
           "  --command NAME [PARAM ...] --\n"
           "                       run the menu item NAME with parameters; an item\n"
           "                       without a name is PLUGIN#ID (mainaddon#50000)\n"
           "                       --open, --run and --command are done one after the\n"
           "                       other in the order given; the first that fails ends\n"
           "                       the run with status 1\n"
           "  --cancel-at N        the N-th progress report answers cancel\n"
           "  --list-plugins       print each plug-in's file, description and version, and\n"
           "                       do nothing else (it takes no --open, --run, --command,\n"
           "                       --menus or clipboard and snapshot output)\n"
           "  --menus              print the menu tree with enabled states; the host's own\n"
           "                       items that do nothing here are marked so, and running\n"
           "                       one is an error\n"
           "  --print-clipboard    print the formats on the clipboard at the end\n"
           "  --save-clipboard FILE\n"
           "                       write what is on the clipboard at the end to FILE\n"
           "  -v, --verbose        trace what the host does (plug-in calls, menus, documents,\n"
           "                       answers) on standard error\n"
           "  -h, --help           print this list\n"
           "Standard output holds what scripts print and what --list-plugins, --menus and\n"
           "--print-clipboard print; warnings and errors go to standard error. An error of\n"
           "the host or of a plug-in (in a script, a command or a plug-in's own call) ends\n"
           "the run with status 1.\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options options;
    // Starts at 1 to skip the program name. The value lambda and the --command loop move i forward
    // themselves, so the loop goes on after the words they took.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The next argument is taken as it stands, even one that begins with "-": "--plugins
        // --menus" sets pluginDir to "--menus" and does not turn on the menus.
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            target = argv[++i];
            return true;
        };
        // Scratch space for the options whose value goes into a Step or is parsed.
        std::string text;
        if (arg == "--plugins") {
            if (!value(options.pluginDir)) return std::nullopt;
        } else if (arg == "--language") {
            if (!value(options.languageExt)) return std::nullopt;
        } else if (arg == "--settings") {
            if (!value(options.settingsFile)) return std::nullopt;
        } else if (arg == "--answers") {
            if (!value(options.answersFile)) return std::nullopt;
        } else if (arg == "--snapshots") {
            if (!value(options.snapshotDir)) return std::nullopt;
        } else if (arg == "--snapshot") {
            if (!value(options.snapshotFile)) return std::nullopt;
        } else if (arg == "--open") {
            if (!value(text)) return std::nullopt;
            options.steps.push_back({Step::Open, {text}});
        } else if (arg == "--run") {
            if (!value(text)) return std::nullopt;
            options.steps.push_back({Step::Run, {text}});
        } else if (arg == "--command") {
            if (!value(text)) return std::nullopt;
            // NAME is the first word, and every argument that follows up to a lone "--" is a
            // parameter.
            std::vector<std::string> command{text};
            while (i + 1 < argc && std::string_view(argv[i + 1]) != "--") command.emplace_back(argv[++i]);
            // Without a closing "--" the rest of the command line becomes parameters: "--command X
            // a -v" gives the words X, a and -v, and -v does not turn on the trace.
            if (i + 1 < argc) ++i;  // the closing "--"
            options.steps.push_back({Step::Command, std::move(command)});
        } else if (arg == "--cancel-at") {
            if (!value(text)) return std::nullopt;
            // "0", "-3" and "abc" are all refused by the check below; only 1 and above are
            // accepted.
            auto n = wcl::TryStrToInt64(text);
            if (!n || *n < 1) {
                error = "--cancel-at needs a positive number";
                return std::nullopt;
            }
            options.cancelAt = static_cast<long>(*n);
        } else if (arg == "--list-plugins") {
            options.listPlugins = true;
        } else if (arg == "--menus") {
            options.showMenus = true;
        } else if (arg == "--print-clipboard") {
            options.printClipboard = true;
        } else if (arg == "--save-clipboard") {
            if (!value(options.saveClipboard)) return std::nullopt;
        } else if (arg == "--verbose" || arg == "-v") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            // Anything not matched lands here, including a bare word with no option before it.
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    // --list-plugins lists and ends: what else the user asked would not be
    // done, and the status would not tell.
    if (options.listPlugins && !options.help) {
        // Names the first conflict in the order tested: the first step's kind, then --menus,
        // --print-clipboard, --save-clipboard and --snapshot. For "--list-plugins --menus --open
        // a" the message names --open, because steps are tested first.
        const char* other = !options.steps.empty()           ? (options.steps.front().kind == Step::Open  ? "--open"
                                                                : options.steps.front().kind == Step::Run ? "--run"
                                                                                                          : "--command")
                            : options.showMenus              ? "--menus"
                            : options.printClipboard         ? "--print-clipboard"
                            : !options.saveClipboard.empty() ? "--save-clipboard"
                            : !options.snapshotFile.empty()  ? "--snapshot"
                                                             : nullptr;
        if (other) {
            error = std::string("--list-plugins only lists the plug-ins: it cannot be given with ") + other;
            return std::nullopt;
        }
    }
    // Options are only read here; whether files or folders exist is not checked.
    return options;
}

}  // namespace zqhost
