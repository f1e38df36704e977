// The custom character translation table: its files, the feature's hooks
// with the setting and the host's copy, and the dialog driven as a user
// drives it (tabs, typing, autocreate, load and save, the predefined tables).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wcl/CodePages.h>
#include <wcl/Exception.h>
#include <wcl/FormSnapshot.h>
#include <wcl/ImageList.h>
#include <wcl/SysUtils.h>
#include <wcl/TestDriver.h>

#include "Features.h"
#include "HostButtonImages.h"
#include "PluginMain.h"
#include "MenuSettingsHost.h"
#include "fdlgCustomTranslation.h"
#include "uCustomTableFile.h"

namespace mainaddon {
namespace {

namespace fs = std::filesystem;
using hostapi::testing::FakeHost;

// Both 256-byte halves map each byte to itself: the modulo restarts the count at the To half, so
// index 300 holds 300 % 256 = 44, the same as index 44.
TCharTable Identity() {
    TCharTable t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i % 256);
    return t;
}

// A table in which every entry differs from its neighbours': no half is the identity.
TCharTable Scrambled() {
    TCharTable t{};
    // Multipliers 7 and 11 are odd, so they share no factor with 256, and each half is a
    // permutation of 0..255 that Autocreate can invert. From[0] is 3 and From[1] is 10; To[0] is 5
    // and To[1] is 16.
    for (std::size_t i = 0; i < 256; ++i) {
        t[i] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
        t[256 + i] = static_cast<std::uint8_t>((i * 11 + 5) % 256);
    }
    return t;
}

// Reads the whole file as raw bytes, so CR LF pairs survive for comparison with CharTableText; a
// file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is opened in binary mode and truncates, so once the statement ends the file
// holds exactly the given text, line ends as given.
void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Splits only on CR LF, the line end CharTableText writes. Text after the last CR LF is dropped,
// and a lone LF or CR does not split.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A fresh directory per process: the id in its name keeps parallel test programs apart, the
// constructor clears whatever an earlier run with the same id left, and the destructor removes it
// with all its files.
struct ScratchDir {
    fs::path path = fs::temp_directory_path() / ("custom-table-" + std::to_string(::getpid()));
    ScratchDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
};

// ---- table files ------------------------------------------------------------

TEST(CustomTableFile, SavedIdentityHasBothSectionsInIndexOrder) {
    const auto lines = Lines(CharTableText(Identity()));
    ASSERT_EQ(lines.size(), 2u + 512u + 1u);
    EXPECT_EQ(lines[0], "[From_ANSI]");
    EXPECT_EQ(lines[1], "0x00=0x00");
    EXPECT_EQ(lines[256], "0xFF=0xFF");
    EXPECT_EQ(lines[257], "");
    EXPECT_EQ(lines[258], "[To_ANSI]");
    EXPECT_EQ(lines[259 + 0xAB], "0xAB=0xAB") << "two upper-case digits, key and value";

    TCharTable t = Identity();
    t[0x41] = 0x61;
    t[256 + 0x0F] = 0xE0;
    const auto changed = Lines(CharTableText(t));
    EXPECT_EQ(changed[1 + 0x41], "0x41=0x61");
    EXPECT_EQ(changed[259 + 0x0F], "0x0F=0xE0");
}

TEST(CustomTableFile, EntriesReadOneByOne) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t index;  // into the 512 bytes
        std::uint8_t expected;
    };
    const std::string one = "[From_ANSI]\r\n0x41=0x61\r\n";
    // The cases pin the reading rules. Entries a section does not name keep the identity. A value
    // is cut to its low 8 bits: 300 is 0x12C, giving 0x2C, and -1 gives 0xFF. A value that is not
    // a whole integer, or that exceeds 64 bits, leaves the identity. The first of two values wins,
    // and a repeated section continues the first. A key needs exactly two hex digits, and a NUL
    // byte ends the text.
    const std::vector<Case> cases = {
        {"the single From line", one, 0x41, 0x61},
        {"a From entry it does not name", one, 0x42, 0x42},
        {"the To table it lacks", one, 256 + 0x41, 0x41},
        {"low 8 bits of 300", "[From_ANSI]\n0x10=300\n", 0x10, 0x2C},
        {"no integer", "[From_ANSI]\n0x10=abc\n", 0x10, 0x10},
        {"empty value", "[From_ANSI]\n0x10=\n", 0x10, 0x10},
        {"negative", "[From_ANSI]\n0x10=-1\n", 0x10, 0xFF},
        {"x prefix", "[From_ANSI]\n0x10=x41\n", 0x10, 0x41},
        {"dollar prefix", "[From_ANSI]\n0x10=$7f\n", 0x10, 0x7F},
        {"signed decimal with blanks", "[From_ANSI]\n0x10 =  +12 \n", 0x10, 12},
        {"beyond 64 bits", "[From_ANSI]\n0x10=0x1FFFFFFFFFFFFFFFFF\n", 0x10, 0x10},
        {"trailing junk", "[From_ANSI]\n0x10=12z\n", 0x10, 0x10},
        {"names in any case", "[from_ansi]\n0X1a=0x20\n", 0x1A, 0x20},
        {"first of two values", "[To_ANSI]\n0x41=0x61\n0x41=0x62\n", 256 + 0x41, 0x61},
        {"a section given twice is one", "[To_ANSI]\n0x01=7\n[To_ANSI]\n0x01=8\n0x02=9\n", 256 + 0x02, 9},
        {"one hex digit is no key", "[From_ANSI]\n0x4=9\n", 0x04, 0x04},
        {"three digits are no key", "[From_ANSI]\n0x041=9\n", 0x41, 0x41},
        {"other sections are ignored", "[Other]\n0x10=0x20\n", 0x10, 0x10},
        {"lines before any section", "0x10=0x20\n[From_ANSI]\n", 0x10, 0x10},
        {"CR alone ends a line", "[To_ANSI]\r0xFF=0xFE\r", 256 + 0xFF, 0xFE},
        {"a byte order mark before the first section", "\xEF\xBB\xBF[From_ANSI]\r\n0x41=0x61\r\n", 0x41, 0x61},
        {"a mark elsewhere is text", "[To_ANSI]\n\xEF\xBB\xBF" "0x41=0x62\n", 256 + 0x41, 0x41},
        {"a NUL byte ends the text", std::string("[From_ANSI]\n0x01=2\n\0" "0x02=3\n", 27), 0x02, 0x02},
    };
    // Each case parses its whole text and checks a single index, so a broken rule is named by its
    // case's what.
    for (const Case& c : cases) EXPECT_EQ(ReadCharTableText(c.text)[c.index], c.expected) << c.what;
    // Empty text has no entries, so the result is the identity in both halves.
    EXPECT_EQ(ReadCharTableText(""), Identity());
}

