// The plug-ins' dialogs and menu items as a person reaches them, in zqhost
// processes with the real plug-ins: pop-up menus and double clicks answered
// from an answers file, and menu items that have no caption.

#include <gtest/gtest.h>

#include <filesystem>

#include <KXHCharTables.h>

#include "ZqHostRun.h"

using namespace zqhost::testing;

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A value of the settings file as zqhost wrote it: as it stands, or in
// double quotes with escapes. Empty when the section or name is missing.
std::string SettingValue(const std::string& file, const std::string& section, const std::string& name) {
    const std::size_t header = file.find("\n[" + section + "]\n");
    if (header == std::string::npos) return {};
    const std::size_t line = file.find("\n" + name + "=", header + 1);
    if (line == std::string::npos) return {};
    const std::size_t start = line + name.size() + 2;
    const std::string stored = file.substr(start, file.find('\n', start) - start);
    if (stored.size() < 2 || stored.front() != '"' || stored.back() != '"') return stored;
    std::string out;
    for (std::size_t i = 1; i + 1 < stored.size(); ++i) {
        if (stored[i] != '\\') {
            out += stored[i];
            continue;
        }
        const char next = stored[++i];
        if (next == 'x') {
            out += static_cast<char>(HexDigit(stored[i + 1]) * 16 + HexDigit(stored[i + 2]));
            i += 2;
        } else {
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
        }
    }
    return out;
}

std::string TableText(const kxcontrol::TCharTable& table) {
    return std::string(reinterpret_cast<const char*>(table.data()), table.size());
}

}  // namespace

