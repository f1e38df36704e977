#include "ExportText.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <type_traits>
#include <vector>

#include <hostapi/HostStreams.h>
#include <hostapi/PluginApi.h>
#include <wcl/Clipboard.h>
#include <wcl/CodePages.h>

#include "ExportView.h"

namespace exporter {

namespace {

// A line of UTF-16 units or of Windows-1252 bytes, filled without a check for
// room at every unit: the writer makes room for the longest line a row can
// give first.
template <class Unit>
class LineBuffer {
public:
    void Clear(std::size_t room) {
        size_ = 0;
        if (units_.size() < room) units_.resize(room);
    }
    void Put(Unit c) {
        assert(size_ < units_.size());
        units_[size_++] = c;
    }
    void Put(std::basic_string_view<Unit> text) {
        for (Unit c : text) Put(c);
    }
    void Repeat(Unit c, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) Put(c);
    }
    std::size_t Size() const { return size_; }
    std::basic_string_view<Unit> View() const { return {units_.data(), size_}; }
    // Where the next unit goes, for a writer that fills through a pointer of
    // its own and then says where it stopped; within the room made by Clear.
    Unit* Tail() { return units_.data() + size_; }
    void EndAt(const Unit* end) {
        size_ = static_cast<std::size_t>(end - units_.data());
        assert(size_ <= units_.size());
    }

private:
    std::vector<Unit> units_;
    std::size_t size_ = 0;
};

// Gathers each line whole and writes it with one conversion: the text
// export of a large range is one line per row, millions of them.
class TextWriter {
public:
    TextWriter(ExportFrame& frame, bool unicode)
        : frame_(frame), view_(frame.View()), unicode_(unicode), cp1252_(Cp1252()), layout_(view_) {}

    void Write(std::u16string_view text) {
        ExportOutput& out = frame_.Out();
        const std::size_t bytes = unicode_ ? 2 * text.size() : text.size();
        if (bytes > ExportOutput::BufferSize) {
            WriteLong(text);
            return;
        }
        char* at = out.Room(bytes);
        if (unicode_) {
            for (char16_t c : text) {
                *at++ = static_cast<char>(c & 0xFF);
                *at++ = static_cast<char>(c >> 8);
            }
            out.Commit(bytes);
        } else {
            ToAnsi(text, at);
            out.Commit(bytes);
        }
    }

    // Labels are right-aligned to the width of the range's last label.
    template <class Unit>
    std::size_t OffsetLabel(LineBuffer<Unit>& line, std::string_view label8, char mark) {
        const std::size_t width = LabelWidth();
        // Through a pointer of its own: the line's size kept in memory would
        // be stored and read again at every unit.
        Unit* const start = line.Tail();
        Unit* at = start;
        for (std::size_t n = label8.size(); n < width; ++n) *at++ = Unit(' ');
        for (char b : label8) *at++ = From8<Unit>(b);
        if (at > start) {
            *at++ = Unit(mark);
            *at++ = Unit(' ');
        }
        line.EndAt(at);
        return static_cast<std::size_t>(at - start);
    }

    void Ruler(const hostapi::ViewRulerTexts& ruler) {
        line_.Clear(2 * LongestLine(0));
        OffsetLabel(line_, {}, ' ');
        WalkHexCells(
            view_, view_.Start, ruler.hexRuler, true, [&](const HexCell& cell) { PutHexCell(line_, cell.Text); },
            [&] { line_.Put(u' '); });
        line_.Put(u" - ");
        std::u16string charRuler;
        for (char b : ruler.charRuler) charRuler += Wide(b);
        WalkCharCells(
            view_, view_.Start, charRuler, true, [&](const CharCell& cell) { line_.Put(cell.Char.value_or(u' ')); },
            [&] { line_.Put(u' '); });
        const std::size_t length = line_.Size();
        line_.Put(u"\r\n");
        line_.Repeat(u'-', length);
        line_.Put(u"\r\n");
        Write(line_.View());
    }

    void Row(std::int64_t rowStart) {
        hostapi::GetViewRowTexts(frame_.Source(), rowStart, texts_);
        // An ANSI line is gathered in its own bytes: all of it but the
        // characters comes from 8-bit texts, so widening it only to narrow it
        // again would be most of the work.
        if (!unicode_) {
            RowLine(rowStart, narrow_);
            frame_.Out().Write(narrow_.View());
        } else {
            RowLine(rowStart, line_);
            Write(line_.View());
        }
    }

    // Nothing follows the last row.
    void End() {}

private:
    char16_t Wide(char b) const { return cp1252_.toWide[static_cast<unsigned char>(b)]; }

    // A character of an 8-bit text, and a character of the view, as a unit of
    // the line: in a byte line, what the wide line's conversion would give.
    template <class Unit>
    Unit From8(char b) const {
        if constexpr (std::is_same_v<Unit, char>)
            return cp1252_.again[static_cast<unsigned char>(b)];
        else
            return Wide(b);
    }
    template <class Unit>
    Unit FromWide(char16_t c) const {
        if constexpr (std::is_same_v<Unit, char>) {
            const std::int16_t b = cp1252_.toAnsi[c];
            return b < 0 ? '?' : static_cast<char>(b);
        } else {
            return c;
        }
    }