TEST(CustomTableFile, RoundTripThroughAFileThatIsReplacedWhole) {
    ScratchDir dir;
    const fs::path file = dir.path / "t.tbl";
    // The former file is longer than any table text and holds another section, so a save that kept
    // any of it would show in the comparison.
    WriteFile(file, "[Stale]\nkey=value\n" + std::string(20000, 'x'));
    SaveCharTableFile(file.string(), Scrambled());
    const std::string text = ReadFile(file);
    EXPECT_EQ(text, CharTableText(Scrambled())) << "nothing of the former file survives";
    EXPECT_EQ(LoadCharTableFile(file.string()), Scrambled());
    // Afterwards the directory holds only t.tbl, so the save leaves no other file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "no temporary left";
}

TEST(CustomTableFile, WhatCannotBeReadOrWrittenIsRefused) {
    ScratchDir dir;
    const fs::path fifo = dir.path / "pipe.tbl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer would block an open for ever; it is refused at once.
    EXPECT_THROW(LoadCharTableFile(fifo.string()), wcl::EFOpenError);
    EXPECT_THROW(LoadCharTableFile((dir.path / "missing.tbl").string()), wcl::EFOpenError);
    // A directory and a character device are refused with the same open error as a missing file.
    EXPECT_THROW(LoadCharTableFile(dir.path.string()), wcl::EFOpenError);
    EXPECT_THROW(LoadCharTableFile("/dev/zero"), wcl::EFOpenError);
    // A save into a folder that does not exist raises the create error, not the open error.
    EXPECT_THROW(SaveCharTableFile((dir.path / "no-such-folder" / "t.tbl").string(), Identity()),
                 wcl::EFCreateError);
    // Saved onto a FIFO, the table would replace it with a regular file.
    try {
        SaveCharTableFile(fifo.string(), Identity());
        ADD_FAILURE() << "saved over a FIFO";
    } catch (const wcl::EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + fifo.string() + "\". Not a regular file");
    }
    // lstat looks at the path itself without following a link, so only the FIFO left in place
    // passes.
    struct stat info {};
    EXPECT_TRUE(::lstat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the FIFO stays";
}

