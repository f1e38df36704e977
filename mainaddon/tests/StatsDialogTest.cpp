// The statistics command and its dialog against the fake host: the range it
// reads, the table, the sort, the settings, progress and cancel, and the
// report written from a script.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <hostapi/Plugin.h>
#include <wcl/FormSnapshot.h>
#include <wcl/ImageList.h>
#include <wcl/TestDriver.h>

#include "FakeHost.h"
#include "HostButtonImages.h"
#include "TestSupport.h"
#include "fdlgStats.h"

using hostapi::testing::FakeHost;

namespace mainaddon {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct StatsDialog : ::testing::Test {
    FakeHost host;
    wcl::TImageList hostImages{16, 16};
    std::vector<std::uint8_t> document;
    std::int64_t selStart = 0, selCount = 0;
    std::string fileName = "/data/x.bin";
    std::map<std::string, std::string> settings;  // "section/name" -> text
    std::vector<std::int32_t> progress;
    std::function<bool(std::int32_t)> answerProgress = [](std::int32_t) { return true; };
    fs::path dir;

    void SetUp() override {
        hostapi::testing::ResetPluginState();
        ASSERT_EQ(init(nullptr, 5, nullptr, "", host.Services()), ZQ_TRUE);
        mainaddon::ServeHostButtonImages(host, hostImages);
        host.openStream = [](std::string_view, std::string_view) { return 7; };
        host.closeStream = [](std::int32_t) { return ZQ_TRUE; };
        host.getStreamProperty = [this](std::int32_t, std::string_view name, void** buf) {
            std::string value;
            if (name == "Size") value = std::to_string(document.size());
            if (name == "SelStart") value = std::to_string(selStart);
            if (name == "SelCount") value = std::to_string(selCount);
            if (name == "ReadOnlyDataPointer")
                value = std::to_string(reinterpret_cast<std::uintptr_t>(document.data()));
            if (name == "FileName") value = fileName;
            *buf = FakeHost::NewBlock(value);
            return static_cast<std::int32_t>(value.size());
        };
        host.progress = [this](std::int32_t p) {
            progress.push_back(p);
            return answerProgress(p) ? ZQ_TRUE : ZQ_FALSE;
        };
        host.readSetting = [this](std::uint8_t, std::string_view section, std::string_view name, void** buf) {
            auto it = settings.find(std::string(section) + "/" + std::string(name));
            if (it == settings.end()) return -1;
            *buf = FakeHost::NewBlock(it->second);
            return static_cast<std::int32_t>(it->second.size());
        };
        host.writeSetting = [this](std::uint8_t, std::string_view section, std::string_view name, const void* data,
                                   std::int32_t len) {
            settings[std::string(section) + "/" + std::string(name)] =
                std::string(static_cast<const char*>(data), static_cast<std::size_t>(len));
            return 1;
        };
        host.restoreWindow = [](TWindowHandle, std::string_view) { return 1; };
        host.saveWindow = [](TWindowHandle, std::string_view, std::int32_t, ZqBool) { return 1; };
        dir = fs::temp_directory_path() / ("stats-dialog-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        done();
        hostapi::testing::ResetPluginState();
        fs::remove_all(dir);
    }

    // Runs the command as the menu or a script does; steps run in the dialog.
    ZqBool Run(std::uint32_t flags = esDocument | esHasData) {
        TEditorState state{flags, 0};
        return ShowStatistics(&state, kStatisticsItemId);
    }

    static TdlgStats& Dialog(wcl::TCustomForm& form) { return dynamic_cast<TdlgStats&>(form); }
    static std::string Cell(TdlgStats& d, int row, int column) {
        wcl::TListItem* item = d.lvBytes->Items()->Item(row);
        return column == 0 ? item->Caption() : item->SubItems()->Strings(column - 1);
    }
    static int NonWhitePixels(TdlgStats& d) {
        int n = 0;
        for (std::uint32_t px : d.MathImage1->Chart().Bitmap().Pixels()) n += (px & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
};

TEST_F(StatsDialog, ShowsTheWholeDocument) {
    document = {1, 2, 3, 4, 65, 65};
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        EXPECT_EQ(d.Caption(), "Statistics for /data/x.bin");
        ASSERT_EQ(d.lvBytes->Items()->Count(), 256);
        EXPECT_EQ(Cell(d, 65, 0), "0x41 (65)");
        EXPECT_EQ(Cell(d, 65, 1), "2");
        EXPECT_EQ(Cell(d, 65, 2), "33.333%");
        EXPECT_EQ(Cell(d, 0, 1), "0") << "zero counts have their rows";
        EXPECT_EQ(d.edAM->Text(), "23.3333333333333");
        EXPECT_EQ(d.edGM->Text(), "6.82872555968854");
        EXPECT_EQ(d.edSD->Text(), "32.2903494354996");
        EXPECT_EQ(d.lbErr->Caption(), "");
        EXPECT_GT(NonWhitePixels(d), 0);
        EXPECT_TRUE(d.btnExport->Glyph()) << "the host's export image";
        EXPECT_EQ(d.btnClose->Caption(), "C&lose");
    });
    driver.Click("btnClose");
    EXPECT_EQ(Run(), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(settings["dlgStats/Scope"], "0");
    EXPECT_EQ(settings["dlgStats/Scale"], "0");
}

TEST_F(StatsDialog, SelectionRangeIsCheckedAndABackwardCountNormalised) {
    document = {9, 9, 1, 2, 3, 9};
    selStart = 5;
    selCount = -3;  // anchored at 5, selected back to 2
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        EXPECT_EQ(d.Caption(), "Statistics for /data/x.bin (Selection)");
        EXPECT_EQ(d.edAM->Text(), "2");
        EXPECT_EQ(Cell(d, 9, 1), "0") << "only the selection is counted";
    });
    driver.Click("btnClose");
    EXPECT_EQ(Run(esDocument | esHasData | esSelection), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());

