#include "ExportView.h"

#include <utility>

#include <hostapi/HostStreams.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/Clipboard.h>
#include <wcl/CodePages.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

namespace exporter {

std::uint32_t RtfClipboardFormat = 0;
std::uint32_t HtmlClipboardFormat = 0;

void RegisterClipboardFormats() {
    RtfClipboardFormat = wcl::RegisterClipboardFormat("Rich Text Format");
    HtmlClipboardFormat = wcl::RegisterClipboardFormat("HTML Format");
}

namespace {

[[noreturn]] void Refuse(std::string_view id, std::initializer_list<wcl::FormatArg> args) {
    throw wcl::Exception(wcl::Format(hostapi::ResourceString(id), args));
}

}  // namespace

ExportFrame::ExportFrame(std::string_view source, std::int64_t start, std::int64_t count) {
    source_ = hostapi::OpenStream(source, "r");
    try {
        if (source_ == 0) Refuse("sSourceRefused", {source});
        // The range is checked against the document before anything is
        // written: a range the view cannot show would otherwise make rows of
        // nothing or never end.
        const std::int64_t size = hostapi::GetStreamIntProperty(source_, "Size");
        if (size < 0) Refuse("sSizeUnknown", {source});
        if (count == -1) {
            start = 0;
            count = size;
        }
        if (start < 0) Refuse("sBadStart", {static_cast<long long>(start)});
        if (count <= 0) Refuse("sBadCount", {static_cast<long long>(count)});
        if (start > size || count > size - start)
            Refuse("sRangeBeyond", {static_cast<long long>(count), static_cast<long long>(start),
                                    static_cast<long long>(size)});
        view_.Start = start;
        view_.Count = count;
        view_.Last = start + count - 1;

        view_.BytesPerRow = Int("BytesPerRow");
        view_.BytesPerColumn = Int("BytesPerColumn");
        view_.BytesPerBlock = Int("BytesPerBlock");
        // The view keeps these in 1 to 256; other values would divide by
        // zero or lay out rows that no view shows.
        if (view_.BytesPerRow < 1 || view_.BytesPerRow > 256) Refuse("sBadBytesPerRow", {view_.BytesPerRow});
        if (view_.BytesPerColumn < 1) Refuse("sBadBytesPerColumn", {view_.BytesPerColumn});
        view_.ShowRuler = Flag("ShowRuler");
        view_.UnicodeChars = Flag("UnicodeChars");
        view_.CharsPerRow = view_.UnicodeChars ? view_.BytesPerRow / 2 : view_.BytesPerRow;
        view_.CharsPerBlock = view_.UnicodeChars ? view_.BytesPerBlock / 2 : view_.BytesPerBlock;
        view_.Col = Int("Col");
        view_.Row = Int("Row");
    } catch (...) {
        if (source_ != 0) hostapi::CloseStream(source_);
        hostapi::ReportProgress(100);
        throw;
    }
}

ExportFrame::~ExportFrame() {
    try {
        if (out_) {
            try {
                out_->Flush();  // what was written before a failure or a cancel stays
            } catch (const std::exception&) {
                // The destination already failed; the first error is the one that counts.
            }
            hostapi::CloseStream(destination_);
        }
        hostapi::CloseStream(source_);
        hostapi::ReportProgress(100);
    } catch (...) {
        // A host that raises while streams are closed cannot be helped here.
    }
}

std::int32_t ExportFrame::Int(std::string_view name) const {
    return static_cast<std::int32_t>(hostapi::GetStreamIntProperty(source_, name));
}

bool ExportFrame::Flag(std::string_view name) const { return hostapi::GetStreamIntProperty(source_, name) != 0; }

std::string ExportFrame::Text(std::string_view name) const { return hostapi::GetStreamProperty(source_, name); }

ExportOutput& ExportFrame::OpenDestination(std::string_view name) {
    destination_ = hostapi::OpenStream(name, "c");
    if (destination_ == 0) Refuse("sDestinationRefused", {name});
    out_ = std::make_unique<ExportOutput>(destination_);
    return *out_;
}

std::int64_t ExportFrame::DestinationClipboard() const {
    return hostapi::GetStreamIntProperty(destination_, "Clipboard");
}

void ExportFrame::SetDestinationFormat(std::int64_t format) const {
    hostapi::SetStreamIntProperty(destination_, "ClipBoard", format);
}

bool ExportFrame::Progress(std::int32_t percent) {
    if (lastPercent_ == percent) return true;
    lastPercent_ = percent;
    return hostapi::ReportProgress(percent);
}

std::int32_t ExportFrame::Percent(std::int64_t rowStart, std::int32_t scale) const {
    __extension__ using Wide = __int128;
    return static_cast<std::int32_t>(static_cast<Wide>(rowStart - view_.Start) * scale / view_.Count);
}

void ExportFrame::Finish() {
    if (!out_) return;
    out_->Flush();
    out_.reset();
    hostapi::CloseStream(std::exchange(destination_, 0));
}

Cp1252Tables::Cp1252Tables() : toAnsi(0x10000) {
    for (int b = 0; b < 256; ++b) toWide[static_cast<std::size_t>(b)] = wcl::Cp1252Char(static_cast<std::uint8_t>(b));
    for (char32_t c = 0; c < 0x10000; ++c) toAnsi[c] = static_cast<std::int16_t>(wcl::Cp1252Byte(c));
    for (std::size_t b = 0; b < toWide.size(); ++b) {
        const std::int16_t back = toAnsi[toWide[b]];
        again[b] = back < 0 ? '?' : static_cast<char>(back);
    }
}

const Cp1252Tables& Cp1252() {
    static const Cp1252Tables tables;
    return tables;
}

}  // namespace exporter