// Any text reads as a table, the entries it lacks as the identity; a file
// without a single entry is no table file, and the loader refuses it by name
// rather than hand back the identity in place of the user's table.
TEST(CustomTableFile, AFileWithoutEntriesHoldsNoTable) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t entries;
    };
    // An entry is a key of exactly two hex digits in From_ANSI or To_ANSI. It is counted once
    // however often it is given, and whether or not its value parses. Comments, short or long
    // keys, other names and other sections add nothing.
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20), 0},
        {"text of another kind", "hello\nworld\n", 0},
        {"sections without entries", "[From_ANSI]\n; none\n0x4=9\nkey=1\n[To_ANSI]\n0x100=1\n", 0},
        {"entries of another section", "[Other]\n0x41=0x61\n", 0},
        {"one entry", "[From_ANSI]\n0x41=0x61\n", 1},
        {"an entry that is no integer", "[To_ANSI]\n0x41=abc\n", 1},
        {"a key given twice is one entry", "[To_ANSI]\n0x41=1\n0x41=2\n0x42=3\n", 2},
        {"a whole table", CharTableText(Scrambled()), 512},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ParseCharTableText returns the count beside the table, and that table matches what
        // ReadCharTableText builds from the same text.
        EXPECT_EQ(ParseCharTableText(c.text).entries, c.entries);
        EXPECT_EQ(ParseCharTableText(c.text).table, ReadCharTableText(c.text));
        const fs::path file = dir.path / "t.tbl";
        WriteFile(file, c.text);
        // The same text written to a file loads only when it has at least one entry. Otherwise the
        // loader raises EInOutError with a message naming the file and both sections, and a load
        // that returns at all fails the case.
        if (c.entries > 0) {
            EXPECT_EQ(LoadCharTableFile(file.string()), ReadCharTableText(c.text));
        } else {
            try {
                LoadCharTableFile(file.string());
                ADD_FAILURE() << "loaded";
            } catch (const wcl::EInOutError& e) {
                EXPECT_EQ(e.Message(), "The file \"" + file.string() +
                                           "\" holds no character table: it has no entry in the sections From_ANSI "
                                           "and To_ANSI");
            }
        }
    }
}

TEST(CustomTableFile, OemTableConvertsEachWay) {
    const TCharTable oem = OemCharTable();
    EXPECT_EQ(oem[0xC4], 0x8E) << "Windows A-umlaut typed: the OEM byte";
    EXPECT_EQ(oem[256 + 0x8E], 0xC4) << "OEM byte shown: the Windows A-umlaut";
    // The From half is the Windows-to-OEM mapping and the To half its reverse, checked for every
    // byte against the library's own converters.
    for (unsigned i = 0; i < 256; ++i) {
        ASSERT_EQ(oem[i], wcl::AnsiToOemChar(static_cast<std::uint8_t>(i)));
        ASSERT_EQ(oem[256 + i], wcl::OemToAnsiChar(static_cast<std::uint8_t>(i)));
    }
}

// ---- the feature with a host ------------------------------------------------

class CustomTable : public MenuSettingsHost {
protected:
    // Resets the global table and the fake host's copy to the identity and installs the host
    // callbacks. It then runs init with the host's services and CustomTableInit, which adds the
    // menu item the tests find by kCustomTableItemId. Every test thus starts from the same
    // identity in both places.
    void SetUp() override {
        MenuSettingsHost::SetUp();
        InitCustomCharTable();
        SetHostTable(Identity());
        host.hostQuery = [this](std::int32_t code, std::intptr_t p1, std::intptr_t p2) -> std::intptr_t {
            // A push copies p1 bytes from the address in p2 into hostTable and counts itself. With
            // pushFails set it throws instead, which is how a refused push reaches
            // CustomTableLoadConfig.
            if (code == hqSetCustomTable) {
                if (pushFails) throw wcl::Exception("the host refuses the table");
                ++pushes;
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(p2);
                hostTable.assign(bytes, bytes + p1);
                return 1;
            }
            // A pull writes the length through p1 and returns the bytes' address, or 0 when
            // hostTable is empty; the save tests use this to hand over tables of 0, 511 and 513
            // bytes.
            if (code == hqGetCustomTable) {
                *reinterpret_cast<std::int32_t*>(p1) = static_cast<std::int32_t>(hostTable.size());
                return hostTable.empty() ? 0 : reinterpret_cast<std::intptr_t>(hostTable.data());
            }
            return 0;
        };
        // Stands in for the file dialogs the feature calls by name. Each call is recorded as its
        // name and first argument. The next queued path goes back through buf with its length as
        // the result. An empty queue throws EAbort, which the dialog takes as a cancel.
        host.callFunction = [this](std::string_view name, void** buf, TScriptArgs* args) -> std::int32_t {
            asked.push_back(std::string(name) + " " + hostapi::testing::DescribeArgs(args).front());
            if (fileAnswers.empty()) throw wcl::EAbort("Cancelled");
            std::string answer = fileAnswers.front();
            fileAnswers.pop_front();
            *buf = FakeHost::NewBlock(answer);
            return static_cast<std::int32_t>(answer.size());
        };
        mainaddon::ServeHostButtonImages(host, hostImages);
        // The test program leaves the library main's hooks unset: the feature is called itself.
        ASSERT_EQ(init(nullptr, 5, nullptr, "", host.Services()), ZQ_TRUE);
        ASSERT_TRUE(CustomTableInit());
    }
    // Undoes SetUp in reverse: the feature's item goes before done, and the global table is reset
    // so the next test does not start from this one's table.
    void TearDown() override {
        CustomTableDone();
        done();
        InitCustomCharTable();
        MenuSettingsHost::TearDown();
    }