    struct Case {
        std::int64_t start, count;
    } outside[] = {{4, 3}, {7, 0}, {-1, 2}, {0, INT64_MAX}};
    for (const auto& c : outside) {
        selStart = c.start;
        selCount = c.count;
        wcl::TTestDriver none;  // no dialog may show
        EXPECT_THROW(Run(esDocument | esHasData | esSelection), wcl::Exception) << c.start << "+" << c.count;
    }
}

TEST_F(StatsDialog, EnabledOnlyForItsItemOnADocumentWithData) {
    struct Case {
        std::uint32_t flags;
        std::int32_t id;
        ZqBool enabled;
    } cases[] = {{esDocument | esHasData, 101, ZQ_TRUE},
                 {esDocument | esHasData | esSelection, 101, ZQ_TRUE},
                 {esDocument, 101, ZQ_FALSE},
                 {esHasData, 101, ZQ_FALSE},
                 {esDocument | esHasData, 102, ZQ_FALSE}};
    for (const auto& c : cases) {
        TEditorState state{c.flags, 0};
        EXPECT_EQ(StatisticsEnabled(&state, c.id), c.enabled) << c.flags << " " << c.id;
        if (!c.enabled) {
            EXPECT_EQ(ShowStatistics(&state, c.id), ZQ_FALSE);
        }
    }
}

TEST_F(StatsDialog, MenuItemAndSeparatorAfterFilePrint) {
    std::vector<std::string> added;
    host.addMenuItem = [&](std::int32_t id, std::string_view anchor, std::uint8_t position, std::string_view caption,
                           std::string_view hint, std::string_view name, std::string_view bitmap, TMenuCallback,
                           TMenuCallback, ZqBool, TModuleHandle) {
        added.push_back(std::to_string(id) + " " + std::string(anchor) + " " + std::to_string(position) + " " +
                        std::string(caption) + "|" + std::string(hint) + "|" + std::string(name) + "|" +
                        std::string(bitmap));
        return ZQ_TRUE;
    };
    EXPECT_TRUE(StatisticsInit());
    EXPECT_EQ(added, (std::vector<std::string>{
                         "101 FilePrint 1 Statistics...|Show statistics for the current file|FileStatistics|FILE_STATS",
                         "102 FilePrint 1 |||"}));
    host.addMenuItem = [](auto...) { return ZQ_FALSE; };
    EXPECT_FALSE(StatisticsInit());
}

TEST_F(StatsDialog, SortingByColumnClicks) {
    document = {7, 7, 7, 200, 200, 3};
    wcl::TTestDriver driver;
    driver.ClickColumn("lvBytes", 1).Then([](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        EXPECT_EQ(Cell(d, 0, 0), "0x07 (7)") << "most frequent first";
        EXPECT_EQ(Cell(d, 1, 0), "0xC8 (200)");
        EXPECT_EQ(Cell(d, 2, 0), "0x03 (3)");
    });
    driver.ClickColumn("lvBytes", 1).Then([](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        EXPECT_EQ(Cell(d, 255, 0), "0x07 (7)") << "rarest first, the most frequent last";
        EXPECT_EQ(Cell(d, 0, 1), "0");
    });
    driver.ClickColumn("lvBytes", 0).Then([](wcl::TCustomForm& form) {
        EXPECT_EQ(Cell(Dialog(form), 0, 0), "0xFF (255)");
    });
    driver.ClickColumn("lvBytes", 2).Then([](wcl::TCustomForm& form) {
        EXPECT_EQ(Cell(Dialog(form), 0, 0), "0x07 (7)") << "percentage sorts by count too";
    });
    driver.Click("btnClose");
    Run();
    EXPECT_TRUE(driver.Finished());
}

TEST_F(StatsDialog, StoredStateIsRestoredAndAnOutOfRangeScopeFallsBack) {
    document = {1, 2, 3, 4};
    struct Case {
        const char* scale;
        const char* scope;
        bool checked;
        int item;
    } cases[] = {{"1", "3", true, 3}, {"256", "10", false, 10}, {"257", "12", true, 0}, {"0", "-1", false, 0}};
    for (const auto& c : cases) {
        settings = {{"dlgStats/Scale", c.scale}, {"dlgStats/Scope", c.scope}};
        wcl::TTestDriver driver;
        driver.Then([&](wcl::TCustomForm& form) {
            EXPECT_EQ(Dialog(form).cbUsedRange->Checked(), c.checked) << c.scale;
            EXPECT_EQ(Dialog(form).cbDataType->ItemIndex(), c.item) << c.scope;
        });
        driver.Check("cbUsedRange", true).Click("btnClose");
        Run();
        EXPECT_EQ(settings["dlgStats/Scale"], "1");
        EXPECT_EQ(settings["dlgStats/Scope"], std::to_string(c.item));
    }
}

TEST_F(StatsDialog, ANewDataTypeRecomputesTheStatistics) {
    document = {1, 0, 2, 0, 3, 0, 4, 0, 9};  // Words 1, 2, 3, 4 and a byte left over
    wcl::TTestDriver driver;
    driver.PickItem("cbDataType", dtWord).Then([](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        EXPECT_EQ(d.edAM->Text(), "2.5");
        EXPECT_EQ(d.edGM->Text(), "2.21336383940064");
        EXPECT_EQ(d.edSD->Text(), "1.29099444873581");
        EXPECT_EQ(Cell(d, 9, 1), "1") << "the byte table counts every byte";
    });
    driver.PickItem("cbDataType", dtExtended).Then([](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        EXPECT_EQ(d.edAM->Text(), "") << "no element of 10 bytes in 9";
        EXPECT_EQ(d.edSD->Text(), "");
        EXPECT_EQ(NonWhitePixels(d), 0) << "an empty chart";
    });
    driver.Click("btnClose");
    Run();
    EXPECT_TRUE(driver.Finished());
}

TEST_F(StatsDialog, CancelInTheFirstHalfShowsTheMessageAndAnEmptyChart) {
    document.assign(1000, 5);
    answerProgress = [](std::int32_t p) { return p != 20; };
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        EXPECT_EQ(d.lbErr->Caption(), "Operation Cancelled");
        EXPECT_EQ(d.edAM->Text(), "");
        EXPECT_EQ(d.edGM->Text(), "");
        EXPECT_FALSE(d.Results().ArithMean.Valid) << "no partial sum survives";
        EXPECT_EQ(NonWhitePixels(d), 0);
        EXPECT_EQ(d.lvBytes->Items()->Count(), 256) << "the byte table was built before";
    });
    driver.Click("btnClose");
    Run();
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(progress.back(), 100) << "the end is reported in every case";
}

