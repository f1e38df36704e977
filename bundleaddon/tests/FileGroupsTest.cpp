// Open Group and Save Group against the fake host: the menu items, the enable
// rules, the dialogs and their arguments, and the exact group file bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <hostapi/Plugin.h>
#include <hostapi/StreamErrors.h>
#include <wcl/Exception.h>
#include <wcl/TextEscapes.h>

#include "FakeHost.h"
#include "FileGroups.h"

using namespace hostapi::testing;
using namespace bundleaddon;

extern "C" {
// The plug-in's exported entry points; through the hooks bundleaddon.cpp sets, init runs
// FileGroupInit and done runs FileGroupDone.
ZqBool done();
ZqBool init(TWindowHandle hostWindow, std::int32_t pluginHandle, std::uint8_t* eventMask, const char* languageExt,
            const THostServices* services);
}

namespace {

using Args = std::vector<std::string>;

constexpr std::int32_t ThePluginHandle = 5;
// The filter text both file dialogs are expected to receive, from the same resource string.
constexpr const char* kFilter = "Text files (*.txt)|*.txt|All Files (*.*)|*.*";
constexpr const char* kDescription = "\"File/Open Group\" and \"File/Save Group\" commands plugin";

// Renders a pointer as "ptr:" and %p, the form in which the module argument is compared with the
// fake host's recorded calls.
std::string PointerArg(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "ptr:%p", p);
    return text;
}

// Keeps only each call's argument texts, in call order, so whole call sequences compare as one
// vector.
std::vector<Args> ArgsOf(const std::vector<RecordedCall>& calls) {
    std::vector<Args> out;
    for (const auto& call : calls) out.push_back(call.args);
    return out;
}

// Every block that crossed the boundary is back when a test ends.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocksAtStart = FakeHost::BlocksOutstanding();
        // PluginDescription is a global that init overwrites; resetting it keeps one test's value
        // from satisfying the next test's description check.
        hostapi::PluginDescription = std::string(hostapi::InitialPluginDescription);
        host.SetInterfaceVersion(162);
    }
    void TearDown() override {
        EXPECT_EQ(FakeHost::BlocksOutstanding(), blocksAtStart) << "every boundary block is released";
    }

    FakeHost host;
    long blocksAtStart = 0;
};

// ---- init and done --------------------------------------------------------------

class FileGroupItems : public PluginTest {};

TEST_F(FileGroupItems, InitAddsTheFourItemsBelowReloadAndLeavesTheEventMask) {
    host.addMenuItem = [](auto&&...) { return ZQ_TRUE; };
    // A mask with some bits set and some clear shows that init neither sets nor clears any of
    // them.
    std::uint8_t eventMask = 0x5A;
    EXPECT_EQ(init(nullptr, ThePluginHandle, &eventMask, "", host.Services()), ZQ_TRUE);
    EXPECT_EQ(eventMask, 0x5A);
    EXPECT_EQ(hostapi::PluginDescription, kDescription);
    const std::string module = PointerArg(hostapi::ThisModule());
    // Items 3 and 4 are the separators: no texts, bitmaps or callbacks, placed before Open Group
    // and after Save Group.
    EXPECT_EQ(ArgsOf(host.CallsTo("AddMenuItem")),
              (std::vector<Args>{
                  {"1", "FileReload", "1", "Open Group...", "Open a previously saved group of files", "FileOpenGroup",
                   "OPENGROUPBMP", "update", "click", "0", module},
                  {"2", "FileOpenGroup", "1", "Save Group...", "Save the currently opened files as a group",
                   "FileSaveGroup", "SAVEGROUPBMP", "update", "click", "0", module},
                  {"3", "FileOpenGroup", "0", "", "", "", "", "null", "null", "-1", module},
                  {"4", "FileSaveGroup", "1", "", "", "", "", "null", "null", "-1", module},
              }));
}

TEST_F(FileGroupItems, InitStopsAtTheFirstRefusedItemAndStillSetsTheDescription) {
    // The && chain in FileGroupInit stops at the refusal, so refusing item k makes exactly k
    // calls; with k = 2 neither separator is tried, yet the description, set after the chain, is
    // still checked.
    for (std::int32_t refused = 1; refused <= 4; ++refused) {
        SCOPED_TRACE(refused);
        host.calls.clear();
        hostapi::PluginDescription = std::string(hostapi::InitialPluginDescription);
        host.addMenuItem = [refused](std::int32_t id, auto&&...) { return id == refused ? ZQ_FALSE : ZQ_TRUE; };
        // The mask may be null, since FileGroupInit never reads it.
        EXPECT_EQ(init(nullptr, ThePluginHandle, nullptr, "", host.Services()), ZQ_FALSE);
        EXPECT_EQ(host.CallsTo("AddMenuItem").size(), static_cast<std::size_t>(refused));
        EXPECT_EQ(hostapi::PluginDescription, kDescription);
    }
}

