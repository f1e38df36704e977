// zqhost answers a view's row texts and cell colours from the control that
// shows the document: a Lua script sets the view up, and the probe plug-in
// asks the services as the exporter does. The answers are compared, cell by
// cell, with the painting of a control built here with the same data and
// properties, recorded on a canvas. A picture of a view through --snapshot
// is decoded again and looked at.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include <KXHexEditor.h>
#include <wcl/Color.h>
#include <wcl/FontMetrics.h>
#include <wcl/FormSnapshot.h>
#include <wcl/Forms.h>
#include <wcl/Png.h>
#include <wcl/RecordingCanvas.h>
#include <wcl/ScrollBars.h>

#include "ZqHostRun.h"

using namespace zqhost::testing;
using kxcontrol::TKXHexEditor;

namespace {

// What one painted cell showed.
struct PaintedCell {
    std::u16string text;
    std::int32_t foreground = 0;
    std::int32_t background = 0;
};

// A control like the host's, with the case's data and properties, painted on
// a recording canvas.
class Reference {
public:
    // Fixed font metrics unless the glyphs are to be the ones a picture shows.
    explicit Reference(const std::string& data, wcl::TSize client = {2000, 1000}, bool realGlyphs = false) {
        // Only the fixed metrics are installed for the whole process; with real glyphs previous_
        // stays empty, so the destructor restores nothing.
        if (!realGlyphs) previous_ = wcl::SetFontMetrics(metrics_);
        form_ = wcl::MakeComponent<wcl::TForm>();
        form_->SetClientWidth(client.cx);
        form_->SetClientHeight(client.cy);
        // The editor fills a form of the given client size. Its bytes are copied straight into the
        // storage memory after SetSize, and UpdateRowCount then lays the rows out for that size.
        editor = wcl::Create<TKXHexEditor>(*form_);
        editor->SetParent(form_.get());
        editor->SetAlign(wcl::alClient);
        editor->NewData("reference");
        editor->DataStorage().SetSize(static_cast<std::int64_t>(data.size()));
        std::copy(data.begin(), data.end(), editor->DataStorage().Memory());
        editor->UpdateRowCount();
    }
    // The form goes first, so the editor made on it is gone before the metrics it was built with
    // are swapped back.
    ~Reference() {
        form_.reset();
        if (previous_) wcl::SetFontMetrics(previous_);
    }
    // The selection as the host's SELECT makes it.
    void Select(std::int64_t start, std::int64_t count) {
        // For a forward count the caret goes on the last byte; for a backward one it goes on the
        // first. For example, (3, 7) gives first 3 and last 9, with the caret on 9 and the
        // selection from 3 to 9. (12, -5) gives first 7 and last 11, with the caret on 7 and the
        // selection from 11 to 7.
        const std::int64_t first = count > 0 ? start : start + count;
        const std::int64_t last = count > 0 ? start + count - 1 : start - 1;
        editor->SetSelStart(count > 0 ? last : first);
        editor->SetSelection(count > 0 ? first : last, count > 0 ? last : first);
    }
    // Every cell that painting drew text into, by column and row.
    std::map<std::pair<std::int32_t, std::int64_t>, PaintedCell> Paint() {
        // This maps the top-left pixel of every cell to its column and row, so a text drawn at
        // that corner can be traced back to the cell it fills.
        std::map<std::pair<std::int32_t, std::int64_t>, std::pair<std::int32_t, std::int64_t>> corners;
        for (std::int64_t row = 0; row < editor->RowCount(); ++row)
            for (std::int32_t col = 0; col < editor->ColCount(); ++col) {
                const wcl::TRect r = editor->CellRect(col, row);
                corners[{r.Left, r.Top}] = {col, row};
            }
        // The canvas measures with metrics_ even when the control was built with real glyphs.
        wcl::TRecordingCanvas canvas(metrics_);
        editor->PaintTo(canvas);
        std::map<std::pair<std::int32_t, std::int64_t>, PaintedCell> cells;
        for (const wcl::TCanvasOp& op : canvas.Ops()) {
            // Only text-outs with a rectangle count. A later text at the same corner replaces an
            // earlier one, so a cell holds what was drawn there last.
            if (op.kind != wcl::TCanvasOp::ExtTextOut || !op.hasRect) continue;
            auto at = corners.find({op.rect.Left, op.rect.Top});
            if (at == corners.end()) continue;
            cells[at->second] = {op.text, op.font.Color, op.brush.Color};
        }
        return cells;
    }

