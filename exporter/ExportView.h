#pragma once

// What every export shares: the values read from the source view
// (ExportView), the frame that opens and always closes the two streams and
// reports progress, and the walk over a row's cells and gaps that the HTML,
// RTF and text writers all lay out the same way.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <hostapi/HostStreams.h>
#include <hostapi/PluginApi.h>

#include "ExportOutput.h"

namespace exporter {

// The clipboard formats that the writers hand their data over as; registered
// when the library loads.
extern std::uint32_t RtfClipboardFormat;
extern std::uint32_t HtmlClipboardFormat;
void RegisterClipboardFormats();

struct ExportView {
    // The range; positions are 64-bit so documents of any size export whole.
    std::int64_t Start = 0;
    std::int64_t Count = 0;
    std::int64_t Last = 0;
    std::int32_t BytesPerRow = 0;
    std::int32_t BytesPerColumn = 0;
    std::int32_t BytesPerBlock = 0;  // 0 or less: no blocks
    std::int32_t CharsPerRow = 0;
    std::int32_t CharsPerBlock = 0;
    std::int32_t Col = 0;
    std::int64_t Row = 0;  // a view of one byte a row has more than 2^31 of them
    bool ShowRuler = false;
    bool UnicodeChars = false;

    // The caret's row and columns, in the view's grid coordinates.
    bool IsCaretRow(std::int64_t rowStart) const { return Row == rowStart / BytesPerRow + 2; }
    bool IsCaretHexColumn(std::int32_t i) const { return i == Col / 2; }
    bool IsCaretCharColumn(std::int32_t k) const {
        return static_cast<std::int64_t>(k) + 2 + 2 * static_cast<std::int64_t>(BytesPerRow) == Col;
    }
};

// Windows-1252 both ways by table, built once from the window library's own
// conversion so that every character comes out exactly as it would there;
// the writers convert every cell, millions of them in a large range.
struct Cp1252Tables {
    std::array<char16_t, 256> toWide{};
    std::vector<std::int16_t> toAnsi;  // by UTF-16 unit; -1 for none, surrogates included
    std::array<char, 256> again{};     // each byte there and back: what its wide form converts to

    Cp1252Tables();
    char16_t Wide(char b) const { return toWide[static_cast<unsigned char>(b)]; }
};
const Cp1252Tables& Cp1252();

// ---- the walk over a row's cells ---------------------------------------------

// Hex cell Index (from 1) of a row or the ruler; Text is its (at most two)
// characters, empty when the cell is blank.
struct HexCell {
    std::int32_t Index;
    std::int64_t Offset;
    std::string_view Text;
};

// Character cell Index (from 1); Char is empty when the cell is blank.
// ColorOffset is where the view is asked for the cell's colours.
struct CharCell {
    std::int32_t Index;
    std::int64_t ColorOffset;
    std::optional<char16_t> Char;
};

// The hex cells of the row at rowStart with the gaps between them: a block
// gap, then a column gap, as the view spaces them. Ruler cells are never
// blanked for the range.
template <class OnCell, class OnGap>
void WalkHexCells(const ExportView& view, std::int64_t rowStart, std::string_view hexText, bool ruler,
                  OnCell&& onCell, OnGap&& onGap) {
    std::size_t used = 0;
    // Counted down rather than divided: a division a cell is most of the
    // walk's cost in a large export.
    std::int32_t toBlock = view.BytesPerBlock;
    std::int32_t toColumn = view.BytesPerColumn;
    for (std::int32_t i = 1; i <= view.BytesPerRow; ++i) {
        const std::int64_t offset = rowStart + i - 1;
        std::string_view text;
        if ((ruler || offset <= view.Last) && used < hexText.size()) {
            text = hexText.substr(used, 2);
            used += text.size();
        }
        onCell(HexCell{i, offset, text});
        const bool blockEnds = --toBlock == 0;
        const bool columnEnds = --toColumn == 0;
        if (blockEnds) toBlock = view.BytesPerBlock;
        if (columnEnds) toColumn = view.BytesPerColumn;
        if (i < view.BytesPerRow) {
            if (view.BytesPerBlock > 0 && blockEnds) onGap();
            if (columnEnds) onGap();
        }
    }
}

// The character cells with their block gaps. In Unicode character mode a
// cell stands for two bytes and lies past the range when its first byte
// does, so that every byte of the range shows in some cell.
template <class OnCell, class OnGap>
void WalkCharCells(const ExportView& view, std::int64_t rowStart, std::u16string_view chars, bool ruler,
                   OnCell&& onCell, OnGap&& onGap) {
    std::size_t used = 0;
    std::int32_t toBlock = view.CharsPerBlock;
    for (std::int32_t k = 1; k <= view.CharsPerRow; ++k) {
        const std::int64_t first = view.UnicodeChars ? rowStart + 2 * static_cast<std::int64_t>(k) - 2 : rowStart + k - 1;
        const std::int64_t colorAt = view.UnicodeChars ? first + 1 : first;
        std::optional<char16_t> ch;
        if ((ruler || first <= view.Last) && used < chars.size()) ch = chars[used++];
        onCell(CharCell{k, colorAt, ch});
        const bool blockEnds = --toBlock == 0;
        if (blockEnds) toBlock = view.CharsPerBlock;
        if (k < view.CharsPerRow && view.CharsPerBlock > 0 && blockEnds) onGap();
    }
}

// The gaps after each cell of a row, as the walks space them, found by the
// walks themselves once for an export; a row whose every cell lies in the
// range and has its text from the host (nearly every row of a large range) is
// laid out from them, without the walks' questions at every cell.
class RowLayout {
public:
    explicit RowLayout(const ExportView& view) : view_(view) {
        hexGaps_.assign(static_cast<std::size_t>(view.BytesPerRow), 0);
        charGaps_.assign(static_cast<std::size_t>(view.CharsPerRow), 0);
        std::size_t cell = 0;
        WalkHexCells(
            view, view.Start, std::string(hexGaps_.size() * 2, '0'), true,
            [&](const HexCell& c) { cell = static_cast<std::size_t>(c.Index - 1); }, [&] { ++hexGaps_[cell]; });
        WalkCharCells(
            view, view.Start, std::u16string(charGaps_.size(), u'0'), true,
            [&](const CharCell& c) { cell = static_cast<std::size_t>(c.Index - 1); }, [&] { ++charGaps_[cell]; });
    }
    const std::uint8_t* HexGaps() const { return hexGaps_.data(); }
    const std::uint8_t* CharGaps() const { return charGaps_.data(); }
    bool IsWholeRow(std::int64_t rowStart, const hostapi::ViewRowTexts& texts) const {
        const std::int64_t lastChar = view_.UnicodeChars ? rowStart + 2 * std::int64_t{view_.CharsPerRow} - 2
                                                         : rowStart + view_.CharsPerRow - 1;
        return rowStart + view_.BytesPerRow - 1 <= view_.Last && lastChar <= view_.Last &&
               texts.hexText.size() >= 2 * static_cast<std::size_t>(view_.BytesPerRow) &&
               texts.charText.size() >= static_cast<std::size_t>(view_.CharsPerRow);
    }

private:
    const ExportView& view_;
    std::vector<std::uint8_t> hexGaps_, charGaps_;
};

// ---- the frame of one export ---------------------------------------------------

// The system's text for an error number, read right after the host call that
// failed; a text of our own when the host left none.
std::string SystemReason(int error);

// Checks the names, opens the source, reads and checks the view values;
// from then on its end closes the source and reports 100, however the export
// ends. A destination that the export did not finish (an exception left it)
// is dropped: the host is asked to leave what the name held as it was.
class ExportFrame {
public:
    // Raises, before any destination exists, when a name cannot be right
    // (empty, a NUL byte, the source itself), the source cannot be opened or
    // has no view, or the range or the view's layout cannot be right.
    ExportFrame(std::string_view source, std::string_view destination, std::int64_t start, std::int64_t count);
    ~ExportFrame();
    ExportFrame(const ExportFrame&) = delete;
    ExportFrame& operator=(const ExportFrame&) = delete;