    // Holds the fake host's copy as a whole table.
    void SetHostTable(const TCharTable& t) { hostTable.assign(t.begin(), t.end()); }
    // The table as 512 raw bytes, the form the setting holds.
    static std::string Bytes(const TCharTable& t) { return std::string(t.begin(), t.end()); }
    // Copies t.size() bytes, so it is used only while hostTable holds a whole table.
    TCharTable HostTable() const {
        TCharTable t{};
        std::copy_n(hostTable.begin(), t.size(), t.begin());
        return t;
    }

    std::vector<std::uint8_t> hostTable;
    bool pushFails = false;
    // Counts successful pushes only; a refused push throws before the increment.
    int pushes = 0;
    std::deque<std::string> fileAnswers;  // the file dialogs' answers; none left: cancelled
    // Each file-dialog call as its name and first argument, such as "ASKOPENFILENAME Open
    // Translation Table".
    std::vector<std::string> asked;
    wcl::TImageList hostImages{16, 16};
};

TEST_F(CustomTable, TheCommandSitsAfterTheEditorSettings) {
    // The item sits after OptionsEditorSettings and names a 16 by 16 bitmap that this module's
    // resources hold under the same name.
    const FakeMenuItem* item = Find(kCustomTableItemId);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->anchor, "OptionsEditorSettings");
    EXPECT_EQ(item->position, miAfter);
    EXPECT_EQ(item->caption, "Custom character translation table...");
    EXPECT_EQ(item->hint, "Edit custom translation");
    EXPECT_EQ(item->name, "FileOptionsCustomCharacterTable");
    EXPECT_EQ(item->bitmap, "CUSTOM_TABLE");
    EXPECT_FALSE(item->menuFlag);
    wcl::TBitmap picture;
    picture.LoadFromResourceName(hostapi::ThisModule(), "CUSTOM_TABLE");
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(picture.Height(), 16);

    // Done removes the item; when the host refuses its Id, Init reports failure instead.
    EXPECT_TRUE(CustomTableDone());
    EXPECT_FALSE(Find(kCustomTableItemId));
    refuseItem = [](std::int32_t id) { return id == kCustomTableItemId; };
    EXPECT_FALSE(CustomTableInit());
    TEditorState state{0, 0};
    EXPECT_EQ(CustomTableCommand(&state, kCustomTableItemId + 1), ZQ_FALSE) << "another Id runs nothing";
}

TEST_F(CustomTable, LoadConfigTakesTheStoredTableOrTheOlderOne) {
    const std::string stored = Bytes(Scrambled());
    TCharTable legacy = Identity();
    legacy[7] = 9;
    struct Case {
        const char* what;
        std::string current, older;  // "<none>": not stored
        bool pushed;
        TCharTable expected;
    };
    // The setting is taken only at exactly 512 bytes. When it is missing or empty, the older place
    // is read instead. A setting of any other length is ignored without that fallback. Each table
    // taken is pushed once.
    const std::vector<Case> cases = {
        {"the setting", stored, Bytes(legacy), true, Scrambled()},
        {"nothing stored", "<none>", "<none>", false, Identity()},
        {"the older place when the setting is missing", "<none>", Bytes(legacy), true, legacy},
        {"the older place when the setting is empty", "", Bytes(legacy), true, legacy},
        {"511 bytes are ignored", stored.substr(1), "<none>", false, Identity()},
        {"513 bytes are ignored", stored + "x", "<none>", false, Identity()},
        {"a setting of another length hides the older one", stored.substr(1), Bytes(legacy), false, Identity()},
    };
    for (const Case& c : cases) {
        // Every case starts from empty settings, an identity table in both the feature and the
        // host, and no pushes, so no case sees what the one before left.
        settings.clear();
        if (c.current != "<none>") Store("Custom Translation", "Custom Translation", c.current);
        if (c.older != "<none>") Store("\\fmZamtQuorl1Main", "Custom Translation", c.older);
        InitCustomCharTable();
        SetHostTable(Identity());
        pushes = 0;
        EXPECT_TRUE(CustomTableLoadConfig()) << c.what;
        EXPECT_EQ(pushes, c.pushed ? 1 : 0) << c.what;
        EXPECT_EQ(CustomCharTable, c.expected) << c.what;
        EXPECT_EQ(HostTable(), c.expected) << c.what;
    }
    Store("Custom Translation", "Custom Translation", stored);
    // A push that throws makes LoadConfig report failure.
    pushFails = true;
    EXPECT_FALSE(CustomTableLoadConfig()) << "a push that raises";
}