TEST_F(FileGroupItems, DoneRemovesTheItemsInOrderAndStopsAtTheFirstRefusal) {
    host.addMenuItem = [](auto&&...) { return ZQ_TRUE; };
    ASSERT_EQ(init(nullptr, ThePluginHandle, nullptr, "", host.Services()), ZQ_TRUE);
    const std::string module = PointerArg(hostapi::ThisModule());

    host.calls.clear();
    host.removeMenuItem = [](auto&&...) { return ZQ_TRUE; };
    EXPECT_EQ(done(), ZQ_TRUE);
    // Each item is removed with the same anchor and position it was added with.
    EXPECT_EQ(ArgsOf(host.CallsTo("RemoveMenuItem")), (std::vector<Args>{{"1", "FileReload", "1", module},
                                                                           {"2", "FileOpenGroup", "1", module},
                                                                           {"3", "FileOpenGroup", "0", module},
                                                                           {"4", "FileSaveGroup", "1", module}}));

    // As in init, the chain stops at the refused item: refusing 3 makes three calls and item 4 is
    // never asked for.
    for (std::int32_t refused = 1; refused <= 4; ++refused) {
        SCOPED_TRACE(refused);
        host.calls.clear();
        host.removeMenuItem = [refused](std::int32_t id, auto&&...) { return id == refused ? ZQ_FALSE : ZQ_TRUE; };
        EXPECT_EQ(done(), ZQ_FALSE);
        EXPECT_EQ(host.CallsTo("RemoveMenuItem").size(), static_cast<std::size_t>(refused));
    }
}

TEST_F(FileGroupItems, ThePicturesAreEmbedded16By16With256Colours) {
    // Reads a little-endian field of width bytes at offset at, highest byte first: bytes 36 05 00
    // 00 read as 0x536 = 1334.
    auto le = [](std::span<const unsigned char> b, std::size_t at, int width) {
        std::uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = value << 8 | b[at + static_cast<std::size_t>(i)];
        return value;
    };
    for (const char* name : {"OPENGROUPBMP", "SAVEGROUPBMP"}) {
        SCOPED_TRACE(name);
        auto bitmap = hostapi::ThisModule()->FindBitmap(name);
        ASSERT_TRUE(bitmap.has_value());
        const auto& b = *bitmap;
        // A 14-byte file header, a 40-byte info header, 256 four-byte palette entries and 16 × 16
        // one-byte pixels: 1334 bytes in all, with the pixels starting at 1078.
        ASSERT_EQ(b.size(), 14u + 40 + 256 * 4 + 16 * 16);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le(b, 2, 4), b.size());
        EXPECT_EQ(le(b, 10, 4), 14u + 40 + 256 * 4) << "pixels follow the palette";
        EXPECT_EQ(le(b, 18, 4), 16u) << "width";
        EXPECT_EQ(le(b, 22, 4), 16u) << "height";
        EXPECT_EQ(le(b, 28, 2), 8u) << "bits a pixel";
        EXPECT_EQ(le(b, 30, 4), 0u) << "uncompressed";
        EXPECT_EQ(le(b, 46, 4), 256u) << "colours in the palette";
    }
}

// ---- the commands ---------------------------------------------------------------

// A host with open documents, files on its disk and the answers of its
// dialogs. Document i is stream 100 + i; files are streams from 200.
class FakeDesk {
public:
    // hasFile is given as text so that a value that is no number can be tried.
    struct Document {
        std::string name;
        std::string hasFile;  // the text of the "HasFile" property
    };
    std::vector<Document> documents;
    // The fake disk, from name to content; a create empties the entry before anything is written.
    std::map<std::string, std::string> files;
    // Names whose create the host refuses, setting errno to uncreatableErrno.
    std::vector<std::string> uncreatable;
    // Answers of the host's dialogs; none means the user cancels (the host raises).
    std::optional<std::string> selection;  // SelectEditorFile; unset echoes the list offered
    // Makes SelectEditorFile raise even when selection is set.
    bool cancelSelection = false;
    std::optional<std::string> openAnswer;
    std::optional<std::string> saveAnswer;
    // The answer of CMD.FILEOPEN, which Open Group returns as its own.
    bool commandAnswer = true;
    // Faults of the disk.
    std::optional<int> shortWriteErrno;
    std::optional<int> shortReadErrno;
    // Makes every seek answer -1 without touching errno.
    bool seekFails = false;
    // Why the host refuses a file (errno): one that is missing, one in uncreatable.
    int missingErrno = ENOENT;
    int uncreatableErrno = EACCES;
    // A file stream whose close fails (the new content could not take the file's place).
    std::optional<int> closeErrno;
    // What the host saw.
    std::vector<std::uint8_t> selectionKinds;