TEST(Dialogs, CopyFromMenuOfTheCustomTableIsAnsweredByItemNameOrCaption) {
    std::string identity;
    for (int i = 0; i < 512; ++i) identity += static_cast<char>(i % 256);
    struct Case {
        const char* answer;
        std::string table;  // empty: refused, the dialog ends without its OK
    };
    const Case cases[] = {
        {"menu Macintoshtable1", TableText(kxcontrol::MacCharTable)},
        {"menu ebcdic cp38 TABLE", TableText(kxcontrol::EbcdicCharTable)},
        {"menu &Macintosh table", TableText(kxcontrol::MacCharTable)},
        {"close", identity},  // no choice: the dialog's OK takes the tables it started with
        {"menu NoSuchItem", {}},
        {"click btnOK", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TempDir dir;
        auto answers =
            dir.Write("answers.txt", std::string("click ToolButton4\n") + c.answer + "\nclick btnOK\n");
        auto run = RunZqHost(dir, {"--verbose", "--answers", answers.string(), "--command",
                                   "FileOptionsCustomCharacterTable", "--"});
        EXPECT_NE(run.err.find("pop-up menu PopupMenu1: " + std::string(c.answer)), std::string::npos)
            << run.err;
        const std::string stored =
            SettingValue(ReadFile(dir / "zqhost.ini"), "mainaddon\\Custom Translation", "Custom Translation");
        if (c.table.empty()) {
            EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
            EXPECT_NE(run.err.find("zqhost: error: answers line 2, \"" + std::string(c.answer) + "\", cannot be given"),
                      std::string::npos)
                << run.err;
            // Nothing was chosen: the tables stay the identity they were.
            EXPECT_EQ(stored, identity);
        } else {
            ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_NE(run.err.find("FileOptionsCustomCharacterTable: done"), std::string::npos) << run.err;
            EXPECT_EQ(stored, c.table);
        }
    }
}

TEST(Dialogs, DoubleClickOnTheToolListEditsTheTool) {
    TempDir dir;
    dir.Write("zqhost.ini", "[mainaddon\\Tools]\nCount=1\nC0=Old\nP0=/bin/true\nD0=\nA0=\n");
    auto answers = dir.Write(
        "answers.txt", "select lbTools 0\ndblclick lbTools\ntype edCaption New\nclick btnOK\nclick btnOK\n");
    auto run =
        RunZqHost(dir, {"--verbose", "--answers", answers.string(), "--command", "ToolsConfigure", "--"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("form dlgEditTool: type edCaption New"), std::string::npos) << run.err;
    EXPECT_EQ(SettingValue(ReadFile(dir / "zqhost.ini"), "mainaddon\\Tools", "C0"), "New");
}

TEST(Dialogs, ItemsWithoutACaptionAreItemsAndEveryCaptionIsListedOnOneLine) {
    TempDir dir;
    // Three tools: one without a caption (as a tool whose program is a
    // folder gets it), one whose caption holds a line break, one whose
    // caption begins with blanks and a dash (no separator for all that).
    dir.Write("zqhost.ini",
              "; zqhost settings\n[mainaddon\\Tools]\nCount=3\nC0=\nP0=/bin/true\nD0=\nA0=\n"
              "C1=\"Two\\r\\nlines \\\"quoted\\\"\"\nP1=/bin/true\nD1=\nA1=\n"
              "C2=\"  - indented\"\nP2=/bin/true\nD2=\nA2=\n");
    auto run = RunZqHost(dir, {"--verbose", "--menus", "--command", "mainaddon#50000", "--", "--command",
                               "mainaddon#50001", "--"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("run mainaddon#50000\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("mainaddon#50000: done\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("mainaddon#50001: done\n"), std::string::npos) << run.err;
    const std::size_t tools = run.out.find("\n  E&xecute script...  [ToolsExecuteScript]  (does nothing here)\n");
    ASSERT_NE(tools, std::string::npos) << run.out;
    // The separator that mainaddon adds before its tools stays a separator.
    const std::size_t separator = run.out.find("\n  -----  id 3 of plug-in ", tools);
    const std::size_t first = run.out.find("\n  \"\"  id 50000 of plug-in ", tools);
    const std::size_t second =
        run.out.find("\n  \"Two\\r\\nlines \\\"quoted\\\"\"  id 50001 of plug-in ", tools);
    EXPECT_NE(separator, std::string::npos) << run.out;
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_NE(second, std::string::npos) << run.out;
    EXPECT_LT(separator, first);
    EXPECT_LT(first, second);
    EXPECT_NE(run.out.find("\n  \"  - indented\"  id 50002 of plug-in ", tools), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\n    - indented"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Two\r"), std::string::npos);
    EXPECT_EQ(run.out.find("Two\n"), std::string::npos);
}

// A translation whose dialog layout holds a line that no window can have:
// the error names the language module, the file's own line and the property
// on it, so that a translator finds the line at once.
TEST(Dialogs, ALayoutErrorOfALanguageModuleNamesTheFileAndItsLine) {
    TempDir dir;
    const std::filesystem::path plugins = dir / "plugins";
    std::filesystem::create_directories(plugins);
    std::filesystem::copy_file(std::filesystem::path(ZQ_PLUGIN_DIR) / "mainaddon.zqp", plugins / "mainaddon.zqp");
    const auto module = dir.Write("plugins/mainaddon.deu",
                                  "[Strings]\r\n"
                                  "; Optionen\r\n"
                                  "\r\n"
                                  "[Form TdlgOptions]\r\n"
                                  "object dlgOptions: TdlgOptions\r\n"
                                  "  Caption = 'Optionen'\r\n"
                                  "  ClientWidth = 2147483647\r\n"
                                  "end\r\n");
    auto run = RunProcess({std::string(ZQ_BIN_DIR) + "/zqhost", "--plugins", plugins.string(), "--settings",
                           (dir / "zqhost.ini").string(), "--language", ".deu", "--command",
                           "OptionsPlugin_mainaddon", "--"});
    EXPECT_NE(run.err.find(module.string() + ", line 7: Error reading dlgOptions.ClientWidth: "), std::string::npos)
        << run.out << run.err;
    EXPECT_NE(run.err.find("2147483647"), std::string::npos) << run.err;
}
