// The real plug-in libraries, loaded and driven as zqhost drives them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <KXHexEditor.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>

#include "Documents.h"
#include "Host.h"
#include "HostHeap.h"
#include "PluginLibrary.h"
#include "Services.h"

namespace fs = std::filesystem;
using zqhost::PluginLibrary;

namespace {

// Reports a failed load as a non-fatal expectation that carries the path and the loader's error
// text, and returns the possibly null pointer, so each caller still asserts on it; SetHandle(1) is
// only called after a successful load.
std::unique_ptr<PluginLibrary> LoadPlugin(const std::string& path) {
    std::string error;
    auto plugin = PluginLibrary::Load(path, error);
    EXPECT_TRUE(plugin) << path << ": " << error;
    if (plugin) plugin->SetHandle(1);
    return plugin;
}

// Joins the build-time plug-in directory macro and the file name with a forward slash.
std::string PluginPath(const std::string& file) { return std::string(ZQ_PLUGIN_DIR) + "/" + file; }

// The services answer for the host of the process, which these tests set up without running it.
zqhost::Options TestOptions() {
    // Hosts built from these options look for libraries in the same build directory the tests load
    // them from.
    zqhost::Options options;
    options.pluginDir = ZQ_PLUGIN_DIR;
    // Points the settings at a file in the system temp directory rather than at any file in the
    // plug-in folder.
    options.settingsFile = (std::filesystem::temp_directory_path() / "zqhost-unit-unused.ini").string();
    return options;
}

// Holds one library's expected answers after Init: conf1, loadcfg and savecfg are compared with
// HasConfiguration, LoadConfig and SaveConfig, script with Script, eventMask with EventMask, and
// description with Info.
struct Answers {
    bool conf1;
    bool loadcfg;
    bool savecfg;
    std::uint8_t script;
    std::uint8_t eventMask;
    const char* description;
};

}  // namespace

TEST(PluginLoading, EachLibraryAnswersAsItsHooksSay) {
    // A std::map iterates in key order, so the libraries are checked alphabetically, not in the
    // order listed here.
    const std::map<std::string, Answers> expected{
        {"mainaddon.zqp", {true, true, true, srNotHandled, 0x08, "Zamt Quorl main plugin"}},  // the file history wants evFileUsed
        {"formaddon.zqp", {false, false, false, srNotHandled, 0x80, "GUI plugin for Zamt Quorl Script"}},
        {"bundleaddon.zqp",
         {false, false, false, srNotHandled, 0x00, "\"File/Open Group\" and \"File/Save Group\" commands plugin"}},
        {"exporter.zqs", {false, false, false, srNotHandled, 0x00, "Zamt Quorl Plugin"}},
        {"checksums.zqs", {false, false, false, srNotHandled, 0x00, "Zamt Quorl Plugin"}},
    };
    // One host serves every library in the loop, and its services reference outlives each plug-in
    // loaded from it.
    zqhost::Host host(TestOptions());
    const THostServices& services = host.Services();
    for (const auto& [file, answers] : expected) {
        SCOPED_TRACE(file);
        auto plugin = LoadPlugin(PluginPath(file));
        ASSERT_TRUE(plugin);
        // Before Init, every library is expected to report the same version and the same generic
        // description; the specific description appears only after Init.
        EXPECT_EQ(plugin->Version(), 162) << "before init";
        EXPECT_EQ(plugin->Info(), "Zamt Quorl Plugin") << "before init";
        // Init is given no window and an empty language suffix, so the library keeps its own
        // texts.
        ASSERT_TRUE(plugin->Init(nullptr, "", services));
        EXPECT_EQ(plugin->EventMask(), answers.eventMask);
        EXPECT_EQ(plugin->Info(), answers.description);
        EXPECT_EQ(plugin->HasConfiguration(), answers.conf1);
        EXPECT_EQ(plugin->LoadConfig(), answers.loadcfg);
        EXPECT_EQ(plugin->SaveConfig(), answers.savecfg);
        EXPECT_EQ(plugin->Script(), answers.script);
        // An event is sent before Done so that each library is also driven through its event hook.
        plugin->Event(3, "", 0);
        EXPECT_TRUE(plugin->Done());
    }
}

TEST(PluginLoading, EveryLibraryExportsExactlyThePluginInterface) {
    for (const char* file : {"mainaddon.zqp", "formaddon.zqp", "bundleaddon.zqp", "exporter.zqs", "checksums.zqs"}) {
        auto plugin = LoadPlugin(PluginPath(file));
        ASSERT_TRUE(plugin);
        // The comparison is true only for formaddon.zqp, so that library alone must export an
        // AddFunction entry, and every other library must return null.
        EXPECT_EQ(plugin->AddFunction() != nullptr, std::string(file) == "formaddon.zqp") << file;
    }
}