    // Replaces the fake host's callbacks with this desk's; it leaves addMenuItem alone, so the
    // items captured at init keep working.
    void Install(FakeHost& host) {
        host.callIntFunction = [this](std::string_view name, std::int64_t* value, TScriptArgs*) -> ZqBool {
            if (name != "FILE_COUNT") return ZQ_FALSE;
            *value = static_cast<std::int64_t>(documents.size());
            return ZQ_TRUE;
        };
        // Each answer goes out in a new block the fake host counts, so TearDown catches any answer
        // the plug-in does not give back.
        host.callFunction = [this](std::string_view name, void** buf, TScriptArgs* args) {
            return Hand(buf, Function(name, args));
        };
        // A document is read as "::" and its name; reading a missing file sets errno as the host
        // would and answers 0, and a create truncates the file before it is listed as open.
        host.openStream = [this](std::string_view name, std::string_view mode) -> std::int32_t {
            for (std::size_t i = 0; i < documents.size(); ++i)
                if (name == "::" + documents[i].name && mode == "r") return 100 + static_cast<std::int32_t>(i);
            if (mode == "r" && !files.count(std::string(name))) {
                errno = missingErrno;
                return 0;
            }
            if (mode == "c") {
                for (const auto& refused : uncreatable)
                    if (name == refused) {
                        errno = uncreatableErrno;
                        return 0;
                    }
                files[std::string(name)].clear();
            }
            open.push_back({std::string(name), 0});
            // File streams number from 200: after the first push the list holds one entry, so 199
            // + 1.
            return 199 + static_cast<std::int32_t>(open.size());
        };
        host.closeStream = [this](std::int32_t stream) {
            // Document streams, below 200, always close; closeErrno fails only a file stream's
            // close.
            if (stream < 200 || !closeErrno) return ZQ_TRUE;
            errno = *closeErrno;
            return ZQ_FALSE;
        };
        // Answers 0 for anything but HasFile on a document stream.
        host.getStreamProperty = [this](std::int32_t stream, std::string_view name, void** buf) -> std::int32_t {
            auto i = static_cast<std::size_t>(stream - 100);
            if (name != "HasFile" || stream < 100 || i >= documents.size()) return 0;
            return Hand(buf, documents[i].hasFile);
        };
        // ReadGroupFile clears errno before seeking, so a failing seek here leaves 0 and yields
        // "The host gave no reason".
        host.seekStream = [this](std::int32_t stream, std::int64_t offset, std::int32_t origin) -> std::int64_t {
            if (seekFails) return -1;
            OpenFile& f = File(stream);
            f.position = (origin == SeekFromEnd ? static_cast<std::int64_t>(files[f.name].size()) : 0) + offset;
            return f.position;
        };
        host.readStream = [this](std::int32_t stream, void* buffer, std::int32_t count) -> std::int32_t {
            OpenFile& f = File(stream);
            const std::string& bytes = files[f.name];
            auto n = std::min<std::int64_t>(count, static_cast<std::int64_t>(bytes.size()) - f.position);
            // A short read drops one byte: the 10-byte "/x/a.bin\r\n" reads 9, fewer than asked,
            // so ReadGroupFile raises with this errno.
            if (shortReadErrno) {
                errno = *shortReadErrno;
                n = n > 0 ? n - 1 : 0;
            }
            std::memcpy(buffer, bytes.data() + f.position, static_cast<std::size_t>(n));
            return static_cast<std::int32_t>(n);
        };
        host.writeStream = [this](std::int32_t stream, const void* buffer, std::int32_t count) -> std::int32_t {
            // A short write answers half: the 20 bytes of "/x/a.bin\r\n/x/b.bin\r\n" write 10,
            // fewer than asked, so WriteGroupFile raises.
            if (shortWriteErrno) {
                errno = *shortWriteErrno;
                return count / 2;
            }
            files[File(stream).name].append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
            return count;
        };
        host.executeCommand = [this](std::string_view, TScriptArgs*) { return commandAnswer ? ZQ_TRUE : ZQ_FALSE; };
    }

private:
    struct OpenFile {
        std::string name;
        std::int64_t position;
    };
    std::vector<OpenFile> open;

