#include "Documents.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include <KXHexEditor.h>
#include <wcl/Exception.h>
#include <wcl/RegularFile.h>

#include "FileUtil.h"

namespace zqhost {

Document::Document(wcl::TWinControl& parent, std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)), view_(wcl::MakeComponent<kxcontrol::TKXHexEditor>()) {
    view_->SetParent(&parent);
    view_->SetAlign(wcl::alClient);
    view_->NewData(name_);
    // A window of its own, as a view that is on the screen has: it repaints
    // what changes, posts its selection notices and draws its scroll bars live.
    view_->HandleNeeded();
}

Document::~Document() = default;

std::unique_ptr<Document> Document::Open(const std::string& path, wcl::TWinControl& parent) {
    std::string error;
    FileDescriptor fd(wcl::OpenRegularFile(path, O_RDONLY, error));
    if (!fd) throw wcl::EFOpenError(error);
    const std::string absolute = AbsolutePath(path);
    auto document = std::make_unique<Document>(parent, absolute, absolute);
    // One copy of the file, read straight into the view's data.
    kxcontrol::TKXHexEditor& view = *document->view_;
    view.DataStorage().LoadFromFile(fd.get(), path);
    view.UpdateRowCount();
    return document;
}

std::unique_ptr<Document> Document::New(std::string name, wcl::TWinControl& parent) {
    return std::make_unique<Document>(parent, std::move(name), std::string());
}

std::int64_t Document::Size() const { return view_->GetDataSize(); }

const std::uint8_t* Document::Data() const { return view_->DataStorage().Memory(); }

std::int64_t Document::Read(std::int64_t offset, void* buffer, std::int64_t count) const {
    const std::int64_t size = Size();
    if (offset < 0 || count <= 0 || offset >= size) return 0;
    const std::int64_t n = std::min(count, size - offset);
    view_->ReadBuffer(buffer, offset, n);
    return n;
}

std::int64_t Document::Write(std::int64_t offset, const void* buffer, std::int64_t count) {
    if (count <= 0 || !buffer || OutsideMemory(offset, count)) return 0;
    kxcontrol::TKXHexEditor& view = *view_;
    // Bytes taken from the document itself (through "ReadOnlyDataPointer")
    // would move under the edit: they are copied first.
    std::vector<std::uint8_t> copy;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::uint8_t* data = view.DataStorage().Memory();
    if (data && std::less_equal<const std::uint8_t*>()(data, bytes) &&
        std::less<const std::uint8_t*>()(bytes, data + Size())) {
        copy.assign(bytes, bytes + count);
        bytes = copy.data();
    }
    // A stream write is no edit of the user's: the selection stays as it was.
    const std::int64_t selStart = view.SelStart(), selBegin = view.SelBeginPosition(), selEnd = view.SelEndPosition();
    std::int64_t written = 0;
    try {
        const std::int64_t size = Size();
        const std::int64_t overwrite = std::clamp<std::int64_t>(size - offset, 0, count);
        if (overwrite > 0) view.ChangeBytes(bytes, offset, overwrite);
        written = overwrite;
        if (overwrite < count) {
            if (offset > size) view.SetDataSize(offset);  // the gap reads as zero bytes
            view.AppendBuffer(bytes + overwrite, count - overwrite, {}, false);
            written = count;
        }
    } catch (const wcl::Exception&) {
        // Refused by the view: what was written before stands.
    } catch (const std::bad_alloc&) {
        // More than memory holds (a write far past the end): refused the
        // same way, as a "c" stream refuses it.
        errno = ENOMEM;
    }
    if (selStart < 0)
        view.ResetSelection(true);
    else
        view.SetSelectionFields(selStart, selBegin, selEnd);
    return written;
}

void Document::Replace(kxcontrol::TKXHMemoryStream& bytes) {
    if (ReadOnly()) throw wcl::Exception("The document \"" + ShownName(name_) + "\" is shown read-only");
    try {
        view_->ReplaceData(bytes);
    } catch (const kxcontrol::EKXHexEditor& e) {
        throw wcl::Exception("The document \"" + ShownName(name_) +
                             "\" cannot take the new content: " + e.Message());
    }
}

bool Document::ReadOnly() const { return view_->ReadOnlyView(); }

void Document::Select(std::int64_t start, std::int64_t count) {
    const std::int64_t size = Size();
    if (size == 0) return;
    const std::int64_t anchor = std::clamp<std::int64_t>(start, 0, size);
    const std::int64_t length = std::clamp<std::int64_t>(count, -anchor, size - anchor);
    if (length == 0) {
        SetCursorPos(anchor);
        return;
    }
    const std::int64_t first = length > 0 ? anchor : anchor + length;
    const std::int64_t last = length > 0 ? anchor + length - 1 : anchor - 1;
    const std::int64_t caret = length > 0 ? last : first;
    view_->SetSelStart(caret);
    view_->SetSelection(length > 0 ? first : last, caret);
}

std::int64_t Document::SelStart() const {
    return view_->SelStart() < 0 ? CursorPos() : view_->SelBeginPosition();
}

std::int64_t Document::SelCount() const { return view_->GetSelCount(); }

std::int64_t Document::CursorPos() const { return view_->PositionAtCell(view_->Col(), view_->Row()); }

void Document::SetCursorPos(std::int64_t pos) {
    const std::int64_t size = Size();
    if (size == 0) return;
    view_->SetSelStart(std::clamp<std::int64_t>(pos, 0, size - 1));
}

void Document::SaveAs(const std::string& path) {
    wcl::WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(Data()), static_cast<std::size_t>(Size())));
    path_ = AbsolutePath(path);
    name_ = path_;
}

}  // namespace zqhost
