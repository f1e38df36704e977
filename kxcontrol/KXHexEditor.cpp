#include "KXHexEditor.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <wcl/Caret.h>
#include <wcl/ClassBuilder.h>
#include <wcl/CodePages.h>
#include <wcl/Controls.h>
#include <wcl/FontMetrics.h>
#include <wcl/SysUtils.h>

namespace kxcontrol {

using wcl::Format;
using wcl::TColor;

EKXHexEditor::~EKXHexEditor() = default;

namespace {

// The control's texts.
constexpr const char* kUntitled = "Untitled";
constexpr const char* kInvalidBytesPerLine = "Invalid bytes per line argument";
constexpr const char* kInvalidBytesPerColumn = "Invalid bytes per column argument";
constexpr const char* kOddSizedFile = "Cannot use unicode mode with odd-sized files";
constexpr const char* kNoTranslationInUnicode = "Translations cannot be used in unicode mode";
constexpr const char* kUnitInUnicode = "BytesPerUnit must be set to 2 in unicode mode";
constexpr const char* kInvalidBytesPerUnit = "Invalid bytes per unit value %d, allowed: 1,2,4,8";
constexpr const char* kInvalidRulerBytesPerUnit = "Invalid ruler bytes per unit value %d, allowed: -1,1,2,4,8";
constexpr const char* kOutOfDataBounds = "Data position/length out of data bounds";
constexpr const char* kReadOnlyFile = "Cannot save readonly file %s.";
constexpr const char* kMissingChar = "Missing char in offset format: %s";
constexpr const char* kInvalidRadix = "Invalid radix in offset format (%xh), allowed: 02h..10h";
constexpr const char* kInvalidDigitCount = "Invalid digit count in offset format (%xh), allowed: 00h..FFh";
constexpr const char* kInvalidCharacter = "Invalid character %s, cannot convert using radix %xh";
constexpr const char* kInvalidGutterWidth = "Invalid gutter width %d, allowed: %d..%d";

constexpr const char* kDigits = "0123456789ABCDEF";
constexpr const char* kDefaultOffsetFormat = "-!10:0x|";

// What the properties take that hold fewer numbers than their type: declared
// once, checked by the setters and named by whoever refuses a number.
const wcl::TPropValues& BytesPerUnitValues() {
    static const wcl::TPropValues values = wcl::TPropValues::OneOf({1, 2, 4, 8});
    return values;
}
const wcl::TPropValues& RulerBytesPerUnitValues() {
    static const wcl::TPropValues values = wcl::TPropValues::OneOf({-1, 1, 2, 4, 8});
    return values;
}
const wcl::TPropValues& BytesPerRowValues() {
    static const wcl::TPropValues values = wcl::TPropValues::Range(kMinBytesPerRow, kMaxBytesPerRow);
    return values;
}
const wcl::TPropValues& GutterWidthValues() {
    static const wcl::TPropValues values = wcl::TPropValues::Range(kMinGutterWidth, kMaxGutterWidth);
    return values;
}

bool IsUnit(std::int64_t value) { return BytesPerUnitValues().Holds(value); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A run of hex digits at the start of a text: how many, their value with
// 32-bit wrap (whose low byte is what byte fields take), and their value
// held at a ceiling so that a long run cannot pass as a small count.
struct HexRun {
    std::size_t Length = 0;
    std::uint32_t Wrapped = 0;
    std::uint64_t Saturated = 0;
};

HexRun ScanHex(std::string_view s) {
    constexpr std::uint64_t kCeiling = std::uint64_t{1} << 40;
    HexRun run;
    while (run.Length < s.size()) {
        int digit = HexValue(s[run.Length]);
        if (digit < 0) break;
        run.Wrapped = run.Wrapped * 16u + static_cast<std::uint32_t>(digit);
        run.Saturated = std::min(kCeiling, run.Saturated * 16 + static_cast<std::uint64_t>(digit));
        ++run.Length;
    }
    return run;
}

// Characters of a UTF-8 text, which is what a gutter's width counts.
std::size_t CharCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The Windows-1252 code of a layout text (UTF-8) that holds one character;
// fallback for any other text and for a character that code page lacks. A
// single byte stands for itself, as texts of older layouts were written.
char SingleCp1252Char(std::string_view text, char fallback) {
    if (text.size() == 1) return text[0];
    const std::u16string wide = wcl::Utf8ToUtf16(text);
    if (wide.size() != 1) return fallback;
    const int code = wcl::Cp1252Byte(wide[0]);
    return code < 0 ? fallback : static_cast<char>(code);
}

// Clears a flag when the scope ends, also by an exception.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

// ---- offset format

TKXHOffsetFormat ParseOffsetFormatText(std::string_view text, const TKXHOffsetFormat& current,
                                       const TKXHUnitSizes& units) {
    TKXHOffsetFormat f = current;
    f.Flags = 0;
    if (text.empty()) {
        f.FormatText.clear();
        return f;
    }
    std::string_view s = text;

    // Unit.
    auto startsWithUnit = [&](char letter) {
        return s.size() >= 2 && std::toupper(static_cast<unsigned char>(s[0])) == letter && s[1] == '%';
    };
    if (startsWithUnit('R')) {
        f.Flags |= ofUnitRow;
        f.UnitSize = units.BytesPerRow;
        s.remove_prefix(2);
    } else if (startsWithUnit('C')) {
        f.Flags |= ofUnitColumn;
        f.UnitSize = units.BytesPerColumn;
        s.remove_prefix(2);
    } else {
        HexRun run = ScanHex(s);
        if (run.Length < s.size() && s[run.Length] == '%' && run.Length > 0) {
            f.UnitSize = static_cast<std::uint8_t>(run.Wrapped);
            s.remove_prefix(run.Length + 1);
        } else {
            f.Flags |= ofUnitRuler;
            f.UnitSize = units.RulerUnit;
            if (run.Length == 0 && !s.empty() && s[0] == '%') s.remove_prefix(1);
        }
    }
    if (!IsUnit(f.UnitSize)) throw EKXHexEditor(Format(kInvalidBytesPerUnit, {f.UnitSize}));

    // Digits.
    if (s.starts_with("-!")) {
        f.Flags |= ofAutoDigits;
        f.MinDigits = 1;
        s.remove_prefix(2);
    } else {
        HexRun run = ScanHex(s);
        f.MinDigits = 1;
        if (run.Length < s.size() && s[run.Length] == '!') {
            if (run.Length > 0) {
                if (run.Saturated > static_cast<std::uint64_t>(kMaxOffsetDigits))
                    throw EKXHexEditor(Format(kInvalidDigitCount, {run.Saturated}));
                f.MinDigits = static_cast<std::int32_t>(run.Saturated);
            }
            s.remove_prefix(run.Length + 1);
        }
    }

    // Radix.
    HexRun run = ScanHex(s);
    if (run.Length == 0) throw EKXHexEditor(Format(kMissingChar, {"number radix"}));
    if (run.Length >= s.size() || s[run.Length] != ':') throw EKXHexEditor(Format(kMissingChar, {":"}));
    f.Radix = static_cast<std::uint8_t>(run.Wrapped);
    if (f.Radix < 2 || f.Radix > 16) throw EKXHexEditor(Format(kInvalidRadix, {unsigned{f.Radix}}));
    s.remove_prefix(run.Length + 1);

    // Prefix "|" suffix.
    std::size_t bar = s.find('|');
    if (bar == std::string_view::npos) throw EKXHexEditor(Format(kMissingChar, {"|"}));
    f.Prefix = std::string(s.substr(0, bar));
    f.Suffix = std::string(s.substr(bar + 1));
    f.FormatText = std::string(text);
    return f;
}

std::string FormatOffsetText(const TKXHOffsetFormat& format, std::uint64_t position, bool lowerCase) {
    std::string text;
    FormatOffsetText(format, position, lowerCase, text);
    return text;
}

void FormatOffsetText(const TKXHOffsetFormat& format, std::uint64_t position, bool lowerCase, std::string& text) {
    text.clear();
    if (format.FormatText.empty()) return;
    text += format.Prefix;
    if (format.MinDigits != 0 || position != 0) {
        auto unit = static_cast<std::uint64_t>(std::max(format.UnitSize, 1));
        const std::size_t at = text.size();
        text += IntToRadix(position / unit, format.Radix, static_cast<std::uint8_t>(format.MinDigits));
        if (lowerCase)
            for (std::size_t i = at; i < text.size(); ++i)
                text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    text += format.Suffix;
}

std::string IntToRadix(std::uint64_t value, std::uint8_t radix, std::uint8_t digits) {
    if (radix < 2 || radix > 16) throw EKXHexEditor(Format(kInvalidRadix, {unsigned{radix}}));
    char buffer[64];  // a 64-bit value has at most 64 binary digits
    char* end = buffer + sizeof buffer;
    char* p = end;
    if (radix == 16) {
        do {
            *--p = kDigits[value & 15];
            value >>= 4;
        } while (value != 0);
    } else {
        do {
            *--p = kDigits[value % radix];
            value /= radix;
        } while (value != 0);
    }
    const auto length = static_cast<std::size_t>(end - p);
    std::string text;
    text.reserve(std::max<std::size_t>(length, digits));
    if (length < digits) text.append(digits - length, '0');
    text.append(p, length);
    return text;
}

std::int32_t RadixToInt(std::string_view text, std::uint8_t radix) {
    std::uint32_t result = 0;
    for (char c : text) {
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const char* found = upper ? std::strchr(kDigits, upper) : nullptr;
        int place = found ? static_cast<int>(found - kDigits) + 1 : 0;
        if (place < 1 || place > radix)
            throw EKXHexEditor(Format(kInvalidCharacter, {std::string_view(&upper, 1), unsigned{radix}}));
        result = result * radix + static_cast<std::uint32_t>(place - 1);
    }
    return static_cast<std::int32_t>(result);
}

// ---- data store

namespace {

std::int64_t PageSize() {
    static const std::int64_t size = ::sysconf(_SC_PAGESIZE);
    return size;
}

std::int64_t RoundUp(std::int64_t bytes, std::int64_t unit) { return (bytes + unit - 1) / unit * unit; }

std::int64_t RoundToPages(std::int64_t bytes) { return RoundUp(bytes, PageSize()); }

// The size of a transparent huge page on x86-64. A reservation this large or
// larger starts on such a boundary and asks for huge pages, so that filling
// it takes one page fault per 2 MiB instead of 512: for a large document the
// faults, not the copying, were what made loading slow.
constexpr std::int64_t kHugePage = std::int64_t{2} << 20;

// Reads this much at a time: large enough that the system call costs
// nothing beside the copy (one read is capped below 2 GiB by the system).
constexpr std::int64_t kReadChunk = std::int64_t{64} << 20;

// Address space for capacity bytes, aligned to a huge page when that large.
// Reserved, not committed: untouched pages read as zero and cost nothing.
void* ReserveMemory(std::int64_t capacity) {
    const bool huge = capacity >= kHugePage;
    const auto length = static_cast<std::size_t>(capacity + (huge ? kHugePage : 0));
    void* raw = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) return MAP_FAILED;
    if (!huge) return raw;
    // Trims the slack on both sides so the range starts on a huge page.
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const auto aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + length, used = aligned + static_cast<std::uintptr_t>(capacity);
    if (end > used) ::munmap(reinterpret_cast<void*>(used), end - used);
    // Only advice: where the system has no huge pages the range works as it is.
    ::madvise(reinterpret_cast<void*>(aligned), static_cast<std::size_t>(capacity), MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// Below this a reservation comes from the heap: a range of its own for each
// small document would cost a mapping, a page fault and an unmapping (with a
// flush of every processor's address cache) apiece, and the system limits
// the number of mappings of a process.
constexpr std::int64_t kHeapLimit = std::int64_t{64} << 10;

bool OnHeap(std::int64_t capacity) { return capacity > 0 && capacity < kHeapLimit; }

void ReleaseMemory(std::uint8_t* memory, std::int64_t capacity) {
    if (OnHeap(capacity))
        std::free(memory);
    else
        ::munmap(memory, static_cast<std::size_t>(capacity));
}

}  // namespace

TKXHMemoryStream::~TKXHMemoryStream() {
    if (memory_) ReleaseMemory(memory_, capacity_);
}

void TKXHMemoryStream::Reserve(std::int64_t capacity) {
    if (capacity <= capacity_) return;
    // No system maps this much; beyond it the rounding below would overflow.
    if (capacity > std::numeric_limits<std::int64_t>::max() / 2) throw std::bad_alloc();
    // Huge page multiples keep a moved range on huge page boundaries.
    capacity = capacity >= kHugePage ? RoundUp(capacity, kHugePage) : RoundToPages(capacity);
    void* grown;
    if (OnHeap(capacity)) {
        // Zeroed like fresh pages: what was never written reads as zero.
        grown = std::realloc(memory_, static_cast<std::size_t>(capacity));
        if (!grown) throw std::bad_alloc();
        std::memset(static_cast<std::uint8_t*>(grown) + capacity_, 0, static_cast<std::size_t>(capacity - capacity_));
    } else if (OnHeap(capacity_)) {
        grown = ReserveMemory(capacity);
        if (grown != MAP_FAILED) {
            std::memcpy(grown, memory_, static_cast<std::size_t>(capacity_));
            std::free(memory_);
        }
    } else if (memory_) {
        grown = ::mremap(memory_, static_cast<std::size_t>(capacity_), static_cast<std::size_t>(capacity),
                         MREMAP_MAYMOVE);
        // A range that grew past the huge page size is advised as a whole;
        // the part it had keeps its pages.
        if (grown != MAP_FAILED && capacity >= kHugePage)
            ::madvise(grown, static_cast<std::size_t>(capacity), MADV_HUGEPAGE);
    } else {
        grown = ReserveMemory(capacity);
    }
    if (grown == MAP_FAILED) throw std::bad_alloc();
    memory_ = static_cast<std::uint8_t*>(grown);
    capacity_ = capacity;
}

void TKXHMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) size = 0;
    if (size == 0) {
        if (memory_) ReleaseMemory(memory_, capacity_);
        memory_ = nullptr;
        capacity_ = 0;
    } else if (size > capacity_) {
        Reserve(size);
    } else if (size < size_ && OnHeap(capacity_)) {
        std::memset(memory_ + size, 0, static_cast<std::size_t>(size_ - size));
    } else if (size < size_) {
        // What is cut off reads as zero if the size grows again: the whole
        // pages go back to the system, the rest of the last page is cleared.
        const std::int64_t keep = RoundToPages(size);
        std::memset(memory_ + size, 0, static_cast<std::size_t>(std::min(keep, size_) - size));
        if (keep < capacity_) ::madvise(memory_ + keep, static_cast<std::size_t>(capacity_ - keep), MADV_DONTNEED);
    }
    size_ = size;
    if (position_ > size_) position_ = size_;
}

void TKXHMemoryStream::Swap(TKXHMemoryStream& other) noexcept {
    std::swap(memory_, other.memory_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(position_, other.position_);
}

namespace {

// A part of a file read into the same place of memory.
struct ReadRange {
    std::int64_t From = 0;
    std::int64_t To = 0;
    std::int64_t Done = 0;  // bytes read from From on
    int Error = 0;          // errno of a failed read
};

// Reads until the range is full, the file ends or a read fails.
void ReadInto(int fd, std::uint8_t* memory, ReadRange& range) {
    while (range.From + range.Done < range.To) {
        const std::int64_t at = range.From + range.Done;
        const ssize_t n = ::pread(fd, memory + at, static_cast<std::size_t>(std::min(kReadChunk, range.To - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            range.Error = errno;
            return;
        }
        if (n == 0) return;
        range.Done += n;
    }
}

// Below this many bytes for each, more readers cost more than they save.
constexpr std::int64_t kBytesPerReader = std::int64_t{32} << 20;
constexpr unsigned kMaxReaders = 4;

// Reads the first size bytes of the file into memory and answers how many
// lie there without a gap: size, unless the file ended sooner. A large file
// is read in a few contiguous parts at once, since most of the cost is the
// system clearing the fresh pages that the reads fill, and that is done by
// whichever thread touches them first. Raises the errno of a failed read.
std::int64_t ReadFileStart(int fd, std::uint8_t* memory, std::int64_t size) {
    if (size <= 0) return 0;
    // The number of processors is asked only when there is more than one
    // reader's worth: the answer comes from a file of the system each time.
    const auto readers =
        size < 2 * kBytesPerReader
            ? std::int64_t{1}
            : static_cast<std::int64_t>(std::clamp<std::int64_t>(
                  size / kBytesPerReader, 1,
                  std::min<unsigned>(kMaxReaders, std::max(1u, std::thread::hardware_concurrency()))));
    // Parts on huge page boundaries, so that no page is filled by two threads.
    const std::int64_t part = RoundUp((size + readers - 1) / readers, kHugePage);
    std::vector<ReadRange> ranges;
    for (std::int64_t from = 0; from < size; from += part) ranges.push_back({from, std::min(size, from + part)});
    {
        std::vector<std::jthread> helpers;
        std::size_t mine = 0;
        try {
            for (std::size_t i = 1; i < ranges.size(); ++i) {
                helpers.emplace_back([fd, memory, &range = ranges[i]] { ReadInto(fd, memory, range); });
                mine = i;
            }
        } catch (const std::system_error&) {
            // No thread to be had: this one reads what was left over.
        }
        ReadInto(fd, memory, ranges[0]);
        for (std::size_t i = mine + 1; i < ranges.size(); ++i) ReadInto(fd, memory, ranges[i]);
    }
    std::int64_t contiguous = 0;
    for (const ReadRange& range : ranges) {
        if (range.Error != 0) throw std::system_error(range.Error, std::generic_category());
        contiguous = range.From + range.Done;
        if (range.From + range.Done < range.To) break;  // the file ended here
    }
    return contiguous;
}

}  // namespace

void TKXHMemoryStream::LoadFromFile(int fd, const std::string& path) {
    auto fail = [&path](int error) {
        return wcl::EInOutError("Cannot read file \"" + path + "\". " + std::strerror(error));
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw fail(errno);
    // Read into a stream of its own, taken only whole: a failed read leaves
    // this one as it was. The file's size is a hint for the reservation; the
    // reads go on to the end of the file as they find it, so a file that
    // grows or shrinks meanwhile is taken as read.
    TKXHMemoryStream loaded;
    const std::int64_t expected = std::max<std::int64_t>(info.st_size, 0);
    // One byte more: room for the read that finds the end.
    loaded.Reserve(expected + 1);
    std::int64_t at;
    try {
        at = ReadFileStart(fd, loaded.memory_, expected);
    } catch (const std::system_error& e) {
        throw fail(e.code().value());
    }
    if (at < expected) {
        // The file ended before its reported size (it shrank meanwhile, or
        // reports more than it holds): parts after the end may hold bytes,
        // and what lies past the size has to read as zero.
        loaded.size_ = loaded.capacity_;
        loaded.SetSize(at);
    } else {
        for (;;) {
            if (at == loaded.capacity_) loaded.Reserve(at + std::max(kReadChunk, at / 8));
            const std::int64_t room = std::min(kReadChunk, loaded.capacity_ - at);
            const ssize_t n = ::pread(fd, loaded.memory_ + at, static_cast<std::size_t>(room), at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw fail(errno);
            if (n == 0) break;
            at += n;
        }
        // The reads wrote nothing past at: the rest of the reservation is zero.
        loaded.size_ = at;
    }
    if (at == 0) loaded.SetSize(0);
    Swap(loaded);
}

std::int64_t TKXHMemoryStream::Read(void* buffer, std::int64_t count) {
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, size_ - position_));
    if (n > 0) std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TKXHMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    if (position_ + count > size_) SetSize(position_ + count);
    std::memcpy(memory_ + position_, buffer, static_cast<std::size_t>(count));
    position_ += count;
    return count;
}

void TKXHMemoryStream::CheckDataBounds(std::int64_t value) const {
    if (value < 0 || value > size_) throw EKXHexEditor(kOutOfDataBounds);
}

void TKXHMemoryStream::MoveBytes(std::int64_t toPos, std::int64_t fromPos, std::int64_t count) {
    if (count > 0) std::memmove(memory_ + toPos, memory_ + fromPos, static_cast<std::size_t>(count));
}

// ---- colours

TKXHColors::TKXHColors(TCustomKXHexEditor* parent)
    : parent_(parent),
      offset_(wcl::clBlack),
      oddColumn_(wcl::clBlue),
      evenColumn_(wcl::clNavy),
      cursorFrame_(wcl::clNavy),
      nonFocusCursorFrame_(wcl::clAqua),
      background_(wcl::clWindow),
      changedText_(wcl::clMaroon),
      changedBackground_(0x00A8FFFF),
      currentOffsetBackground_(wcl::clBtnShadow),
      offsetBackGround_(wcl::clBtnFace),
      activeFieldBackground_(wcl::clWindow),
      currentOffset_(wcl::clBtnHighlight),
      grid_(wcl::clBtnFace) {}

void TKXHColors::Store(TColor& field, TColor value) {
    if (field == value) return;
    field = value;
    if (parent_) parent_->Invalidate();
}

void TKXHColors::SetBackground(TColor value) {
    if (background_ == value) return;
    // A set that belongs to no editor has no editor colour to follow it.
    if (parent_) parent_->SetColor(value);
    Store(background_, value);
}

void TKXHColors::Assign(const wcl::TPersistent& source) {
    auto* other = dynamic_cast<const TKXHColors*>(&source);
    if (!other) return;
    SetBackground(other->background_);
    SetChangedText(other->changedText_);
    SetCursorFrame(other->cursorFrame_);
    SetNonFocusCursorFrame(other->nonFocusCursorFrame_);
    SetOffset(other->offset_);
    SetOddColumn(other->oddColumn_);
    SetEvenColumn(other->evenColumn_);
    SetChangedBackground(other->changedBackground_);
    SetCurrentOffsetBackground(other->currentOffsetBackground_);
    SetCurrentOffset(other->currentOffset_);
    SetOffsetBackGround(other->offsetBackGround_);
    SetActiveFieldBackground(other->activeFieldBackground_);
    SetGrid(other->grid_);
}

const wcl::TClassInfo& TKXHColors::StaticClassInfo() {
    using C = TKXHColors;
    const wcl::TTypeInfo* color = &wcl::ColorTypeInfo();
    static const wcl::TClassInfo info(
        wcl::TClassDef<C>("TKXHColors", wcl::TPersistent::StaticClassInfo())
            .Property("Background", &C::Background, &C::SetBackground, color)
            .Property("ChangedBackground", &C::ChangedBackground, &C::SetChangedBackground, color)
            .Property("ChangedText", &C::ChangedText, &C::SetChangedText, color)
            .Property("CursorFrame", &C::CursorFrame, &C::SetCursorFrame, color)
            .Property("Offset", &C::Offset, &C::SetOffset, color)
            .Property("OddColumn", &C::OddColumn, &C::SetOddColumn, color)
            .Property("EvenColumn", &C::EvenColumn, &C::SetEvenColumn, color)
            .Property("CurrentOffsetBackground", &C::CurrentOffsetBackground, &C::SetCurrentOffsetBackground, color)
            .Property("OffsetBackGround", &C::OffsetBackGround, &C::SetOffsetBackGround, color)
            .Property("CurrentOffset", &C::CurrentOffset, &C::SetCurrentOffset, color)
            .Property("Grid", &C::Grid, &C::SetGrid, color)
            .Property("NonFocusCursorFrame", &C::NonFocusCursorFrame, &C::SetNonFocusCursorFrame, color)
            .Property("ActiveFieldBackground", &C::ActiveFieldBackground, &C::SetActiveFieldBackground, color));
    return info;
}
WCL_CLASS_INFO_OF(TKXHColors)


// ---- the control: construction and data

TCustomKXHexEditor::TCustomKXHexEditor(wcl::TComponent* owner)
    : TkxCustomGrid(owner), colors_(std::make_unique<TKXHColors>(this)) {
    offsetFormat_ = ParseOffsetFormatText(kDefaultOffsetFormat, offsetFormat_, UnitSizes());
    std::copy_n(kDigits, 16, hexDigits_.begin());
    SetDefaultColWidth(0);
    SetDefaultRowHeight(0);
    SetColCount(LayoutColCount());
    SetRowCount(3);
    BuildRulerStrings();
    InitBookmarkImages();
    SetBorderStyle(wcl::bsSingle);
    SetScrollBars(wcl::ssBoth);
    Font()->SetName("Courier New");
    Font()->SetSize(11);
    SetCtl3D(false);
    SetParentColor(false);
    SetColor(colors_->Background());
    SetCursor(wcl::crIBeam);
    SetDoubleBuffered(true);
    auto style = ControlStyle();
    style.Include(wcl::csNeedsBorderPaint);
    SetControlStyle(style);
    // Fixed cells, widths and the row height come with the first NewData,
    // from Loaded or CreateWnd.
}

TCustomKXHexEditor::~TCustomKXHexEditor() = default;

std::string TCustomKXHexEditor::Untitled() const { return kUntitled; }

TKXHUnitSizes TCustomKXHexEditor::UnitSizes() const { return {bytesPerRow_, bytesPerColumn_, rulerUnit_}; }

void TCustomKXHexEditor::NewData(const std::string& fileName) {
    dataStorage_.Clear();
    fileName_ = fileName.empty() ? Untitled() : fileName;
    ClearStorage(true);
    ResetSelection(false);
    changeMarks_.clear();
    UpdateRowCount();
    modified_ = false;
    fileReadOnly_ = true;
    MoveTo({2, 2});
    // A bookmark into the old data would point into unrelated new data.
    bool hadBookmark = std::any_of(bookmarks_.begin(), bookmarks_.end(), [](const TKXHBookmark& b) { return b.Position != -1; });
    bookmarks_.fill(TKXHBookmark{});
    if (hadBookmark) BookmarkChanged();
    Changed();
}

void TCustomKXHexEditor::ClearStorage(bool undo) {
    if (undo)
        undoStorage_.Clear();
    else
        dataStorage_.Clear();
}

void TCustomKXHexEditor::CheckWritableFile() {
    if (fileReadOnly_) throw wcl::EFOpenError(Format(kReadOnlyFile, {fileName_}));
}

void TCustomKXHexEditor::Loaded() {
    TkxCustomGrid::Loaded();
    NewData(Untitled());
}

void TCustomKXHexEditor::CreateWnd() {
    TkxCustomGrid::CreateWnd();
    if (ComponentState().Contains(wcl::csDesigning) || fileName_ == "---") NewData(Untitled());
}

void TCustomKXHexEditor::DefineProperties(wcl::TFiler& filer) {
    TkxCustomGrid::DefineProperties(filer);
    // Older layouts hold the mask character as a text under its own name.
    filer.DefineProperty(
        "MaskChar",
        [this](const wcl::TValue& value) {
            auto* text = std::get_if<std::string>(&value);
            SetMaskChar(text ? SingleCp1252Char(*text, '.') : '.');
        },
        nullptr, false);
    filer.DefineProperty(
        "MaskChar_AsInteger",
        [this](const wcl::TValue& value) {
            auto* code = std::get_if<std::int64_t>(&value);
            SetMaskChar(code ? static_cast<char>(static_cast<std::uint8_t>(*code)) : '.');
        },
        [this] { return wcl::TValue{std::int64_t{static_cast<std::uint8_t>(maskChar_)}}; }, maskChar_ != '.');
}

// ---- layout

std::int32_t TCustomKXHexEditor::LayoutColCount() const {
    return unicodeChars_ ? 2 * bytesPerRow_ + bytesPerRow_ / 2 + 3 : 3 * bytesPerRow_ + 3;
}

void TCustomKXHexEditor::UpdateRowCount() {
    const std::int64_t size = GetDataSize();
    std::int64_t rows = 1;
    if (size > 0) {
        rows = (size + bytesPerRow_ - 1) / bytesPerRow_;
        // The row that holds the append position.
        if (size % bytesPerRow_ == 0 && InsertMode()) ++rows;
    }
    SetRowCount(rows + 2);
    SetColCount(LayoutColCount());
    SetFixedCols(2);
    SetFixedRows(2);
    AdjustMetrics();
}

void TCustomKXHexEditor::AdjustMetrics() {
    wcl::TFontMetrics& metrics = wcl::FontMetrics();
    const wcl::TFontData& font = Font()->Data();
    charWidth_ = metrics.CharWidth(font, U'w');
    const std::int32_t cw = charWidth_;
    CalcGutterWidth();
    SetColWidth(1, 6);

    // The hex field and the gap after it; the byte that ends a column group
    // or a block is followed by a space.
    const std::int32_t h = hexColumnCount_;
    const std::int64_t blockNibbles = 2 * std::int64_t{bytesPerBlock_};
    for (std::int32_t c = 2; c <= h + 2; ++c) {
        std::int32_t width;
        if (c == h + 1) {
            width = 2 * cw;
        } else {
            width = cw;
            if (c % nibblesPerColumn_ == 1) width += cw;
            if (bytesPerBlock_ > 1 && c % blockNibbles == 1) width += cw;
        }
        SetColWidth(c, width);
    }

    // The character field.
    const std::int32_t chars = unicodeChars_ ? bytesPerRow_ / 2 : bytesPerRow_;
    const bool blocks = bytesPerBlock_ > 1 && separateBlocksInCharField_;
    const std::int64_t charsPerBlock = unicodeChars_ ? bytesPerBlock_ / 2 : bytesPerBlock_;
    for (std::int32_t j = 0; j < chars; ++j) {
        std::int32_t width = cw + 1;
        if (!unicodeChars_ && rulerUnit_ > 1 && j % rulerUnit_ == rulerUnit_ - 1) width = (3 * cw) / 2 + 1;
        if (blocks && j % charsPerBlock == charsPerBlock - 1) width += cw;
        SetColWidth(j + h + 3, width);
    }
    SetColWidth(ColCount() - 1, 2 * cw + 1);

    charHeight_ = metrics.TextExtent(font, u"yY").cy + 2;
    SetDefaultRowHeight(charHeight_);
    UpdateCaretPos();
}

void TCustomKXHexEditor::SetColWidth(std::int32_t col, std::int32_t width) {
    if (col < 0) return;
    if (static_cast<std::size_t>(col) >= colWidths_.size())
        colWidths_.resize(static_cast<std::size_t>(col) + 1, DefaultColWidth());
    colWidths_[static_cast<std::size_t>(col)] = width;
}

std::int32_t TCustomKXHexEditor::GetColWidth(std::int32_t col) const {
    if (col >= 0 && static_cast<std::size_t>(col) < colWidths_.size()) return colWidths_[static_cast<std::size_t>(col)];
    return DefaultColWidth();
}

void TCustomKXHexEditor::SetRowHeight(std::int64_t, std::int32_t) {}

std::int32_t TCustomKXHexEditor::GetRowHeight(std::int64_t row) const {
    if (row == 0) return showRuler_ ? DefaultRowHeight() + 3 : 0;
    if (row == 1) return 0;
    return DefaultRowHeight();
}

std::int64_t TCustomKXHexEditor::PositionAtCell(std::int32_t col, std::int64_t row) {
    const std::int32_t h = hexColumnCount_;
    std::int64_t x;
    if (col > h + 2) {
        x = col - (h + 3);
        if (unicodeChars_) x *= 2;
    } else {
        x = (col - 2) / 2;
    }
    inCharField_ = col > h + 2;
    return std::max<std::int64_t>(0, x + (row - 2) * bytesPerRow_);
}

TCellCoord TCustomKXHexEditor::CellAtPosition(std::int64_t position, bool inCharField) const {
    if (position < 0) return {2, 2};
    const std::int32_t h = hexColumnCount_;
    const auto b = static_cast<std::int32_t>(position % bytesPerRow_);
    TCellCoord cell;
    cell.Y = position / bytesPerRow_ + 2;
    if (inCharField)
        cell.X = (unicodeChars_ ? b / 2 : b) + h + 3;
    else
        cell.X = 2 * b + 2;
    return cell;
}

std::int32_t TCustomKXHexEditor::OtherFieldColumn(std::int32_t col) const {
    const std::int32_t h = hexColumnCount_;
    if (col > h + 2) {
        const std::int32_t x = col - (h + 3);
        return unicodeChars_ ? 4 * x + 2 : 2 * x + 2;
    }
    return (unicodeChars_ ? (col - 2) / 4 : (col - 2) / 2) + h + 3;
}

std::int32_t TCustomKXHexEditor::FieldSwapColumn(std::int32_t col) {
    inCharField_ = col > hexColumnCount_ + 2;
    return OtherFieldColumn(col);
}

// ---- offsets

void TCustomKXHexEditor::ParseOffsetFormat(std::string_view text) {
    // Parsed aside and taken only whole: a refused text leaves the format in force as it was.
    offsetFormat_ = ParseOffsetFormatText(text, offsetFormat_, UnitSizes());
}

void TCustomKXHexEditor::FollowOffsetUnit(std::uint8_t flag, std::int32_t value) {
    if (offsetFormat_.Flags & flag) offsetFormat_.UnitSize = value;
}

void TCustomKXHexEditor::GetOffsetText(std::int64_t position, std::string& text) {
    text.clear();
    if (OnGetOffsetText && !inOffsetTextEvent_) {
        FlagScope inEvent(inOffsetTextEvent_);
        measuringOffsetText_ = false;
        OnGetOffsetText(this, position, text);
        return;
    }
    FormatOffsetText(offsetFormat_, static_cast<std::uint64_t>(position), hexLowerCase_, text);
}

void TCustomKXHexEditor::GetAnyOffsetText(std::int64_t position, std::string& text) {
    if (!offsetFormat_.FormatText.empty())
        GetOffsetText(position, text);
    else
        text = IntToRadix(static_cast<std::uint64_t>(position), 16);
}

void TCustomKXHexEditor::CalcGutterWidth() {
    const std::int64_t last = std::max<std::int64_t>(0, RowCount() - 3) * bytesPerRow_;
    std::string text;
    if (OnGetOffsetText && !inOffsetTextEvent_) {
        FlagScope inEvent(inOffsetTextEvent_);
        FlagScope measuring(measuringOffsetText_);
        OnGetOffsetText(this, last, text);
    } else {
        if (offsetFormat_.Flags & ofAutoDigits) {
            const auto unit = static_cast<std::uint64_t>(std::max(offsetFormat_.UnitSize, 1));
            offsetFormat_.MinDigits =
                static_cast<std::int32_t>(IntToRadix(static_cast<std::uint64_t>(last) / unit, offsetFormat_.Radix).size());
        }
        GetOffsetText(last, text);
    }
    gutterChars_ = static_cast<std::int32_t>(CharCount(text)) + 1;
    SetColWidth(0, gutterWidth_ == -1 ? gutterChars_ * charWidth_ + 21 : gutterWidth_);
}

// ---- selection, notifications and caret

void TCustomKXHexEditor::ResetSelection(bool repaint) {
    const bool had = selBeginPosition_ >= 0;
    selBeginPosition_ = selStart_ = selEndPosition_ = selAnchor_ = -1;
    extendSelection_ = false;
    if (repaint && had) Invalidate();
}

void TCustomKXHexEditor::SelectionChanged() {
    // Announced through the message queue, once for a burst of changes.
    if (!HandleAllocated()) return;
    if (selChangeCount_ == 0) wcl::PostMessage(Handle(), HXM_SELECTIONCHANGED, 0, 0);
    ++selChangeCount_;
}

void TCustomKXHexEditor::Changed() {
    OnChange(this);
    SelectionChanged();
}

void TCustomKXHexEditor::BookmarkChanged() { OnBookmarkChanged(this); }

void TCustomKXHexEditor::WndProc(wcl::TMessage& message) {
    if (HandleEditorMessage(message)) return;
    if (message.Msg == HXM_SELECTIONCHANGED) {
        struct Reset {
            std::int32_t& count;
            ~Reset() { count = 0; }
        } reset{selChangeCount_};
        if (selChangeCount_ != 0) OnSelectionChanged(this);
        return;
    }
    TkxCustomGrid::WndProc(message);
    if (message.Msg == wcl::CM_FONTCHANGED && HandleAllocated()) {
        AdjustMetrics();
        if (Focused()) CreateCaretBitmap();
    }
}

void TCustomKXHexEditor::CreateCaretBitmap() {
    wcl::DestroyCaret();
    const std::int32_t w = std::max(charWidth_, 0);
    const std::int32_t h = std::max(charHeight_ - 2, 0);
    caretBitmap_.SetSize(w, h);
    caretBitmap_.Fill(wcl::clBlack);
    TKXHCaretKind kind = caretKind_;
    if (kind == ckAuto) kind = readOnlyView_ ? ckBottom : insertMode_ ? ckLeft : ckFull;
    wcl::TRect white;
    switch (kind) {
        case ckLeft: white = {0, 0, std::min(2, w), h}; break;
        case ckBottom: white = {0, std::max(h - 2, 0), w, h}; break;
        default: white = {0, 0, w, h}; break;
    }
    for (std::int32_t y = white.Top; y < white.Bottom; ++y)
        for (std::int32_t x = white.Left; x < white.Right; ++x) caretBitmap_.SetPixel(x, y, wcl::clWhite);
    wcl::CreateCaret(Handle(), &caretBitmap_, 0, 0);
    wcl::ShowCaret(Handle());
}

void TCustomKXHexEditor::UpdateCaretPos() {
    // Only the focused control has a caret; the others need no layout for it.
    if (!Focused()) return;
    const wcl::TRect r = CellRect(Col(), Row());
    if (r.IsEmpty())
        SetCaretPosition(-50, -50, -1);
    else
        SetCaretPosition(r.Left, r.Top, Col());
}

void TCustomKXHexEditor::SetCaretPosition(std::int32_t x, std::int32_t y, std::int32_t col) {
    if (!Focused()) return;
    if (col != -1) {
        inCharField_ = col > 2 * bytesPerRow_ + 2;
        if (inCharField_ != activeFieldIsChar_) {
            activeFieldIsChar_ = inCharField_;
            Invalidate();
        }
    }
    wcl::SetCaretPos(x, y);
}

void TCustomKXHexEditor::RebuildCaret() {
    if (!Focused()) return;
    CreateCaretBitmap();
    UpdateCaretPos();
    Invalidate();
}

void TCustomKXHexEditor::InsertModeChanged(bool was) {
    const bool now = InsertMode();
    if (now == was) return;
    const std::int64_t size = GetDataSize();
    if (size == 0) return;
    const std::int64_t position = PositionAtCell(Col(), Row());
    const bool inChar = inCharField_;
    if (size % bytesPerRow_ == 0) SetRowCount(now ? RowCount() + 1 : RowCount() - 1);
    // The append position is gone with insert mode: the caret goes to the last byte.
    if (!now && position >= size) {
        ResetSelection(true);
        MoveTo(CellAtPosition(size - 1, inChar));
    }
    changeMarks_.clear();
    Invalidate();
    UpdateCaretPos();
}

void TCustomKXHexEditor::RepaintIfNotFocusedWithSelection() {
    if (!Focused() && selBeginPosition_ >= 0) Invalidate();
}

// ---- properties

void TCustomKXHexEditor::SetBytesPerRow(std::int32_t value) {
    if (!BytesPerRowValues().Holds(value) || (unicodeChars_ && value % 2 != 0))
        throw EKXHexEditor(kInvalidBytesPerLine);
    if (value == bytesPerRow_) return;
    FollowOffsetUnit(ofUnitRow, value);

    const std::int64_t selStart = selStart_, selBegin = selBeginPosition_, selEnd = selEndPosition_;
    std::int64_t position = PositionAtCell(Col(), Row());
    const bool inChar = inCharField_;
    const bool secondNibble = CellAtPosition(position, inChar).X != Col();

    bytesPerRow_ = value;
    hexColumnCount_ = 2 * value;
    lastHexCol_ = 2 * value + 1;
    BuildRulerStrings();
    UpdateRowCount();

    const std::int64_t size = GetDataSize();
    if (position >= size) position = size - 1;
    TCellCoord cell = CellAtPosition(position, inChar);
    if (secondNibble && position >= 0) ++cell.X;
    MoveTo(cell);

    auto clamp = [size](std::int64_t v) { return std::clamp<std::int64_t>(v, -1, size - 1); };
    selStart_ = clamp(selStart);
    selBeginPosition_ = clamp(selBegin);
    selEndPosition_ = clamp(selEnd);
}

void TCustomKXHexEditor::SetBytesPerColumn(std::int32_t value) {
    if (!BytesPerRowValues().Holds(value) || (unicodeChars_ && value % 2 != 0))
        throw EKXHexEditor(kInvalidBytesPerColumn);
    if (value == bytesPerColumn_) return;
    FollowOffsetUnit(ofUnitColumn, value);
    bytesPerColumn_ = value;
    nibblesPerColumn_ = 2 * value;
    AdjustMetrics();
    BuildRulerStrings();
    Invalidate();
}

void TCustomKXHexEditor::SetTranslation(TKXHTranslationKind value) {
    if (value == translation_) return;
    if (value != tkAsIs && unicodeChars_) throw EKXHexEditor(kNoTranslationInUnicode);
    translation_ = value;
    shownCharsValid_ = false;
    Invalidate();
}

void TCustomKXHexEditor::SetOffsetFormat(const std::string& value) {
    if (value == offsetFormat_.FormatText) return;
    ParseOffsetFormat(value);
    CalcGutterWidth();
    Invalidate();
}

void TCustomKXHexEditor::SetCaretKind(TKXHCaretKind value) {
    if (value == caretKind_) return;
    caretKind_ = value;
    RebuildCaret();
}

void TCustomKXHexEditor::SetColors(TKXHColors* value) {
    if (value) colors_->Assign(*value);
}

void TCustomKXHexEditor::SetFocusFrame(bool value) {
    if (value == focusFrame_) return;
    focusFrame_ = value;
    Invalidate();
}

void TCustomKXHexEditor::SetSwapNibbles(bool value) {
    swapNibbles_ = value ? 1 : 0;
    Invalidate();
}

void TCustomKXHexEditor::SetMaskChar(char value) {
    maskChar_ = value;
    shownCharsValid_ = false;
    Invalidate();
}

void TCustomKXHexEditor::SetNoSizeChange(bool value) {
    if (value == noSizeChange_) return;
    if (value) SetInsertMode(false);
    const bool was = InsertMode();
    noSizeChange_ = value;
    InsertModeChanged(was);
}

void TCustomKXHexEditor::SetAllowInsertMode(bool value) {
    if (!value && insertMode_) SetInsertMode(false);
    const bool was = InsertMode();
    allowInsertMode_ = value;
    InsertModeChanged(was);
}

void TCustomKXHexEditor::SetDrawGridLines(bool value) {
    drawGridLines_ = value;
    Invalidate();
}

void TCustomKXHexEditor::SetReadOnlyView(bool value) {
    const bool was = InsertMode();
    const bool changed = value != readOnlyView_;
    readOnlyView_ = value;
    if (changed && caretKind_ == ckAuto) RebuildCaret();
    InsertModeChanged(was);
}

void TCustomKXHexEditor::SetHideSelection(bool value) {
    hideSelection_ = value;
    RepaintIfNotFocusedWithSelection();
}

void TCustomKXHexEditor::SetGraySelectionIfNotFocused(bool value) {
    graySelectionIfNotFocused_ = value;
    if (!hideSelection_) RepaintIfNotFocusedWithSelection();
}

void TCustomKXHexEditor::SetGutterWidth(std::int32_t value) {
    // Below -1 (automatic) no width is meant; beyond the widest window the
    // gutter is never seen whole, and the painting's sums stay computable.
    if (!GutterWidthValues().Holds(value))
        throw EKXHexEditor(
            Format(kInvalidGutterWidth, {value, GutterWidthValues().MinValue(), GutterWidthValues().MaxValue()}));
    gutterWidth_ = value;
    CalcGutterWidth();
    Invalidate();
}

void TCustomKXHexEditor::SetInsertMode(bool value) {
    if (value == insertMode_ || !InsertModeAllowed()) return;
    const bool was = InsertMode();
    insertMode_ = value;
    if (caretKind_ == ckAuto) RebuildCaret();
    InsertModeChanged(was);
}

void TCustomKXHexEditor::SetHexLowerCase(bool value) {
    if (value == hexLowerCase_) return;
    hexLowerCase_ = value;
    std::copy_n(value ? "0123456789abcdef" : kDigits, 16, hexDigits_.begin());
    BuildRulerStrings();
    Invalidate();
}

void TCustomKXHexEditor::SetDrawGutter3D(bool value) {
    drawGutter3D_ = value;
    Repaint();
}

void TCustomKXHexEditor::SetShowRuler(bool value) {
    if (value == showRuler_ && !ComponentState().Contains(wcl::csLoading)) return;
    showRuler_ = value;
    AdjustMetrics();
}

void TCustomKXHexEditor::SetBytesPerUnit(std::int32_t value) {
    if (value == bytesPerUnit_) return;
    if (unicodeChars_ && value != 2) throw EKXHexEditor(kUnitInUnicode);
    if (!IsUnit(value)) throw EKXHexEditor(Format(kInvalidBytesPerUnit, {value}));
    bytesPerUnit_ = value;
    if (rulerBytesPerUnit_ == -1) rulerUnit_ = value;
    FollowOffsetUnit(ofUnitRuler, rulerUnit_);
    AdjustMetrics();
    BuildRulerStrings();
    if (selBeginPosition_ >= 0 && (selEndPosition_ - selBeginPosition_ + 1) % value != 0) ResetSelection(false);
    Invalidate();
}

void TCustomKXHexEditor::SetRulerBytesPerUnit(std::int32_t value) {
    if (value == rulerBytesPerUnit_) return;
    if (!RulerBytesPerUnitValues().Holds(value)) throw EKXHexEditor(Format(kInvalidRulerBytesPerUnit, {value}));
    rulerBytesPerUnit_ = value;
    rulerUnit_ = value == -1 ? bytesPerUnit_ : value;
    FollowOffsetUnit(ofUnitRuler, rulerUnit_);
    AdjustMetrics();
    BuildRulerStrings();
    Invalidate();
}

void TCustomKXHexEditor::SetShowPositionIfNotFocused(bool value) {
    showPositionIfNotFocused_ = value;
    Invalidate();
}

void TCustomKXHexEditor::SetUnicodeChars(bool value) {
    if (value == unicodeChars_) return;
    if (value) {
        if (bytesPerRow_ % 2 != 0) throw EKXHexEditor(kInvalidBytesPerLine);
        if (bytesPerColumn_ % 2 != 0) throw EKXHexEditor(kInvalidBytesPerColumn);
        if (GetDataSize() % 2 != 0) throw EKXHexEditor(kOddSizedFile);
        translation_ = tkAsIs;
        shownCharsValid_ = false;
    }
    // A character column stands for two bytes in unicode mode and for one
    // outside it: the caret keeps its byte, not its column, which would lie
    // past the data (or on another byte) after the switch.
    const std::int64_t position = PositionAtCell(Col(), Row());
    const bool inChar = inCharField_;
    unicodeChars_ = value;
    SetColCount(LayoutColCount());
    SetBytesPerUnit(value ? 2 : 1);
    UpdateRowCount();
    BuildRulerStrings();
    if (inChar) {
        const std::int64_t selStart = selStart_, selBegin = selBeginPosition_, selEnd = selEndPosition_;
        std::int64_t target = position;
        ClampToData(target);
        MoveTo(CellAtPosition(std::max<std::int64_t>(target, 0), true));
        SetSelectionFields(selStart, selBegin, selEnd);
    }
    Invalidate();
}

void TCustomKXHexEditor::SetUnicodeBigEndian(bool value) {
    unicodeBigEndian_ = value;
    if (unicodeChars_) Invalidate();
}

void TCustomKXHexEditor::SetBytesPerBlock(std::int32_t value) {
    if (value == bytesPerBlock_) return;
    bytesPerBlock_ = value;
    AdjustMetrics();
}

void TCustomKXHexEditor::SetSeparateBlocksInCharField(bool value) {
    if (value == separateBlocksInCharField_) return;
    separateBlocksInCharField_ = value;
    if (bytesPerBlock_ > 1) AdjustMetrics();
}

void TCustomKXHexEditor::SetRulerNumberBase(std::uint8_t value) {
    if (value == rulerNumberBase_) return;
    rulerNumberBase_ = value < 2 || value > 16 ? 16 : value;
    BuildRulerStrings();
    if (showRuler_) Invalidate();
}


// ---- type information

const wcl::TClassInfo& TCustomKXHexEditor::StaticClassInfo() {
    static const wcl::TClassInfo info(
        wcl::TClassDef<TCustomKXHexEditor>("TCustomKXHexEditor", TkxCustomGrid::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TCustomKXHexEditor)

const wcl::TClassInfo& TKXHexEditor::StaticClassInfo() {
    using C = TCustomKXHexEditor;
    static const wcl::TClassInfo info(
        wcl::TClassDef<TKXHexEditor>("TKXHexEditor", TCustomKXHexEditor::StaticClassInfo())
            .Property("BytesPerRow", &C::BytesPerRow, &C::SetBytesPerRow)
            .Takes(BytesPerRowValues())
            .Property("BytesPerColumn", &C::BytesPerColumn, &C::SetBytesPerColumn)
            .Takes(BytesPerRowValues())
            .Property("Translation", &C::Translation, &C::SetTranslation)
            .Property("OffsetFormat", &C::OffsetFormat, &C::SetOffsetFormat)
            .Property("CaretKind", &C::CaretKind, &C::SetCaretKind)
            .Property("Colors", &C::Colors, &C::SetColors)
            .Property("FocusFrame", &C::FocusFrame, &C::SetFocusFrame)
            .Property("SwapNibbles", &C::SwapNibbles, &C::SetSwapNibbles)
            .Property("MaskChar", &C::MaskChar, &C::SetMaskChar)
            .Property("NoSizeChange", &C::NoSizeChange, &C::SetNoSizeChange)
            .Property("AllowInsertMode", &C::AllowInsertMode, &C::SetAllowInsertMode)
            .Property("DrawGridLines", &C::DrawGridLines, &C::SetDrawGridLines)
            .Property("WantTabs", &C::WantTabs, &C::SetWantTabs)
            .Property("ReadOnlyView", &C::ReadOnlyView, &C::SetReadOnlyView)
            .Property("HideSelection", &C::HideSelection, &C::SetHideSelection)
            .Property("GraySelectionIfNotFocused", &C::GraySelectionIfNotFocused, &C::SetGraySelectionIfNotFocused)
            .Property("GutterWidth", &C::GutterWidth, &C::SetGutterWidth)
            .Takes(GutterWidthValues())
            // An empty picture brings the built-in icons back.
            .Property("BookmarkBitmap", &C::BookmarkBitmap,
                      [](C& editor, const wcl::TBitmap& value) {
                          editor.SetBookmarkBitmap(value.Empty() ? nullptr : &value);
                      })
            .Property("MaxUndo", &C::MaxUndo, &C::SetMaxUndo)
            .Property("InsertMode", &C::InsertMode, &C::SetInsertMode)
            .Property("HexLowerCase", &C::HexLowerCase, &C::SetHexLowerCase)
            .Event("OnProgress", &C::OnProgress)
            .Event("OnInvalidKey", &C::OnInvalidKey)
            .Event("OnTopLeftChanged", &C::OnTopLeftChanged)
            .Event("OnChange", &C::OnChange)
            .Property("DrawGutter3D", &C::DrawGutter3D, &C::SetDrawGutter3D)
            .Property("ShowRuler", &C::ShowRuler, &C::SetShowRuler)
            .Property("BytesPerUnit", &C::BytesPerUnit, &C::SetBytesPerUnit)
            .Takes(BytesPerUnitValues())
            .Property("RulerBytesPerUnit", &C::RulerBytesPerUnit, &C::SetRulerBytesPerUnit)
            .Takes(RulerBytesPerUnitValues())
            .Property("ShowPositionIfNotFocused", &C::ShowPositionIfNotFocused, &C::SetShowPositionIfNotFocused)
            .Event("OnSelectionChanged", &C::OnSelectionChanged)
            .Property("UnicodeChars", &C::UnicodeChars, &C::SetUnicodeChars)
            .Property("UnicodeBigEndian", &C::UnicodeBigEndian, &C::SetUnicodeBigEndian)
            .Event("OnGetColor", &C::OnGetColor)
            .Event("OnBookmarkChanged", &C::OnBookmarkChanged)
            .Event("OnGetOffsetText", &C::OnGetOffsetText)
            .Property("BytesPerBlock", &C::BytesPerBlock, &C::SetBytesPerBlock)
            .Property("SeparateBlocksInCharField", &C::SeparateBlocksInCharField, &C::SetSeparateBlocksInCharField)
            .Property("FindProgress", &C::FindProgress, &C::SetFindProgress)
            .Property("RulerNumberBase", &C::RulerNumberBase, &C::SetRulerNumberBase)
            .Publish({"Align", "Anchors", "BiDiMode", "BorderStyle", "Constraints", "Ctl3D", "DragCursor", "DragKind",
                      "DragMode", "Enabled", "Font", "ImeMode", "ImeName", "OnClick", "OnDblClick", "OnDragDrop",
                      "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
                      "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown",
                      "OnMouseWheelUp", "OnStartDock", "OnStartDrag", "ParentBiDiMode", "ParentCtl3D", "ParentFont",
                      "ParentShowHint", "PopupMenu", "ScrollBars", "ShowHint", "TabOrder", "TabStop", "Visible"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TKXHexEditor)

void RegisterHexEditorClasses() {
    static const bool registered = [] {
        wcl::RegisterClass(TKXHColors::StaticClassInfo());
        wcl::RegisterClass(TKXHexEditor::StaticClassInfo());
        return true;
    }();
    (void)registered;
}

}  // namespace kxcontrol

namespace wcl {

template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHCaretKind>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TKXHCaretKind", {"ckFull", "ckLeft", "ckBottom", "ckAuto"});
    return t;
}

template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHTranslationKind>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TKXHTranslationKind", {"tkAsIs", "tkDos8", "tkASCII", "tkMac", "tkBCD", "tkCustom"});
    return t;
}

template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHProgressKind>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TKXHProgressKind", {"pkLoad", "pkSave", "pkFind"});
    return t;
}

template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHProgressEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TKXHProgressEvent");
    return t;
}

template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHGetOffsetTextEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TKXHGetOffsetTextEvent");
    return t;
}

template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHGetColorEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TKXHGetColorEvent");
    return t;
}

}  // namespace wcl