    // Points at the control made on form_; nothing here deletes it.
    TKXHexEditor* editor = nullptr;

private:
    // Installed as the process's metrics unless real glyphs are asked for, and always the
    // recording canvas's metrics.
    std::shared_ptr<wcl::TFontMetrics> metrics_ = std::make_shared<wcl::TFixedFontMetrics>();
    std::shared_ptr<wcl::TFontMetrics> previous_;
    wcl::TComponentPtr<wcl::TForm> form_;
};

// name also becomes the instantiated test's name, so it keeps to letters, digits and underscores.
struct ViewCase {
    const char* name;
    std::string data;
    // The same view set up twice: by the script, and on the reference control.
    std::string script;
    // Must put the reference control into the same state as script; the test compares the two
    // field by field.
    std::function<void(Reference&)> setUp;
    std::int64_t start;  // the rows asked begin here (any offset)
};

std::string Units(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04x ", static_cast<unsigned>(unit));
        out += hex;
    }
    return out;
}

// Keeps only the low byte of each unit; this is enough for offsets, hex digits and ruler texts.
std::string Ansi(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) out += static_cast<char>(unit);
    return out;
}

// The value wraps modulo 256 in the char cast. For example, Bytes(40, 7) starts with 0x1F, 0x26,
// and byte 39 is 39*7+31 = 304, which becomes 0x30.
std::string Bytes(int count, int step) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>(i * step + 0x1F);
    return out;
}

// In each case the script's VIEW, SELECT and STREAM_WRITE calls have a matching setter, Select or
// ChangeBytes call in setUp. A stream write shows up on the reference as ChangeBytes, so both get
// change marks on the same bytes.
const ViewCase kCases[] = {
    {"plain_rows_with_selection_and_change_marks", Bytes(40, 7),
     "VIEW('ShowRuler', true)\n"
     "SELECT(3, 7)\n"
     "local h = STREAM_OPEN('::CURRENT') STREAM_SEEK(h, 20) STREAM_WRITE(h, 'AB') STREAM_CLOSE(h)\n",
     [](Reference& r) {
         r.editor->SetShowRuler(true);
         r.Select(3, 7);
         r.editor->ChangeBytes("AB", 20, 2);
     },
     0},
    {"narrow_rows_swapped_nibbles_from_an_unaligned_start", Bytes(33, 13),
     "VIEW('BytesPerRow', 7) VIEW('BytesPerColumn', 3) VIEW('SwapNibbles', true) VIEW('HexLowerCase', true)\n"
     "VIEW('ShowRuler', 1)\n"
     "SELECT(12, -5)\n",
     [](Reference& r) {
         r.editor->SetBytesPerRow(7);
         r.editor->SetBytesPerColumn(3);
         r.editor->SetSwapNibbles(true);
         r.editor->SetHexLowerCase(true);
         r.editor->SetShowRuler(true);
         r.Select(12, -5);
     },
     3},
    {"unicode_characters_and_a_short_last_row", std::string("H\0\xe9\0\xac\x20<\0A\0\x01\0\xff\xfe!\0z\0\0\xd8q\0", 22),
     "VIEW('UnicodeChars', true) VIEW('BytesPerRow', 8) VIEW('ShowRuler', true)\n"
     "SELECT(4, 4)\n"
     "local h = STREAM_OPEN('::CURRENT') STREAM_SEEK(h, 9) STREAM_WRITE(h, 'B') STREAM_CLOSE(h)\n",
     [](Reference& r) {
         r.editor->SetUnicodeChars(true);
         r.editor->SetBytesPerRow(8);
         r.editor->SetShowRuler(true);
         r.Select(4, 4);
         r.editor->ChangeBytes("B", 9, 1);
     },
     0},
    {"translation_mask_and_colours_of_the_script", Bytes(30, 9),
     "VIEW('Translation', 'tkMac') VIEW('MaskChar', 42) VIEW('Colors.OddColumn', 'clRed')\n"
     "VIEW('Colors.ChangedBackground', 0x00FF00) VIEW('GraySelectionIfNotFocused', true) VIEW('ShowRuler', true)\n"
     "SELECT(1, 12)\n"
     "local h = STREAM_OPEN('::CURRENT') STREAM_SEEK(h, 5) STREAM_WRITE(h, 'xyz') STREAM_CLOSE(h)\n",
     [](Reference& r) {
         r.editor->SetTranslation(kxcontrol::tkMac);
         // The script's MaskChar 42 and '*' are the same char code.
         r.editor->SetMaskChar('*');
         r.editor->Colors()->SetOddColumn(wcl::clRed);
         r.editor->Colors()->SetChangedBackground(0x00FF00);
         r.editor->SetGraySelectionIfNotFocused(true);
         r.editor->SetShowRuler(true);
         r.Select(1, 12);
         r.editor->ChangeBytes("xyz", 5, 3);
     },
     0},
};