    template <class Unit>
    void RowLine(std::int64_t rowStart, LineBuffer<Unit>& line) {
        const hostapi::ViewRowTexts& texts = texts_;
        line.Clear(LongestLine(texts.offsetText.size()));
        OffsetLabel(line, texts.offsetText, ':');
        if (layout_.IsWholeRow(rowStart, texts)) {
            WholeRowCells(line);
            return;
        }
        WalkHexCells(
            view_, rowStart, texts.hexText, false, [&](const HexCell& cell) { PutHexCell(line, cell.Text); },
            [&] { line.Put(Unit(' ')); });
        PutAscii(line, " - ");
        WalkCharCells(
            view_, rowStart, texts.charText, false,
            [&](const CharCell& cell) { line.Put(cell.Char ? FromWide<Unit>(*cell.Char) : Unit(' ')); },
            [&] { line.Put(Unit(' ')); });
        PutAscii(line, "\r\n");
    }
    template <class Unit>
    void WholeRowCells(LineBuffer<Unit>& line) {
        // The tables in locals: the stores of a byte line could otherwise reach them.
        const char* again = cp1252_.again.data();
        const char16_t* wide = cp1252_.toWide.data();
        const std::int16_t* toAnsi = cp1252_.toAnsi.data();
        const std::uint8_t* hexGaps = layout_.HexGaps();
        const std::uint8_t* charGaps = layout_.CharGaps();
        const char* hex = texts_.hexText.data();
        const char16_t* chars = texts_.charText.data();
        Unit* at = line.Tail();
        const auto from8 = [&](char b) -> Unit {
            if constexpr (std::is_same_v<Unit, char>)
                return again[static_cast<unsigned char>(b)];
            else
                return wide[static_cast<unsigned char>(b)];
        };
        const auto gaps = [&](std::uint8_t n) {
            for (; n > 0; --n) *at++ = Unit(' ');
        };
        for (std::int32_t i = 0; i < view_.BytesPerRow; ++i) {
            *at++ = from8(hex[2 * i]);
            *at++ = from8(hex[2 * i + 1]);
            gaps(hexGaps[i]);
        }
        *at++ = Unit(' ');
        *at++ = Unit('-');
        *at++ = Unit(' ');
        for (std::int32_t k = 0; k < view_.CharsPerRow; ++k) {
            if constexpr (std::is_same_v<Unit, char>) {
                const std::int16_t b = toAnsi[chars[k]];
                *at++ = b < 0 ? '?' : static_cast<char>(b);
            } else {
                *at++ = chars[k];
            }
            gaps(charGaps[k]);
        }
        *at++ = Unit('\r');
        *at++ = Unit('\n');
        line.EndAt(at);
    }
    template <class Unit>
    static void PutAscii(LineBuffer<Unit>& line, std::string_view text) {
        for (char c : text) line.Put(Unit(c));
    }
    // Two characters, blank ones and a short text padded with spaces.
    template <class Unit>
    void PutHexCell(LineBuffer<Unit>& line, std::string_view text) {
        line.Put(text.size() > 0 ? From8<Unit>(text[0]) : Unit(' '));
        line.Put(text.size() > 1 ? From8<Unit>(text[1]) : Unit(' '));
    }
    // The most units a line can take with a label of labelLength: the label
    // padded, its mark and space, every cell with a gap, the separator, CR LF.
    std::size_t LabelWidth() {
        if (!labelWidth_)
            labelWidth_ = hostapi::GetViewRowTexts(frame_.Source(), view_.Last).offsetText.size();
        return *labelWidth_;
    }
    std::size_t LongestLine(std::size_t labelLength) {
        return std::max(labelLength, LabelWidth()) + 2 + 4 * static_cast<std::size_t>(view_.BytesPerRow) +
               3 + 2 * static_cast<std::size_t>(view_.CharsPerRow) + 2;
    }

    // Each unit alone, by table, into out: a cell is one unit, so a
    // surrogate (half of a pair, or alone) is one "?" and keeps the line's
    // columns.
    void ToAnsi(std::u16string_view text, char* out) const {
        // One look-up a unit and no branch on the character, whose kind is
        // as random as the data; the table is held in a local, since the
        // stores through out could otherwise reach it.
        const std::int16_t* table = cp1252_.toAnsi.data();
        for (char16_t c : text) {
            const std::int16_t b = table[c];
            *out++ = b < 0 ? '?' : static_cast<char>(b);
        }
    }
    // A line longer than the output's buffer (a view of very many bytes a
    // row does not give one, but a writer does not rely on that).
    void WriteLong(std::u16string_view text) {
        if (unicode_) {
            for (char16_t c : text) {
                const char pair[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
                frame_.Out().Write(std::string_view(pair, 2));
            }
        } else {
            std::string bytes(text.size(), '?');
            ToAnsi(text, bytes.data());
            frame_.Out().Write(bytes);
        }
    }

    ExportFrame& frame_;
    const ExportView& view_;
    bool unicode_;
    const Cp1252Tables& cp1252_;
    std::optional<std::size_t> labelWidth_;
    hostapi::ViewRowTexts texts_;  // the row's texts, their room used again
    LineBuffer<char16_t> line_;  // the line being gathered
    LineBuffer<char> narrow_;    // the same for an ANSI line that needs no wide form
    const RowLayout layout_;
};

}  // namespace

std::uint8_t ExportText(std::string_view source, std::string_view destination, std::int64_t start,
                        std::int64_t count, bool unicode) {
    ExportFrame frame(source, destination, start, count);
    frame.OpenDestination();
    TextWriter writer(frame, unicode);
    if (frame.DestinationClipboard() != 0)
        frame.SetDestinationFormat(unicode ? wcl::CF_UNICODETEXT : wcl::CF_TEXT);
    else if (unicode)
        writer.Write(u"\uFEFF");
    return WriteRulerAndRows(frame, writer, 0, 100);
}

}  // namespace exporter
