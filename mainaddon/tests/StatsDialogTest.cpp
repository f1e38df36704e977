// The statistics command and its dialog against the fake host: the range it
// reads, the table, the sort, the settings, progress and cancel, and the
// report written from a script.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <hostapi/Plugin.h>
#include <wcl/ControlPainting.h>
#include <wcl/FormSnapshot.h>
#include <wcl/ImageList.h>
#include <wcl/SystemMetrics.h>
#include <wcl/TestDriver.h>

#include "FakeHost.h"
#include "HostButtonImages.h"
#include "TestSupport.h"
#include "fdlgStats.h"

using hostapi::testing::FakeHost;

namespace mainaddon {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; when the file cannot be opened the result is empty, which the
// report tests assert against.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixture serves the document's bytes through stream properties, keeps settings in one map
// keyed "section/name", logs progress, and gives each run a temporary directory.
struct StatsDialog : ::testing::Test {
    FakeHost host;
    wcl::TImageList hostImages{16, 16};
    std::vector<std::uint8_t> document;
    std::int64_t selStart = 0, selCount = 0;
    std::string fileName = "/data/x.bin";
    std::map<std::string, std::string> settings;  // "section/name" -> text
    std::vector<std::int32_t> progress;
    // The default answer never cancels; tests replace it to refuse one percentage.
    std::function<bool(std::int32_t)> answerProgress = [](std::int32_t) { return true; };
    fs::path dir;

    void SetUp() override {
        hostapi::testing::ResetPluginState();
        // The plugin must be initialised with the host's services before any command runs, and
        // done() in TearDown ends it.
        ASSERT_EQ(init(nullptr, 5, nullptr, "", host.Services()), ZQ_TRUE);
        // hostImages is a fixture member, so it outlives the lambda that serves its handle.
        mainaddon::ServeHostButtonImages(host, hostImages);
        host.openStream = [](std::string_view, std::string_view) { return 7; };
        host.closeStream = [](std::int32_t) { return ZQ_TRUE; };
        // Every property is served as text, and unknown names give an empty text of length 0.
        host.getStreamProperty = [this](std::int32_t, std::string_view name, void** buf) {
            std::string value;
            if (name == "Size") value = std::to_string(document.size());
            if (name == "SelStart") value = std::to_string(selStart);
            if (name == "SelCount") value = std::to_string(selCount);
            // The plugin gets the vector's buffer address as a decimal number, so document must
            // not change while a command runs.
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
            // A missing setting answers -1, the same as MenuSettingsHost's store.
            if (it == settings.end()) return -1;
            *buf = FakeHost::NewBlock(it->second);
            return static_cast<std::int32_t>(it->second.size());
        };
        // The kind is ignored, so a delete would be stored like a write; these tests never delete.
        host.writeSetting = [this](std::uint8_t, std::string_view section, std::string_view name, const void* data,
                                   std::int32_t len) {
            settings[std::string(section) + "/" + std::string(name)] =
                std::string(static_cast<const char*>(data), static_cast<std::size_t>(len));
            return 1;
        };
        host.restoreWindow = [](TWindowHandle, std::string_view) { return 1; };
        host.saveWindow = [](TWindowHandle, std::string_view, std::int32_t, ZqBool) { return 1; };
        // The process id keeps concurrent test processes from sharing a directory; TearDown
        // removes it whole.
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
        // The flags say what the editor has (document, data, selection), and the command reads
        // them first.
        TEditorState state{flags, 0};
        return ShowStatistics(&state, kStatisticsItemId);
    }

