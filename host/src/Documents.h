#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zqhost {

// An open document: a file read into memory once, or a new document without
// a file. Its bytes stay where they are while a command runs, so that the
// address handed out as "ReadOnlyDataPointer" remains valid.
class Document {
public:
    // Reads the whole file; raises wcl::EFOpenError when it cannot.
    static std::unique_ptr<Document> Open(const std::string& path);
    static std::unique_ptr<Document> New(std::string name);

    // The name that "FILES" lists and "::" + name opens: the file's path, or
    // the name of a new document.
    const std::string& Name() const { return name_; }
    const std::string& FilePath() const { return path_; }
    bool HasFile() const { return !path_.empty(); }

    std::int64_t Size() const { return size_; }
    const std::uint8_t* Data() const { return data_.get(); }
    // Bytes from offset, at most count; fewer at the end.
    std::int64_t Read(std::int64_t offset, void* buffer, std::int64_t count) const;
    // Overwrites and grows the document.
    std::int64_t Write(std::int64_t offset, const void* buffer, std::int64_t count);
    void Truncate();

    // The selection as an anchor and a signed length (negative: selected backwards).
    void Select(std::int64_t start, std::int64_t count);
    std::int64_t SelStart() const;  // the lowest selected offset
    std::int64_t SelCount() const;  // never negative
    std::int64_t CursorPos() const { return cursor_; }
    void SetCursorPos(std::int64_t pos);

    // Writes the bytes to path through a temporary file, then takes path as the document's file.
    void SaveAs(const std::string& path);

private:
    void Reserve(std::int64_t capacity);

    std::string name_;
    std::string path_;
    std::unique_ptr<std::uint8_t[]> data_;
    std::int64_t size_ = 0;
    std::int64_t capacity_ = 0;
    std::int64_t anchor_ = 0;
    std::int64_t length_ = 0;
    std::int64_t cursor_ = 0;
};

}  // namespace zqhost
