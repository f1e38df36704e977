// The pieces of zqhost that need no plug-in: words, script headers, the
// settings store, the menu tree, documents and streams.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>
#include <utility>

#include <hostapi/StreamErrors.h>
#include <lua.hpp>

#include "Documents.h"
#include "FileUtil.h"
#include "HeadlessUi.h"
#include "Host.h"
#include "Menus.h"
#include "ScriptHeader.h"
#include "ScriptHeaderCases.h"
#include "Settings.h"
#include "Streams.h"

#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/Menus.h>
#include <wcl/RegularFile.h>

using namespace zqhost;
namespace fs = std::filesystem;

namespace {
fs::path TempFile(const std::string& name) {
    return fs::temp_directory_path() / ("zqhost-pieces-" + std::to_string(::getpid()) + "-" + name);
}
}  // namespace

TEST(HostPieces, ScriptHeaderIsReadAndBlankedKeepingLineNumbers) {
    std::string script = "; Export as HTML \r\n;HTML files (*.html)|*.html\n  ;  html\nprint(1) -- ; not header\n; late\n";
    ScriptHeader header = ParseScriptHeader(script);
    EXPECT_EQ(header.lines, (std::vector<std::string>{"Export as HTML", "HTML files (*.html)|*.html", "html"}));
    EXPECT_EQ(header.Line(4), "");
    std::string blanked = BlankScriptHeader(script);
    EXPECT_EQ(blanked.size(), script.size());
    EXPECT_EQ(std::count(blanked.begin(), blanked.end(), '\n'), 5);
    EXPECT_EQ(blanked.substr(blanked.find("print")), "print(1) -- ; not header\n; late\n");
    EXPECT_EQ(blanked.find(';'), blanked.find("; not header"));
    EXPECT_EQ(ParseScriptHeader(";\nnext").Line(1), "") << "one character alone gives an empty value";
}

// Every reader of a script header ends its lines alike, as Lua does (CR LF,
// LF CR, LF, CR), and skips a byte order mark: the table that the main
// plug-in's reader runs too. Blanked, the header is gone and every line break
// stays where it stood.
TEST(HostPieces, ScriptHeaderLinesEndAsLuaEndsThemInEveryReader) {
    const fs::path file = TempFile("header.kxs");
    for (const auto& c : scriptheader::testing::HeaderCases()) {
        EXPECT_EQ(ParseScriptHeader(c.text).lines, c.lines) << c.name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(ReadScriptHeader(file.string()).lines, c.lines) << c.name;

        const std::string blanked = BlankScriptHeader(c.text);
        EXPECT_TRUE(ParseScriptHeader(blanked).lines.empty()) << c.name;
        ASSERT_EQ(blanked.size(), c.text.size()) << c.name;
        for (std::size_t i = 0; i < blanked.size(); ++i) {
            if (c.text[i] == '\r' || c.text[i] == '\n') {
                EXPECT_EQ(blanked[i], c.text[i]) << c.name << " at " << i;
            }
            if (blanked[i] != c.text[i]) {
                EXPECT_EQ(blanked[i], ' ') << c.name << " at " << i;
            }
        }
        // What follows the header is compiled as written.
        for (const char* code : {"print(1)", "local", "-- ; not"}) {
            if (c.text.find(code) != std::string::npos) {
                EXPECT_NE(blanked.find(code), std::string::npos) << c.name;
            }
        }
    }
    fs::remove(file);
}

// Lua counts a script's lines as its file has them, whatever the line ends:
// an error in the script names the line that the file shows.
TEST(HostPieces, BlankedScriptKeepsItsLineNumbersWhateverItsLineEnds) {
    for (const auto& [name, end] : {std::pair{"LF", "\n"}, std::pair{"CR LF", "\r\n"}, std::pair{"CR", "\r"}}) {
        const std::string e = end;
        const std::string script = "; D" + e + "; F" + e + "; e" + e + "local x = 1" + e + "error('here')" + e;
        lua_State* L = luaL_newstate();
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        const std::string text = BlankScriptHeader(script);
        ASSERT_EQ(luaL_loadbuffer(L, text.data(), text.size(), "=s"), LUA_OK) << lua_tostring(L, -1);
        EXPECT_NE(lua_pcall(L, 0, 0, 0), LUA_OK);
        EXPECT_STREQ(lua_tostring(L, -1), "s:5: here") << name;
        lua_close(L);
    }
}