    // dynamic_cast to a reference throws std::bad_cast if the form shown is not the statistics
    // dialog.
    static TdlgStats& Dialog(wcl::TCustomForm& form) { return dynamic_cast<TdlgStats&>(form); }
    static std::string Cell(TdlgStats& d, int row, int column) {
        wcl::TListItem* item = d.lvBytes->Items()->Item(row);
        // Column 0 is the item's caption, and column n is subitem n - 1.
        return column == 0 ? item->Caption() : item->SubItems()->Strings(column - 1);
    }
    static int NonWhitePixels(TdlgStats& d) {
        int n = 0;
        // Counts pixels whose low 24 bits are not white; zero means the chart drew nothing.
        for (std::uint32_t px : d.MathImage1->Chart().Bitmap().Pixels()) n += (px & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
};

TEST_F(StatsDialog, ShowsTheWholeDocument) {
    // 1+2+3+4+65+65 = 140, and 140 / 6 ≈ 23.333. The geometric mean is (1·2·3·4·65·65)^(1/6) =
    // 101400^(1/6) ≈ 6.8287, and byte 65 occurs 2 times out of 6, 33.333%.
    document = {1, 2, 3, 4, 65, 65};
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        EXPECT_EQ(d.Caption(), "Statistics for /data/x.bin");
        ASSERT_EQ(d.lvBytes->Items()->Count(), 256);
        // Before any sort, row n holds byte value n.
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
    // The driver's steps are queued before Run and are carried out while the dialog is modal.
    driver.Click("btnClose");
    EXPECT_EQ(Run(), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(progress.back(), 100);
    // Closing stores the data type and the check box: 0 for Byte, and 0 for an unchecked box.
    EXPECT_EQ(settings["dlgStats/Scope"], "0");
    EXPECT_EQ(settings["dlgStats/Scale"], "0");
}

TEST_F(StatsDialog, SelectionRangeIsCheckedAndABackwardCountNormalised) {
    document = {9, 9, 1, 2, 3, 9};
    selStart = 5;
    // A negative count extends back from the start: bytes 2 to 4, values 1, 2, 3, mean 2.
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
    selStart = 4;
    selCount = 3;
    wcl::TTestDriver none;
    try {
        Run(esDocument | esHasData | esSelection);
        FAIL() << "no error";
    } catch (const wcl::Exception& e) {
        // The message gives the range after normalising and the document's size.
        EXPECT_EQ(e.Message(), "The range to analyse (3 bytes from offset 4) lies outside the document of 6 bytes.");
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
            // A disabled command answers ZQ_FALSE without showing the dialog.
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
    // Both items go after FilePrint with position 1. The separator has empty texts.
    EXPECT_EQ(added, (std::vector<std::string>{
                         "101 FilePrint 1 Statistics...|Show statistics for the current file|FileStatistics|FILE_STATS",
                         "102 FilePrint 1 |||"}));
    // A host that refuses every item makes the init fail.
    host.addMenuItem = [](auto...) { return ZQ_FALSE; };
    EXPECT_FALSE(StatisticsInit());
}

TEST_F(StatsDialog, SortingByColumnClicks) {
    // Three 7s, two 200s and one 3: the first click on the count column sorts descending.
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
        // The second click ascends: the 253 zero counts come first and 7 lands on row 255.
        EXPECT_EQ(Cell(d, 255, 0), "0x07 (7)") << "rarest first, the most frequent last";
        EXPECT_EQ(Cell(d, 0, 1), "0");
    });
    driver.ClickColumn("lvBytes", 0).Then([](wcl::TCustomForm& form) {
        // A new column starts descending, so by byte value 255 leads.
        EXPECT_EQ(Cell(Dialog(form), 0, 0), "0xFF (255)");
    });
    driver.ClickColumn("lvBytes", 2).Then([](wcl::TCustomForm& form) {
        // The percentage column orders by count, with its own first click descending.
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
        // Checking the box before closing must store Scale "1", whatever was read.
        driver.Check("cbUsedRange", true).Click("btnClose");
        Run();
        EXPECT_EQ(settings["dlgStats/Scale"], "1");
        EXPECT_EQ(settings["dlgStats/Scope"], std::to_string(c.item));
    }
}

TEST_F(StatsDialog, ANewDataTypeRecomputesTheStatistics) {
    // Picking Word rereads the data: four elements, and the ninth byte left over is ignored by the
    // statistics.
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
        // No 10-byte element fits in 9 bytes, as in the data tests.
        EXPECT_EQ(d.edAM->Text(), "") << "no element of 10 bytes in 9";
        EXPECT_EQ(d.edSD->Text(), "0") << "no element deviates";
        EXPECT_EQ(NonWhitePixels(d), 0) << "an empty chart";
    });
    driver.Click("btnClose");
    Run();
    EXPECT_TRUE(driver.Finished());
}

TEST_F(StatsDialog, CancelInTheFirstHalfShowsTheMessageAndAnEmptyChart) {
    // 1000 bytes cancelled at 20, inside the first pass, so no mean is finished.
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
    // Even a cancelled run reports 100 to the host at the end, unlike the computation alone, which
    // stops at the refused percentage.
    EXPECT_EQ(progress.back(), 100) << "the end is reported in every case";
}

TEST_F(StatsDialog, CancelInTheSecondHalfKeepsTheMeansAndTheChart) {
    // 70 lies in the second pass: the means stand, the deviation is empty, and the chart is drawn.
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
    // 0x41+0x42+0x41+0x7B+0x5C+0xE4 = 65+66+65+123+92+228 = 639, and 639 / 6 = 106.5.
    document = {0x41, 0x42, 0x41, 0x7B, 0x5C, 0xE4};
    fileName = "/data/{odd}\\name\xC3\xA4.bin";
    fs::path report = dir / "report.rtf";
    // The parameters name the report file and ask for it, so Run writes it and closes without
    // steps.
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
    // Each table row gives three cells: value left-aligned, count and percentage right-aligned.
    EXPECT_NE(rtf.find("\\ql 0x41 (65)\\cell \\qr 2\\cell \\qr 33.333%\\cell "), std::string::npos);
    EXPECT_NE(rtf.find("Report created using korvat zamt quorl 0.0.0.0  on "), std::string::npos)
        << "a host without a version resource";
    // The chart goes in as a metafile picture.
    EXPECT_NE(rtf.find("\\wmetafile8 "), std::string::npos);
    EXPECT_EQ(rtf.find("\\bin"), std::string::npos) << "the picture in hexadecimal, which every reader takes";
    EXPECT_TRUE(settings.count("dlgStats/Scope")) << "closing stored the state";
}

// Data of the three floating-point types holding an infinity or only values
// that are not numbers, as their elements.
std::vector<std::uint8_t> FloatElements(std::int32_t type, std::initializer_list<long double> values) {
    std::vector<std::uint8_t> out;
    for (long double v : values) {
        // Zero-filled and wide enough for any of the three types; only the type's Size bytes are
        // copied out.
        std::uint8_t raw[16] = {};
        if (type == dtSingle) {
            // Narrowing keeps infinities and NaNs as they are.
            float f = static_cast<float>(v);
            std::memcpy(raw, &f, 4);
        } else if (type == dtDouble) {
            double d = static_cast<double>(v);
            std::memcpy(raw, &d, 8);
        } else {
            // The first ten bytes of the long double, as ExtendedElements writes them.
            std::memcpy(raw, &v, 10);
        }
        out.insert(out.end(), raw, raw + DataTypes()[static_cast<std::size_t>(type)].Size);
    }
    return out;
}

// x runs from 0 to the data's byte count: 3 Doubles give 24, 2 Singles give 8, 2 Extendeds give
// 20. An infinite element puts infinity into y, and only NaNs leave no range.
TEST_F(StatsDialog, ScalingToUsedValuesThatCannotBeMappedShowsTheErrorAndTheDialogGoesOn) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Case {
        std::int32_t type;
        std::initializer_list<long double> values;
        const char* error;
    } cases[] = {
        {dtDouble, {1, inf, 3}, "Invalid world rectangle: x from 0 to 24, y from 1 to inf"},
        {dtSingle, {-inf, 2}, "Invalid world rectangle: x from 0 to 8, y from -inf to 2"},
        {dtExtended, {5, inf}, "Invalid world rectangle: x from 0 to 20, y from 5 to inf"},
        {dtDouble, {nan, nan}, "No element of this type is a number, so the used values have no range."},
        {dtExtended, {nan}, "No element of this type is a number, so the used values have no range."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DataTypes()[static_cast<std::size_t>(c.type)].Text);
        document = FloatElements(c.type, c.values);
        // Scope picks the case's type, and Scale "0" starts with the type's range, which draws.
        settings = {{"dlgStats/Scope", std::to_string(c.type)}, {"dlgStats/Scale", "0"}};
        wcl::TTestDriver driver;
        driver.Then([](wcl::TCustomForm& form) {
            EXPECT_EQ(Dialog(form).lbErr->Caption(), "");
            EXPECT_GT(NonWhitePixels(Dialog(form)), 0) << "the type's range can be drawn";
        });
        driver.Check("cbUsedRange", true).Then([&](wcl::TCustomForm& form) {
            TdlgStats& d = Dialog(form);
            EXPECT_EQ(d.lbErr->Caption(), c.error);
            EXPECT_EQ(NonWhitePixels(d), 0) << "the error ends the drawing";
        });
        // A new size draws again, and fails the same way without ending the dialog.
        driver.Then([](wcl::TCustomForm& form) { form.SetBounds(form.Left(), form.Top(), 700, 560); });
        driver.Then([&](wcl::TCustomForm& form) { EXPECT_EQ(Dialog(form).lbErr->Caption(), c.error); });
        driver.Check("cbUsedRange", false).Then([](wcl::TCustomForm& form) {
            EXPECT_EQ(Dialog(form).lbErr->Caption(), "") << "the chart's error goes with it";
            EXPECT_GT(NonWhitePixels(Dialog(form)), 0);
        });
        // Closing while the error shows still runs the close handler, as the stored Scale "1"
        // proves.
        driver.Check("cbUsedRange", true).Click("btnClose");
        EXPECT_EQ(Run(), ZQ_TRUE);
        EXPECT_TRUE(driver.Finished());
        EXPECT_EQ(settings["dlgStats/Scale"], "1") << "the close handler ran";
        EXPECT_EQ(settings["dlgStats/Scope"], std::to_string(c.type));
    }
}

// The cancel message from the computation must survive the redraw that checking the box causes;
// the chart's own success must not clear it.
TEST_F(StatsDialog, AComputationErrorStaysWhenTheChartIsDrawnAgain) {
    document.assign(1000, 5);
    answerProgress = [](std::int32_t p) { return p != 20; };
    wcl::TTestDriver driver;
    driver.Check("cbUsedRange", true).Then([](wcl::TCustomForm& form) {
        EXPECT_EQ(Dialog(form).lbErr->Caption(), "Operation Cancelled");
    });
    driver.Click("btnClose");
    Run();
    EXPECT_TRUE(driver.Finished());
}

TEST_F(StatsDialog, AReportOfAChartThatCannotBeDrawnSaysWhyInItsPlace) {
    const long double inf = std::numeric_limits<long double>::infinity();
    document = FloatElements(dtDouble, {1, inf, 3});
    // 8 is Double's index in the type list, and Scale "1" scales to the used values, which include
    // infinity.
    settings = {{"dlgStats/Scope", "8"}, {"dlgStats/Scale", "1"}};
    fs::path report = dir / "report.rtf";
    host.SetParameters({report.string(), "1"});
    wcl::TTestDriver driver;  // no steps: the dialog must close by itself
    EXPECT_EQ(Run(), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());
    std::string rtf = ReadFile(report);
    ASSERT_FALSE(rtf.empty()) << "the report is written";
    std::size_t graph = rtf.find(" Graph:");
    std::size_t error = rtf.find(" Invalid world rectangle: x from 0 to 24, y from 1 to inf");
    std::size_t table = rtf.find("\\ql 0x00 (0)\\cell ");
    ASSERT_NE(graph, std::string::npos);
    ASSERT_NE(error, std::string::npos) << "the message stands where the chart would";
    ASSERT_NE(table, std::string::npos);
    // The error stands after the heading and before the byte table, taking the chart's place, and
    // no picture is written.
    EXPECT_LT(graph, error);
    EXPECT_LT(error, table);
    EXPECT_EQ(rtf.find("\\pict"), std::string::npos);
    EXPECT_NE(rtf.find(" Arithmetic Mean: "), std::string::npos);
    EXPECT_NE(rtf.find("Report created using"), std::string::npos);
    EXPECT_EQ(settings["dlgStats/Scale"], "1");
}

TEST_F(StatsDialog, AReportThatCannotBeWrittenIsAnError) {
    document = {1, 2};
    // The missing directory makes the file's creation fail, and the error leaves Run.
    host.SetParameters({(dir / "missing" / "r.rtf").string(), "1"});
    wcl::TTestDriver driver;  // the error leaves the command; the dialog closes
    EXPECT_THROW(Run(), wcl::EFCreateError);
    EXPECT_TRUE(driver.Messages().empty()) << "a script run shows no box for it";
}

// Whether control and every parent up to the form lie inside their parent's client area.
bool InsideTheForm(const wcl::TControl& control) {
    // Walks from the control up to the form. Each step must lie inside its parent's client area;
    // the form itself, with no parent, ends the walk.
    for (const wcl::TControl* c = &control; c->Parent(); c = c->Parent()) {
        const wcl::TWinControl& parent = *c->Parent();
        if (c->Left() < 0 || c->Top() < 0 || c->Left() + c->Width() > parent.ClientWidth() ||
            c->Top() + c->Height() > parent.ClientHeight())
            return false;
    }
    return true;
}

// The dialog at the size its layout gives it, drawn where a person can look at
// it (<build>/snapshots/dlgStats.png, and dlgStats-error.png with the chart's
// error): the check box, the data types and the error label show their whole texts.
TEST_F(StatsDialog, PictureOfTheDialogAtItsDefaultSize) {
    std::vector<std::uint8_t> bytes(4096);
    // A mixed pattern, so the chart and the table show varied values.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * i / 64 + i / 3) & 0xFF);
    const long double inf = std::numeric_limits<long double>::infinity();
    // The longest error the label can show; it must fit as well as the case's own error.
    const std::string longest = "No element of this type is a number, so the used values have no range.";
    struct Case {
        const char* picture;
        std::vector<std::uint8_t> data;
        const char* scope;
        std::string error;
    } cases[] = {
        {"dlgStats.png", bytes, "0", ""},
        {"dlgStats-error.png", FloatElements(dtDouble, {1, inf, 3}), "8",
         "Invalid world rectangle: x from 0 to 24, y from 1 to inf"},
    };
    // The pictures go beside the build directory for a person to look at.
    fs::path folder = fs::path(ZQ_BIN_DIR) / ".." / "snapshots";
    fs::create_directories(folder);
    for (const auto& c : cases) {
        document = c.data;
        // Only the error case scales to used values, because only then does the infinity break the
        // world.
        settings = {{"dlgStats/Scope", c.scope}, {"dlgStats/Scale", c.error.empty() ? "0" : "1"}};
        wcl::TTestDriver driver;
        driver.Then([&](wcl::TCustomForm& form) {
            TdlgStats& d = Dialog(form);
            EXPECT_EQ(d.lbErr->Caption(), c.error);
            // 620 is the layout's default client width.
            EXPECT_EQ(form.ClientWidth(), 620);
            for (const wcl::TControl* control : std::initializer_list<const wcl::TControl*>{
                     d.cbUsedRange, d.lbErr, d.cbDataType, d.edAM, d.edSD, d.btnHelp, d.lvBytes})
                EXPECT_TRUE(InsideTheForm(*control)) << control->Name();
            const wcl::TFontData& boxFont = d.cbUsedRange->Font()->Data();
            // The check box must be wide enough for its caption's width plus 17 pixels.
            EXPECT_LE(13 + 4 + wcl::LabelTextExtent(d.cbUsedRange->Caption(), boxFont, 0).cx, d.cbUsedRange->Width())
                << "the check box's caption is whole";
            const wcl::TFontData& listFont = d.cbDataType->Font()->Data();
            for (int i = 0; i < d.cbDataType->Items()->Count(); ++i) {
                const std::string item = d.cbDataType->Items()->Strings(i);
                // Borders, the drop-down button and the text's margins take 25 pixels.
                EXPECT_LE(wcl::LabelTextExtent(item, listFont, 0, false).cx + 25, d.cbDataType->Width()) << item;
            }
            const wcl::TFontData& errorFont = d.lbErr->Font()->Data();
            for (const std::string& text : {c.error, longest}) {
                // The extent is measured with wrapping at the label's width, so the wrapped text
                // must fit both across and down.
                wcl::TSize extent = wcl::LabelTextExtent(text, errorFont, d.lbErr->Width());
                EXPECT_LE(extent.cx, d.lbErr->Width()) << text;
                EXPECT_LE(extent.cy, d.lbErr->Height()) << text;
            }
            wcl::SaveFormSnapshot(form, (folder / c.picture).string());
        });
        driver.Click("btnClose");
        Run();
        EXPECT_TRUE(driver.Finished());
        // More than 1000 bytes shows that a real picture was written, not an empty file.
        EXPECT_GT(fs::file_size(folder / c.picture), 1000u);
    }
}

// At its smallest (442 x 400) the dialog keeps the statistics and the byte
// table whole: the statistics go under the table, so every column of the table
// shows beside the buttons, every label of the statistics its whole text and
// every value edit the widest number it can be given; back at the default size
// everything stands where it stood (<build>/snapshots/dlgStats-min.png;
// dlgStats-default.png at the default size).
TEST_F(StatsDialog, AtItsMinimumSizeEveryLabelAndValueOfTheStatisticsIsWhole) {
    document.resize(4096);
    for (std::size_t i = 0; i < document.size(); ++i)
        document[i] = static_cast<std::uint8_t>((i * 7 + i / 5) & 0xFF);
    // A minus sign, 15 significant digits and a four-digit negative exponent make up the 23
    // characters asserted.
    const std::string widest = StatValueText({-8.88888888888888888e-4931L, true});
    ASSERT_EQ(widest.size(), 23u) << widest;
    fs::path folder = fs::path(ZQ_BIN_DIR) / ".." / "snapshots";
    fs::create_directories(folder);
    wcl::TTestDriver driver;
    driver.Then([&](wcl::TCustomForm& form) {
        TdlgStats& d = Dialog(form);
        wcl::SaveFormSnapshot(form, (folder / "dlgStats-default.png").string());
        // The bounds at the default size, to compare after the form comes back to it.
        std::vector<wcl::TRect> defaults;
        for (const wcl::TControl* control : std::initializer_list<const wcl::TControl*>{
                 d.lvBytes, d.btnClose, d.edAM, d.edGM, d.edSD, d.Label1, d.cbDataType, d.cbUsedRange})
            defaults.push_back(control->BoundsRect());
        const wcl::TSize defaultSize{form.Width(), form.Height()};
        // Asking for 1 × 1 lets the form's constraints clamp it to its minimum size.
        form.SetBounds(form.Left(), form.Top(), 1, 1);
        ASSERT_EQ(form.Width(), 442);
        ASSERT_EQ(form.Height(), 400);
        for (const wcl::TCustomLabel* label : std::initializer_list<const wcl::TCustomLabel*>{
                 d.lbStats, d.edAM->EditLabel(), d.edGM->EditLabel(), d.edSD->EditLabel(), d.Label1}) {
            const std::string caption = label->Caption();
            EXPECT_TRUE(InsideTheForm(*label)) << caption;
            EXPECT_LE(wcl::LabelTextExtent(caption, label->Font()->Data(), 0).cx, label->Width()) << caption;
        }
        EXPECT_TRUE(InsideTheForm(*d.cbUsedRange));
        EXPECT_LE(
            13 + 4 + wcl::LabelTextExtent(d.cbUsedRange->Caption(), d.cbUsedRange->Font()->Data(), 0).cx,
            d.cbUsedRange->Width());
        EXPECT_TRUE(InsideTheForm(*d.cbDataType));
        for (int i = 0; i < d.cbDataType->Items()->Count(); ++i) {
            const std::string item = d.cbDataType->Items()->Strings(i);
            EXPECT_LE(wcl::LabelTextExtent(item, d.cbDataType->Font()->Data(), 0, false).cx + 25,
                      d.cbDataType->Width())
                << item;
        }
        for (const wcl::TLabeledEdit* edit : {d.edAM, d.edGM, d.edSD}) {
            EXPECT_TRUE(InsideTheForm(*edit)) << edit->Name();
            // The text stands one pixel inside the edit's client area.
            EXPECT_LE(wcl::LabelTextExtent(widest, edit->Font()->Data(), 0, false).cx,
                      edit->ClientWidth() - 2)
                << edit->Name();
        }
        // Every column of the table shows beside its scroll bar, each wide
        // enough for its caption and the widest text it can hold: the byte
        // value, a count of 2^31 - 1 bytes and a percentage with three decimals.
        EXPECT_TRUE(InsideTheForm(*d.lvBytes));
        const wcl::TFontData& tableFont = d.lvBytes->Font()->Data();
        // The widest text each column can hold, in column order; there are three columns.
        const char* widestCells[] = {"0xFF (255)", "2147483647", "99.999%"};
        int columnsRight = 0;
        for (int i = 0; i < d.lvBytes->Columns()->Count(); ++i) {
            const wcl::TListColumn& column = *d.lvBytes->Columns()->Items(i);
            for (const std::string& text : {column.Caption(), std::string(widestCells[i])})
                EXPECT_LE(wcl::LabelTextExtent(text, tableFont, 0, false).cx + 8, column.Width()) << text;
            columnsRight += column.Width();
        }
        // The columns must fit beside a vertical scroll bar, so no column is hidden when the rows
        // scroll.
        EXPECT_LE(columnsRight, d.lvBytes->ClientWidth() - wcl::GetSystemMetrics(wcl::SM_CXVSCROLL))
            << "a column of the table lies out of sight";
        EXPECT_GE(d.lvBytes->ClientHeight(), 4 * 15) << "the table shows a few rows";
        EXPECT_GE(d.MathImage1->Height(), 40) << "the chart keeps some height";
        EXPECT_TRUE(InsideTheForm(*d.btnHelp));
        EXPECT_GE(d.btnClose->Parent()->Left(), d.lvBytes->Parent()->Left() + d.lvBytes->Parent()->Width())
            << "the buttons stay right of the table";
        wcl::SaveFormSnapshot(form, (folder / "dlgStats-min.png").string());

        // Growing back must restore every control exactly, so shrinking leaves nothing behind.
        form.SetBounds(form.Left(), form.Top(), defaultSize.cx, defaultSize.cy);
        std::size_t at = 0;
        for (const wcl::TControl* control : std::initializer_list<const wcl::TControl*>{
                 d.lvBytes, d.btnClose, d.edAM, d.edGM, d.edSD, d.Label1, d.cbDataType, d.cbUsedRange})
            EXPECT_EQ(control->BoundsRect(), defaults[at++])
                << control->Name() << " at the default size again";
    });
    driver.Click("btnClose");
    Run();
    EXPECT_TRUE(driver.Finished());
    EXPECT_GT(fs::file_size(folder / "dlgStats-min.png"), 1000u);
}

}  // namespace
}  // namespace mainaddon