// Each parameter gets a fresh TempDir for its data file and script.
class ViewServices : public ::testing::TestWithParam<ViewCase> {
protected:
    TempDir dir;
};

}  // namespace

TEST_P(ViewServices, AnswerWhatTheControlPaints) {
    const ViewCase& c = GetParam();
    auto file = dir.Write("data.bin", c.data);
    const auto size = static_cast<std::int64_t>(c.data.size());
    // The script asks PROBE_VIEW for size - start bytes from start, so the probe covers every row
    // from start to the end of the data.
    auto script = dir.Write("view.kxs", "CMD.FILEOPEN('" + file.string() + "')\n" + c.script +
                                            "local v = Var('')\n"
                                            "PROBE_VIEW(v, '::CURRENT', " + std::to_string(c.start) + ", " +
                                            std::to_string(size - c.start) + ")\n"
                                            "print(v.value)\n");
    // ZQ_TEST_PLUGIN_DIR is where the probe plug-in that provides PROBE_VIEW is loaded from.
    auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The reference uses the default 2000 by 1000 client, not the host's window size; only the
    // cells' texts and colours are compared.
    Reference reference(c.data);
    c.setUp(reference);
    TKXHexEditor& view = *reference.editor;
    const auto painted = reference.Paint();
    ASSERT_FALSE(painted.empty());
    const std::int32_t perRow = view.BytesPerRow();
    // nibble 1 is the cell right of a byte's first hex digit, which holds its second digit. A
    // position that was not painted fails the expectation and yields a default cell, so the loop
    // goes on comparing.
    auto cell = [&](std::int64_t position, bool charField, std::int32_t nibble = 0) -> const PaintedCell& {
        const kxcontrol::TCellCoord at = view.CellAtPosition(position, charField);
        auto found = painted.find({at.X + nibble, at.Y});
        EXPECT_NE(found, painted.end()) << position << (charField ? " char" : " hex") << " not painted";
        static const PaintedCell none;
        return found == painted.end() ? none : found->second;
    };

    int rows = 0, colours = 0;
    // Lines that start with any other word are skipped.
    for (const std::string& line : ScriptLines(run.out)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "ruler") {
            std::string hex, chars;
            // In row 0, columns 2 up to 2 + HexColumnCount - 1 hold the hex ruler, and the
            // character ruler starts at HexColumnCount + 3; the column between them is left out.
            for (std::int32_t col = 2; col < 2 + view.HexColumnCount(); ++col) hex += Ansi(painted.at({col, 0}).text);
            for (std::int32_t col = view.HexColumnCount() + 3; col < view.ColCount(); ++col)
                chars += Ansi(painted.at({col, 0}).text);
            EXPECT_EQ(line, "ruler " + hex + "|" + chars);
        } else if (kind == "row") {
            std::int64_t start = 0;
            in >> start;
            // A short last row stops at the data's end. For example, with 22 bytes and 8 a row,
            // the row at 16 ends at 22.
            const std::int64_t end = std::min(size, start + perRow);
            std::string offset;
            // Only a row that starts on a multiple of perRow has a painted offset cell. An
            // unaligned start, such as 3 with 7 a row, has its offset text formatted by the
            // control itself.
            if (start % perRow == 0) {
                offset = Ansi(painted.at({0, view.RowAtPosition(start)}).text);
            } else {
                view.GetOffsetText(start, offset);
            }
            std::string hex;
            std::u16string chars;
            // Each byte's hex text is its two nibble cells joined.
            for (std::int64_t p = start; p < end; ++p) hex += Ansi(cell(p, false).text + cell(p, false, 1).text);
            // With Unicode characters one character cell shows two bytes, so p moves in steps of
            // 2.
            const std::int64_t step = view.UnicodeChars() ? 2 : 1;
            for (std::int64_t p = start; p < end; p += step) chars += cell(p, true).text;
            EXPECT_EQ(line, "row " + std::to_string(start) + " " + offset + "|" + hex + "|" + Units(chars)) << c.name;
            ++rows;
        } else if (kind == "hex" || kind == "char") {
            std::int64_t position = 0;
            std::int32_t foreground = 0, background = 0;
            in >> position >> foreground >> background;
            // The probe reports -999 as the foreground of a position past the data. Such lines are
            // not compared with a cell and not counted.
            if (position >= size) {
                EXPECT_EQ(foreground, -999) << "left alone past the data: " << line;
                continue;
            }
            const PaintedCell& expected = cell(position, kind == "char");
            EXPECT_EQ(foreground, expected.foreground) << line;
            EXPECT_EQ(background, expected.background) << line;
            if (kind == "hex") {
                // Both digit cells of a byte must share its background.
                EXPECT_EQ(cell(position, false, 1).background, expected.background) << line;
            }
            ++colours;
        }
    }
    // One row line for each started row from start. For example, 33 bytes from 3 at 7 a row give
    // (30 + 6) / 7 = 5, and 40 bytes at 16 give 3.
    EXPECT_EQ(rows, (size - c.start + perRow - 1) / perRow);
    // There is a hex and a char line for each byte, so more colour lines than bytes are expected.
    EXPECT_GT(colours, size);
}

