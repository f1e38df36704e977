#include "ExportView.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <utility>

#include <hostapi/HostStreams.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <hostapi/StreamErrors.h>
#include <wcl/Clipboard.h>
#include <wcl/CodePages.h>
#include <wcl/Exception.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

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

// Names reach the host as C strings: a NUL byte would cut one short and
// name another file than the one given.
void RefuseNul(std::string_view name) {
    if (name.find('\0') == std::string_view::npos) return;
    Refuse("sNulInName", {wcl::ShownName(name)});
}

// A name that the host opens as a document rather than a file; the
// clipboard and a new document are no documents that exist.
bool IsDocumentName(std::string_view name) {
    return name.size() > 2 && name.substr(0, 2) == "::" && !wcl::SameText(name, "::clipboard") &&
           !wcl::SameText(name, "::new");
}

// Why the host refused to open name, from the code it left: a name of a
// document that is not open is no missing file, and a file that could be
// written but not replaced was refused by its folder.
std::string OpenReason(std::string_view name, int error, bool creating) {
    if (error == ENOENT && wcl::SameText(name, "::current")) return hostapi::ResourceString("sNoDocument");
    if (error == ENOENT && IsDocumentName(name)) return hostapi::ResourceString("sNoSuchDocument");
    if (creating && error > 0 && error != ZqErrorNotRegularFile && name.substr(0, 2) != "::")
        return wcl::ReplacementRefusalReason(std::string(name), error);
    return SystemReason(error);
}

}  // namespace

ExportFrame::ExportFrame(std::string_view source, std::string_view destination, std::int64_t start,
                         std::int64_t count)
    : destinationName_(destination) {
    try {
        RefuseNul(source);
        RefuseNul(destination);
        if (destination.empty()) Refuse("sNoDestination", {});
        // The host makes a new, empty document for this name, which would
        // stay behind after the export had nothing to show.
        if (wcl::SameText(source, "::new")) Refuse("sNoView", {wcl::ShownName(source)});
        errno = 0;
        source_ = hostapi::OpenStream(source, "r");
        if (source_ == 0) {
            const int error = errno;  // before the name is shown, which may allocate
            Refuse("sSourceRefused", {wcl::ShownName(source), OpenReason(source, error, false)});
        }
        // What the host does not answer reads -1: a file, not a document
        // shown in a view.
        if (Int("BytesPerRow") == -1) Refuse("sNoView", {wcl::ShownName(source)});
        // The range is checked against the document before anything is
        // written: a range the view cannot show would otherwise make rows of
        // nothing or never end.
        const std::int64_t size = hostapi::GetStreamIntProperty(source_, "Size");
        if (size < 0) Refuse("sSizeUnknown", {wcl::ShownName(source)});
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
        // The view takes any 32-bit number here, and 0 or less means no
        // blocks: all of those are one, so that counting down the cells of a
        // block never passes the 32-bit limit.
        view_.BytesPerBlock = std::max(Int("BytesPerBlock"), -1);

        // The view keeps these in 1 to 256; other values would divide by
        // zero or lay out rows that no view shows.
        if (view_.BytesPerRow < 1 || view_.BytesPerRow > 256) Refuse("sBadBytesPerRow", {view_.BytesPerRow});
        if (view_.BytesPerColumn < 1) Refuse("sBadBytesPerColumn", {view_.BytesPerColumn});
        view_.ShowRuler = Flag("ShowRuler");
        view_.UnicodeChars = Flag("UnicodeChars");
        view_.CharsPerRow = view_.UnicodeChars ? view_.BytesPerRow / 2 : view_.BytesPerRow;
        view_.CharsPerBlock = view_.UnicodeChars ? view_.BytesPerBlock / 2 : view_.BytesPerBlock;
        view_.Col = Int("Col");
        view_.Row = hostapi::GetStreamIntProperty(source_, "Row");
        RefuseExportOntoItself();
    } catch (...) {
        if (source_ != 0) hostapi::CloseStream(source_);
        hostapi::ReportProgress(100);
        throw;
    }
}

// The export would put a picture of the document's view in place of the
// document itself, which no one asks for on purpose. The two names are the
// same document when the host answers the same address for their bytes.
void ExportFrame::RefuseExportOntoItself() {
    if (!IsDocumentName(destinationName_)) return;
    const std::int32_t other = hostapi::OpenStream(destinationName_, "r");
    if (other == 0) return;  // no such document: creating it says so
    const std::int64_t mine = hostapi::GetStreamIntProperty(source_, "ReadOnlyDataPointer");
    const std::int64_t its = hostapi::GetStreamIntProperty(other, "ReadOnlyDataPointer");
    hostapi::CloseStream(other);
    if (mine != -1 && mine != 0 && mine == its) Refuse("sOntoItself", {wcl::ShownName(destinationName_)});
}

ExportFrame::~ExportFrame() {
    try {
        if (out_) {
            // The export failed after the destination was created: what it
            // holds is no export, and the name keeps what it held before.
            hostapi::SetStreamIntProperty(destination_, "Discard", 1);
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

ExportOutput& ExportFrame::OpenDestination() {
    // The host leaves why it refused in errno, as it does for a close.
    errno = 0;
    destination_ = hostapi::OpenStream(destinationName_, "c");
    if (destination_ == 0) {
        const int error = errno;
        Refuse("sDestinationRefused", {wcl::ShownName(destinationName_), OpenReason(destinationName_, error, true)});
    }
    out_ = std::make_unique<ExportOutput>(destination_, destinationName_);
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
    // The host answers whether the destination was saved (a file's new
    // content put in its place); why not is the system's last error.
    errno = 0;
    if (!hostapi::CloseStream(std::exchange(destination_, 0))) {
        const int error = errno;
        throw wcl::EInOutError(wcl::Format(hostapi::ResourceString("sNotSaved"),
                                           {wcl::ShownName(destinationName_), SystemReason(error)}));
    }
}

std::string SystemReason(int error) {
    if (error == 0) return hostapi::ResourceString("sNoReason");
    if (error == ZqErrorNotRegularFile) return hostapi::ResourceString("sNotRegularFile");
    return std::strerror(error);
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
