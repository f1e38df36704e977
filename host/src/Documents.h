#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <wcl/Component.h>

namespace wcl {
class TWinControl;
}
namespace kxcontrol {
class TKXHexEditor;
class TKXHMemoryStream;
}

namespace zqhost {

// The user address space of x86-64: no content held in memory (a document,
// the clipboard, a new content) grows past it, and sizes near the 64-bit
// limit would overflow where a store rounds them up.
inline constexpr std::int64_t kMostInMemory = std::int64_t{1} << 47;

// Whether count bytes written at pos cannot be held in memory: pos before
// the start (errno EINVAL) or an end past kMostInMemory (EFBIG).
inline bool OutsideMemory(std::int64_t pos, std::int64_t count) {
    if (pos < 0) {
        errno = EINVAL;
    } else if (pos > kMostInMemory - count) {
        errno = EFBIG;
    } else {
        return false;
    }
    return true;
}

// An open document: a file read into memory once, or a new document without
// a file, shown in a hex view of its own on the host's main window. The
// view's data IS the document's bytes: every read, write and property goes
// to the view, so what a plug-in reads is what the view shows. The bytes
// stay where they are while a command runs, so that the address handed out
// as "ReadOnlyDataPointer" remains valid.
//
// The view is the document's own, not a component of the main window: the
// window tells what it owns of every component that comes and goes, and a
// view among thousands would be told of every other.
class Document {
public:
    // The view is made on parent, which shows it until the document ends.
    Document(wcl::TWinControl& parent, std::string name, std::string path);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Reads the whole file; raises wcl::EFOpenError when it cannot.
    static std::unique_ptr<Document> Open(const std::string& path, wcl::TWinControl& parent);
    static std::unique_ptr<Document> New(std::string name, wcl::TWinControl& parent);

    // The name that "FILES" lists and "::" + name opens: the file's path, or
    // the name of a new document.
    const std::string& Name() const { return name_; }
    const std::string& FilePath() const { return path_; }
    bool HasFile() const { return !path_.empty(); }

    kxcontrol::TKXHexEditor& View() const { return *view_; }

    std::int64_t Size() const;
    const std::uint8_t* Data() const;
    // Bytes from offset, at most count; fewer at the end.
    std::int64_t Read(std::int64_t offset, void* buffer, std::int64_t count) const;
    // Overwrites and grows the document through the view's own editing, so
    // that overwritten bytes carry change marks and the view's rows, caret
    // and selection stay in step. Answers the bytes written: 0 when the view
    // refuses the edit (a read-only view, a fixed size).
    std::int64_t Write(std::int64_t offset, const void* buffer, std::int64_t count);
    // Puts bytes in place of the whole document, which bytes receives in
    // exchange (the view's ReplaceData: one edit, modified, undo records
    // dropped, bookmarks past the new end unset). Raises wcl::Exception with a
    // sentence that names the document when its view refuses: shown read-only,
    // or a fixed size the bytes do not keep; the document is then as it was.
    void Replace(kxcontrol::TKXHMemoryStream& bytes);
    // The view is set to ReadOnlyView: the document takes no writes.
    bool ReadOnly() const;

    // The selection as an anchor and a signed length (negative: selected
    // backwards); the caret stands on the end the selection was drawn to.
    void Select(std::int64_t start, std::int64_t count);
    std::int64_t SelStart() const;  // the lowest selected offset, else the caret's
    std::int64_t SelCount() const;  // never negative
    std::int64_t CursorPos() const;
    void SetCursorPos(std::int64_t pos);

    // Writes the bytes to path through a temporary file, then takes path as the document's file.
    void SaveAs(const std::string& path);

private:
    std::string name_;
    std::string path_;
    wcl::TComponentPtr<kxcontrol::TKXHexEditor> view_;
};

}  // namespace zqhost
