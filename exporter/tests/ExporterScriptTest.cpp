// The script command and the frame every export runs in: parameters and
// keywords, the range, refused values, progress, cancel and short writes.

#include <cerrno>
#include <cstring>
#include <functional>

#include <hostapi/StreamErrors.h>
#include <wcl/CodePages.h>
#include <wcl/Exception.h>

#include "ExporterHostTest.h"

namespace exporter::testing {
namespace {

const char* const kKeywords[] = {"HTML", "RTF2K", "RTFXP", "PLAINTEXT", "UNICODETEXT"};

class ExporterCommand : public ExporterHostTest {};

TEST_F(ExporterCommand, KeywordsInAnyCaseSelectTheirWriter) {
    view.data = "abc";
    const std::pair<const char*, const char*> cases[] = {{"html", "<!DOCTYPE"},  {"Rtf2k", "{\\rtf1"},
                                                         {"rtfxp", "{\\rtf1"},   {"plaintext", "0000: "},
                                                         {"UnicodeText", "\xFF\xFE"}};
    for (const auto& [keyword, head] : cases) {
        ASSERT_EQ(Export(keyword, "/out/x"), srDone) << keyword;
        EXPECT_EQ(Output("/out/x").rfind(head, 0), 0u) << keyword;
    }
}

TEST_F(ExporterCommand, FewerThanFiveParametersOrAnUnknownKeywordAreNotOurs) {
    view.data = "abc";
    host.SetParameters({"HTML", view.sourceName, "/out/x", "0"});
    EXPECT_EQ(script(), srNotHandled);
    EXPECT_EQ(Export("XML", "/out/x"), srNotHandled);
    EXPECT_TRUE(host.CallsTo("OpenStream").empty());

    host.SetParameters({"PLAINTEXT", view.sourceName, "/out/x", "0", "-1", "ignored"});
    EXPECT_EQ(script(), srDone);
}

TEST_F(ExporterCommand, ANonNumericStartOrCountRaisesBeforeTheKeywordIsLookedAt) {
    host.SetParameters({"NOFORMAT", view.sourceName, "/out/x", "zero", "1"});
    EXPECT_THROW(script(), wcl::EConvertError);
    host.SetParameters({"HTML", view.sourceName, "/out/x", "0", "all"});
    EXPECT_THROW(script(), wcl::EConvertError);
    EXPECT_TRUE(host.CallsTo("OpenStream").empty());
}

TEST_F(ExporterCommand, CountMinusOneExportsTheWholeDocumentWhateverTheStart) {
    view.data = std::string(40, 'x');
    ASSERT_EQ(Export("PLAINTEXT", "/out/x", 25, -1), srDone);
    EXPECT_EQ(Calls("GetViewRowTexts"),
              (std::vector<std::string>{"1,0", "1,39", "1,16", "1,32"}));  // the first row asks the label width
}

TEST_F(ExporterCommand, RowsBeginAtStartAndTheCaretRowStillDividesByBytesPerRow) {
    view.data = std::string(64, 'x');
    view.intProperties["Row"] = 2 + 1;  // the grid row of offsets 16 to 31
    ASSERT_EQ(Export("HTML", "/out/x", 13, 20), srDone);
    const std::string& page = Output("/out/x");
    EXPECT_NE(page.find("<td class=\"ofs\">000D</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"curofs\">001D</td>"), std::string::npos);
}

TEST_F(ExporterCommand, OffsetsBeyondFourGibibytesKeepAllTheirBits) {
    constexpr std::int64_t kFar = (std::int64_t{5} << 30) + 3;
    view.size = kFar + 100;
    view.rowTexts = [](std::int64_t position) { return hostapi::testing::FakeViewRow{std::to_string(position), "41", u"A"}; };
    ASSERT_EQ(Export("RTF2K", "/out/x", kFar, 1), srDone);
    const std::string far = std::to_string(kFar);
    for (const auto& call : Calls("GetViewRowTexts")) EXPECT_EQ(call, "1," + far);
    EXPECT_EQ(Calls("GetViewCellColors").front(), "1," + far + "," + far + ",0");
}

TEST_F(ExporterCommand, InUnicodeCharacterModeACellStandsForTwoBytes) {
    view.data = std::string("A\0B\0C\0D\0E\0F\0G", 13);
    view.intProperties["BytesPerRow"] = 8;
    view.intProperties["BytesPerColumn"] = 2;
    view.intProperties["UnicodeChars"] = 1;
    ASSERT_EQ(Export("PLAINTEXT", "/out/x"), srDone);
    // The last cell begins inside the range but the view has no character for half a unit.
    EXPECT_EQ(Output("/out/x"), "0000: 4100 4200 4300 4400 - ABCD\r\n"
                                "0008: 4500 4600 47        - EF  \r\n");

    host.calls.clear();
    ASSERT_EQ(Export("HTML", "/out/x"), srDone);
    std::vector<std::string> charColours;
    for (const auto& call : Calls("GetViewCellColors"))
        if (call.substr(call.size() - 3) == ",-1") charColours.push_back(call);
    EXPECT_EQ(charColours, (std::vector<std::string>{"1,1,0,-1", "1,3,0,-1", "1,5,0,-1", "1,7,0,-1", "1,9,0,-1",
                                                     "1,11,0,-1", "1,13,0,-1", "1,15,0,-1"}));
}

// A view takes any number of bytes per block, and 0 or less means no blocks:
// the lowest 32-bit number lays out the rows as -1 does, in either mode.
TEST_F(ExporterCommand, AnyBlockSizeBelowOneMeansNoBlocks) {
    view.data = std::string("A\0B\0C\0D\0E\0F\0G", 13);
    view.intProperties["BytesPerRow"] = 8;
    view.intProperties["BytesPerColumn"] = 2;
    for (const std::int64_t unicode : {0, 1}) {
        view.intProperties["UnicodeChars"] = unicode;
        std::string expected;
        for (const std::int64_t block : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{INT32_MIN}}) {
            SCOPED_TRACE(block);
            view.intProperties["BytesPerBlock"] = block;
            for (const char* keyword : kKeywords) ASSERT_EQ(Export(keyword, "/out/x"), srDone) << keyword;
            if (expected.empty()) expected = Output("/out/x");
            EXPECT_EQ(Output("/out/x"), expected);
        }
    }
}

// An ANSI line converts each unit alone by the window library's single
// character conversion, whatever bytes the host's 8-bit texts hold and
// whatever characters the view shows: ones outside Windows-1252, and a pair
// of surrogates, which are two cells and so two characters of the line.
TEST_F(ExporterCommand, AnAnsiLineConvertsEachUnitAlone) {
    view.data = std::string(8, 'x');
    view.intProperties["BytesPerRow"] = 4;
    const auto label = [](std::int64_t position) { return std::string{'\x80', '\x8D', char('0' + position % 8)}; };
    const std::string hex = std::string("\x9D\xFF") + "41" + "\x81\xE9" + "\x7F" + "4";
    const auto chars = [](std::int64_t position) {
        return position < 4 ? std::u16string(u"\u20AC\u0100\u00E9\u00A0") : std::u16string(u"A\U0001F600B");
    };
    view.rowTexts = [&](std::int64_t position) {
        return hostapi::testing::FakeViewRow{label(position), hex, chars(position)};
    };
    ASSERT_EQ(Export("PLAINTEXT", "/out/x"), srDone);
    std::string expected;
    for (std::int64_t row : {0, 4}) {
        for (char16_t unit : wcl::Cp1252ToUtf16(label(row)) + u": " + wcl::Cp1252ToUtf16(hex) + u" - " +
                                 chars(row) + u"\r\n") {
            const int b = wcl::Cp1252Byte(unit);
            expected += b < 0 ? '?' : static_cast<char>(b);
        }
    }
    EXPECT_EQ(Output("/out/x"), expected);
    EXPECT_NE(expected.find(" - A??B\r\n"), std::string::npos);
}

// In Unicode character mode each cell is one UTF-16 unit of two bytes: a
// surrogate pair is two cells, in the ANSI text as in the Unicode one, so
// the character field keeps its width.
TEST_F(ExporterCommand, InUnicodeCharacterModeEachCellIsConvertedAlone) {
    view.data = std::string("A\0\x3D\xD8\x00\xDE" "B\0\x00\xD8\x41\0", 12);
    view.intProperties["BytesPerRow"] = 12;
    view.intProperties["BytesPerColumn"] = 2;
    view.intProperties["UnicodeChars"] = 1;
    ASSERT_EQ(Export("PLAINTEXT", "/out/x"), srDone);
    EXPECT_EQ(Output("/out/x"), "0000: 4100 3DD8 00DE 4200 00D8 4100 - A??B?A\r\n");
    ASSERT_EQ(Export("UNICODETEXT", "/out/x"), srDone);
    const std::string wide = Output("/out/x");
    EXPECT_EQ(wide.substr(wide.size() - 16), std::string("A\0\x3D\xD8\x00\xDE" "B\0\x00\xD8\x41\0\r\0\n\0", 16));
}

// The caret's row is a 64-bit grid row: a view of one byte a row has more
// than 2^31 rows, and the low 32 bits of a row past them name another one.
TEST_F(ExporterCommand, TheCaretRowIsFoundPastTwoToTheThirtyFirstRows) {
    constexpr std::int64_t kRow = (std::int64_t{1} << 32) + 7;
    view.size = kRow + 100;
    view.intProperties["BytesPerRow"] = 1;
    view.intProperties["BytesPerColumn"] = 1;
    view.intProperties["Row"] = kRow + 2;
    view.rowTexts = [](std::int64_t position) {
        return hostapi::testing::FakeViewRow{std::to_string(position), "41", u"A"};
    };
    ASSERT_EQ(Export("HTML", "/out/x", kRow - 1, 3), srDone);
    const std::string& page = Output("/out/x");
    EXPECT_NE(page.find("<td class=\"ofs\">" + std::to_string(kRow - 1) + "</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"curofs\">" + std::to_string(kRow) + "</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"ofs\">" + std::to_string(kRow + 1) + "</td>"), std::string::npos);
    ASSERT_EQ(Export("RTF2K", "/out/x", kRow - 1, 3), srDone);
    // The current offset's colours are the third and fourth of the table.
    EXPECT_NE(Output("/out/x").find("{\\cf2\\chcbpat3 \\~" + std::to_string(kRow) + "}"), std::string::npos)
        << Output("/out/x");
}

// ---- refused values -------------------------------------------------------------

struct Refused {
    const char* what;
    std::function<void(FakeView&)> arrange;
    std::int64_t start;
    std::int64_t count;
};

class RefusedExport : public ExporterHostTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedExport, GivesAClearErrorAndCreatesNothing) {
    view.data = std::string(64, 'x');
    GetParam().arrange(view);
    for (const char* keyword : kKeywords) {
        host.calls.clear();
        try {
            Export(keyword, "/out/x", GetParam().start, GetParam().count);
            ADD_FAILURE() << keyword << ": no error";
        } catch (const wcl::Exception& e) {
            EXPECT_FALSE(e.Message().empty());
        }
        EXPECT_TRUE(view.destinations.empty()) << keyword;
        EXPECT_TRUE(host.CallsTo("WriteStream").empty()) << keyword;
        EXPECT_TRUE(host.CallsTo("GetViewRowTexts").empty()) << keyword;
        EXPECT_EQ(percents.back(), 100) << keyword;
    }
}