// Each instance is named after its case rather than numbered.
INSTANTIATE_TEST_SUITE_P(Views, ViewServices, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The pixels of a picture that have a colour, within a rectangle.
int CountColour(const wcl::TBitmap& picture, wcl::TColor colour, const wcl::TRect& within) {
    // The rectangle is half-open: Right and Bottom are not counted.
    int count = 0;
    for (std::int32_t y = within.Top; y < within.Bottom; ++y)
        for (std::int32_t x = within.Left; x < within.Right; ++x)
            if (picture.Pixel(x, y) == colour) ++count;
    return count;
}

}  // namespace

TEST(ViewPicture, SnapshotShowsSelectionChangeMarksAndBookmarksAsTheControlPaintsThem) {
    TempDir dir;
    const std::string data = Bytes(100, 3);
    auto file = dir.Write("data.bin", data);
    // Ctrl+Shift+1 sets bookmark 1 at 16 in the hex field. Tab moves to the character field before
    // Ctrl+Shift+2 at 50, and back afterwards; this is the same as the ToggleBookmark calls on the
    // reference below.
    auto script = dir.Write("picture.kxs", "CMD.FILEOPEN('" + file.string() + "')\n"
                                           "VIEW('ShowRuler', true)\n"
                                           "SETCURSOR(16) VIEW_KEYS('{Ctrl+Shift+1}')\n"
                                           "SETCURSOR(50) VIEW_KEYS('{Tab}{Ctrl+Shift+2}{Tab}')\n"
                                           "local h = STREAM_OPEN('::CURRENT') STREAM_SEEK(h, 35) STREAM_WRITE(h, 'XYZ') STREAM_CLOSE(h)\n"
                                           "SELECT(66, 10)\n"
                                           "SNAPSHOT('" + (dir / "during.png").string() + "')\n"
                                           "print(pcall(SNAPSHOT, '" + (dir / "no" / "such.png").string() + "'))\n"
                                           "print(pcall(SNAPSHOT, '" + dir.Path().string() + "'))\n");
    // --snapshot takes end.png once the script has run, after during.png.
    auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", script.string(), "--snapshot",
                               (dir / "end.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Bad paths are refused with the reason, and leave nothing behind.
    const auto lines = ScriptLines(run.out);
    // Only the two pcall prints are expected, and each must begin with false and a tab, as Lua's
    // print separates values. rfind from 0 tests that prefix.
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0].rfind("false\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("false\t", 0), 0u) << lines[1];
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));

    const std::string during = ReadFile(dir / "during.png");
    ASSERT_TRUE(wcl::IsPng({reinterpret_cast<const std::uint8_t*>(during.data()), during.size()}));
    // Nothing runs after SNAPSHOT, so the end picture must be byte for byte the same file.
    EXPECT_EQ(ReadFile(dir / "end.png"), during) << "nothing changed the view after the script's picture";
    const wcl::TBitmap picture =
        wcl::DecodePng({reinterpret_cast<const std::uint8_t*>(during.data()), during.size()});

    // The same view built and rendered here, with the same fonts, is the same picture.
    Reference reference(data, {760, 400}, true);
    TKXHexEditor* view = reference.editor;
    view->SetShowRuler(true);
    view->ToggleBookmark(1, 16, false);
    view->ToggleBookmark(2, 50, true);
    view->ChangeBytes("XYZ", 35, 3);
    reference.Select(66, 10);
    view->HandleNeeded();  // as every view of the host has
    // 100 bytes fit: the picture shows no scroll bar, as a screen would not.
    view->LayOutScrollBarsAsShown();
    EXPECT_EQ(wcl::ScrollBarSpace(view->Handle()).cx + wcl::ScrollBarSpace(view->Handle()).cy, 0);
    const wcl::TBitmap expected = wcl::RenderControl(*view);
    ASSERT_EQ(picture.Width(), 760);
    ASSERT_EQ(picture.Height(), 400);
    ASSERT_EQ(expected.Width(), picture.Width());
    // Every differing pixel is counted, and the first five are described for the failure message.
    int differ = 0;
    std::string first;
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x)
            if (picture.Pixel(x, y) != expected.Pixel(x, y) && differ++ < 5)
                first += std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(picture.Pixel(x, y)) + " not " +
                         std::to_string(expected.Pixel(x, y)) + "; ";
    EXPECT_EQ(differ, 0) << first;

    // And what a person looks for is there: the bookmark tags of both
    // fields in the gutter beside their rows, the change marks' ground, and
    // the selection drawn inverted.
    const kxcontrol::TKXHColors& colours = *view->Colors();
    // The gutter band runs from x 0 to the left edge of column 1, over the whole picture height.
    const wcl::TRect gutter{0, 0, view->CellRect(1, 0).Left, picture.Height()};
    // Gives the pixel rows of the grid row holding position, using column 2's rectangle, over the
    // horizontal span of columns.
    auto rowBand = [&](std::int64_t position, const wcl::TRect& columns) {
        const wcl::TRect r = view->CellRect(2, view->RowAtPosition(position));
        return wcl::TRect{columns.Left, r.Top, columns.Right, r.Bottom};
    };
    // Each bookmark tag must show in more than 20 pixels of its colour in the gutter beside its
    // row.
    EXPECT_GT(CountColour(picture, wcl::RGB(24, 72, 176), rowBand(16, gutter)), 20) << "bookmark 1, hex field";
    EXPECT_GT(CountColour(picture, wcl::RGB(16, 128, 64), rowBand(50, gutter)), 20) << "bookmark 2, character field";
    // From the left of column 2 to the right edge: the data fields.
    const wcl::TRect data_{view->CellRect(2, 0).Left, 0, picture.Width(), picture.Height()};
    // Row of 35 holds the changed XYZ bytes, so the changed background must fill more than 50
    // pixels there.
    EXPECT_GT(CountColour(picture, wcl::ColorToRGB(colours.ChangedBackground()), rowBand(35, data_)), 50);
    // The selection of 66 to 75 lies in the row of 70. The two fields may invert different
    // grounds, so the counts of both inverted colours are added together.
    EXPECT_GT(CountColour(picture, kxcontrol::InvertColor(colours.ActiveFieldBackground()), rowBand(70, data_)) +
                  CountColour(picture, kxcontrol::InvertColor(colours.Background()), rowBand(70, data_)),
              200);
}