    // at() throws for a handle that names no file stream of this desk.
    OpenFile& File(std::int32_t stream) { return open.at(static_cast<std::size_t>(stream - 200)); }

    static std::int32_t Hand(void** buf, const std::string& text) {
        *buf = FakeHost::NewBlock(text);
        return static_cast<std::int32_t>(text.size());
    }

    // A cancelled dialog is an EAbort, as the host raises it; Open Group and Save Group then
    // answer false.
    static std::string Answer(const std::optional<std::string>& answer) {
        if (!answer) throw wcl::EAbort("Cancelled");
        return *answer;
    }

    std::string Function(std::string_view name, TScriptArgs* args) {
        Args values = DescribeArgs(args);
        // FILES takes its index from the recorded text of the first argument.
        if (name == "FILES") return documents.at(std::stoul(values.at(0))).name;
        if (name == "ASKOPENFILENAME") return Answer(openAnswer);
        if (name == "ASKSAVEFILENAME") return Answer(saveAnswer);
        if (name == "SelectEditorFile") {
            for (std::int32_t i = 0; i < args->Count; ++i) selectionKinds.push_back(ScriptArgValues(args)[i].Kind);
            if (cancelSelection) throw wcl::EAbort("Cancelled");
            // Unless a selection is set, the dialog answers with the list it was offered, its
            // third argument.
            return selection ? *selection : values.at(2);
        }
        throw wcl::Exception("unexpected host function " + std::string(name));
    }
};

class FileGroupCommands : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        // Both commands share one pair of callbacks, so those of Open Group serve Save Group's
        // clicks too.
        host.addMenuItem = [this](std::int32_t id, std::string_view, std::uint8_t, std::string_view,
                                  std::string_view, std::string_view, std::string_view, TMenuCallback onUpdate,
                                  TMenuCallback onClick, ZqBool, TModuleHandle) {
            if (id == OpenGroupId) {
                update = onUpdate;
                click = onClick;
            }
            return ZQ_TRUE;
        };
        ASSERT_EQ(init(nullptr, ThePluginHandle, nullptr, "", host.Services()), ZQ_TRUE);
        ASSERT_TRUE(update && click);
        // The middle document has no file, so every listed group is "/x/a.bin\r\n/x/b.bin\r\n".
        desk.documents = {{"/x/a.bin", "1"}, {"Untitled1", "0"}, {"/x/b.bin", "1"}};
        desk.Install(host);
        // Drops init's calls, so each test sees only those of its own command.
        host.calls.clear();
    }

    // A click, as the host makes it: the state by reference and the item's Id.
    ZqBool Click(std::int32_t id, std::uint32_t flags = esDocument | esBit2) {
        // The default flags are the two that Save Group needs.
        TEditorState state{flags, 0};
        return click(&state, id);
    }
    ZqBool Enabled(std::int32_t id, std::uint32_t flags) {
        TEditorState state{flags, 0};
        return update(&state, id);
    }

    std::vector<std::string> FunctionsCalled() const {
        std::vector<std::string> names;
        for (const auto& call : host.CallsTo("CallFunction")) names.push_back(call.args.at(0));
        return names;
    }
    // Only create-mode opens, which are the group files being written.
    std::vector<std::string> CreatedStreams() const {
        std::vector<std::string> names;
        for (const auto& call : host.CallsTo("OpenStream"))
            if (call.args.at(1) == "c") names.push_back(call.args.at(0));
        return names;
    }

    // The OnUpdate and OnClick callbacks init handed to the host for Open Group; the tests call
    // them as the host would.
    TMenuCallback update = nullptr;
    TMenuCallback click = nullptr;
    FakeDesk desk;
};

TEST_F(FileGroupCommands, OpenIsAlwaysEnabledAndSaveNeedsADocumentWithAFile) {
    struct Case {
        std::int32_t id;
        std::uint32_t flags;
        bool enabled;
    };
    // Ids 0, 3 and -1 are neither command and stay disabled with every flag set; Save needs both
    // esDocument and esBit2, and other flags do not stand in for either.
    const Case cases[] = {
        {1, 0, true},
        {1, 0xF, true},
        {2, 0, false},
        {2, esDocument, false},
        {2, esBit2, false},
        {2, esDocument | esHasData | esSelection, false},
        {2, esDocument | esBit2, true},
        {2, 0xF, true},
        {0, 0xF, false},
        {3, 0xF, false},
        {-1, 0xF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " flags " << c.flags);
        EXPECT_EQ(Enabled(c.id, c.flags), c.enabled ? ZQ_TRUE : ZQ_FALSE);
        if (c.enabled) continue;
        host.calls.clear();
        EXPECT_EQ(Click(c.id, c.flags), ZQ_FALSE);
        // GroupCommandExecute checks CommandEnabled first, so not even the document count is asked
        // for.
        EXPECT_TRUE(host.calls.empty()) << "a disabled command does nothing";
    }
}