void Set(FakeView& view, const char* name, std::int64_t value) { view.intProperties[name] = value; }

const Refused kRefused[] = {
    {"NoRowBytes", [](FakeView& v) { Set(v, "BytesPerRow", 0); }, 0, 16},
    {"NegativeRowBytes", [](FakeView& v) { Set(v, "BytesPerRow", -1); }, 0, 16},
    {"RowBytesBeyond256", [](FakeView& v) { Set(v, "BytesPerRow", 257); }, 0, 16},
    {"RowBytesUnanswered", [](FakeView& v) { v.intProperties.erase("BytesPerRow"); }, 0, 16},
    {"NoColumnBytes", [](FakeView& v) { Set(v, "BytesPerColumn", 0); }, 0, 16},
    {"NegativeColumnBytes", [](FakeView& v) { Set(v, "BytesPerColumn", -4); }, 0, 16},
    {"SourceRefused", [](FakeView& v) { v.refuse = [](std::string_view name) { return name == "::view.bin"; }; }, 0, 16},
    {"DestinationRefused", [](FakeView& v) { v.refuse = [](std::string_view name) { return name == "/out/x"; }; }, 0, 16},
    {"NegativeStart", [](FakeView&) {}, -1, 16},
    {"CountZero", [](FakeView&) {}, 0, 0},
    {"CountBelowMinusOne", [](FakeView&) {}, 0, -2},
    {"CountBeyondTheDocument", [](FakeView&) {}, 60, 5},
    {"StartBeyondTheDocument", [](FakeView&) {}, 65, 1},
    {"CountOverflowingTheRange", [](FakeView&) {}, 1, INT64_MAX},
    {"WholeEmptyDocument", [](FakeView& v) { v.data.clear(); }, 0, -1},
    {"SizeUnknown", [](FakeView& v) { v.sizeKnown = false; }, 0, 16},
};