// A script of one long line of code, and a header before such a line: the
// header is read from the file no further than where it ends.
TEST(HostPieces, ScriptHeaderOfALargeFileIsReadOnlyAsFarAsItGoes) {
    const std::string code = "local t = {" + std::string(30 << 20, '1') + "}";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"one line of code", code, {}},
        {"a header before it", "; Big\n;B|*.b\n  ;b\n" + code, {"Big", "B|*.b", "b"}},
        {"an empty line after the header", "; Big\n\n" + code, {"Big"}},
        {"a short script", "; S\r\n;s\r\n", {"S", "s"}},
    };
    fs::path file = TempFile("big.kxs");
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        std::uint64_t bytesRead = 0;
        EXPECT_EQ(ReadScriptHeader(file.string(), &bytesRead).lines, c.lines) << c.name;
        EXPECT_EQ(ReadScriptHeader(file.string()).lines, ParseScriptHeader(c.text).lines) << c.name;
        const std::size_t header = c.text.size() < code.size() ? c.text.size() : c.text.size() - code.size();
        EXPECT_LE(bytesRead, header + 4096) << c.name << ": the code's line is not read";
    }
    fs::remove(file);
    EXPECT_THROW(ReadScriptHeader(file.string()), wcl::EFOpenError);
}

TEST(HostPieces, SettingsKeepAnyBytesAndAreCaseInsensitive) {
    fs::path file = TempFile("settings.ini");
    const std::string tricky("\0 a=b\\n\r\n;[x]\xff ", 15);
    {
        Settings settings(file.string());
        settings.Write(Settings::SectionPath("mainaddon", "Tools"), "Tool0", tricky);
        settings.Write(Settings::SectionPath("mainaddon", ""), "USE_Tools", "1");
        settings.Write(Settings::SectionPath("mainaddon", "\\fmZamtQuorl1Main\\Tools"), "Count", "3");
    }
    Settings reread(file.string());
    EXPECT_EQ(reread.Read("MAINADDON\\tools", "tool0"), tricky);
    EXPECT_EQ(reread.Read("mainaddon", "use_tools"), "1");
    EXPECT_EQ(reread.Read("fmZamtQuorl1Main\\Tools", "Count"), "3");
    reread.Delete("mainaddon", "");
    EXPECT_EQ(reread.Read("mainaddon\\Tools", "Tool0"), std::nullopt) << "a section goes with its subsections";
    EXPECT_EQ(reread.Read("fmZamtQuorl1Main\\Tools", "Count"), "3");
    fs::remove(file);
}

namespace {

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A settings file for one test, removed with it.
class SettingsFile : public ::testing::Test {
protected:
    ~SettingsFile() override { fs::remove(file); }
    fs::path file = TempFile("store.ini");
};

}  // namespace

// Lines the store adds end as the file's own: a file kept with CR LF gets no
// lone LF, the marker line included; one kept with LF stays LF.
TEST_F(SettingsFile, NewLinesTakeTheFilesOwnLineEnd) {
    for (const std::string end : {"\r\n", "\n"}) {
        WriteText(file, "[probe]" + end + "Old=1" + end);
        {
            Settings settings(file.string());
            settings.Write("probe", "Added", "2");
            settings.Write("other", "Key", "3");
            settings.Commit();
        }
        const std::string text = FileText(file);
        EXPECT_EQ(text.substr(text.find('\n') + 1),
                  "[probe]" + end + "Old=1" + end + "Added=2" + end + "[other]" + end + "Key=3" + end + end)
            << text;
        std::size_t lines = 0, lineEnds = 0;
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            ++lines;
            if (text.compare(at + 1 - end.size(), end.size(), end) == 0) ++lineEnds;
        }
        EXPECT_EQ(lineEnds, lines) << "every line, the marker's too, ends with the file's own end";
    }
}