TEST_F(FileGroupCommands, SaveFromAScriptWritesTheExactBytesWithoutAnyDialog) {
    // Parameter 1 names the file and a true parameter 2 skips the selection, so no dialog is
    // called.
    host.SetParameters({"/g/group.txt", "1"});
    EXPECT_EQ(Click(SaveGroupId), ZQ_TRUE);

    EXPECT_EQ(desk.files["/g/group.txt"], "/x/a.bin\r\n/x/b.bin\r\n");
    EXPECT_EQ(host.CallsTo("WriteStream").size(), 1u) << "one write";
    EXPECT_EQ(FunctionsCalled(), (Args{"FILES", "FILES", "FILES"}));
    EXPECT_EQ(CreatedStreams(), (Args{"/g/group.txt"}));
    std::vector<Args> opened = ArgsOf(host.CallsTo("OpenStream"));
    // The second stream opened is the second document's, though it has no file: HasFile is read
    // for every document.
    EXPECT_EQ(Args(opened.at(1)), (Args{"::Untitled1", "r"})) << "each document by its name";
    EXPECT_EQ(host.CallsTo("CloseStream").size(), opened.size()) << "every stream is closed";

    // The documents are listed with the host's screen updates off.
    const Args names = host.CallNames();
    // Positions of a call name's first and last occurrence in the whole call record.
    auto firstOf = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    auto lastOf = [&](const char* name) {
        return names.rend() - std::find(names.rbegin(), names.rend(), name) - 1;
    };
    EXPECT_EQ(ArgsOf(host.CallsTo("EnableUpdates")), (std::vector<Args>{{"0"}, {"-1"}}));
    // Updates go off before the documents are counted and come on only after the last HasFile
    // read.
    EXPECT_LT(firstOf("EnableUpdates"), firstOf("CallIntFunction"));
    EXPECT_GT(lastOf("EnableUpdates"), lastOf("GetStreamProperty"));
}