TEST_F(CustomTable, SaveConfigStoresTheHostsTableOnly) {
    const TCharTable scrambled = Scrambled();
    hostTable.assign(scrambled.begin(), scrambled.end());
    // SaveConfig pulls the host's table into CustomCharTable and stores those 512 bytes, not the
    // feature's own earlier copy.
    EXPECT_TRUE(CustomTableSaveConfig());
    EXPECT_EQ(Setting("Custom Translation", "Custom Translation"), Bytes(Scrambled()));
    EXPECT_EQ(CustomCharTable, Scrambled()) << "pulled before it was stored";

    // A host table of 0, 511 or 513 bytes makes the save fail and leaves the setting unwritten.
    for (std::size_t length : {0u, 511u, 513u}) {
        settings.clear();
        hostTable.assign(length, 0x55);
        EXPECT_FALSE(CustomTableSaveConfig()) << length;
        EXPECT_EQ(Setting("Custom Translation", "Custom Translation"), "<none>") << length;
    }
}

TEST_F(CustomTable, TheLibraryPushesAtStartAndStoresAtTheEnd) {
    // The library main's fan-out, whatever the other features answer here.
    CustomTableDone();
    std::uint8_t mask = 0;
    PluginInit(Features(), &mask);
    EXPECT_TRUE(Find(kCustomTableItemId));
    Store("Custom Translation", "Custom Translation", Bytes(Scrambled()));
    // Loading pushes the stored table into the host.
    PluginLoadConfig(Features());
    EXPECT_EQ(HostTable(), Scrambled());
    TCharTable changed = Scrambled();
    changed[0] = 0xEE;
    SetHostTable(changed);  // the host's table changed meanwhile
    // The save stores the host's current table, so the change made in the host after the load is
    // what the setting holds.
    PluginSaveConfig(Features());
    EXPECT_EQ(Setting("Custom Translation", "Custom Translation"), Bytes(changed));
    PluginDone(Features());
    EXPECT_FALSE(Find(kCustomTableItemId));
}

// ---- the dialog ------------------------------------------------------------

class CustomTableDialog : public CustomTable {
protected:
    // Casts the form a driver step is given; dynamic_cast to a reference throws std::bad_cast if
    // it is some other form.
    static TdlgCustomTranslation& Dialog(wcl::TCustomForm& form) { return dynamic_cast<TdlgCustomTranslation&>(form); }
    // The caret on an index of the shown table, in the hex or the character field.
    static void Caret(TdlgCustomTranslation& d, std::int64_t index, bool inCharField) {
        d.KXHexEditor1->SetFocus();
        d.KXHexEditor1->SeekPosition(index, 0);
        d.KXHexEditor1->SetInCharField(inCharField);
        // Lets the focus and caret moves take effect before the next step reads the position panel
        // or types.
        wcl::Application->ProcessMessages();
    }
    // Reads the 256 bytes the editor holds: the half of the table on the shown tab.
    static std::string Shown(TdlgCustomTranslation& d) {
        std::string bytes(256, '\0');
        d.KXHexEditor1->ReadBuffer(bytes.data(), 0, 256);
        return bytes;
    }
    // Tab 0 is the From half, bytes 0 to 255; tab 1 is the To half, bytes 256 to 511.
    static std::string Half(const TCharTable& t, int tab) {
        return std::string(t.begin() + tab * 256, t.begin() + tab * 256 + 256);
    }
    // The indexes the editor flags as changed; the tests show these are the entries whose value
    // differs from their index.
    static std::vector<std::int64_t> Marked(TdlgCustomTranslation& d) {
        std::vector<std::int64_t> marks;
        for (std::int64_t i = 0; i < 256; ++i)
            if (d.KXHexEditor1->IsChanged(i)) marks.push_back(i);
        return marks;
    }
    // Runs the menu command as the host would. It returns ZQ_TRUE when the dialog closes with OK
    // and ZQ_FALSE when it is cancelled.
    ZqBool RunCommand() {
        TEditorState state{0, 0};
        return CustomTableCommand(&state, kCustomTableItemId);
    }
    // A fresh directory per test for table files and FIFOs.
    ScratchDir dir;
};