namespace mainaddon {
namespace {

// Whether the dialog shows every label and value of the statistics, every
// item of the data types and every column of the byte table whole, with
// nothing standing on anything else.
void ExpectWhole(TdlgStats& d) {
    // Like the minimum-size test, but it also requires each value edit to show its text and no
    // edit or its label to overlap the data type, its label or the check box. The columns are
    // checked against the full client width.
    const std::string widest = StatValueText({-8.88888888888888888e-4931L, true});
    for (const wcl::TCustomLabel* label : std::initializer_list<const wcl::TCustomLabel*>{
             d.lbStats, d.edAM->EditLabel(), d.edGM->EditLabel(), d.edSD->EditLabel(), d.Label1}) {
        const std::string caption = label->Caption();
        EXPECT_TRUE(InsideTheForm(*label)) << caption;
        EXPECT_LE(wcl::LabelTextExtent(caption, label->Font()->Data(), 0).cx, label->Width()) << caption;
    }
    EXPECT_TRUE(InsideTheForm(*d.cbUsedRange));
    EXPECT_LE(13 + 4 + wcl::LabelTextExtent(d.cbUsedRange->Caption(), d.cbUsedRange->Font()->Data(), 0).cx,
              d.cbUsedRange->Width());
    EXPECT_TRUE(InsideTheForm(*d.cbDataType));
    for (int i = 0; i < d.cbDataType->Items()->Count(); ++i) {
        const std::string item = d.cbDataType->Items()->Strings(i);
        EXPECT_LE(wcl::LabelTextExtent(item, d.cbDataType->Font()->Data(), 0, false).cx + 25, d.cbDataType->Width())
            << item;
    }
    for (const wcl::TLabeledEdit* edit : {d.edAM, d.edGM, d.edSD}) {
        EXPECT_TRUE(InsideTheForm(*edit)) << edit->Name();
        EXPECT_LE(wcl::LabelTextExtent(widest, edit->Font()->Data(), 0, false).cx, edit->ClientWidth() - 2)
            << edit->Name();
        EXPECT_FALSE(edit->Text().empty()) << edit->Name() << " shows its value";
        // The data type, its label and the check box stand beside the values, not on them.
        for (const wcl::TControl* other :
             std::initializer_list<const wcl::TControl*>{d.Label1, d.cbDataType, d.cbUsedRange, d.lbStats}) {
            for (const wcl::TControl* part : std::initializer_list<const wcl::TControl*>{edit, edit->EditLabel()})
                EXPECT_TRUE(wcl::IntersectRect(part->BoundsRect(), other->BoundsRect()).IsEmpty())
                    << part->Name() << " and " << other->Name();
        }
    }
    EXPECT_TRUE(InsideTheForm(*d.lvBytes));
    int columns = 0;
    for (int i = 0; i < d.lvBytes->Columns()->Count(); ++i) columns += d.lvBytes->Columns()->Items(i)->Width();
    EXPECT_LE(columns, d.lvBytes->ClientWidth()) << "a column of the table lies out of sight";
    EXPECT_TRUE(InsideTheForm(*d.btnHelp));
    EXPECT_GE(d.btnClose->Parent()->Left(), d.lvBytes->Parent()->Left() + d.lvBytes->Parent()->Width())
        << "the buttons stay right of the table";
    EXPECT_GE(d.MathImage1->Height(), 40) << "the chart keeps some height";
}

// The dialog's own layout at another size, or with wider columns in the
// byte table, as a language module gives it.
std::string StatsLayout(std::string layout, int clientWidth, int clientHeight, int columnWidth) {
    // Each replaced text must occur at least once. With all set, the search goes on after the
    // inserted text, so a replacement that contains the pattern is not matched again.
    auto replace = [&layout](const std::string& from, const std::string& to, bool all) {
        std::size_t at = layout.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        while (at != std::string::npos) {
            layout.replace(at, from.size(), to);
            at = all ? layout.find(from, at + to.size()) : std::string::npos;
        }
    };
    replace("ClientWidth = 620\n", "ClientWidth = " + std::to_string(clientWidth) + "\n", false);
    replace("ClientHeight = 468\n", "ClientHeight = " + std::to_string(clientHeight) + "\n", false);
    // Only lines with this indentation and value are widened, and all of them.
    replace("            Width = 90\n", "            Width = " + std::to_string(columnWidth) + "\n", true);
    return layout;
}

// Opened at any size from the smallest up, with the dialog's own layout or
// with wider table columns (a language module's), the dialog shows every
// label and value whole from the start: the arrangement follows the size it
// shows at, not the size of the layout it was read from. At the layout's
// own size and columns everything stands where the layout puts it.
TEST_F(StatsDialog, OpenedAtAnySizeEveryLabelValueAndColumnIsWhole) {
    document.resize(4096);
    for (std::size_t i = 0; i < document.size(); ++i)
        document[i] = static_cast<std::uint8_t>((i * 7 + i / 5) % 255 + 1);  // no zero: every mean shows
    // value() throws if the module has no layout for the dialog.
    const std::string own = hostapi::ThisModule()->FindLayout("TdlgStats").value();
    // Restore clears the resource module when the test ends, even after a failure, so later tests
    // get the dialog's own layout.
    struct Restore {
        ~Restore() { hostapi::ThisModule()->SetResourceModule(nullptr); }
    } restore;
    for (int columnWidth : {90, 100})
        for (int height : {400, 468, 560})
            for (int width : {442, 480, 530, 580, 617, 618, 619, 620, 647, 648, 649, 700}) {
                SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", columns of " +
                             std::to_string(columnWidth));
                // Each size loads the edited layout as a language module, and the dialog is built
                // from it.
                hostapi::ThisModule()->SetResourceModule(std::make_unique<wcl::LanguageModule>(
                    "mainaddon.lng", "[Form TdlgStats]\n" + StatsLayout(own, width, height, columnWidth)));
                wcl::TTestDriver driver;
                driver.Then([&](wcl::TCustomForm& form) {
                    TdlgStats& d = Dialog(form);
                    ASSERT_EQ(form.ClientWidth(), width);
                    ExpectWhole(d);
                    // Exact positions are expected only at the layout's own size and columns.
                    if (columnWidth == 90 && width == 620) {
                        // Beside the table, as the layout has it.
                        EXPECT_EQ(d.pnStats->Width(), 228);
                        EXPECT_EQ(d.pnStats->Left() + d.pnStats->Width(), 620);
                        EXPECT_EQ(d.cbDataType->BoundsRect(), (wcl::TRect{8, 167, 8 + 212, 167 + 21}));
                        EXPECT_EQ(d.Label1->Left(), 8);
                        EXPECT_EQ(d.cbUsedRange->Top(), 194);
                        EXPECT_EQ(d.edAM->Width(), 212);
                    }
                });
                driver.Click("btnClose");
                Run();
                EXPECT_TRUE(driver.Finished());
            }
    // The own layout at its own size is the default dialog.
    EXPECT_EQ(StatsLayout(own, 620, 468, 90), own);
}

}  // namespace
}  // namespace mainaddon