// VIEW names what a property takes when a script gives it a number that is
// no whole number or one the property does not take, and says that a
// picture property is not for VIEW.
TEST(ViewScript, NumbersThatAreNoWholeNumbersAndPicturesAreRefusedWithWhatTheyTake) {
    TempDir dir;
    auto file = dir.Write("data.bin", Bytes(40, 1));
    // select(2, pcall(...)) prints only the error message of each refused call, giving ten lines
    // in all.
    auto script = dir.Write("values.kxs", "CMD.FILEOPEN('" + file.string() + "')\n"
                                          "for _, v in ipairs({1.5, 1e300, 1/0, 0/0}) do\n"
                                          "  print(select(2, pcall(VIEW, 'BytesPerRow', v)))\n"
                                          "end\n"
                                          "print(select(2, pcall(VIEW, 'BookmarkBitmap')))\n"
                                          "print(select(2, pcall(VIEW, 'Anchors', math.mininteger)))\n"
                                          "VIEW('BytesPerRow', 8.0) print(VIEW('BytesPerRow'))\n"
                                          "print(select(2, pcall(VIEW, 'Font.Size', 1.5)))\n"
                                          "print(select(2, pcall(VIEW, 'Font.Size', 24577)))\n"
                                          "print(select(2, pcall(VIEW, 'BytesPerUnit', 2.5)))\n");
    auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string range = " is no value of BytesPerRow: it takes a whole number from 1 to 256";
    const auto lines = ScriptLines(run.out);
    ASSERT_EQ(lines.size(), 10u) << run.out;
    EXPECT_NE(lines[0].find("1.5" + range), std::string::npos) << lines[0];
    // A script's 1e300 shows in the message as 1e+300.
    EXPECT_NE(lines[1].find("1e+300" + range), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("inf" + range), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("nan" + range), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("BookmarkBitmap is a picture: VIEW neither reads nor sets a picture property"),
              std::string::npos)
        << lines[4];
    EXPECT_NE(lines[5].find("-9223372036854775808 is no value of Anchors: it takes a set of akLeft..akBottom"),
              std::string::npos)
        << lines[5];
    // 8.0 is a whole number, so it is taken and read back as 8.
    EXPECT_EQ(lines[6], "8");
    // A number that is no whole number and one outside them name what the
    // property itself takes, not what its type holds.
    const std::string sizes = " is no value of Font.Size: it takes a whole number from -24576 to 24576";
    EXPECT_NE(lines[7].find("1.5" + sizes), std::string::npos) << lines[7];
    EXPECT_NE(lines[8].find("24577" + sizes), std::string::npos) << lines[8];
    EXPECT_NE(lines[9].find("2.5 is no value of BytesPerUnit: it takes 1, 2, 4 or 8"), std::string::npos) << lines[9];
}