INSTANTIATE_TEST_SUITE_P(HostileViewValues, RefusedExport, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ExporterCommand, TheLastByteOfTheDocumentCanBeExported) {
    view.data = std::string(64, 'x');
    EXPECT_EQ(Export("PLAINTEXT", "/out/x", 63, 1), srDone);
    EXPECT_EQ(Export("PLAINTEXT", "/out/x", 0, 64), srDone);
}

// ---- progress and cancel ------------------------------------------------------------

TEST_F(ExporterCommand, ProgressReportsEachPercentOnceFromZeroAndEndsWithHundred) {
    view.data = std::string(1000, 'x');
    view.intProperties["BytesPerRow"] = 1;
    ASSERT_EQ(Export("PLAINTEXT", "/out/x"), srDone);
    std::vector<std::int32_t> expected;
    for (int p = 0; p < 100; ++p) expected.push_back(p);
    expected.push_back(100);
    EXPECT_EQ(percents, expected);
}

TEST_F(ExporterCommand, TheRtfPassesShareOneScaleOfProgress) {
    view.data = std::string(64, 'x');
    ASSERT_EQ(Export("RTF2K", "/out/x"), srDone);
    EXPECT_EQ(percents, (std::vector<std::int32_t>{0, 12, 25, 37, 50, 62, 75, 87, 100}));
}

