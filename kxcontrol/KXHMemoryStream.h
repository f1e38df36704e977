#pragma once

// The hex editor's data store, declared apart so that the change marks can
// keep their words in the same kind of memory. Its definitions are with the
// editor's (KXHexEditor.cpp), whose error it raises.

#include <cstdint>
#include <string>

namespace kxcontrol {

// The data bytes. The memory is reserved from the system as one range that
// grows in place where it can; pages never written take no memory, so a
// large size costs address space rather than RAM, and growing never copies
// the bytes in user space. A range of 2 MiB or more is backed by huge pages
// where the system has them. A store below 64 KiB lives on the heap, zeroed
// as fresh pages are, so that thousands of small documents cost no mapping
// each.
class TKXHMemoryStream {
public:
    TKXHMemoryStream() = default;
    TKXHMemoryStream(const TKXHMemoryStream&) = delete;
    TKXHMemoryStream& operator=(const TKXHMemoryStream&) = delete;
    ~TKXHMemoryStream();

    std::int64_t Size() const { return size_; }
    // Bytes that a larger size adds are 0; a smaller size gives the dropped
    // pages back. Raises std::bad_alloc when the system refuses the memory.
    void SetSize(std::int64_t size);
    // Makes room for capacity bytes, so that a later SetSize up to it cannot
    // fail: an edit takes its memory before it records itself. Raises
    // std::bad_alloc when the system refuses the memory.
    void Reserve(std::int64_t capacity);
    void Clear() { SetSize(0); }
    // Replaces the contents with the bytes of an open regular file, read from
    // its start to its end: a copy, which writes to the file after the load
    // never reach. On failure raises wcl::EInOutError and keeps the contents
    // as they were. The descriptor stays the caller's; its offset is not moved.
    void LoadFromFile(int fd, const std::string& path);
    void Swap(TKXHMemoryStream& other) noexcept;
    std::int64_t Position() const { return position_; }
    void SetPosition(std::int64_t position) { position_ = position < 0 ? 0 : position; }
    // Reads up to count bytes at Position; answers the bytes read.
    std::int64_t Read(void* buffer, std::int64_t count);
    // Writes at Position, growing the stream as needed.
    std::int64_t Write(const void* buffer, std::int64_t count);
    std::uint8_t* Memory() { return memory_; }
    const std::uint8_t* Memory() const { return memory_; }

    // Raises EKXHexEditor "Data position/length out of data bounds" unless
    // 0 <= value <= Size.
    void CheckDataBounds(std::int64_t value) const;
    // Moves count bytes from fromPos to toPos; the ranges may overlap. The
    // caller keeps both inside the buffer.
    void MoveBytes(std::int64_t toPos, std::int64_t fromPos, std::int64_t count);
    // The address of the byte at position; the caller keeps it inside.
    std::uint8_t* PositionPointer(std::int64_t position) { return memory_ + position; }

    // Bytes of address space held; never less than Size.
    std::int64_t Capacity() const { return capacity_; }

private:
    std::uint8_t* memory_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t capacity_ = 0;  // bytes mapped, a multiple of the page size
    std::int64_t position_ = 0;
};

}  // namespace kxcontrol
