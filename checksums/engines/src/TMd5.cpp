#include <checksums/TMd5.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

namespace checksums {

namespace {

static_assert(std::endian::native == std::endian::little, "message words and the digest are little-endian");

constexpr std::array<std::uint32_t, 4> kInitialState = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// T[i] = floor(2^32 * abs(sin(i + 1))), the constants of RFC 1321.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The message word that step i (0 to 63) adds.
constexpr std::size_t MessageIndex(std::size_t step) {
    switch (step / 16) {
        case 0: return step;
        case 1: return (1 + 5 * step) % 16;
        case 2: return (5 + 3 * step) % 16;
        default: return (7 * step) % 16;
    }
}

inline std::uint32_t MessageWord(const std::uint8_t* block, std::size_t index) {
    std::uint32_t word;
    std::memcpy(&word, block + 4 * index, sizeof word);
    return word;
}

// One of the 64 steps. The four chaining values take turns: step i updates
// state[(64 - i) % 4] from the three after it. The sums are ordered so that
// only the newest value (b) stands on the critical path: the message word,
// the constant and the oldest value are added while b is still being made.
template <std::size_t I>
[[gnu::always_inline]] inline void Step(std::uint32_t (&v)[4], const std::uint8_t* block) {
    constexpr std::size_t a = (64 - I) % 4, b = (a + 1) % 4, c = (a + 2) % 4, d = (a + 3) % 4;
    std::uint32_t sum = v[a] + MessageWord(block, MessageIndex(I)) + kSine[I];
    if constexpr (I < 16) {
        sum += v[d] ^ (v[b] & (v[c] ^ v[d]));  // F(b, c, d) = (b and c) or (not b and d)
    } else if constexpr (I < 32) {
        // G(b, c, d) = (b and d) or (c and not d); the two halves share no bits, so adding them is OR.
        sum += v[c] & ~v[d];
        sum += v[b] & v[d];
    } else if constexpr (I < 48) {
        sum += v[b] ^ (v[c] ^ v[d]);  // H
    } else {
        sum += v[c] ^ (v[b] | ~v[d]);  // I
    }
    v[a] = v[b] + std::rotl(sum, kShift[I / 16][I % 4]);
}

template <std::size_t... I>
[[gnu::always_inline]] inline void Steps(std::uint32_t (&v)[4], const std::uint8_t* block,
                                         std::index_sequence<I...>) {
    (Step<I>(v, block), ...);
}

// Runs the compression function over count whole blocks where they lie,
// keeping the state in registers between them.
void ProcessBlocks(std::array<std::uint32_t, 4>& state, const std::uint8_t* blocks,
                   std::size_t count) noexcept {
    std::uint32_t v[4] = {state[0], state[1], state[2], state[3]};
    for (; count > 0; --count, blocks += 64) {
        const std::uint32_t start[4] = {v[0], v[1], v[2], v[3]};
        Steps(v, blocks, std::make_index_sequence<64>{});
        for (int i = 0; i < 4; ++i) v[i] += start[i];
    }
    state = {v[0], v[1], v[2], v[3]};
}

}  // namespace

void TMd5::Reset() noexcept {
    blockCount_ = 0;
    byteCount_ = 0;
    block_.fill(0);
    state_ = kInitialState;
}

void TMd5::ProcessBlock() noexcept {
    ProcessBlocks(state_, block_.data(), 1);
    ++blockCount_;
    byteCount_ = 0;
}

void TMd5::AddBuffer(std::span<const std::uint8_t> bytes) noexcept {
    // An empty span may carry a null pointer, which memcpy must not see.
    if (bytes.empty()) return;
    if (byteCount_ > 0) {
        const std::size_t taken = std::min<std::size_t>(bytes.size(), block_.size() - byteCount_);
        std::memcpy(block_.data() + byteCount_, bytes.data(), taken);
        byteCount_ += static_cast<std::uint32_t>(taken);
        bytes = bytes.subspan(taken);
        if (byteCount_ < block_.size()) return;
        ProcessBlock();
    }
    // Whole blocks are compressed where they lie, without a copy.
    const std::size_t wholeBlocks = bytes.size() / block_.size();
    if (wholeBlocks > 0) {
        ProcessBlocks(state_, bytes.data(), wholeBlocks);
        blockCount_ += wholeBlocks;
        bytes = bytes.subspan(wholeBlocks * block_.size());
    }
    if (!bytes.empty()) std::memcpy(block_.data(), bytes.data(), bytes.size());
    byteCount_ = static_cast<std::uint32_t>(bytes.size());
}

TMd5::Digest TMd5::Finish() noexcept {
    const std::uint64_t bits = blockCount_ * 512 + std::uint64_t{byteCount_} * 8;
    // 0x80, zeros up to 8 bytes before a block's end (in a further block when
    // fewer than 8 bytes are left), then the message length in bits.
    block_[byteCount_] = 0x80;
    std::memset(block_.data() + byteCount_ + 1, 0, block_.size() - byteCount_ - 1);
    if (byteCount_ >= 56) {
        ProcessBlock();
        block_.fill(0);
    }
    std::memcpy(block_.data() + 56, &bits, sizeof bits);
    ProcessBlock();

    Digest digest;
    std::memcpy(digest.data(), state_.data(), digest.size());
    Reset();
    return digest;
}

std::string TMd5::DigestHex() {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(32);
    for (std::uint8_t byte : Finish()) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace checksums