struct CancelCase {
    const char* keyword;
    std::size_t atReport;
    bool destinationCreated;
    std::string writtenEndsWith;  // the last bytes that stand in the destination
};

class CancelledExport : public ExporterHostTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledExport, StopsAtOnceKeepsWhatWasWrittenAndClosesEverything) {
    const CancelCase& c = GetParam();
    MakeSmallView(view);
    cancelAtReport = c.atReport;
    ASSERT_EQ(Export(c.keyword, "::clipboard", 0, 14), srCancelled);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(percents.size(), c.atReport + 1);
    ASSERT_EQ(view.destinations.count("::clipboard"), c.destinationCreated ? 1u : 0u);
    if (!c.destinationCreated) return;
    const std::string& out = Output("::clipboard");
    EXPECT_TRUE(view.destinations.at("::clipboard").closed);
    EXPECT_FALSE(view.destinations.at("::clipboard").discarded) << "a cancel keeps what was written";
    ASSERT_GE(out.size(), c.writtenEndsWith.size());
    EXPECT_EQ(out.substr(out.size() - c.writtenEndsWith.size()), c.writtenEndsWith) << out;
}

const CancelCase kCancels[] = {
    {"HTML", 1, true, "<td class=\"ruler\">&nbsp;</td></tr>\r\n"},  // the head and the ruler row
    {"HTML", 2, true, "<td class=\"end\">&nbsp;</td></tr>\r\n"},    // and the first row, no page end
    {"RTF2K", 1, false, ""},                         // pass 1: nothing is created
    {"RTF2K", 3, true, "\\fs22 {\\cf0\\chcbpat1 \\~\\~\\~\\~\\~\\~0001\\~}{\\cf2\\chcbpat3 02}{\\cf0\\chcbpat1 "
                       "03\\~\\~0405\\~0607\\~\\~0123\\~4567\\~}\\par\r\n"},  // pass 2 at its first row
    {"PLAINTEXT", 1, true, "--\r\n"},
    {"UNICODETEXT", 2, true, std::string("\xAC\x20\r\0\n\0", 6)},
};

INSTANTIATE_TEST_SUITE_P(EachPass, CancelledExport, ::testing::ValuesIn(kCancels), [](const auto& info) {
    return std::string(info.param.keyword) + "_report" + std::to_string(info.param.atReport);
});

TEST_F(ExporterCommand, ACancelledClipboardPageKeepsZerosForItsEnd) {
    MakeSmallView(view);
    cancelAtReport = 2;
    ASSERT_EQ(Export("HTML", "::clipboard", 0, 14), srCancelled);
    const std::string& out = Output("::clipboard");
    EXPECT_EQ(out.substr(0, 105).find("EndHTML:0000000000\r\n"), 43u - 8u);
    EXPECT_NE(out.substr(0, 105).find("EndFragment:0000000000\r\n"), std::string::npos);
    EXPECT_EQ(out.substr(0, 105).find("StartFragment:0000000000"), std::string::npos);
}

// ---- writes -----------------------------------------------------------------------------