TEST_F(CustomTableDialog, CancelChangesNothingAndOkPushesAtOnce) {
    CustomCharTable = Scrambled();
    hostTable.assign(CustomCharTable.begin(), CustomCharTable.end());
    // The steps queued on the driver run in order against the dialog RunCommand opens; Finished
    // then confirms that every queued step was used.
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        EXPECT_EQ(d.Caption(), "Edit Custom Character Translation");
        EXPECT_EQ(Shown(d), Half(Scrambled(), 0)) << "the From table comes first";
        EXPECT_EQ(d.ActiveControl(), d.KXHexEditor1);
        Caret(d, 0x20, true);
    });
    // Typing, Reset and a tab switch all change only the working copy, so Cancel leaves the
    // feature's table and the host untouched.
    driver.TypeText("KXHexEditor1", "x").Click("btnReset").PickItem("TabControl1", 1).Click("btnCancel");
    EXPECT_EQ(RunCommand(), ZQ_FALSE);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(CustomCharTable, Scrambled());
    EXPECT_EQ(pushes, 0);

    // In the second run, 'a' is typed over From entry 0x41 in the character field. Then, on the To
    // tab, "41" is typed in the hex field over entry 0x61, giving byte 0x41.
    driver.Then([](wcl::TCustomForm& form) { Caret(Dialog(form), 0x41, true); });
    driver.TypeText("KXHexEditor1", "a").PickItem("TabControl1", 1).Then([](wcl::TCustomForm& form) {
        Caret(Dialog(form), 0x61, false);
    });
    driver.TypeText("KXHexEditor1", "41").Click("btnOK");
    EXPECT_EQ(RunCommand(), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());
    TCharTable expected = Scrambled();
    expected[0x41] = 'a';
    expected[256 + 0x61] = 0x41;
    EXPECT_EQ(CustomCharTable, expected) << "the edits of both tabs, the shown one stored on closing";
    // OK pushes exactly once.
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(HostTable(), expected) << "in the host before the next save";
}

TEST_F(CustomTableDialog, TypingMarksEntriesThatDifferFromTheIdentity) {
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        EXPECT_TRUE(Marked(d).empty());
        Caret(d, 0x41, true);
    });
    // Typing 'b' (0x62) over entry 0x41 marks it and moves the caret on. The position panel reads
    // index:value in hex, so the next, untouched entry shows 42:42.
    driver.TypeText("KXHexEditor1", "b").Then([](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        EXPECT_EQ(Marked(d), std::vector<std::int64_t>{0x41});
        EXPECT_EQ(d.pnPos->Caption(), "42:42") << "the caret moved on";
        Caret(d, 0x41, true);
        EXPECT_EQ(d.pnPos->Caption(), "41:62");
        EXPECT_EQ(d.KXHexEditor1->GetDataSize(), 256);
    });
    // 'A' is 0x41, the entry's own index, so the mark goes again; typing overwrites, and the data
    // size stays 256.
    driver.TypeText("KXHexEditor1", "A").Then([](wcl::TCustomForm& form) {
        EXPECT_TRUE(Marked(Dialog(form)).empty()) << "typed back to its own value";
        EXPECT_EQ(Dialog(form).KXHexEditor1->GetDataSize(), 256) << "the size is fixed";
    });
    driver.Click("btnCancel");
    EXPECT_EQ(RunCommand(), ZQ_FALSE);
    EXPECT_TRUE(driver.Finished());
}

TEST_F(CustomTableDialog, TabSwitchesKeepTheCaretAndTheField) {
    CustomCharTable = Scrambled();
    wcl::TTestDriver driver;
    // Both fields are tried: the caret at 0x37 in either one must come back in the same place and
    // field after switching to the To tab and back.
    for (bool inCharField : {true, false}) {
        driver.Then([inCharField](wcl::TCustomForm& form) { Caret(Dialog(form), 0x37, inCharField); });
        driver.PickItem("TabControl1", 1).Then([inCharField](wcl::TCustomForm& form) {
            auto& d = Dialog(form);
            EXPECT_EQ(Shown(d), Half(Scrambled(), 1));
            EXPECT_EQ(d.KXHexEditor1->GetCurrentPosition(), 0x37);
            EXPECT_EQ(d.KXHexEditor1->GetInCharField(), inCharField);
        });
        driver.PickItem("TabControl1", 0).Then([inCharField](wcl::TCustomForm& form) {
            auto& d = Dialog(form);
            EXPECT_EQ(Shown(d), Half(Scrambled(), 0));
            EXPECT_EQ(d.KXHexEditor1->GetCurrentPosition(), 0x37);
            EXPECT_EQ(d.KXHexEditor1->GetInCharField(), inCharField);
        });
    }
    driver.Click("btnCancel");
    EXPECT_EQ(RunCommand(), ZQ_FALSE);
    EXPECT_TRUE(driver.Finished());
}

