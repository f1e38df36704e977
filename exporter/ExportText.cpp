#include "ExportText.h"

#include <optional>

#include <hostapi/HostStreams.h>
#include <hostapi/PluginApi.h>
#include <wcl/Clipboard.h>
#include <wcl/CodePages.h>

#include "ExportView.h"

namespace exporter {

namespace {

class TextWriter {
public:
    TextWriter(ExportFrame& frame, bool unicode) : frame_(frame), view_(frame.View()), unicode_(unicode) {}

    void Write(std::u16string_view text) {
        if (unicode_) {
            std::string bytes(text.size() * 2, '\0');
            for (std::size_t i = 0; i < text.size(); ++i) {
                bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
                bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
            }
            frame_.Out().Write(bytes);
        } else {
            frame_.Out().Write(wcl::Utf16ToCp1252(text));
        }
    }

    // Labels are right-aligned to the width of the range's last label.
    std::size_t OffsetLabel(std::string_view label8, std::u16string_view mark) {
        if (!labelWidth_)
            labelWidth_ = hostapi::GetViewRowTexts(frame_.Source(), view_.Last).offsetText.size();
        std::u16string label = wcl::Cp1252ToUtf16(label8);
        if (label.size() < *labelWidth_) label.insert(0, *labelWidth_ - label.size(), u' ');
        if (!label.empty()) {
            label += mark;
            label += u' ';
        }
        Write(label);
        return label.size();
    }

    void Ruler(const hostapi::ViewRulerTexts& ruler) {
        std::size_t length = OffsetLabel({}, u" ");
        WalkHexCells(
            view_, view_.Start, ruler.hexRuler, true,
            [&](const HexCell& cell) {
                std::u16string text = wcl::Cp1252ToUtf16(cell.Text);
                text.resize(2, u' ');
                Write(text);
                length += 2;
            },
            [&] {
                Write(u" ");
                ++length;
            });
        Write(u" - ");
        length += 3;
        WalkCharCells(
            view_, view_.Start, wcl::Cp1252ToUtf16(ruler.charRuler), true,
            [&](const CharCell& cell) {
                Write(std::u16string(1, cell.Char.value_or(u' ')));
                ++length;
            },
            [&] {
                Write(u" ");
                ++length;
            });
        Write(u"\r\n");
        Write(std::u16string(length, u'-') + u"\r\n");
    }

    void Row(std::int64_t rowStart) {
        const hostapi::ViewRowTexts texts = hostapi::GetViewRowTexts(frame_.Source(), rowStart);
        OffsetLabel(texts.offsetText, u":");
        WalkHexCells(
            view_, rowStart, texts.hexText, false,
            [&](const HexCell& cell) {
                std::u16string text = cell.Text.empty() ? u" " : wcl::Cp1252ToUtf16(cell.Text);
                text.resize(2, u' ');
                Write(text);
            },
            [&] { Write(u" "); });
        Write(u" - ");
        WalkCharCells(
            view_, rowStart, texts.charText, false,
            [&](const CharCell& cell) { Write(std::u16string(1, cell.Char.value_or(u' '))); },
            [&] { Write(u" "); });
        Write(u"\r\n");
    }

    // Nothing follows the last row.
    void End() {}

private:
    ExportFrame& frame_;
    const ExportView& view_;
    bool unicode_;
    std::optional<std::size_t> labelWidth_;
};

}  // namespace

std::uint8_t ExportText(std::string_view source, std::string_view destination, std::int64_t start,
                        std::int64_t count, bool unicode) {
    ExportFrame frame(source, start, count);
    frame.OpenDestination(destination);
    TextWriter writer(frame, unicode);
    if (frame.DestinationClipboard() != 0)
        frame.SetDestinationFormat(unicode ? wcl::CF_UNICODETEXT : wcl::CF_TEXT);
    else if (unicode)
        writer.Write(u"\uFEFF");
    return WriteRulerAndRows(frame, writer, 0, 100);
}

}  // namespace exporter