namespace {

struct LayoutMoveCase {
    const char* name;
    int size;
    // setUp runs before the optional picture, and moves runs after it.
    std::string setUp;
    std::string moves;
    // Row and Col separated by a tab, as Lua's print writes them.
    const char* printed = nullptr;  // the Row and Col printed after the moves, where the case checks them
};

const LayoutMoveCase kLayoutMoves[] = {
    // 18 rows show below the ruler, above no horizontal bar: the caret goes from row 2 to row 19.
    {"page_down_with_a_ruler", 1008, "VIEW('ShowRuler', true)", "VIEW_KEYS('{PgDn}')", "19\t2\n"},
    {"caret_far_down_with_a_ruler", 1008, "VIEW('ShowRuler', true)", "SETCURSOR(600)"},
    {"caret_at_the_end_of_a_wide_row", 300, "VIEW('BytesPerRow', 32)", "SETCURSOR(31)"},
    {"a_stream_write_grows_the_data", 300, "VIEW('BytesPerRow', 32)",
     "local h = STREAM_OPEN('::CURRENT', 'r') STREAM_SEEK(h, 300) STREAM_WRITE(h, string.rep('x', 4700)) "
     "STREAM_CLOSE(h) SETCURSOR(4999)"},
    {"a_selection_far_down", 1008, "", "SELECT(700, 60)"},
    {"typing_grows_the_data", 1008, "VIEW_KEYS('{Ctrl+End}{Ins}')",
     "VIEW_KEYS(string.rep('7', 80)) VIEW_KEYS('{PgUp}')"},
    {"fewer_bytes_a_row", 1008, "", "VIEW('BytesPerRow', 4) VIEW_KEYS('{Ctrl+End}')"},
};

// Makes gtest print a case by its name rather than its raw bytes.
void PrintTo(const LayoutMoveCase& c, std::ostream* os) { *os << c.name; }

class ViewLayout : public ::testing::TestWithParam<LayoutMoveCase> {
protected:
    TempDir dir;
};

}  // namespace

