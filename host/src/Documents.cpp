#include "Documents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <wcl/Exception.h>
#include <wcl/RegularFile.h>

#include "FileUtil.h"

namespace zqhost {

std::unique_ptr<Document> Document::Open(const std::string& path) {
    std::string error;
    FileDescriptor fd(wcl::OpenRegularFile(path, O_RDONLY, error));
    if (!fd) throw wcl::EFOpenError(error);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) throw wcl::EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    auto document = std::make_unique<Document>();
    document->name_ = AbsolutePath(path);
    document->path_ = document->name_;
    // One copy of the file, read straight into its final place.
    document->Reserve(info.st_size);
    std::int64_t done = 0;
    while (done < info.st_size) {
        ssize_t n = ::read(fd.get(), document->data_.get() + done,
                           static_cast<std::size_t>(std::min<std::int64_t>(info.st_size - done, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw wcl::EInOutError("Cannot read file \"" + path + "\". " + std::strerror(errno));
        if (n == 0) break;  // the file shrank meanwhile: take what is there
        done += n;
    }
    document->size_ = done;
    return document;
}

std::unique_ptr<Document> Document::New(std::string name) {
    auto document = std::make_unique<Document>();
    document->name_ = std::move(name);
    return document;
}

void Document::Reserve(std::int64_t capacity) {
    if (capacity <= capacity_ && data_) return;
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(std::max<std::int64_t>(capacity, 1)));
    if (size_ > 0) std::memcpy(bigger.get(), data_.get(), static_cast<std::size_t>(size_));
    data_ = std::move(bigger);
    capacity_ = std::max<std::int64_t>(capacity, 1);
}

std::int64_t Document::Read(std::int64_t offset, void* buffer, std::int64_t count) const {
    if (offset < 0 || count <= 0 || offset >= size_) return 0;
    std::int64_t n = std::min(count, size_ - offset);
    std::memcpy(buffer, data_.get() + offset, static_cast<std::size_t>(n));
    return n;
}

std::int64_t Document::Write(std::int64_t offset, const void* buffer, std::int64_t count) {
    if (offset < 0 || count <= 0) return 0;
    std::int64_t end = offset + count;
    if (end > capacity_) Reserve(std::max(end, capacity_ + capacity_ / 2));
    if (offset > size_) std::memset(data_.get() + size_, 0, static_cast<std::size_t>(offset - size_));
    std::memcpy(data_.get() + offset, buffer, static_cast<std::size_t>(count));
    size_ = std::max(size_, end);
    return count;
}

void Document::Truncate() {
    size_ = 0;
    anchor_ = length_ = cursor_ = 0;
}

void Document::Select(std::int64_t start, std::int64_t count) {
    anchor_ = std::clamp<std::int64_t>(start, 0, size_);
    length_ = std::clamp<std::int64_t>(count, -anchor_, size_ - anchor_);
    cursor_ = anchor_ + length_;
}

std::int64_t Document::SelStart() const { return length_ < 0 ? anchor_ + length_ : anchor_; }

std::int64_t Document::SelCount() const { return length_ < 0 ? -length_ : length_; }

void Document::SetCursorPos(std::int64_t pos) {
    cursor_ = std::clamp<std::int64_t>(pos, 0, size_);
    anchor_ = cursor_;
    length_ = 0;
}

void Document::SaveAs(const std::string& path) {
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data_.get()),
                                               static_cast<std::size_t>(size_)));
    path_ = AbsolutePath(path);
    name_ = path_;
}

}  // namespace zqhost