TEST_F(StatsDialog, CancelInTheSecondHalfKeepsTheMeansAndTheChart) {
    document.assign(1000, 5);
    answerProgress = [](std::int32_t p) { return p != 70; };
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        EXPECT_EQ(d.lbErr->Caption(), "");
        EXPECT_EQ(d.edAM->Text(), "5");
        EXPECT_EQ(d.edGM->Text(), "5");
        EXPECT_EQ(d.edSD->Text(), "");
        EXPECT_GT(NonWhitePixels(d), 0);
    });
    driver.Click("btnClose");
    Run();
    EXPECT_TRUE(driver.Finished());
}

TEST_F(StatsDialog, FromAScriptTheReportIsWrittenAndTheDialogCloses) {
    document = {0x41, 0x42, 0x41, 0x7B, 0x5C, 0xE4};
    fileName = "/data/{odd}\\name\xC3\xA4.bin";
    fs::path report = dir / "report.rtf";
    host.SetParameters({report.string(), "1"});
    wcl::TTestDriver driver;  // no steps: the dialog must close by itself
    EXPECT_EQ(Run(), ZQ_TRUE);
    std::string rtf = ReadFile(report);
    ASSERT_FALSE(rtf.empty());
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fswiss\\fcharset0 Verdana;}{\\f1\\fmodern\\fcharset0 Courier New;}}"),
              std::string::npos);
    EXPECT_NE(rtf.find("Statistics for /data/\\{odd\\}\\\\name\\'E4.bin"), std::string::npos)
        << "names from the document are text, never control words";
    EXPECT_NE(rtf.find(" Statistical Data:(Byte (8 Bit, unsigned))"), std::string::npos);
    EXPECT_NE(rtf.find(" Arithmetic Mean: 106.5"), std::string::npos);
    EXPECT_NE(rtf.find("\\ql 0x41 (65)\\cell \\qr 2\\cell \\qr 33.333%\\cell "), std::string::npos);
    EXPECT_NE(rtf.find("Report created using korvat zamt quorl 0.0.0.0  on "), std::string::npos)
        << "a host without a version resource";
    EXPECT_NE(rtf.find("\\wmetafile8 \\bin"), std::string::npos);
    EXPECT_TRUE(settings.count("dlgStats/Scope")) << "closing stored the state";
}

TEST_F(StatsDialog, AReportThatCannotBeWrittenIsAnError) {
    document = {1, 2};
    host.SetParameters({(dir / "missing" / "r.rtf").string(), "1"});
    wcl::TTestDriver driver;  // the error leaves the command; the dialog closes
    EXPECT_THROW(Run(), wcl::EFCreateError);
    EXPECT_TRUE(driver.Messages().empty()) << "a script run shows no box for it";
}

TEST_F(StatsDialog, PictureOfTheDialog) {
    document.resize(4096);
    for (std::size_t i = 0; i < document.size(); ++i)
        document[i] = static_cast<std::uint8_t>((i * i / 64 + i / 3) & 0xFF);
    fs::path picture = fs::path(ZQ_BIN_DIR) / ".." / "snapshots" / "dlgStats.png";
    fs::create_directories(picture.parent_path());
    wcl::TTestDriver driver;
    driver.Then([&](wcl::TCustomForm& form) {
        form.SetBounds(form.Left(), form.Top(), 640, 520);
        wcl::SaveFormSnapshot(form, picture.string());
    });
    driver.Click("btnClose");
    Run();
    EXPECT_GT(fs::file_size(picture), 1000u);
}

}  // namespace
}  // namespace mainaddon