// A view's scroll bars follow its data on every path, so a picture taken
// before the moves changes nothing that they do or that a later picture shows.
TEST_P(ViewLayout, MovesDoTheSameWithOrWithoutAPictureBefore) {
    const LayoutMoveCase& c = GetParam();
    auto file = dir.Write("data.bin", Bytes(c.size, 5));
    std::string outputs[2], pictures[2];
    // The same script runs twice; only the second adds a picture before the moves. Each run's
    // printed Row and Col and its after-picture are kept for comparison.
    for (int pictured = 0; pictured < 2; ++pictured) {
        const auto after = dir / ("after" + std::to_string(pictured) + ".png");
        auto script = dir.Write("moves.kxs", "CMD.FILEOPEN('" + file.string() + "')\n" + c.setUp + "\n" +
                                                 (pictured ? "SNAPSHOT('" + (dir / "before.png").string() + "')\n" : "") +
                                                 c.moves + "\n"
                                                 "print(VIEW('Row'), VIEW('Col'))\n"
                                                 "SNAPSHOT('" + after.string() + "')\n");
        auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", script.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        outputs[pictured] = run.out;
        pictures[pictured] = ReadFile(after);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // Compared with == so that a failure does not print both pictures' bytes.
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the pictures after the moves differ";
    // Only cases that give printed check the exact output.
    if (c.printed) {
        EXPECT_EQ(outputs[0], c.printed);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, ViewLayout, ::testing::ValuesIn(kLayoutMoves),
                         [](const auto& info) { return std::string(info.param.name); });