// What a person typed stays as typed: values with backslashes and CRs,
// comments, lines the store does not understand, the file's own line ends.
TEST_F(SettingsFile, KeepsWhatAPersonWrote) {
    const std::string marker =
        "; zqhost settings: a value stands as written; one in double quotes holds escapes (\\\\ \\\" \\r \\n \\t \\xHH)\n";
    const std::string typed = "; my tools\r\n"
                              "[mainaddon]\r\n"
                              "Path=C:\\new\\tools\r\n"
                              "Trail=value\r\r\n"
                              "[=x]\r\r\n"
                              "not a setting\r\n"
                              "Quoted=\"a\\tb\"\r\n"
                              "\r\n"
                              "[other]\r\n"
                              "Last=1";
    WriteText(file, marker + typed);
    {
        Settings settings(file.string());
        EXPECT_EQ(settings.Read("mainaddon", "Path"), "C:\\new\\tools");
        EXPECT_EQ(settings.Read("mainaddon", "Trail"), "value\r");
        EXPECT_EQ(settings.Read("mainaddon", "["), "x]\r") << "a line, not a section header";
        EXPECT_EQ(settings.Read("mainaddon", "Quoted"), "a\tb");
        settings.Write("mainaddon", "Added", "C:\\new");
        settings.Write("other", "Next", "value\r");
        settings.Commit();
    }
    EXPECT_EQ(FileText(file), marker +
                                  "; my tools\r\n"
                                  "[mainaddon]\r\n"
                                  "Path=C:\\new\\tools\r\n"
                                  "Trail=value\r\r\n"
                                  "[=x]\r\r\n"
                                  "not a setting\r\n"
                                  "Quoted=\"a\\tb\"\r\n"
                                  "Added=C:\\new\n"
                                  "\r\n"
                                  "[other]\r\n"
                                  "Last=1\n"
                                  "Next=\"value\\r\"\n");
    Settings reread(file.string());
    EXPECT_EQ(reread.Read("mainaddon", "Trail"), "value\r");
    EXPECT_EQ(reread.Read("mainaddon", "["), "x]\r");
    EXPECT_EQ(reread.Read("mainaddon", "Added"), "C:\\new") << "landed in its own section";
    EXPECT_EQ(reread.Read("other", "Next"), "value\r");
    EXPECT_EQ(reread.Read("other", "Last"), "1");
}

// A plug-in rewrites a list by deleting its whole section and writing every
// entry again in one call: the section keeps its place, its comments and
// the lines as typed whose values did not change; entries written again
// take their old places, entries not written again go. A section deleted
// and not written again goes with its comments.
TEST_F(SettingsFile, ASectionRewrittenInOneCommitKeepsItsComments) {
    const std::string marker =
        "; zqhost settings: a value stands as written; one in double quotes holds escapes (\\\\ \\\" \\r \\n \\t \\xHH)\n";
    WriteText(file, marker +
                        "[mainaddon\\MRU]\n"
                        "; files I open every day\n"
                        "Count=3\n"
                        "Item0=/a\n"
                        "; the report\n"
                        "Item1=/b\n"
                        "Item2=/c\n"
                        "\n"
                        "[mainaddon\\Tools]\n"
                        "; gone with its section\n"
                        "Count=0\n"
                        "\n"
                        "[other]\n"
                        "Key=1\n");
    {
        Settings settings(file.string());
        settings.Delete("mainaddon\\MRU", "");
        settings.Delete("mainaddon\\Tools", "");
        EXPECT_EQ(settings.Read("mainaddon\\MRU", "Count"), std::nullopt) << "deleted until written again";
        EXPECT_EQ(settings.Keys(), (std::vector<std::pair<std::string, std::string>>{{"other", "Key"}}));
        settings.Write("mainaddon\\MRU", "Count", "4");
        settings.Write("mainaddon\\MRU", "Item0", "/new");
        settings.Write("mainaddon\\MRU", "Item1", "/a");
        settings.Write("mainaddon\\MRU", "Item2", "/b");
        settings.Write("mainaddon\\MRU", "Item3", "/c");
        settings.Commit();
    }
    EXPECT_EQ(FileText(file), marker +
                                  "[mainaddon\\MRU]\n"
                                  "; files I open every day\n"
                                  "Count=4\n"
                                  "Item0=/new\n"
                                  "; the report\n"
                                  "Item1=/a\n"
                                  "Item2=/b\n"
                                  "Item3=/c\n"
                                  "\n"
                                  "[other]\n"
                                  "Key=1\n");
    {
        // A shorter list: the entries not written again go, and a value
        // written as it stood keeps its line as typed.
        WriteText(file, marker + "[probe]\n; kept\nCount= 2\nItem0=x\n; about y\nItem1=y\n");
        Settings settings(file.string());
        settings.Delete("probe", "");
        settings.Write("probe", "Count", " 2");
        settings.Write("probe", "Item0", "z");
        settings.Commit();
        EXPECT_EQ(FileText(file), marker + "[probe]\n; kept\nCount= 2\nItem0=z\n; about y\n");
        // Deleted in one commit and written in the next: a new section.
        settings.Delete("probe", "");
        settings.Commit();
        EXPECT_EQ(FileText(file), marker);
        settings.Write("probe", "Count", "0");
        settings.Commit();
        EXPECT_EQ(FileText(file), marker + "[probe]\nCount=0\n\n");
    }
}