TEST_F(FileGroupCommands, SaveShowsTheSelectionUnlessTheSecondParameterSaysSkip) {
    struct Case {
        Args parameters;
        bool selectionShown;
    };
    // A second parameter that is no number, such as "x" or the empty one, shows the dialog just as
    // "0" does.
    const Case cases[] = {
        {{"/g/group.txt"}, true},       {{"/g/group.txt", "0"}, true},  {{"/g/group.txt", "256"}, true},
        {{"/g/group.txt", "x"}, true},  {{"/g/group.txt", ""}, true},   {{"/g/group.txt", "-1"}, false},
        {{"/g/group.txt", "2"}, false}, {{"/g/group.txt", "$1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "second parameter " << (c.parameters.size() > 1 ? c.parameters[1] : "-"));
        host.calls.clear();
        desk.selectionKinds.clear();
        host.SetParameters(c.parameters);
        EXPECT_EQ(Click(SaveGroupId), ZQ_TRUE);
        auto selections = host.CallsTo("CallFunction");
        std::erase_if(selections, [](const RecordedCall& call) { return call.args.at(0) != "SelectEditorFile"; });
        if (!c.selectionShown) {
            EXPECT_TRUE(selections.empty());
            continue;
        }
        ASSERT_EQ(selections.size(), 1u);
        // The selection is offered the same CR LF list that is written when it is skipped.
        EXPECT_EQ(selections[0].args, (Args{"SelectEditorFile", "Save file group",
                                            "Select the files you want to include in the group:",
                                            "/x/a.bin\r\n/x/b.bin\r\n", "1", "-1"}));
        // The title, prompt and list go as text, the true flag and -1 as integers.
        EXPECT_EQ(desk.selectionKinds, (std::vector<std::uint8_t>{vkText, vkText, vkText, vkInteger, vkInteger}));
    }
}

TEST_F(FileGroupCommands, SaveWithoutParametersAsksForTheFileAfterTheSelection) {
    // The selection comes first and the save dialog after, so the chosen file gets only the chosen
    // name.
    desk.selection = "/x/b.bin\r\n";
    desk.saveAnswer = "/g/chosen.txt";
    EXPECT_EQ(Click(SaveGroupId), ZQ_TRUE);
    EXPECT_EQ(FunctionsCalled(), (Args{"FILES", "FILES", "FILES", "SelectEditorFile", "ASKSAVEFILENAME"}));
    EXPECT_EQ(host.CallsTo("CallFunction").back().args, (Args{"ASKSAVEFILENAME", "Save file group", kFilter, "txt"}));
    EXPECT_EQ(desk.files["/g/chosen.txt"], "/x/b.bin\r\n");
}

TEST_F(FileGroupCommands, SaveEndsEveryChosenNameWithCrLf) {
    struct Case {
        const char* selection;
        const char* written;
    };
    // Lines end at LF only: in "/x/c\rr.bin\n" the byte before the LF is 'n', so the CR inside
    // stays part of the name and only CR LF is appended.
    const Case cases[] = {
        {"/x/b.bin", "/x/b.bin\r\n"},
        {"/x/a.bin\r\n/x/b.bin", "/x/a.bin\r\n/x/b.bin\r\n"},
        {"/x/a.bin\n/x/b.bin\n", "/x/a.bin\r\n/x/b.bin\r\n"},
        {"/x/a.bin\r\n/x/b.bin\r\n", "/x/a.bin\r\n/x/b.bin\r\n"},
        // A CR alone is a name's own, as the host's open command reads it.
        {"/x/c\rr.bin\r\n/x/b.bin", "/x/c\rr.bin\r\n/x/b.bin\r\n"},
        {"/x/c\rr.bin\n/x/b.bin\n", "/x/c\rr.bin\r\n/x/b.bin\r\n"},
    };
    host.SetParameters({"/g/group.txt"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        desk.selection = c.selection;
        EXPECT_EQ(Click(SaveGroupId), ZQ_TRUE);
        EXPECT_EQ(desk.files["/g/group.txt"], c.written);
    }
}

TEST_F(FileGroupCommands, SaveEndsWithoutWritingWhenNothingIsChosenOrADialogIsCancelled) {
    // An empty choice makes EndEveryLineWithCrLf return an empty text, and the command ends before
    // the save dialog.
    desk.selection = "";
    EXPECT_EQ(Click(SaveGroupId), ZQ_FALSE);
    EXPECT_EQ(FunctionsCalled().back(), "SelectEditorFile") << "no file dialog after an empty choice";

    // The host's cancel of the selection (it raises) ends the command as not done, without the file dialog.
    desk.selection.reset();
    desk.cancelSelection = true;
    EXPECT_EQ(Click(SaveGroupId), ZQ_FALSE);
    EXPECT_EQ(FunctionsCalled().back(), "SelectEditorFile");

    desk.cancelSelection = false;
    // The selection now echoes the list, and the save dialog is cancelled: nothing is created or
    // written.
    desk.saveAnswer.reset();
    EXPECT_EQ(Click(SaveGroupId), ZQ_FALSE);
    EXPECT_TRUE(CreatedStreams().empty());
    EXPECT_TRUE(host.CallsTo("WriteStream").empty());
}

TEST_F(FileGroupCommands, SaveWithoutAnyDocumentWithAFileShowsNothing) {
    // No documents at all, and documents without files, both give an empty list, so Save Group
    // ends before the selection; updates still go off and on again.
    const std::vector<std::vector<FakeDesk::Document>> cases = {{}, {{"Untitled1", "0"}, {"Untitled2", "0"}}};
    for (const auto& documents : cases) {
        SCOPED_TRACE(documents.size());
        host.calls.clear();
        desk.documents = documents;
        host.SetParameters({"/g/group.txt"});
        EXPECT_EQ(Click(SaveGroupId), ZQ_FALSE);
        EXPECT_EQ(ArgsOf(host.CallsTo("EnableUpdates")), (std::vector<Args>{{"0"}, {"-1"}}));
        EXPECT_EQ(FunctionsCalled(), Args(documents.size(), "FILES")) << "no dialog";
        EXPECT_TRUE(CreatedStreams().empty());
    }
}

TEST_F(FileGroupCommands, SaveRaisesForAHasFileThatIsNoNumberWithUpdatesOnAgain) {
    // GetEditorPropertyInt raises EConvertError for this text; ScreenUpdatesOff's destructor turns
    // updates on again while it unwinds.
    desk.documents[1].hasFile = "abc";
    host.SetParameters({"/g/group.txt", "1"});
    try {
        Click(SaveGroupId);
        ADD_FAILURE() << "no error";
    } catch (const wcl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(host.CallsTo("EnableUpdates").back().args, Args{"-1"});
    EXPECT_TRUE(CreatedStreams().empty());
}

// The host's open command splits a group at LF, so a name with one would
// open as other files; a CR alone stays part of the name it is in.
TEST_F(FileGroupCommands, SaveRefusesANameWithALineBreakBeforeAnyDialog) {
    struct Case {
        std::string name;
        bool refused;
    };
    // "\r\n" inside a name holds an LF and is refused; a CR alone is written as it stands.
    const Case cases[] = {
        {"/x/two\nlines.bin", true},
        {"/x/crlf\r\n.bin", true},
        {"/x/end\n", true},
        {"/x/cr\ralone.bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wcl::ShownName(c.name));
        desk.documents = {{"/x/a.bin", "1"}, {c.name, "1"}};
        desk.files.clear();
        host.calls.clear();
        host.SetParameters({});
        desk.saveAnswer = "/g/group.txt";
        if (!c.refused) {
            EXPECT_EQ(Click(SaveGroupId), ZQ_TRUE);
            EXPECT_EQ(desk.files["/g/group.txt"], "/x/a.bin\r\n" + c.name + "\r\n");
            continue;
        }
        try {
            Click(SaveGroupId);
            ADD_FAILURE() << "no error";
        } catch (const wcl::Exception& e) {
            EXPECT_EQ(e.Message(),
                      "The file name \"" + wcl::ShownName(c.name) +
                          "\" holds a line break: a group file holds one name a line, so the group "
                          "is not saved");
        }
        // The refused name is the second document, so both FILES calls happen and the error comes
        // before the selection and the save dialog.
        EXPECT_EQ(FunctionsCalled(), (Args{"FILES", "FILES"})) << "no dialog";
        EXPECT_TRUE(CreatedStreams().empty());
        EXPECT_EQ(host.CallsTo("EnableUpdates").back().args, Args{"-1"});
    }
}

TEST_F(FileGroupCommands, SaveReportsAFailedWriteOrCreateClearly) {
    struct Case {
        std::optional<int> shortWriteErrno;
        bool creatable;
        int refusal;
        std::optional<int> closeErrno;
        const char* message;
    };
    // Cases by stage: short write, refused create and failed close; an errno of 0 at any stage
    // gives "The host gave no reason".
    const Case cases[] = {
        // Messages of glibc's strerror.
        {ENOSPC, true, 0, std::nullopt, "Cannot write file \"/g/group.txt\". No space left on device"},
        {0, true, 0, std::nullopt, "Cannot write file \"/g/group.txt\". The host gave no reason"},
        {std::nullopt, false, EACCES, std::nullopt, "Cannot create file \"/g/group.txt\". Permission denied"},
        {std::nullopt, false, ZqErrorNotRegularFile, std::nullopt,
         "Cannot create file \"/g/group.txt\". Not a regular file"},
        {std::nullopt, false, 0, std::nullopt,
         "Cannot create file \"/g/group.txt\". The host gave no reason"},
        // Written, but the new list could not take the file's place.
        {std::nullopt, true, 0, EFBIG, "Cannot write file \"/g/group.txt\". File too large"},
        {std::nullopt, true, 0, 0, "Cannot write file \"/g/group.txt\". The host gave no reason"},
    };
    // A true parameter 2 skips the selection, leaving only the group stream's faults in play.
    host.SetParameters({"/g/group.txt", "1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        host.calls.clear();
        desk.shortWriteErrno = c.shortWriteErrno;
        desk.uncreatable = c.creatable ? Args{} : Args{"/g/group.txt"};
        desk.uncreatableErrno = c.refusal;
        desk.closeErrno = c.closeErrno;
        try {
            Click(SaveGroupId);
            ADD_FAILURE() << "no error";
        } catch (const wcl::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(host.CallsTo("WriteStream").size(), c.creatable ? 1u : 0u);
        // Each of the three documents opens and closes a stream for its HasFile read; a created
        // group stream is closed too, whether the write or the close fails.
        EXPECT_EQ(host.CallsTo("CloseStream").size(), c.creatable ? 4u : 3u) << "the group stream closed too";
    }
}

TEST_F(FileGroupCommands, OpenFromAScriptHandsTheWholeFileToTheHost) {
    const std::string group = "/x/a.bin\r\n/x/b.bin\r\n";
    // A CR LF group as Save Group writes it; it reaches CMD.FILEOPEN unchanged.
    desk.files["/g/group.txt"] = group;
    host.SetParameters({"/g/group.txt"});
    EXPECT_EQ(Click(OpenGroupId, 0), ZQ_TRUE);
    EXPECT_TRUE(host.CallsTo("CallFunction").empty()) << "no dialog";
    Args names = host.CallNames();
    // Without parameter reads and buffer releases, the order shows the group stream is closed
    // before the host opens the listed files.
    std::erase_if(names, [](const std::string& n) { return n == "GetParameter" || n == "FreeBuffer"; });
    EXPECT_EQ(names, (Args{"OpenStream", "SeekStream", "SeekStream", "ReadStream", "CloseStream", "ExecuteCommand"}));
    EXPECT_EQ(host.CallsTo("OpenStream").at(0).args, (Args{"/g/group.txt", "r"}));
    // Stream 200 is the first file stream; the size comes from a seek to the end, then a seek back
    // to the start before the read.
    EXPECT_EQ(ArgsOf(host.CallsTo("SeekStream")), (std::vector<Args>{{"200", "0", "2"}, {"200", "0", "0"}}));
    EXPECT_EQ(host.CallsTo("ReadStream").at(0).args, (Args{"200", std::to_string(group.size())}));
    EXPECT_EQ(host.CallsTo("ExecuteCommand").at(0).args, (Args{"CMD.FILEOPEN", group}));

    desk.commandAnswer = false;
    EXPECT_EQ(Click(OpenGroupId, 0), ZQ_FALSE) << "the host's answer is the command's";
}

TEST_F(FileGroupCommands, OpenWithoutParametersAsksForTheFile) {
    desk.files["/g/group.txt"] = "/x/a.bin\r\n";
    // With no parameters, the open dialog's answer names the group file.
    desk.openAnswer = "/g/group.txt";
    EXPECT_EQ(Click(OpenGroupId), ZQ_TRUE);
    EXPECT_EQ(host.CallsTo("CallFunction").at(0).args, (Args{"ASKOPENFILENAME", "Open file group", kFilter}));
    EXPECT_EQ(host.CallsTo("ExecuteCommand").at(0).args, (Args{"CMD.FILEOPEN", "/x/a.bin\r\n"}));

    host.calls.clear();
    // A cancelled open dialog ends the command before any stream is opened.
    desk.openAnswer.reset();
    EXPECT_EQ(Click(OpenGroupId), ZQ_FALSE);
    EXPECT_TRUE(host.CallsTo("OpenStream").empty());
    EXPECT_TRUE(host.CallsTo("ExecuteCommand").empty());
}

// A size of 0 skips the read, and the empty text still goes to the host's open command.
TEST_F(FileGroupCommands, AnEmptyGroupFileRunsTheOpenCommandWithTheEmptyText) {
    desk.files["/g/empty.txt"] = "";
    host.SetParameters({"/g/empty.txt"});
    EXPECT_EQ(Click(OpenGroupId), ZQ_TRUE);
    EXPECT_EQ(host.CallsTo("ExecuteCommand").at(0).args, (Args{"CMD.FILEOPEN", ""}));
}

TEST_F(FileGroupCommands, AGroupFileThatCannotBeOpenedOrReadOpensNothing) {
    struct Case {
        const char* file;
        std::optional<int> shortReadErrno;
        bool seekFails;
        const char* message;
    };
    // A missing file fails at the open with the host's errno; the other cases open the stream and
    // fail at the read or the seek.
    const Case cases[] = {
        {"/g/missing.txt", std::nullopt, false,
         "Cannot open file \"/g/missing.txt\". No such file or directory"},
        {"/g/group.txt", EIO, false, "Cannot read file \"/g/group.txt\". Input/output error"},
        {"/g/group.txt", 0, false, "Cannot read file \"/g/group.txt\". The host gave no reason"},
        {"/g/group.txt", std::nullopt, true, "Cannot read file \"/g/group.txt\". The host gave no reason"},
    };
    // Present for every case; the missing case names another file.
    desk.files["/g/group.txt"] = "/x/a.bin\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        host.calls.clear();
        host.SetParameters({c.file});
        desk.shortReadErrno = c.shortReadErrno;
        desk.seekFails = c.seekFails;
        try {
            Click(OpenGroupId);
            ADD_FAILURE() << "no error";
        } catch (const wcl::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_TRUE(host.CallsTo("ExecuteCommand").empty());
        // A read that fails raises before stream.Close(), so the one close expected for an opened
        // file comes from the handle's own cleanup.
        const bool opened = std::string_view(c.file) == "/g/group.txt";
        EXPECT_EQ(host.CallsTo("CloseStream").size(), opened ? 1u : 0u) << "an opened stream is closed";
    }
}

}  // namespace