TEST_F(CustomTableDialog, AutocreateBuildsTheInverseOrSaysWhyNot) {
    const TCharTable start = Scrambled();
    // From half: 0xAB and 0xCD both hold 0xAB, no entry holds 0xCD.
    TCharTable repeated = Identity();
    repeated[0xCD] = 0xAB;
    // To half: 0xAB holds 0xCD too, so no entry holds 0xAB (and 0xCD twice, later).
    repeated[256 + 0xAB] = 0xCD;
    CustomCharTable = repeated;
    wcl::TTestDriver driver;
    // The byte in upper-case hexadecimal digits, as the host writes numbers.
    driver.Click("btnAuto").Answer(wcl::mrOk, "Byte AB is used multiple times, so 1:1 conversion is not possible");
    // The entries behind the refusal are marked in the editor, the working copy is unchanged, and
    // the dialog stays open for the user to put right.
    driver.Then([&](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        EXPECT_EQ(Marked(d), (std::vector<std::int64_t>{0xAB, 0xCD})) << "the entries that hold the byte";
        EXPECT_EQ(d.Table, repeated) << "the working copy is unchanged";
        EXPECT_TRUE(d.Visible()) << "the dialog stays open";
    });
    // On the To tab, the half holds 0xCD twice and no 0xAB; the box answered here is the one about
    // the unused byte.
    driver.PickItem("TabControl1", 1).Click("btnAuto");
    driver.Answer(wcl::mrOk, "Byte AB is not used in the table, so 1:1 conversion is not possible");
    driver.Then([&](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        EXPECT_EQ(d.Table, repeated);
        // A one-to-one To table builds the From table; the shown one stays.
        d.Table = start;
        // Shows the new To half, so the editor and the working copy agree before Autocreate.
        d.LoadTableToEditor(1);
    });
    driver.Click("btnAuto").Then([&](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        // Autocreate on the To tab fills the From half with its inverse: To[0] is 5, so From[5],
        // which was 38, becomes 0. The To half and the editor stay as they were.
        for (unsigned j = 0; j < 256; ++j) ASSERT_EQ(d.Table[d.Table[256 + j]], j);
        EXPECT_EQ(Half(d.Table, 1), Half(start, 1));
        EXPECT_EQ(Shown(d), Half(start, 1));
    });
    driver.PickItem("TabControl1", 0).Then([](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        // The From half now swaps 5 and 6. Autocreate on the From tab builds the To half, which OK
        // stores: To[5] is 6, To[6] is 5, and every other byte maps to itself.
        d.Table = Identity();
        d.Table[5] = 6;
        d.Table[6] = 5;
        d.LoadTableToEditor(0);
    });
    driver.Click("btnAuto").Click("btnOK");
    EXPECT_EQ(RunCommand(), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(CustomCharTable[256 + 5], 6);
    EXPECT_EQ(CustomCharTable[256 + 6], 5);
    EXPECT_EQ(CustomCharTable[256 + 7], 7);
}

TEST_F(CustomTableDialog, LoadReplacesBothTablesAndRefreshesThePosition) {
    const fs::path file = dir.path / "lower.tbl";
    WriteFile(file, "[From_ANSI]\r\n0x41=0x61\r\n");
    CustomCharTable = Scrambled();
    fileAnswers = {file.string()};
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        Caret(d, 0x41, false);
        // The caption shows the entry under the caret in either field. Scrambled From[0x41] is (65
        // * 7 + 3) % 256 = 202, so the caption reads 41:CA before the load.
        EXPECT_EQ(d.pnPos->Caption(), wcl::Format("41:%.2X", {static_cast<int>(Scrambled()[0x41])}));
    });
    // The file names only From 0x41, so the whole working copy becomes the identity with that one
    // change; the Scrambled To half is gone too.
    driver.Click("btnLoad").Then([](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        TCharTable expected = Identity();
        expected[0x41] = 0x61;
        EXPECT_EQ(d.Table, expected) << "both tables replaced";
        EXPECT_EQ(Shown(d), Half(expected, 0));
        EXPECT_EQ(Marked(d), std::vector<std::int64_t>{0x41});
        EXPECT_EQ(d.pnPos->Caption(), "41:61") << "the entry under the caret is the loaded one";
    });
    driver.Click("btnOK");
    EXPECT_EQ(RunCommand(), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());
    // Only one file dialog was asked: the open dialog, with its title as first argument.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "ASKOPENFILENAME Open Translation Table");
    EXPECT_EQ(CustomCharTable[0x41], 0x61);
}

TEST_F(CustomTableDialog, ALoadThatFailsLeavesBothTables) {
    const fs::path fifo = dir.path / "pipe.tbl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CustomCharTable = Scrambled();
    // The queued answers are a missing file, the FIFO and the directory, each refused with an
    // error box; the fourth Load finds the queue empty and counts as cancelled.
    fileAnswers = {(dir.path / "missing.tbl").string(), fifo.string(), dir.path.string()};
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) { Caret(Dialog(form), 3, true); })
        .TypeText("KXHexEditor1", "z");  // an edit of the shown table not yet stored
    for (const char* reason : {"No such file", "Not a regular file", "Not a regular file"})
        driver.Click("btnLoad").Answer(wcl::mrOk, reason);
    driver.Click("btnLoad");  // cancelled: no answer left
    // The To half, and the unstored edit of the shown From half, survive all four loads; OK then
    // stores the edit with the rest.
    driver.Then([](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        EXPECT_EQ(Half(d.Table, 1), Half(Scrambled(), 1));
        EXPECT_EQ(d.KXHexEditor1->GetByte(3), 'z') << "the editor keeps its edit";
    });
    driver.Click("btnOK");
    EXPECT_EQ(RunCommand(), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());
    TCharTable expected = Scrambled();
    expected[3] = 'z';
    EXPECT_EQ(CustomCharTable, expected);
}

