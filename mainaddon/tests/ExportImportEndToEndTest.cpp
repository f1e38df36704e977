// File/Export and File/Import in zqhost with the real plug-ins and the
// example scripts: the selection becomes an HTML page that Chromium reads,
// and a hex dump comes back as the bytes it was made of.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Readers.h"
#include "ZqHostRun.h"

using namespace zqhost::testing;

namespace {

// Every byte value, twice over in a different order, so that the dump's last row is partly blank.
std::string Original() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>((i * 37 + 11) % 256);
    return bytes;
}

// A dump in the form of the exporter's plain text: a ruler over a line of
// dashes, then rows of 16 bytes with an offset label, the hex cells in pairs,
// " - " and the characters.
std::string Dump(const std::string& bytes) {
    auto hex = [](unsigned value, int digits) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
        return std::string(buffer);
    };
    std::string ruler = "      ";
    for (int i = 0; i < 16; ++i) ruler += hex(static_cast<unsigned>(i), 2) + (i % 2 ? " " : "");
    ruler += "- 0123456789ABCDEF";
    std::string text = ruler + "\r\n" + std::string(ruler.size(), '-') + "\r\n";
    for (std::size_t row = 0; row < bytes.size(); row += 16) {
        text += hex(static_cast<unsigned>(row), 4) + ": ";
        std::string chars;
        for (std::size_t i = row; i < row + 16; ++i) {
            if (i < bytes.size()) {
                auto b = static_cast<unsigned char>(bytes[i]);
                text += hex(b, 2);
                chars += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
            } else {
                text += "  ";
                chars += ' ';
            }
            if (i % 2) text += " ";
        }
        text += "- " + chars + "\r\n";
    }
    return text;
}

std::string Lua(const std::string& path) { return "[==[" + path + "]==]"; }

class Import : public ::testing::Test {
protected:
    TempDir dir;
    std::string original = Original();
    std::string dump = dir.Write("dump.hex", Dump(original)).string();
    std::string saved = (dir / "saved.bin").string();
    std::string script = std::string(ZQ_BIN_DIR) + "/scripts/import/hexdump.kxs";
};