TEST_F(SettingsFile, RefusesNamesTheFileCannotHold) {
    Settings settings(file.string());
    for (const char* name : {"a=b", ";comment", "[section]", "two\nlines", "cr\r"}) {
        EXPECT_THROW(settings.Write("mainaddon", name, "1"), wcl::Exception) << name;
        EXPECT_EQ(settings.Read("mainaddon", name), std::nullopt) << name;
    }
    EXPECT_THROW(settings.Write("main\naddon", "Name", "1"), wcl::Exception);
    // The refusal names what it refuses on one line, in the file's own escapes.
    for (const auto& [section, name, message] :
         {std::tuple<std::string, std::string, std::string>{
              "Two\r\nlines", "Name", "The setting section \"Two\\r\\nlines\" holds a control character"},
          {"mainaddon", std::string("a\0b", 3), "The setting name \"a\\x00b\" holds a control character"}}) {
        try {
            settings.Write(section, name, "1");
            ADD_FAILURE() << "stored " << section;
        } catch (const wcl::Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    EXPECT_FALSE(settings.Pending()) << "nothing changed";
    for (const char* name : {"a;b", "x[1]", " spaced "}) {
        settings.Write("mainaddon", name, "1");
        EXPECT_EQ(settings.Read("mainaddon", name), "1") << name;
    }
    settings.Commit();
    Settings reread(file.string());
    for (const char* name : {"a;b", "x[1]", " spaced "}) EXPECT_EQ(reread.Read("mainaddon", name), "1") << name;
}

TEST_F(SettingsFile, WritesReachTheFileTogetherAtTheCommit) {
    WriteText(file, "[mainaddon]\nOld=1\n");
    Settings settings(file.string());
    settings.Write("mainaddon", "A", "1");
    settings.Write("mainaddon", "B", "2");
    settings.Delete("mainaddon", "Old");
    EXPECT_EQ(FileText(file), "[mainaddon]\nOld=1\n") << "nothing written before the commit";
    EXPECT_TRUE(settings.Pending());
    settings.Commit();
    EXPECT_FALSE(settings.Pending());
    Settings reread(file.string());
    EXPECT_EQ(reread.Read("mainaddon", "A"), "1");
    EXPECT_EQ(reread.Read("mainaddon", "B"), "2");
    EXPECT_EQ(reread.Read("mainaddon", "Old"), std::nullopt);
}

// Files of an earlier zqhost escaped every value; they read as they were
// meant, and a backslash that is no such escape shows a value typed by hand.
TEST_F(SettingsFile, FilesOfTheEarlierStoreStayReadable) {
    WriteText(file, "[probe]\nText=a=b;\\\\ line\\r\\nnext\nLead=\\x20x\\x20\nTyped=C:\\new\\tools\n\n");
    Settings settings(file.string());
    EXPECT_EQ(settings.Read("probe", "Text"), "a=b;\\ line\r\nnext");
    EXPECT_EQ(settings.Read("probe", "Lead"), " x ");
    EXPECT_EQ(settings.Read("probe", "Typed"), "C:\\new\\tools");
    settings.Write("probe", "New", "1");
    settings.Commit();
    Settings reread(file.string());
    EXPECT_EQ(reread.Read("probe", "Text"), "a=b;\\ line\r\nnext");
    EXPECT_EQ(reread.Read("probe", "Lead"), " x ");
    EXPECT_EQ(reread.Read("probe", "Typed"), "C:\\new\\tools");
}

TEST(HostPieces, MenuItemsGoWhereTheirPositionSays) {
    MenuTree menus;
    int module = 0;
    auto item = [&](std::int32_t id, const char* name) {
        auto i = std::make_unique<MenuItem>();
        i->id = id;
        i->name = name;
        i->caption = name;
        i->module = &module;
        return i;
    };
    EXPECT_TRUE(menus.Add(item(1, "After"), "FileOpen", miAfter));
    EXPECT_TRUE(menus.Add(item(2, "Before"), "fileopen", miBefore));
    EXPECT_TRUE(menus.Add(item(3, "Sub"), "After", miAfter));
    EXPECT_TRUE(menus.Add(item(4, "Last"), "Sub", miLastChild));
    EXPECT_TRUE(menus.Add(item(5, "First"), "Sub", miFirstChild));
    EXPECT_FALSE(menus.Add(item(1, "Again"), "FileOpen", miAfter)) << "the key (module, Id) is taken";
    EXPECT_FALSE(menus.Add(item(6, "Nowhere"), "NoSuchAnchor", miAfter));
    EXPECT_FALSE(menus.Add(item(7, "Bad"), "FileOpen", 4));
    std::vector<std::string> file;
    for (const auto& child : menus.FindByName("File")->children) file.push_back(child->name);
    EXPECT_EQ(std::vector<std::string>(file.begin(), file.begin() + 5),
              (std::vector<std::string>{"FileNew", "Before", "FileOpen", "After", "Sub"}));
    MenuItem* sub = menus.FindByName("Sub");
    ASSERT_EQ(sub->children.size(), 2u);
    EXPECT_EQ(sub->children[0]->name, "First");
    EXPECT_EQ(sub->children[1]->name, "Last");
    EXPECT_TRUE(menus.Remove(&module, 3));
    EXPECT_EQ(menus.FindByName("Last"), nullptr) << "a submenu goes with its items";
    EXPECT_FALSE(menus.Remove(&module, 3));
}

TEST(HostPieces, MenuListingTellsASeparatorFromACaptionOfDashes) {
    MenuTree menus;
    int module = 0;
    TMenuCallback click = [](const TEditorState*, std::int32_t) -> ZqBool { return ZQ_TRUE; };
    auto add = [&](std::int32_t id, const char* caption, TMenuCallback onClick) {
        auto i = std::make_unique<MenuItem>();
        i->id = id;
        i->caption = caption;
        i->onClick = onClick;
        i->module = &module;
        i->plugin = 7;
        ASSERT_TRUE(menus.Add(std::move(i), "HelpAbout", miAfter));
    };
    // Added after the same anchor, so they read from the last added down.
    add(7, "\t-", click);
    add(6, "  - indented", click);
    add(5, "-", nullptr);
    add(4, "", nullptr);
    add(3, "--verbose", click);
    add(2, "-----", click);
    add(1, "Plain - dash", click);
    const std::string out = menus.Print([](const MenuItem&) { return true; });
    EXPECT_NE(out.find("  &About...  [HelpAbout]  (does nothing here)\n"
                       "  Plain - dash  id 1 of plug-in 7\n"
                       "  \"-----\"  id 2 of plug-in 7\n"
                       "  \"--verbose\"  id 3 of plug-in 7\n"
                       "  -----  id 4 of plug-in 7\n"
                       "  -----  id 5 of plug-in 7\n"
                       "  \"  - indented\"  id 6 of plug-in 7\n"
                       "  \"\\t-\"  id 7 of plug-in 7\n"),
              std::string::npos)
        << out;
}

// The answers file ends its lines as scripts do: at CR LF, at LF, or at a
// CR alone; an empty line is an answer, and a last line needs no break.
TEST(HostPieces, AnswersFileLinesEndAtCrLfLfOrACrAlone) {
    struct Case {
        std::string text;
        std::deque<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"Yes", {"Yes"}},
        {"Yes\r\nNo\r\n", {"Yes", "No"}},
        {"Yes\nNo\n", {"Yes", "No"}},
        {"click btnOK\rtype edName Ada\rNo\r", {"click btnOK", "type edName Ada", "No"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"\r\r", {"", ""}},
        {"type edName  x \r\n", {"type edName  x "}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseAnswers(c.text), c.lines) << ::testing::PrintToString(c.text);
}

// A pop-up menu answered from the answers file: what a person could not
// pick (a disabled item, a separator line, by caption or by name) is
// refused, and no click runs.
TEST(HostPieces, PopupMenuAnswersPickNoSeparatorAndNoDisabledItem) {
    struct Case {
        const char* answer;
        const char* clicked;  // null: refused
        const char* why = "";  // what the refusal says
    };
    const Case cases[] = {
        {"menu Keep", "Keep"},
        {"menu &keep", "Keep"},
        {"  menu   Keep  ", "Keep"},
        {"close", ""},  // the menu closes without a choice
        {"menu -", nullptr, "cannot be picked: it is a separator"},
        {"menu N1", nullptr, "cannot be picked: it is a separator"},
        {"menu Off", nullptr, "cannot be picked: it is disabled"},
        {"menu Nothing", nullptr, "has no item Nothing"},
        {"menu", nullptr, "takes menu ITEM or close"},
        {"close now", nullptr, "takes menu ITEM or close"},
        {"click Keep", nullptr, "takes menu ITEM or close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::deque<std::string> answers{c.answer};
        HeadlessUi ui(
            [&]() -> std::optional<AnswerLine> {
                if (answers.empty()) return std::nullopt;
                AnswerLine line{answers.front(), 1};
                answers.pop_front();
                return line;
            },
            {});
        // Owned as a form's layout owns them: the menu and its items by one owner.
        auto owner = wcl::MakeComponent<wcl::TComponent>();
        auto* menu = wcl::Create<wcl::TPopupMenu>(*owner);
        std::string clicked;
        auto item = [&](const char* name, const char* caption) {
            auto* i = wcl::Create<wcl::TMenuItem>(*owner);
            i->SetName(name);
            i->SetCaption(caption);
            i->OnClick = [&clicked, name](wcl::TObject*) { clicked = name; };
            menu->Items()->Add(i);
            return i;
        };
        item("Keep", "Keep");
        item("N1", "-");
        item("Off", "Off")->SetEnabled(false);
        if (c.clicked) {
            menu->Popup(0, 0);
            EXPECT_EQ(clicked, c.clicked);
        } else {
            try {
                menu->Popup(0, 0);
                ADD_FAILURE() << "picked";
            } catch (const wcl::EModalDriverFailure& e) {
                EXPECT_NE(std::string(e.what()).find("answers line 1, \"" + std::string(c.answer) + "\""),
                          std::string::npos)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
            }
            EXPECT_EQ(clicked, "");
            EXPECT_EQ(ui.Refusal().has_value(), c.clicked == nullptr);
        }
    }
}

TEST(HostPieces, DocumentsReadOnceSelectBothWaysAndSaveAtomically) {
    fs::path file = TempFile("doc.bin");
    std::ofstream(file, std::ios::binary) << "0123456789";
    auto window = wcl::MakeComponent<wcl::TForm>();
    auto document = Document::Open(file.string(), *window);
    EXPECT_EQ(document->Size(), 10);
    EXPECT_TRUE(document->HasFile());
    document->Select(8, -5);
    EXPECT_EQ(document->SelStart(), 3);
    EXPECT_EQ(document->SelCount(), 5);
    document->Select(7, 100);
    EXPECT_EQ(document->SelCount(), 3) << "clamped to the document";
    const std::uint8_t* before = document->Data();
    char bytes[4];
    EXPECT_EQ(document->Read(8, bytes, 4), 2);
    EXPECT_EQ(document->Data(), before) << "reading never moves the bytes";
    EXPECT_THROW(Document::Open((file.string() + ".missing"), *window), std::exception);
    document->Write(10, "AB", 2);
    fs::path copy = TempFile("copy.bin");
    document->SaveAs(copy.string());
    EXPECT_EQ(ReadWholeFile(copy.string()), "0123456789AB");
    EXPECT_EQ(document->FilePath(), copy.string());
    fs::remove(file);
    fs::remove(copy);
}

// A file of many stretches goes to the disk and leaves the page cache while
// it is written; bytes rewritten afterwards (a header patched at the end, a
// byte in a stretch long gone) must still be what the file holds, and a
// replacement dropped after all that must leave the old file.
TEST(HostPieces, LargeReplacementsKeepEveryByteWrittenBehindAndRewritten) {
    const fs::path file = TempFile("large.bin");
    std::ofstream(file, std::ios::binary) << "old";
    std::string first(40u << 20, '\0');
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>(i * 131 / 7);
    std::string expected = first;
    expected.replace(0, 10, "0123456789");
    expected.replace(3000001, 5, "patch");
    for (const bool commit : {false, true}) {
        wcl::TReplacementFile replacement(file.string());
        for (std::size_t at = 0; at < expected.size(); at += 65536)
            ASSERT_EQ(replacement.WriteAt(static_cast<std::int64_t>(at), first.data() + at, 65536), 65536);
        ASSERT_EQ(replacement.WriteAt(0, "0123456789", 10), 10);
        ASSERT_EQ(replacement.WriteAt(3000001, "patch", 5), 5);
        if (commit) {
            replacement.Commit();
        } else {
            replacement.Discard();
            EXPECT_EQ(ReadWholeFile(file.string()), "old");
        }
    }
    EXPECT_TRUE(ReadWholeFile(file.string()) == expected);

    // A write the disk failed is reported to one sync of the file only; when
    // that was a sync made behind the writer, the commit still fails.
    wcl::FailWriteBehindSyncsForTest(EIO);
    {
        wcl::TReplacementFile replacement(file.string());
        for (std::size_t at = 0; at < first.size(); at += 65536)
            ASSERT_EQ(replacement.WriteAt(static_cast<std::int64_t>(at), first.data() + at, 65536), 65536);
        EXPECT_THROW(replacement.Commit(), wcl::EInOutError);
    }
    wcl::FailWriteBehindSyncsForTest(0);
    EXPECT_TRUE(ReadWholeFile(file.string()) == expected) << "the file keeps what it had";
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".zq-", 0), std::string::npos) << entry.path();
    fs::remove(file);
}

// A file stream that is refused leaves its reason in errno for the plug-in,
// the same reason that the warning gives: the kind as the refusal found it,
// never looked up again. A chain of 40 links, as far as the system follows
// one, is followed to its end, a FIFO, by readers and writers alike; one of
// 41 is a loop of links to both.
TEST(HostPieces, ARefusedFileStreamLeavesTheReasonItWasRefusedFor) {
    const fs::path dir = TempFile("refused");
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (dir / "sock").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    std::string link = "fifo";
    for (int i = 1; i <= 41; ++i) {
        fs::create_symlink(link, dir / ("link" + std::to_string(i)));
        link = "link" + std::to_string(i);
    }
    const struct {
        fs::path path;
        const char* mode;
        int reason;
    } cases[] = {
        {dir / "fifo", "r", ZqErrorNotRegularFile},
        {dir / "fifo", "c", ZqErrorNotRegularFile},
        {dir / "folder", "r", ZqErrorNotRegularFile},
        {dir / "folder", "c", ZqErrorNotRegularFile},
        {dir / "sock", "r", ZqErrorNotRegularFile},
        {dir / "sock", "c", ZqErrorNotRegularFile},
        {"/dev/null", "r", ZqErrorNotRegularFile},
        {"/dev/null", "c", ZqErrorNotRegularFile},
        {dir / "loop-a", "r", ELOOP},
        {dir / "loop-a", "c", ELOOP},
        {dir / "missing", "r", ENOENT},
        {dir / "no" / "such", "c", ENOENT},
        {dir / "link40", "r", ZqErrorNotRegularFile},
        {dir / "link40", "c", ZqErrorNotRegularFile},
        {dir / "link41", "r", ELOOP},
        {dir / "link41", "c", ELOOP},
    };
    Host host(Options{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string() + " " + c.mode);
        ::testing::internal::CaptureStderr();
        errno = 0;
        const std::int32_t handle = host.OpenStream(c.path.string(), c.mode);
        const int reason = errno;
        const std::string warning = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(reason, c.reason);
        const std::string said =
            c.reason == ZqErrorNotRegularFile ? "Not a regular file" : std::strerror(c.reason);
        EXPECT_NE(warning.find("\". " + said + "\n"), std::string::npos) << warning;
    }
    fs::remove_all(dir);
}

// A close that fails leaves its own reason in errno for the plug-in, whatever
// errno held before and whatever ran between the failure and the answer (the
// clean-up of the temporary file, the warning). Something other than a file
// that took the name is no regular file, as at the open.
TEST(HostPieces, AFailedCloseLeavesItsOwnReasonForThePlugin) {
    const fs::path dir = TempFile("closing");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "file.bin";
    const std::string big(16u << 20, 'b');
    const struct {
        const char* name;
        // Between the writes and the close.
        std::function<void()> meanwhile;
        std::string bytes;
        int reason;  // 0: the close goes through
        bool fileKept;
    } cases[] = {
        {"a FIFO took the name",
         [&] {
             fs::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         "new", ZqErrorNotRegularFile, false},
        {"a folder took the name",
         [&] {
             fs::remove(file);
             fs::create_directory(file);
         },
         "new", ZqErrorNotRegularFile, false},
        {"a file size limit", nullptr, std::string(100000, 'x'), EFBIG, true},
        {"the disk failed a write", [] { wcl::FailWriteBehindSyncsForTest(EIO); }, big, EIO, true},
        {"the stream was discarded", nullptr, "new", 0, true},
    };
    Host host(Options{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file);
        std::ofstream(file, std::ios::binary) << "old";
        const std::int32_t handle = host.OpenStream(file.string(), "c");
        ASSERT_NE(handle, 0);
        const bool limited = c.reason == EFBIG;
        struct rlimit saved {};
        auto previous = SIG_DFL;
        if (limited) {
            // Held over the write alone, so that nothing else of the test meets it.
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            struct rlimit small = saved;
            small.rlim_cur = 4096;
            previous = ::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        std::size_t written = 0;
        for (std::size_t at = 0; at < c.bytes.size(); at += 1u << 20) {
            const auto piece =
                static_cast<std::int32_t>(std::min<std::size_t>(c.bytes.size() - at, 1u << 20));
            written += static_cast<std::size_t>(host.WriteStream(handle, c.bytes.data() + at, piece));
        }
        if (limited) {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::signal(SIGXFSZ, previous);
            EXPECT_EQ(written, 4096u);
        }
        if (c.meanwhile) c.meanwhile();
        if (c.reason == 0) {
            ASSERT_TRUE(host.FindStream(handle)->SetIntProperty("Discard", 1));
        }
        ::testing::internal::CaptureStderr();
        errno = ENOTTY;  // left over from anything before
        const bool closed = host.CloseStream(handle);
        const int reason = errno;
        const std::string warning = ::testing::internal::GetCapturedStderr();
        wcl::FailWriteBehindSyncsForTest(0);
        EXPECT_EQ(closed, c.reason == 0);
        if (c.reason != 0) {
            EXPECT_EQ(reason, c.reason);
            const std::string said =
                c.reason == ZqErrorNotRegularFile ? "Not a regular file" : std::strerror(c.reason);
            EXPECT_NE(warning.find("\". " + said + "; the file was left as it was\n"), std::string::npos)
                << warning;
        }
        if (c.fileKept) {
            EXPECT_EQ(ReadWholeFile(file.string()), "old");
        }
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename(), "file.bin") << "a temporary file is left: " << entry.path();
    }

    // A stream that is no longer there (closed, or gone with its document).
    const std::int32_t handle = host.OpenStream(file.string() + ".other", "c");
    ASSERT_NE(handle, 0);
    ASSERT_TRUE(host.CloseStream(handle));
    errno = ENOTTY;
    EXPECT_FALSE(host.CloseStream(handle));
    EXPECT_EQ(errno, EBADF);
    fs::remove_all(dir);
}

TEST(HostPieces, ClipboardStreamIsSeekableAndHandsItsBytesOverOnClose) {
    std::uint32_t format = 0;
    std::string taken;
    auto stream = MakeClipboardStream("", [&](std::uint32_t f, std::string bytes) {
        format = f;
        taken = std::move(bytes);
    });
    EXPECT_EQ(stream->IntProperty("Clipboard"), 1) << "the clipboard says so, as text until told otherwise";
    EXPECT_EQ(stream->Write(0, "hello", 5), 5);
    EXPECT_EQ(stream->Write(0, "J", 1), 1);
    EXPECT_TRUE(stream->SetIntProperty("ClipBoard", 0xC001));
    EXPECT_EQ(stream->IntProperty("CLIPBOARD"), 0xC001);
    EXPECT_FALSE(stream->SetIntProperty("ClipBoard", 0));
    stream->Close();
    EXPECT_EQ(taken, "Jello");
    EXPECT_EQ(format, 0xC001u);
}