TEST(PluginLoading, FileThatIsNoPluginIsRefusedWithAReason) {
    // The process id in the folder name keeps concurrent test runs from sharing the directory.
    fs::path dir = fs::temp_directory_path() / ("zqhost-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Load opens it.
    std::ofstream(dir / "broken.zqp") << "not a library";
    std::string error;
    EXPECT_EQ(PluginLibrary::Load((dir / "broken.zqp").string(), error), nullptr);
    EXPECT_FALSE(error.empty());
    // libwcl.so is a loadable shared library, but it lacks the plug-in entry points, so the
    // refusal must name the missing export rather than a load failure.
    EXPECT_EQ(PluginLibrary::Load(std::string(ZQ_BIN_DIR) + "/libwcl.so", error), nullptr);
    EXPECT_NE(error.find("does not export"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(PluginLoading, LanguageModuleBesideTheLibraryReplacesItsTexts) {
    // A copy of the library in a folder of its own, with a language module beside it.
    fs::path dir = fs::temp_directory_path() / ("zqhost-lang-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(PluginPath("mainaddon.zqp"), dir / "mainaddon.zqp", fs::copy_options::overwrite_existing);
    // The module takes the library's base name plus the suffix that Init is later given (".tst"),
    // and it overrides only the description string.
    std::ofstream(dir / "mainaddon.tst") << "[Strings]\nsMainPluginDescription=Zamt Quorl Hauptmodul\n";
    zqhost::Host host(TestOptions());
    const THostServices& services = host.Services();
    {
        // The library is loaded from the copy so that the language module is found beside it.
        auto plugin = LoadPlugin((dir / "mainaddon.zqp").string());
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->Init(nullptr, ".tst", services));
        EXPECT_EQ(plugin->Info(), "Zamt Quorl Hauptmodul");
        // A second init without a language returns to the library's own texts.
        ASSERT_TRUE(plugin->Init(nullptr, "", services));
        EXPECT_EQ(plugin->Info(), "Zamt Quorl main plugin");
        // Done runs inside the block, so the plug-in object is destroyed before its folder is
        // removed.
        plugin->Done();
    }
    fs::remove_all(dir);
}

TEST(PluginLoading, BlocksOfTheSharedHeapAreCounted) {
    // Counts are taken relative to the starting value, because blocks may already be outstanding
    // from the host or from earlier tests.
    long before = zqhost::HeapBlocksOutstanding();
    void* block = zqhost::Host::NewBlock("abc");
    EXPECT_EQ(zqhost::HeapBlocksOutstanding(), before + 1);
    zqhost::HeapFree(block);
    EXPECT_EQ(zqhost::HeapBlocksOutstanding(), before);

    // Each thread counts for itself: a block taken in one thread and given
    // back in another, and one taken by a thread that has ended, still sum.
    void* fromThread = nullptr;
    void* leftByThread = nullptr;
    // Both blocks are taken in a thread that ends at join, and they must still show up in the
    // total.
    std::thread([&] {
        fromThread = zqhost::HeapAlloc(8);
        leftByThread = zqhost::HeapAlloc(8);
    }).join();
    EXPECT_EQ(zqhost::HeapBlocksOutstanding(), before + 2);
    zqhost::HeapFree(fromThread);
    EXPECT_EQ(zqhost::HeapBlocksOutstanding(), before + 1);
    // Freeing in a different thread from the one that allocated the block brings the total back to
    // the starting value.
    std::thread([&] { zqhost::HeapFree(leftByThread); }).join();
    EXPECT_EQ(zqhost::HeapBlocksOutstanding(), before);
}

TEST(PluginLoading, TheHostWindowBecomesTheApplicationWindowOfLibrariesWithForms) {
    zqhost::Host host(TestOptions());
    int window = 0;
    for (const char* file : {"mainaddon.zqp", "exporter.zqs"}) {
        // The handle is cleared before each library, so a value left over from the previous one
        // cannot satisfy the check.
        wcl::Application->SetHandle(nullptr);
        auto plugin = LoadPlugin(PluginPath(file));
        ASSERT_TRUE(plugin);
        // The address of a local int stands in as the window, and it is only ever compared as a
        // pointer.
        ASSERT_TRUE(plugin->Init(&window, "", host.Services()));
        EXPECT_EQ(wcl::Application->Handle(), &window) << file;
        plugin->Done();
    }
    wcl::Application->SetHandle(nullptr);
    auto checksums = LoadPlugin(PluginPath("checksums.zqs"));
    ASSERT_TRUE(checksums->Init(&window, "", host.Services()));
    EXPECT_NE(wcl::Application->Handle(), static_cast<void*>(&window)) << "a library without forms leaves it alone";
    checksums->Done();
}

// An export into another open document: the document keeps its unsaved
// edit, change marks, bookmarks, selection and modified state when the export
// fails after the destination was created (here a translated title that
// cannot be formatted) or is refused (a document shown read-only); a finished
// export takes its place.
TEST(PluginLoading, AnExportIntoAnOpenDocumentReplacesItOnlyWhenItIsFinished) {
    fs::path dir = fs::temp_directory_path() / ("zqhost-export-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(PluginPath("exporter.zqs"), dir / "exporter.zqs", fs::copy_options::overwrite_existing);
    // The ".bad" module replaces the HTML title with "%d", which cannot be formatted, so the HTML
    // export fails after the destination exists.
    std::ofstream(dir / "exporter.bad") << "[Strings]\nsHtmlTitle=%d\n";
    zqhost::Host host(TestOptions());
    auto plugin = LoadPlugin((dir / "exporter.zqs").string());
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Init(nullptr, ".bad", host.Services()));

    zqhost::Document& source = host.NewDocument("source");
    source.Write(0, "exported bytes", 14);
    zqhost::Document& target = host.NewDocument("target");
    target.Write(0, "0123456789abcdef", 16);
    kxcontrol::TKXHexEditor& view = target.View();
    // Clearing the change marks and the undo history means the only marks and the single undo
    // record come from the edit below.
    view.SetChanged(0, false);
    view.ClearUndo();
    target.Write(4, "XY", 2);  // an unsaved edit: marked, recorded
    // Only the positions of bookmarks 1 and 2 (3 and 15) are checked through the state string; all
    // other bookmarks read -1.
    view.ToggleBookmark(1, 3, false);
    view.ToggleBookmark(2, 15, true);
    target.Select(2, 5);
    // Encodes the document as text: its bytes, then one M or . per byte for the change marks, then
    // the ten bookmark positions, then selection start+count, the modified flag and the undo
    // record count.
    auto state = [&] {
        std::string s(reinterpret_cast<const char*>(target.Data()), static_cast<std::size_t>(target.Size()));
        for (std::int64_t p = 0; p < target.Size(); ++p) s += view.IsChanged(p) ? "M" : ".";
        for (int i = 0; i < 10; ++i) s += " " + std::to_string(view.Bookmark(i).Position);
        return s + " " + std::to_string(target.SelStart()) + "+" + std::to_string(target.SelCount()) +
               (view.Modified() ? " modified" : " unmodified") + " undo " +
               std::to_string(view.UndoStorage().RecordCount());
    };
    const std::string before = state();
    // Worked example: the edit at 4 gives "0123XY…" and marks at positions 4 and 5 ("....MM"),
    // bookmarks 1 and 2 read 3 and 15, the selection reads 2+5, and there is one undo record.
    ASSERT_EQ(before, "0123XY6789abcdef....MM.......... -1 3 15 -1 -1 -1 -1 -1 -1 -1 2+5 modified undo 1");
    auto exportTo = [&](const char* keyword) {
        // The scope supplies these parameters to the host only while Script runs: the format
        // keyword, the source and target document names, "0" and "-1".
        zqhost::Host::ParameterScope scope(host, {keyword, "::source", "::target", "0", "-1"});
        return plugin->Script();
    };

    try {
        exportTo("HTML");
        ADD_FAILURE() << "the export did not fail";
    } catch (const wcl::Exception& e) {
        // rfind(..., 0) == 0 checks that the message starts with the formatting error.
        EXPECT_EQ(e.Message().rfind("Format '%d' invalid", 0), 0u) << e.Message();
    }
    EXPECT_EQ(state(), before);

    // With a read-only view the destination cannot be created, so the export is refused before
    // anything is written.
    view.SetReadOnlyView(true);
    try {
        exportTo("PLAINTEXT");
        ADD_FAILURE() << "the export into a read-only document did not fail";
    } catch (const wcl::Exception& e) {
        EXPECT_EQ(e.Message(), "The export destination \"::target\" cannot be created: Permission denied");
    }
    EXPECT_EQ(state(), before);
    view.SetReadOnlyView(false);

    // After a finished export the document stays modified, but the old change mark at 4 and the
    // undo record are gone, while bookmarks 1 and 2 keep their positions.
    EXPECT_EQ(exportTo("PLAINTEXT"), srDone);
    const std::string text(reinterpret_cast<const char*>(target.Data()), static_cast<std::size_t>(target.Size()));
    EXPECT_NE(text.find("expo"), std::string::npos) << text;
    EXPECT_TRUE(view.Modified());
    EXPECT_FALSE(view.IsChanged(4));
    EXPECT_EQ(view.UndoStorage().RecordCount(), 0);
    EXPECT_EQ(view.Bookmark(1).Position, 3);
    EXPECT_EQ(view.Bookmark(2).Position, 15);
    EXPECT_TRUE(plugin->Done());
    // The plug-in object is destroyed before the folder holding its library copy is removed.
    plugin.reset();
    fs::remove_all(dir);
}