TEST_F(CustomTableDialog, SaveWritesBothTablesWithTheShownOnesEdits) {
    const fs::path file = dir.path / "saved.tbl";
    // The former file has an extra section that must not survive the save.
    WriteFile(file, "[From_ANSI]\n0x00=0x01\n[Extra]\nk=v\n");
    CustomCharTable = Scrambled();
    fileAnswers = {file.string(), (dir.path / "gone" / "x.tbl").string()};
    wcl::TTestDriver driver;
    driver.PickItem("TabControl1", 1).Then([](wcl::TCustomForm& form) { Caret(Dialog(form), 0x30, false); });
    // "AB" typed in the hex field at To entry 0x30 gives byte 0xAB, which is not yet in the
    // working copy; Save still writes both halves with it.
    driver.TypeText("KXHexEditor1", "AB").Click("btnSave");
    // The second answer lies in a missing folder, so this Save shows the create error.
    driver.Click("btnSave").Answer(wcl::mrOk, "Cannot create file");
    driver.Click("btnCancel");
    EXPECT_EQ(RunCommand(), ZQ_FALSE);
    EXPECT_TRUE(driver.Finished());
    TCharTable expected = Scrambled();
    expected[256 + 0x30] = 0xAB;
    EXPECT_EQ(ReadFile(file), CharTableText(expected));
    EXPECT_EQ(asked[0], "ASKSAVEFILENAME Save Translation Table");
    EXPECT_EQ(CustomCharTable, Scrambled()) << "saving is no OK";
}

TEST_F(CustomTableDialog, PredefinedTablesAndResetReplaceTheWorkingCopy) {
    struct Case {
        const char* item;
        TCharTable table;
    };
    // Each predefined table replaces the whole working copy and shows its From half, with marks on
    // exactly the entries that differ from their index.
    const std::vector<Case> cases = {{"Macintosh table", kxcontrol::MacCharTable},
                                     {"EBCDIC CP38 table", kxcontrol::EbcdicCharTable},
                                     {"OEM (DOS) table", OemCharTable()}};
    CustomCharTable = Scrambled();
    wcl::TTestDriver driver;
    for (const Case& c : cases) {
        driver.Click("ToolButton4").ChooseMenuItem(c.item).Then([&c](wcl::TCustomForm& form) {
            auto& d = Dialog(form);
            EXPECT_EQ(d.Table, c.table) << c.item;
            EXPECT_EQ(Shown(d), Half(c.table, 0)) << c.item;
            std::vector<std::int64_t> differing;
            for (std::int64_t i = 0; i < 256; ++i)
                if (c.table[static_cast<std::size_t>(i)] != i) differing.push_back(i);
            EXPECT_EQ(Marked(d), differing) << c.item;
        });
    }
    // Reset on the To tab still sets both halves to the identity, and OK stores that.
    driver.PickItem("TabControl1", 1).Click("btnReset").Then([](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        EXPECT_EQ(d.Table, Identity());
        EXPECT_TRUE(Marked(d).empty());
    });
    driver.Click("btnOK");
    EXPECT_EQ(RunCommand(), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(CustomCharTable, Identity());
}

// A picture of the dialog for a person to look at:
// <build>/snapshots/custom_translation.png, the Macintosh table on the To tab.
TEST_F(CustomTableDialog, Picture) {
    // The picture lies beside the build's bin directory, under snapshots.
    const fs::path picture = fs::path(ZQ_BIN_DIR) / ".." / "snapshots" / "custom_translation.png";
    fs::create_directories(picture.parent_path());
    CustomCharTable = kxcontrol::MacCharTable;
    wcl::TTestDriver driver;
    // The Macintosh table is shown on the To tab with the caret on 0x8A; the panel gives that
    // entry's index and value.
    driver.PickItem("TabControl1", 1).Then([](wcl::TCustomForm& form) { Caret(Dialog(form), 0x8A, true); });
    driver.Then([&picture](wcl::TCustomForm& form) {
        auto& d = Dialog(form);
        EXPECT_EQ(d.pnPos->Caption(), "8A:E4");
        // ImageList1 holds three images and the OK button has a glyph.
        EXPECT_EQ(d.ImageList1->Count(), 3);
        EXPECT_TRUE(d.btnOK->Glyph());
        // The snapshot is taken while the dialog is open, before Cancel closes it without storing
        // anything.
        wcl::SaveFormSnapshot(form, picture.string());
    });
    driver.Click("btnCancel");
    EXPECT_EQ(RunCommand(), ZQ_FALSE);
    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(fs::exists(picture));
}

}  // namespace
}  // namespace mainaddon