TEST_F(ExporterCommand, WritesAreGatheredIntoFewHostCalls) {
    // Each byte of the view takes more than 32 bytes of HTML.
    view.data = std::string(5 * ExportOutput::BufferSize / 32, 'x');
    ASSERT_EQ(Export("HTML", "/out/x"), srDone);
    const auto writes = host.CallsTo("WriteStream");
    EXPECT_GT(Output("/out/x").size(), 4 * ExportOutput::BufferSize);
    EXPECT_LE(writes.size(), Output("/out/x").size() / ExportOutput::BufferSize + 1);
}

TEST_F(ExporterCommand, AShortWriteRaisesWithTheSystemsReasonAndDropsTheDestination) {
    view.data = std::string(4096, 'x');
    for (const char* keyword : kKeywords) {
        view.destinations["/out/x"].bytes = "what the file held";
        view.writeLimit = 1000;
        try {
            Export(keyword, "/out/x");
            ADD_FAILURE() << keyword << ": no error";
        } catch (const wcl::EInOutError& e) {
            EXPECT_EQ(e.Message().rfind("The export destination \"/out/x\" could not be written: File too large "
                                        "(the destination took 1000 of ",
                                        0),
                      0u)
                << e.Message();
        }
        const FakeDestination& out = view.destinations.at("/out/x");
        EXPECT_TRUE(out.closed) << keyword;
        EXPECT_TRUE(out.discarded) << keyword;
        EXPECT_EQ(out.bytes, "what the file held") << keyword;
        EXPECT_EQ(percents.back(), 100) << keyword;
        view.writeLimit = -1;
        view.destinations.clear();
    }
}

// Any exception after the destination was created (the view failing, a
// text that cannot be formatted) drops it: the file, or the clipboard,
// keeps what it held. The exception passes on.
TEST_F(ExporterCommand, AFailureAfterTheDestinationWasCreatedLeavesWhatItHeld) {
    MakeSmallView(view);
    view.rowTexts = [&](std::int64_t position) {
        if (position == 0) throw wcl::Exception("view gone");
        return view.DefaultRow(position);
    };
    for (const char* keyword : kKeywords) {
        for (const char* name : {"/out/x", "::clipboard"}) {
            view.destinations[name].bytes = "before";
            try {
                Export(keyword, name, 0, 14);
                ADD_FAILURE() << keyword << ": no error";
            } catch (const wcl::Exception& e) {
                EXPECT_EQ(e.Message(), "view gone");
            }
            const FakeDestination& out = view.destinations.at(name);
            EXPECT_TRUE(out.closed && out.discarded) << keyword << " " << name;
            EXPECT_EQ(out.bytes, "before") << keyword << " " << name;
            EXPECT_EQ(percents.back(), 100) << keyword;
        }
    }
}

// A destination that the host could not save (its file could not be put in
// place) fails the command with the host's reason; nothing says done.
TEST_F(ExporterCommand, ADestinationTheHostCouldNotSaveFailsTheCommand) {
    view.data = std::string(64, 'x');
    for (const char* keyword : kKeywords) {
        for (const int error : {ENOSPC, EISDIR, EBADF, static_cast<int>(ZqErrorNotRegularFile), 0}) {
            view.closeError = error;
            try {
                const std::uint8_t result = Export(keyword, "/out/x");
                ADD_FAILURE() << keyword << ": answered " << int(result);
            } catch (const wcl::EInOutError& e) {
                const std::string reason = error == 0                       ? "the host could not finish it"
                                           : error == ZqErrorNotRegularFile ? "Not a regular file"
                                                                            : std::strerror(error);
                EXPECT_EQ(e.Message(), "The export destination \"/out/x\" could not be saved: " + reason);
            }
            EXPECT_EQ(percents.back(), 100) << keyword;
        }
    }
    view.closeError.reset();
}

// A destination that the host refuses to create fails the command with the
// host's reason, as a failure to save it does; nothing else is created.
TEST_F(ExporterCommand, ADestinationTheHostRefusesFailsTheCommandWithItsReason) {
    view.data = std::string(64, 'x');
    view.refuse = [](std::string_view name) { return name == "/out/x"; };
    const std::pair<int, std::string> cases[] = {
        {EACCES, "Permission denied"},
        {ELOOP, "Too many levels of symbolic links"},
        {ZqErrorNotRegularFile, "Not a regular file"},
        {0, "the host could not finish it"},
    };
    for (const char* keyword : kKeywords) {
        for (const auto& [error, reason] : cases) {
            view.refuseError = error;
            try {
                Export(keyword, "/out/x");
                ADD_FAILURE() << keyword << ": no error";
            } catch (const wcl::Exception& e) {
                EXPECT_EQ(e.Message(), "The export destination \"/out/x\" cannot be created: " + reason) << keyword;
            }
            EXPECT_TRUE(view.destinations.empty()) << keyword;
            EXPECT_EQ(view.OpenStreams(), 0) << keyword;
            EXPECT_EQ(percents.back(), 100) << keyword;
        }
    }
}

