#include "Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>

#include <KXHexEditor.h>

#include "Documents.h"
#include "FileUtil.h"
#include "Views.h"

namespace zqhost {

Stream::~Stream() = default;
std::optional<std::string> Stream::TextProperty(std::string_view) const { return std::nullopt; }
std::optional<std::int64_t> Stream::IntProperty(std::string_view) const { return std::nullopt; }
bool Stream::SetIntProperty(std::string_view, std::int64_t) { return false; }

namespace {

constexpr std::uint32_t kCfText = 1;

// A document as a stream. Opened with "r", reads and writes go to the
// document itself, writes as edits of its view. Opened with "c", the stream
// holds new content of its own beside the document, which stays exactly as
// it was until the stream is closed: only then, and only when no "Discard" was
// set, does the new content take the document's place, in one edit and
// without a copy (the two are exchanged). A document shown read-only takes
// no "c" stream (MakeDocumentStream refuses it).
class DocumentStream : public Stream {
public:
    DocumentStream(Document& document, bool create, std::function<void()> onAbandon)
        : document_(document), onAbandon_(std::move(onAbandon)) {
        if (create) replacement_ = std::make_unique<kxcontrol::TKXHMemoryStream>();
    }
    std::int64_t Size() const override { return replacement_ ? replacement_->Size() : document_.Size(); }
    std::int64_t Read(std::int64_t pos, void* buffer, std::int64_t count) override {
        if (!replacement_) return document_.Read(pos, buffer, count);
        const std::int64_t size = replacement_->Size();
        if (pos < 0 || count <= 0 || pos >= size) return 0;
        const std::int64_t n = std::min(count, size - pos);
        std::memcpy(buffer, replacement_->Memory() + pos, static_cast<std::size_t>(n));
        return n;
    }
    std::int64_t Write(std::int64_t pos, const void* buffer, std::int64_t count) override {
        writeError_.clear();
        if (count <= 0 || !buffer) return 0;
        if (!replacement_) return document_.Write(pos, buffer, count);
        const std::int64_t n = WriteNewContent(pos, buffer, count);
        if (n < count) NoteShortWrite();
        return n;
    }
    std::int64_t WriteNewContent(std::int64_t pos, const void* buffer, std::int64_t count) {
        if (OutsideMemory(pos, count)) return 0;
        // Shown read-only since the open: the view would refuse it at the close.
        if (document_.ReadOnly()) {
            writeError_ = "the document \"" + ShownName(document_.Name()) + "\" is shown read-only";
            errno = EACCES;
            return 0;
        }
        std::int64_t n = count;
        // What goes past a fixed size is refused now rather than after the
        // whole of it was written.
        const std::int64_t fixed = FixedSize();
        if (fixed > 0 && pos + count > fixed) {
            n = std::max<std::int64_t>(fixed - pos, 0);
            writeError_ = "the document \"" + ShownName(document_.Name()) + "\" keeps its size of " +
                          std::to_string(fixed) + " bytes, the new content would reach " + std::to_string(pos + count);
            errno = EFBIG;
            if (n == 0) return 0;
        }
        try {
            replacement_->SetPosition(pos);  // a gap before it reads as zero bytes
            replacement_->Write(buffer, n);
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return 0;
        }
        return n;
    }
    // The document's own names first, then the view's.
    std::optional<std::string> TextProperty(std::string_view name) const override {
        if (wcl::SameText(name, "FileName")) return document_.FilePath();
        if (auto value = DocumentProperty(name)) return std::to_string(*value);
        return ViewTextProperty(document_.View(), name);
    }
    std::optional<std::int64_t> IntProperty(std::string_view name) const override {
        if (auto value = DocumentProperty(name)) return value;
        return ViewIntProperty(document_.View(), name);
    }
    bool SetIntProperty(std::string_view name, std::int64_t value) override {
        // "Discard" set by a plug-in whose writing failed: the document keeps what it holds.
        if (replacement_ && wcl::SameText(name, "Discard")) {
            discard_ = value != 0;
            return true;
        }
        if (DocumentProperty(name) || wcl::SameText(name, "FileName") || wcl::SameText(name, "Discard")) return false;
        return SetViewIntProperty(document_.View(), name, value);
    }
    bool Close() override {
        if (!replacement_) return true;
        if (discard_) {
            Abandon();
            return true;
        }
        // The reasons are what the plug-in reads from errno once the close fails.
        if (shortWrite_ != 0) return Refuse(shortWrite_, shortWriteWhy_);
        if (document_.ReadOnly())
            return Refuse(EACCES, "the document \"" + ShownName(document_.Name()) + "\" is shown read-only");
        // No content at all is a size like any other: it would empty the document.
        const std::int64_t fixed = FixedSize(), size = replacement_->Size();
        if (fixed > 0 && size != fixed)
            return Refuse(size > fixed ? EFBIG : EINVAL, "the document \"" + ShownName(document_.Name()) +
                                                             "\" keeps its size of " + std::to_string(fixed) +
                                                             " bytes, the new content has " + std::to_string(size));
        try {
            document_.Replace(*replacement_);
        } catch (const std::exception& e) {
            return Refuse(EIO, e.what());
        }
        return true;
    }
    void Discard() override { Abandon(); }
    bool HoldsNewContent() const override { return replacement_ != nullptr && !discard_; }
    const char* Kind() const override { return "document"; }
    Document* ViewDocument() const override { return &document_; }

private:
    // The size a view set to NoSizeChange keeps, which new content must have
    // (empty data it lets be filled); 0 when the size may change.
    std::int64_t FixedSize() const { return document_.View().NoSizeChange() ? document_.Size() : 0; }
    bool Refuse(int reason, const std::string& why) {
        error_ = why + (onAbandon_ ? "; the new document was closed" : "; the document was left as it was");
        reason_ = reason;
        Abandon();
        return false;
    }
    // A document made for the stream is not left behind by one that never
    // gave it content; the document is gone afterwards.
    void Abandon() {
        if (auto abandon = std::exchange(onAbandon_, nullptr)) abandon();
    }
    std::optional<std::int64_t> DocumentProperty(std::string_view name) const {
        if (wcl::SameText(name, "Size")) return Size();
        if (wcl::SameText(name, "SelStart")) return document_.SelStart();
        if (wcl::SameText(name, "SelCount")) return document_.SelCount();
        if (wcl::SameText(name, "CursorPos")) return document_.CursorPos();
        if (wcl::SameText(name, "HasFile")) return document_.HasFile() ? 1 : 0;
        if (wcl::SameText(name, "Clipboard")) return 0;
        // The document's bytes, which a "c" stream does not read: its own move as it grows.
        if (wcl::SameText(name, "ReadOnlyDataPointer") && !replacement_)
            return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(document_.Data()));
        return std::nullopt;
    }

