// Feeds any view to the writers: layout values, range, names, ruler texts and
// the document's bytes all come from the input, as a host may hand them over.
// Every export either ends or is refused with the plug-in's error, leaves no
// stream open, and writes no markup that it did not mean to write.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <hostapi/Plugin.h>
#include <wcl/CodePages.h>
#include <wcl/Exception.h>
#include <wcl/FontMetrics.h>

#include "ExportView.h"
#include "ExporterScript.h"
#include "FakeHost.h"
#include "FakeView.h"

extern "C" ZqBool init(TWindowHandle hostWindow, std::int32_t pluginHandle, std::uint8_t* eventMask,
                       const char* languageExt, const THostServices* services);
extern "C" std::uint8_t script();

namespace {

using hostapi::testing::FakeHost;
using hostapi::testing::FakeView;

void Require(bool condition) {
    if (!condition) std::abort();
}

class Input {
public:
    explicit Input(std::string_view data) : data_(data) {}
    std::int64_t Number() {
        if (data_.size() < 2) return 0;
        const auto value = static_cast<std::int16_t>(static_cast<std::uint8_t>(data_[0]) |
                                                     static_cast<std::uint8_t>(data_[1]) << 8);
        data_.remove_prefix(2);
        return value;
    }
    // The text up to the next zero byte.
    std::string Text() {
        const auto end = data_.find('\0');
        std::string text(data_.substr(0, end));
        data_.remove_prefix(end == std::string_view::npos ? data_.size() : end + 1);
        return text;
    }
    std::string Rest() { return std::string(std::exchange(data_, {})); }

private:
    std::string_view data_;
};

// Every "<" of a page opens markup that the writer itself writes.
void CheckHtml(const std::string& page) {
    static const std::string_view kTags[] = {"<!DOCTYPE ", "<html>", "<head>", "<meta ", "<title>", "</title>",
                                             "<style ", "<!--", "</style>", "</head>", "<body ", "<table ",
                                             "<tr>", "</tr>", "<td>", "<td ", "</td>", "</table>", "</body>",
                                             "</html>"};
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        bool known = false;
        for (std::string_view tag : kTags) known = known || page.compare(at, tag.size(), tag) == 0;
        Require(known);
    }
    Require(page.find("</style>") == page.rfind("</style>"));
}

// No numeric character reference names a character that HTML takes none to.
void CheckHtmlReferences(const std::string& page) {
    for (std::size_t at = page.find("&#"); at != std::string::npos; at = page.find("&#", at + 2)) {
        std::size_t i = at + 2;
        const bool hex = i < page.size() && (page[i] == 'x' || page[i] == 'X');
        if (hex) ++i;
        std::uint64_t value = 0;
        const std::size_t first = i;
        for (; i < page.size() && i - first < 10; ++i) {
            const char c = page[i];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) break;
            value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        }
        Require(i > first && i < page.size() && page[i] == ';');
        Require(value <= 0x10FFFF && wcl::HtmlMayReference(static_cast<char32_t>(value)));
    }
}

// No raw control byte or DEL: the only ones are the CR LF after each paragraph.
void CheckRtfBytes(const std::string& doc) {
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto c = static_cast<unsigned char>(doc[i]);
        if (c == '\r') {
            Require(i >= 4 && doc.compare(i - 4, 4, "\\par") == 0 && i + 1 < doc.size() && doc[i + 1] == '\n');
            ++i;
        } else {
            Require(c >= 0x20 && c != 0x7F);
        }
    }
}

// Groups open and close in step, and the document is one group.
void CheckRtf(const std::string& doc, bool complete) {
    int depth = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        if (doc[i] == '\\') {
            ++i;  // an escaped character or the first letter of a control word
        } else if (doc[i] == '{') {
            ++depth;
        } else if (doc[i] == '}') {
            Require(--depth >= 0);
            Require(depth > 0 || !complete || i + 1 == doc.size());
        }
    }
    Require(!complete || depth == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static FakeHost* host = [] {
        auto* fake = new FakeHost;
        wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
        fake->SetInterfaceVersion(162);
        init(nullptr, 1, nullptr, "", fake->Services());
        exporter::RegisterClipboardFormats();
        hostapi::OnScript = &exporter::ExporterScript;
        return fake;
    }();
    host->calls.clear();
    FakeView view(*host);
    Input in(std::string_view(reinterpret_cast<const char*>(bytes), size));

    static const char* const kKeywords[] = {"HTML", "RTF2K", "RTFXP", "PLAINTEXT", "UNICODETEXT"};
    const std::int64_t choice = in.Number();
    const std::string keyword = kKeywords[(choice & 0x7FFF) % 5];
    const std::string destination = (choice & 0x100) ? "::clipboard" : "/out/x";
    view.intProperties["BytesPerRow"] = in.Number();
    view.intProperties["BytesPerColumn"] = in.Number();
    view.intProperties["BytesPerBlock"] = in.Number();
    view.intProperties["Col"] = in.Number();
    view.intProperties["Row"] = in.Number();
    const std::int64_t flags = in.Number();
    view.intProperties["ShowRuler"] = flags & 1;
    view.intProperties["UnicodeChars"] = flags & 2;
    view.intProperties["DrawGridLines"] = flags & 4;
    // As a view whose mask character is 0 shows them: every byte as it is,
    // control characters included.
    if (flags & 8) {
        view.rowTexts = [&view](std::int64_t position) {
            hostapi::testing::FakeViewRow row = view.DefaultRow(position);
            if (view.Int("UnicodeChars") == 0)
                for (std::size_t i = 0; i < row.charText.size(); ++i)
                    row.charText[i] = wcl::Cp1252Char(static_cast<std::uint8_t>(view.data[static_cast<std::size_t>(position) + i]));
            return row;
        };
    }
    const std::int64_t start = in.Number();
    const std::int64_t count = in.Number();
    view.labelDigits = static_cast<std::int32_t>(flags >> 8 & 15);
    view.textProperties["FileName"] = in.Text();
    view.textProperties["Font.Name"] = in.Text();
    view.hexRuler = in.Text();
    view.charRuler = in.Text();
    view.data = in.Rest();
    view.selStart = start + 1;
    view.selCount = 2;

    host->SetParameters({keyword, view.sourceName, destination, std::to_string(start), std::to_string(count)});
    std::uint8_t result = srNotHandled;
    try {
        result = script();
    } catch (const wcl::Exception&) {
        // A refused view or range: nothing may have been created, or what
        // was is dropped.
        for (const auto& [name, created] : view.destinations) Require(created.discarded);
    }
    Require(view.OpenStreams() == 0);
    if ((result != srDone && result != srCancelled) || view.destinations.count(destination) == 0) return 0;
    const std::string& out = view.Output(destination);
    if (keyword == "HTML") {
        if (result == srDone) CheckHtml(out);
        CheckHtmlReferences(out);
    }
    if (keyword.rfind("RTF", 0) == 0) {
        CheckRtf(out, result == srDone);
        CheckRtfBytes(out);
    }
    return 0;
}