// A name from the script stands in a message as zqhost shows it: a line
// break, a CR LF or a NUL escaped, so that the message stays one line and
// one C string, with nothing else of the name changed.
TEST_F(ExporterCommand, NamesInItsMessagesStayOnOneLine) {
    const struct {
        const char* what;
        std::string source, destination;
        std::function<void(FakeView&)> setup;
        std::string message;
    } cases[] = {
        {"no view", "::two\nlines", "/out/x", [](FakeView& v) { v.intProperties.clear(); },
         "The source \"::two\\nlines\" is shown in no view: an export needs an open document"},
        {"size unknown", "::crlf\r\nname", "/out/x", [](FakeView& v) { v.sizeKnown = false; },
         "The size of the document \"::crlf\\r\\nname\" is unknown, so no range of it can be exported"},
        {"destination refused", "::view.bin", "/out/a\nb",
         [](FakeView& v) {
             v.refuse = [](std::string_view name) { return name == "/out/a\nb"; };
             v.refuseError = ENOENT;
         },
         "The export destination \"/out/a\\nb\" cannot be created: No such file or directory"},
        {"not saved", "::view.bin", "/out/a\r\nb", [](FakeView& v) { v.closeError = ENOSPC; },
         "The export destination \"/out/a\\r\\nb\" could not be saved: No space left on device"},
        {"a NUL", "::view.bin", std::string("/out/a\n\0b", 9), nullptr,
         "The name \"/out/a\\n\\x00b\" holds a NUL byte, which no file or document name can hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.data = std::string(64, 'x');
        view.intProperties["BytesPerRow"] = 16;
        view.intProperties["BytesPerColumn"] = 1;
        view.sizeKnown = true;
        view.refuse = nullptr;
        view.closeError.reset();
        view.sourceName = c.source;
        if (c.setup) c.setup(view);
        host.SetParameters({"PLAINTEXT", c.source, c.destination, "0", "-1"});
        try {
            script();
            ADD_FAILURE() << "no error";
        } catch (const wcl::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    view.closeError.reset();
}

// Names are checked before anything is opened: an empty destination, and a
// NUL byte, which would cut the name short where the host reads it.
TEST_F(ExporterCommand, ADestinationOrSourceNameThatCannotBeRightIsRefusedBeforeAnythingIsOpened) {
    view.data = std::string(64, 'x');
    const struct {
        std::string source, destination, message;
    } cases[] = {
        {view.sourceName, "", "An export needs a destination: its name is empty"},
        {view.sourceName, std::string("out/report.txt\0.html", 20),
         "The name \"out/report.txt\\x00.html\" holds a NUL byte, which no file or document name can hold"},
        {view.sourceName + std::string("\0x", 2), "/out/x",
         "The name \"::view.bin\\x00x\" holds a NUL byte, which no file or document name can hold"},
        // A name the host makes a new document for: no document to export.
        {"::New", "/out/x", "The source \"::New\" is shown in no view: an export needs an open document"},
    };
    for (const auto& c : cases) {
        for (const char* keyword : kKeywords) {
            host.calls.clear();
            host.SetParameters({keyword, c.source, c.destination, "0", "-1"});
            try {
                script();
                ADD_FAILURE() << keyword << ": no error";
            } catch (const wcl::Exception& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
            EXPECT_TRUE(host.CallsTo("OpenStream").empty()) << keyword;
            EXPECT_TRUE(view.destinations.empty()) << keyword;
        }
    }
}

TEST_F(ExporterCommand, ASourceWithoutAViewSaysSo) {
    view.data = std::string(64, 'x');
    view.intProperties.clear();  // a file: its size, and nothing of a view
    try {
        Export("HTML", "/out/x");
        ADD_FAILURE() << "no error";
    } catch (const wcl::Exception& e) {
        EXPECT_EQ(e.Message(), "The source \"::view.bin\" is shown in no view: an export needs an open document");
    }
    EXPECT_TRUE(view.destinations.empty());
}

}  // namespace
}  // namespace exporter::testing
