#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zqhost {

class Document;

// A stream that a plug-in opened by name. Positions are 64-bit.
class Stream {
public:
    virtual ~Stream();
    virtual std::int64_t Size() const = 0;
    virtual std::int64_t Read(std::int64_t position, void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(std::int64_t position, const void* buffer, std::int64_t count) = 0;
    virtual std::optional<std::string> TextProperty(std::string_view name) const;
    virtual std::optional<std::int64_t> IntProperty(std::string_view name) const;
    virtual bool SetIntProperty(std::string_view name, std::int64_t value);
    // What a stream does when it is closed (the clipboard takes its bytes
    // then, a new file takes its place); false when that failed, CloseError
    // says why and CloseReason gives the reason as an errno value (the
    // system's code, or wcl::kNotRegularFileError for a name that something
    // else than a regular file took).
    // A file or clipboard stream opened with "c" on which a plug-in set
    // "Discard" (its writing failed) hands nothing over: the file and the
    // clipboard keep what they held.
    virtual bool Close() { return true; }
    // Called for a stream whose owner failed, right before the stream goes
    // without a close: nothing is handed over, so the file, document or
    // clipboard keeps what it held (a file's new content goes with the
    // stream). A document made for the stream is closed again.
    virtual void Discard() {}
    // Whether a close would hand new content over (a "c" stream; a clipboard
    // stream once written to); what a discard then drops.
    virtual bool HoldsNewContent() const { return false; }
    // "file", "document" or "clipboard", as a message names what the stream is on.
    virtual const char* Kind() const = 0;
    const std::string& CloseError() const { return error_; }
    int CloseReason() const { return reason_; }
    // Why the last write took fewer bytes than it was given, when the stream
    // can say more than errno does; empty otherwise.
    const std::string& WriteError() const { return writeError_; }
    // The document behind the stream, for its view; null for files and the clipboard.
    virtual Document* ViewDocument() const { return nullptr; }

    std::int64_t position = 0;
    std::int64_t rangeStart = 0;  // where the last seek put it: the start of the range being read
    std::string name;  // as the plug-in opened it
    // The step that opened it (a script run, a plug-in call, a command), which
    // commits or discards it when it ends; 0 for none.
    std::int64_t owner = 0;

protected:
    // New content that lost a write is not handed over whole: the close
    // refuses it as a file's does, with the first such write's reason.
    void NoteShortWrite() {
        if (shortWrite_ != 0) return;
        shortWrite_ = errno != 0 ? errno : EIO;
        shortWriteWhy_ = writeError_.empty() ? std::string("a write failed: ") + std::strerror(shortWrite_) : writeError_;
    }

    std::string error_;
    int reason_ = 0;
    std::string writeError_;
    int shortWrite_ = 0;
    std::string shortWriteWhy_;
};

// The streams of a document, a file or the clipboard. onAbandon, given for a
// document made for a "c" stream, runs when that stream is closed discarded
// or its close fails: it closes the document, which must not stay behind.
std::unique_ptr<Stream> MakeDocumentStream(Document& document, bool create, std::function<void()> onAbandon = {});
// Null when the file cannot be opened; error says why, and errno is the
// reason: the system's code, or wcl::kNotRegularFileError for a path that
// holds no regular file.
std::unique_ptr<Stream> MakeFileStream(const std::string& path, bool create, std::string& error);
// onClose receives the bytes and the clipboard format last set through "ClipBoard".
std::unique_ptr<Stream> MakeClipboardStream(std::string initial,
                                            std::function<void(std::uint32_t format, std::string bytes)> onClose);

// Open streams by handle. Handles are small positive numbers; 0 is never one.
class StreamTable {
public:
    std::int32_t Add(std::unique_ptr<Stream> stream);
    Stream* Find(std::int32_t handle) const {
        if (handle == lastHandle_ && last_) return last_;
        return FindInTable(handle);
    }
    // False when there is no such stream (reason EBADF), or closing it failed
    // (error says why, reason is its CloseReason).
    bool Close(std::int32_t handle, std::string* error = nullptr, int* reason = nullptr);
    // Closes the stream without handing anything over; nothing when there is none.
    void Discard(std::int32_t handle);
    // The handles of the streams that owner opened and still holds open, in order.
    std::vector<std::int32_t> OwnedBy(std::int64_t owner) const;
    // Gives the open streams of one owner to another.
    void HandOver(std::int64_t from, std::int64_t to);
    void CloseAll();
    // Forgets the streams on a document that is closing: their handles then
    // fail in every service as the handle 0 does.
    void DropDocument(const Document& document);
    std::size_t Count() const { return streams_.size(); }

private:
    Stream* FindInTable(std::int32_t handle) const;

    std::map<std::int32_t, std::unique_ptr<Stream>> streams_;
    std::int32_t next_ = 1;
    // The stream found last: a plug-in asks about one stream many times in a
    // row (an export, for every cell). Forgotten whenever a stream goes.
    mutable std::int32_t lastHandle_ = 0;
    mutable Stream* last_ = nullptr;
};

}  // namespace zqhost