    const ExportView& View() const { return view_; }
    std::int32_t Source() const { return source_; }

    // Source properties: an integer or colour keeps its low 32 bits, a flag is
    // set when the value is not 0; what the host does not answer reads -1 or
    // empty. Texts arrive as the host's (UTF-8) texts.
    std::int32_t Int(std::string_view name) const;
    bool Flag(std::string_view name) const;
    std::string Text(std::string_view name) const;

    // Creates the destination; raises with the host's reason (errno) when it refuses it.
    ExportOutput& OpenDestination();
    ExportOutput& Out() { return *out_; }
    // The destination's "Clipboard" value: not 0 for the clipboard, then the format set.
    std::int64_t DestinationClipboard() const;
    void SetDestinationFormat(std::int64_t format) const;

    // Reports percent when it differs from the last value reported in this
    // export; false when the user cancelled.
    bool Progress(std::int32_t percent);
    // (rowStart - Start) * scale / Count, without overflow at any size.
    std::int32_t Percent(std::int64_t rowStart, std::int32_t scale) const;

    // Runs onRow for every row of the range with the progress step before it;
    // false when the user cancelled (that row is not written).
    template <class OnRow>
    bool ForEachRow(std::int32_t base, std::int32_t scale, OnRow&& onRow) {
        std::int64_t rowStart = view_.Start;
        for (;;) {
            if (!Progress(base + Percent(rowStart, scale))) return false;
            onRow(rowStart);
            if (view_.Last - rowStart < view_.BytesPerRow) return true;
            rowStart += view_.BytesPerRow;
        }
    }

    // Ends the export normally (done or cancelled): the destination is
    // flushed and closed here, so that a failing flush or a destination the
    // host could not save raises to the caller.
    void Finish();

private:
    void RefuseExportOntoItself();

    std::string destinationName_;
    std::int32_t source_ = 0;
    std::int32_t destination_ = 0;
    std::unique_ptr<ExportOutput> out_;
    ExportView view_;
    std::optional<std::int32_t> lastPercent_;
};

// What follows the head in every export: the ruler when the view
// shows one and the host answers its texts, the rows with progress, and the
// writer's end unless the user cancelled. Answers srDone or srCancelled.
template <class Writer>
std::uint8_t WriteRulerAndRows(ExportFrame& frame, Writer& writer, std::int32_t progressBase,
                               std::int32_t progressScale) {
    if (frame.View().ShowRuler) {
        const hostapi::ViewRulerTexts ruler = hostapi::GetViewRulerTexts(frame.Source());
        if (!ruler.hexRuler.empty()) writer.Ruler(ruler);
    }
    const bool done =
        frame.ForEachRow(progressBase, progressScale, [&](std::int64_t rowStart) { writer.Row(rowStart); });
    if (done) writer.End();
    frame.Finish();
    return done ? srDone : srCancelled;
}

}  // namespace exporter