    Document& document_;
    std::function<void()> onAbandon_;  // closes a document made for the stream
    std::unique_ptr<kxcontrol::TKXHMemoryStream> replacement_;  // the new content of a "c" stream
    bool discard_ = false;
};

// A file opened for reading, or the new content of a file opened with "c".
// The new content replaces the file only when the stream is closed after
// every write went through: a disk that fills up half-way, or a file size
// limit, leaves the old file as it was.
class FileStream : public Stream {
public:
    FileStream(FileDescriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    FileStream(std::unique_ptr<wcl::TReplacementFile> replacement, std::string path)
        : replacement_(std::move(replacement)), path_(std::move(path)) {}
    std::int64_t Size() const override {
        struct stat info {};
        return fstat(Descriptor(), &info) == 0 ? info.st_size : 0;
    }
    std::int64_t Read(std::int64_t pos, void* buffer, std::int64_t count) override {
        std::int64_t done = 0;
        while (done < count) {
            ssize_t n = ::pread(Descriptor(), static_cast<char*>(buffer) + done,
                                static_cast<std::size_t>(count - done), pos + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        return done;
    }
    std::int64_t Write(std::int64_t pos, const void* buffer, std::int64_t count) override {
        if (!replacement_) return 0;  // opened for reading
        return replacement_->WriteAt(pos, buffer, count);
    }
    std::optional<std::string> TextProperty(std::string_view name) const override {
        if (wcl::SameText(name, "FileName")) return path_;
        if (auto value = IntProperty(name)) return std::to_string(*value);
        return std::nullopt;
    }
    std::optional<std::int64_t> IntProperty(std::string_view name) const override {
        if (wcl::SameText(name, "Size")) return Size();
        if (wcl::SameText(name, "Clipboard")) return 0;
        if (wcl::SameText(name, "HasFile")) return 1;
        return std::nullopt;
    }
    // "Discard" set by a plug-in whose writing failed: the new content is
    // dropped when the stream is closed, the file stays as it was.
    bool SetIntProperty(std::string_view name, std::int64_t value) override {
        if (!replacement_ || !wcl::SameText(name, "Discard")) return false;
        discard_ = value != 0;
        return true;
    }
    bool Close() override {
        if (!replacement_) return true;
        if (discard_) {
            replacement_->Discard();
            return true;
        }
        try {
            // Refuses a replacement that a write failed, with that write's reason.
            replacement_->Commit();
            return true;
        } catch (const wcl::EWriteFailed& e) {
            error_ = std::string(e.what()) + "; the file was left as it was";
            reason_ = e.Code();
            return false;
        } catch (const std::exception& e) {
            error_ = std::string(e.what()) + "; the file was left as it was";
            reason_ = EIO;
            return false;
        }
    }

    bool HoldsNewContent() const override { return replacement_ != nullptr && !discard_; }
    const char* Kind() const override { return "file"; }

private:
    int Descriptor() const { return replacement_ ? replacement_->Descriptor() : fd_.get(); }

    FileDescriptor fd_;
    std::unique_ptr<wcl::TReplacementFile> replacement_;
    std::string path_;
    bool discard_ = false;
};

// The clipboard as a stream: an in-memory buffer that can be read, sought in
// and overwritten; its bytes go to the clipboard when it is closed.
class ClipboardStream : public Stream {
public:
    ClipboardStream(std::string initial, std::function<void(std::uint32_t, std::string)> onClose)
        : bytes_(std::move(initial)), onClose_(std::move(onClose)) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Read(std::int64_t pos, void* buffer, std::int64_t count) override {
        if (pos < 0 || pos >= Size() || count <= 0) return 0;
        std::int64_t n = std::min(count, Size() - pos);
        std::memcpy(buffer, bytes_.data() + pos, static_cast<std::size_t>(n));
        return n;
    }
    std::int64_t Write(std::int64_t pos, const void* buffer, std::int64_t count) override {
        if (count <= 0 || !buffer) return 0;
        const std::int64_t n = WriteBytes(pos, buffer, count);
        if (n < count) NoteShortWrite();
        return n;
    }
    std::int64_t WriteBytes(std::int64_t pos, const void* buffer, std::int64_t count) {
        if (OutsideMemory(pos, count)) return 0;
        auto end = static_cast<std::size_t>(pos + count);
        try {
            if (end > bytes_.size()) bytes_.resize(end, '\0');
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return 0;
        }
        std::memcpy(bytes_.data() + pos, buffer, static_cast<std::size_t>(count));
        written_ = true;
        return count;
    }
    std::optional<std::int64_t> IntProperty(std::string_view name) const override {
        // Read as "Clipboard": not 0 for the clipboard, and the format once one was set.
        if (wcl::SameText(name, "Clipboard")) return format_;
        if (wcl::SameText(name, "Size")) return Size();
        return std::nullopt;
    }
    std::optional<std::string> TextProperty(std::string_view name) const override {
        if (auto value = IntProperty(name)) return std::to_string(*value);
        return std::nullopt;
    }
    bool SetIntProperty(std::string_view name, std::int64_t value) override {
        if (wcl::SameText(name, "Discard")) {
            discard_ = value != 0;  // the clipboard keeps what it holds
            return true;
        }
        if (!wcl::SameText(name, "Clipboard") || value <= 0 || value > 0xFFFF) return false;
        format_ = static_cast<std::uint32_t>(value);
        return true;
    }
    bool Close() override {
        if (discard_) return true;
        if (shortWrite_ != 0) {
            error_ = shortWriteWhy_ + "; the clipboard was left as it was";
            reason_ = shortWrite_;
            return false;
        }
        if (written_ && onClose_) onClose_(format_, std::move(bytes_));
        return true;
    }
    bool HoldsNewContent() const override { return written_ && !discard_; }
    const char* Kind() const override { return "clipboard"; }

private:
    std::string bytes_;
    std::function<void(std::uint32_t, std::string)> onClose_;
    std::uint32_t format_ = kCfText;
    bool written_ = false;
    bool discard_ = false;
};

}  // namespace

std::unique_ptr<Stream> MakeDocumentStream(Document& document, bool create, std::function<void()> onAbandon) {
    return std::make_unique<DocumentStream>(document, create, std::move(onAbandon));
}

std::unique_ptr<Stream> MakeFileStream(const std::string& path, bool create, std::string& error) {
    if (create) {
        try {
            return std::make_unique<FileStream>(std::make_unique<wcl::TReplacementFile>(path), AbsolutePath(path));
        } catch (const wcl::EFCreateRefused& e) {
            error = e.what();
            errno = e.Code();
            return nullptr;
        } catch (const std::exception& e) {
            error = e.what();
            errno = EIO;
            return nullptr;
        }
    }
    FileDescriptor fd(wcl::OpenRegularFile(path, O_RDONLY, error));
    if (!fd) return nullptr;  // errno is the reason
    return std::make_unique<FileStream>(std::move(fd), AbsolutePath(path));
}

std::unique_ptr<Stream> MakeClipboardStream(std::string initial,
                                            std::function<void(std::uint32_t, std::string)> onClose) {
    return std::make_unique<ClipboardStream>(std::move(initial), std::move(onClose));
}

std::int32_t StreamTable::Add(std::unique_ptr<Stream> stream) {
    std::int32_t handle = next_++;
    streams_[handle] = std::move(stream);
    return handle;
}

Stream* StreamTable::FindInTable(std::int32_t handle) const {
    auto it = streams_.find(handle);
    if (it == streams_.end()) return nullptr;
    lastHandle_ = handle;
    last_ = it->second.get();
    return last_;
}

bool StreamTable::Close(std::int32_t handle, std::string* error, int* reason) {
    auto it = streams_.find(handle);
    if (it == streams_.end()) {
        if (reason) *reason = EBADF;
        return false;
    }
    last_ = nullptr;
    auto stream = std::move(it->second);
    streams_.erase(it);
    if (stream->Close()) return true;
    if (error) *error = stream->CloseError();
    if (reason) *reason = stream->CloseReason();
    return false;
}

void StreamTable::Discard(std::int32_t handle) {
    auto it = streams_.find(handle);
    if (it == streams_.end()) return;
    last_ = nullptr;
    auto stream = std::move(it->second);
    streams_.erase(it);
    stream->Discard();
}

std::vector<std::int32_t> StreamTable::OwnedBy(std::int64_t owner) const {
    std::vector<std::int32_t> handles;
    for (const auto& [handle, stream] : streams_)
        if (stream->owner == owner) handles.push_back(handle);
    return handles;
}

void StreamTable::HandOver(std::int64_t from, std::int64_t to) {
    for (auto& entry : streams_)
        if (entry.second->owner == from) entry.second->owner = to;
}

void StreamTable::DropDocument(const Document& document) {
    last_ = nullptr;
    std::erase_if(streams_, [&](const auto& entry) { return entry.second->ViewDocument() == &document; });
}

void StreamTable::CloseAll() {
    while (!streams_.empty()) Close(streams_.begin()->first);
}

}  // namespace zqhost