TEST_F(Import, FromTheMenuMakesANewDocumentWithTheDumpedBytes) {
    // The open dialog, the script list (the script for ".hex" is chosen already), then Save As.
    auto answers = dir.Write("answers.txt", dump + "\nclick btnOK_1\n" + saved + "\n");
    auto save = dir.Write("save.kxs", "assert(FILE_COUNT() == 1)\nCMD.FILESAVEAS()\n");
    auto run = RunZqHost(dir, {"--verbose", "--answers", answers.string(), "--command", "FileImport", "--",
                               "--run", save.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("form dlgExportImportSelectScript: click btnOK_1"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(saved), original);
}

TEST_F(Import, IntoTheCurrentDocumentAndFromTheClipboard) {
    auto base = dir.Write("base.bin", "[]").string();
    auto lua = dir.Write("import.kxs", "SETCURSOR(1)\n"
                                       "assert(MENU(\"FileImportCurrent\", " + Lua(dump) + ", " + Lua(script) + "))\n"
                                       "SETCLIPBOARD(\"4869 210A\")\n"
                                       "assert(MENU(\"FileImportCurrentFromClipboard\", " + Lua(script) + "))\n"
                                       "CMD.FILESAVEAS()\n");
    auto answers = dir.Write("answers.txt", saved + "\n");
    auto run = RunZqHost(dir, {"--answers", answers.string(), "--open", base, "--run", lua.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Each import leaves the cursor behind what it brought in.
    EXPECT_EQ(ReadFile(saved), "[" + original + "Hi!\n]");
}

// The example and its answers, run as a user would from a folder of their
// own: the sample is found beside the script, wherever the run starts.
TEST_F(Import, TheExampleRunsFromAnyFolder) {
    const std::filesystem::path examples = std::filesystem::path(ZQ_SOURCE_DIR) / "examples";
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    auto run = RunZqHost(dir, {"--answers", (examples / "import.answers").string(), "--run",
                               (examples / "import.kxs").string()});
    std::filesystem::current_path(before);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "imported 31 bytes from " + (examples / "import-sample.hex").string() +
                           "\nthe new document, 31 bytes: \"Zamt Quorl reads its own dumps\\\n\"\n")
        << run.err;
}

// The exporter's own text, ANSI and UTF-16, of a view with and without
// Unicode characters, reads back as the bytes it shows. In Unicode mode the
// character field holds units such as U+0D0C (the bytes 0C 0D), whose bytes
// in a UTF-16 file include a CR or LF; an offset format may put ": " into
// the labels.
TEST_F(Import, TheExportersTextComesBackInEveryFormAndCharacterMode) {
    auto bytes = dir.Write("bytes.bin", original).string();
    auto lua = dir.Write("roundtrip.kxs", "local original, script, folder = " + Lua(bytes) + ", " +
                                              Lua(script) + ", " + Lua(dir.Path().string()) + R"(
CMD.FILEOPEN(original)
local outs = {}
for _, unicode in ipairs({false, true}) do
  VIEW("UnicodeChars", unicode)
  for _, format in ipairs({"PLAINTEXT", "UNICODETEXT"}) do
    local out = folder .. "/" .. format .. (unicode and "-unicode" or "") .. ".txt"
    _G[format]("::" .. original, out, 0, -1)
    outs[#outs + 1] = out
  end
end
VIEW("UnicodeChars", false)
for i, offsets in ipairs({"10:ofs: |", "10:|: "}) do
  VIEW("OffsetFormat", offsets)
  local out = folder .. "/labels" .. i .. ".txt"
  PLAINTEXT("::" .. original, out, 0, -1)
  outs[#outs + 1] = out
end
local want = io.open(original, "rb"):read("a")
for _, out in ipairs(outs) do
  CMD.TOOLSEXECUTESCRIPT(script, '"' .. out .. '" "::new"')
  local h = STREAM_OPEN("::CURRENT", "r")
  local got = STREAM_READ(h, 4096)
  STREAM_CLOSE(h)
  print(out:match("[^/]*$"), got == want)
end
)");
    auto run = RunZqHost(dir, {"--run", lua.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> expected;
    for (const char* name : {"PLAINTEXT.txt", "UNICODETEXT.txt", "PLAINTEXT-unicode.txt",
                             "UNICODETEXT-unicode.txt", "labels1.txt", "labels2.txt"}) {
        expected.push_back("imported 356 bytes from " + (dir / name).string());
        expected.push_back(std::string(name) + "\ttrue");
    }
    EXPECT_EQ(ScriptLines(run.out), expected);
}

TEST_F(Import, ADoubleQuoteInTheSourceNameIsRefused) {
    auto lua = dir.Write("import.kxs", "MENU(\"FileImport\", [[a\"b.hex]], " + Lua(script) + ")\n");
    auto run = RunZqHost(dir, {"--verbose", "--run", lua.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("contains a double quote"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("script " + lua.string()), std::string::npos) << "the trace is there" << run.err;
    EXPECT_EQ(run.err.find("hexdump.kxs with"), std::string::npos) << "the script did not run";
}

// A line that is no dump line is named by its number as an editor counts it:
// blank lines count, and lines end at CR LF, LF or a CR alone.
TEST_F(Import, ABadLineIsNamedByItsNumberWhateverTheLineEnds) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        const std::string e = end;
        auto bad =
            dir.Write("bad.hex", "0000: 4142" + e + e + "0002: 4344" + e + e + "0004: 4G" + e).string();
        auto lua = dir.Write("import.kxs", "CMD.TOOLSEXECUTESCRIPT(" + Lua(script) + ", '\"' .. " + Lua(bad) +
                                               " .. '\" \"::new\"')\n");
        auto run = RunZqHost(dir, {"--run", lua.string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("hexdump.kxs: line 5 of " + bad + " is no hex dump line"), std::string::npos)
            << run.err;
    }
}

// The bytes 20 to 39 selected forwards and backwards, exported as the user
// would: the HTML script picked in the list (the first, "HTML page"), then
// the target named in the save dialog. The caret stands on the end the
// selection was drawn to, so its row is the second or the first.
struct SelectionCase {
    const char* select;
    const char* caretRow;
    const char* otherRow;
};

TEST(Export, FromTheMenuWritesAPageOfTheSelectionThatChromiumReads) {
    std::string bytes;
    for (int i = 0; i < 64; ++i) bytes += static_cast<char>('A' + i % 26);
    for (const SelectionCase& c : {SelectionCase{"SELECT(20, 20)", "0x24", "0x14"},
                                   SelectionCase{"SELECT(40, -20)", "0x14", "0x24"}}) {
        TempDir dir;
        const auto document = dir.Write("letters.bin", bytes).string();
        const auto page = dir / "selection.html";
        auto answers = dir.Write("answers.txt", "select lbFormat 0\nclick btnOK_1\n" + page.string() + "\n");
        auto lua = dir.Write("export.kxs", std::string(c.select) + "\nassert(MENU(\"FileExport\"))\n");
        auto run = RunZqHost(
            dir, {"--verbose", "--answers", answers.string(), "--open", document, "--run", lua.string()});
        ASSERT_EQ(run.exitCode, 0) << c.select << run.out << run.err;
        EXPECT_NE(run.err.find("scripts/export/html.kxs with 3 parameters"), std::string::npos) << run.err;

        const std::string dom = ChromiumDom(dir / "chromium-profile", page);
        // Offsets 20 to 39, "UVWXYZ" to "MN": two rows, nothing before or after.
        EXPECT_NE(dom.find("<td class=\"curofs\">" + std::string(c.caretRow) + "</td>"), std::string::npos)
            << c.select << dom;
        EXPECT_NE(dom.find("<td class=\"ofs\">" + std::string(c.otherRow) + "</td>"), std::string::npos)
            << c.select << dom;
        EXPECT_EQ(dom.find("0x04"), std::string::npos) << c.select << ": nothing before the selection";
        EXPECT_EQ(dom.find("0x34"), std::string::npos) << c.select << ": nothing after it";
        std::string shown;
        for (std::size_t at = 0; (at = dom.find("color:#FFFFFF;\">", at)) != std::string::npos;) {
            at += 16;
            shown += dom.substr(at, dom.find('<', at) - at);
        }
        EXPECT_EQ(shown, bytes.substr(20, 20)) << c.select << ": the selected characters, inverted as the view shows them";
    }
}

// A script whose lines end in a CR alone, as some editors write them: its
// header is read and blanked line by line and its code runs, so the export
// writes its file instead of reporting done with nothing written.
TEST(Export, AScriptWhoseLinesEndInCrWritesItsFile) {
    TempDir dir;
    const auto document = dir.Write("letters.bin", "ABCDEFGH").string();
    const auto target = dir / "dump.txt";
    const auto script = dir.Write("cr.kxs",
                                  "; Hex dump (CR)\r; Text files (*.txt)|*.txt\r; txt\r"
                                  "local target, start, count = arg[1], arg[2], arg[3]\r"
                                  "PLAINTEXT(\"::CURRENT\", target, start, count)\r"
                                  "print(\"exported \" .. count)\r");
    auto lua = dir.Write("export.kxs", "assert(MENU(\"FileExport\", " + Lua(script.string()) + ", " +
                                           Lua(target.string()) + "))\n");
    auto run = RunZqHost(dir, {"--open", document, "--run", lua.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "exported 8\n");
    ASSERT_TRUE(fs::exists(target)) << run.err;
    EXPECT_NE(ReadFile(target).find("- ABCDEFGH"), std::string::npos) << ReadFile(target);
}

TEST(ImportMenu, TheFileMenuHoldsImportAndExportAfterSaveSelection) {
    TempDir dir;
    auto run = RunZqHost(dir, {"--menus"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto at = run.out.find("[FileSaveSelection]");
    ASSERT_NE(at, std::string::npos) << run.out;
    std::vector<std::string> order{"id 203", "[_FileImport]", "[FileImport]", "[FileImportCurrent]",
                                   "[FileImportFromClipboard]", "[FileImportCurrentFromClipboard]", "[FileExport]"};
    for (const auto& name : order) {
        auto next = run.out.find(name, at);
        ASSERT_NE(next, std::string::npos) << name << "\n" << run.out;
        at = next;
    }
}

}  // namespace
