#include "Crc32Paths.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CHECKSUMS_CRC32_FOLD 1
#endif

// Folding treats the message as one long polynomial M over GF(2); the CRC is
// M * x^32 mod P. Sixteen message bytes loaded into an SSE register hold 128
// coefficients, the first byte's lowest bit being the highest power (the
// reflected order of this CRC). A block that lies D bits before a later one
// can be replaced by a 96-bit value that is congruent modulo P once moved
// forward D bits: two carry-less products of its halves with x^(D+32) mod P
// and x^(D-32) mod P. XORed into the later block, it leaves the CRC unchanged,
// so four independent lanes fold the whole input 64 bytes a step, then fold
// into one lane, and the last 128 bits are reduced to the 32-bit CRC. The
// "+32" and "-32" come from the product of two reflected operands landing
// one bit low, which the constants absorb by being shifted left once.

namespace checksums {

namespace {

// P in normal bit order: x^32 + x^26 + ... + 1 (0xEDB88320 reflected, plus x^32).
constexpr std::uint64_t kPolynomial = 0x104C11DB7;

constexpr std::uint64_t Reflect(std::uint64_t value, int width) {
    std::uint64_t reflected = 0;
    for (int bit = 0; bit < width; ++bit)
        if ((value >> bit) & 1u) reflected |= std::uint64_t{1} << (width - 1 - bit);
    return reflected;
}

// x^exponent mod P.
constexpr std::uint64_t PowerModP(unsigned exponent) {
    std::uint64_t remainder = 1;
    for (unsigned i = 0; i < exponent; ++i) {
        remainder <<= 1;
        if (remainder >> 32) remainder ^= kPolynomial;
    }
    return remainder;
}

// x^exponent mod P as a multiplier for a reflected 64-bit half.
constexpr std::uint64_t FoldKey(unsigned exponent) { return Reflect(PowerModP(exponent), 32) << 1; }

// floor(x^64 / P), the quotient that Barrett reduction multiplies with.
constexpr std::uint64_t BarrettQuotient() {
    // The first step of the long division is taken by hand so that the
    // remainder fits 64 bits.
    std::uint64_t quotient = std::uint64_t{1} << 32;
    std::uint64_t remainder = (kPolynomial & 0xFFFFFFFFu) << 32;
    for (int bit = 63; bit >= 32; --bit)
        if ((remainder >> bit) & 1u) {
            quotient |= std::uint64_t{1} << (bit - 32);
            remainder ^= kPolynomial << (bit - 32);
        }
    return quotient;
}

constexpr std::uint64_t kFold512High = FoldKey(4 * 128 + 32);
constexpr std::uint64_t kFold512Low = FoldKey(4 * 128 - 32);
constexpr std::uint64_t kFold128High = FoldKey(128 + 32);
constexpr std::uint64_t kFold128Low = FoldKey(128 - 32);
constexpr std::uint64_t kReduce96 = FoldKey(96);
constexpr std::uint64_t kReduce64 = FoldKey(64);
constexpr std::uint64_t kBarrettQuotient = Reflect(BarrettQuotient(), 33);
constexpr std::uint64_t kBarrettPolynomial = Reflect(kPolynomial, 33);

#ifdef CHECKSUMS_CRC32_FOLD

#define CHECKSUMS_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

CHECKSUMS_FOLD_TARGET inline __m128i Load(const std::uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Moves lane forward over the distance that keys were made for and adds it into next.
CHECKSUMS_FOLD_TARGET inline __m128i Fold(__m128i lane, __m128i next, __m128i keys) {
    const __m128i high = _mm_clmulepi64_si128(lane, keys, 0x00);
    const __m128i low = _mm_clmulepi64_si128(lane, keys, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The CRC of the 128 message bits in lane: lane * x^32 mod P, reflected.
CHECKSUMS_FOLD_TARGET std::uint32_t Reduce(__m128i lane) {
    const __m128i low32 = _mm_setr_epi32(-1, 0, 0, 0);
    const __m128i reduceKeys =
        _mm_set_epi64x(static_cast<long long>(kReduce64), static_cast<long long>(kReduce96));
    const __m128i barrett =
        _mm_set_epi64x(static_cast<long long>(kBarrettPolynomial), static_cast<long long>(kBarrettQuotient));
    // 128 bits times x^32 to 96 bits: the first 64 coefficients times x^96 mod P.
    __m128i value = _mm_xor_si128(_mm_clmulepi64_si128(lane, reduceKeys, 0x00), _mm_srli_si128(lane, 8));
    // 96 to 64 bits: the first 32 coefficients times x^64 mod P.
    value = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(value, low32), reduceKeys, 0x10),
                          _mm_srli_si128(value, 4));
    // Barrett: the quotient by P from the first 32 coefficients, then subtract quotient * P.
    const __m128i quotient =
        _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(value, low32), barrett, 0x00), low32);
    value = _mm_xor_si128(_mm_clmulepi64_si128(quotient, barrett, 0x10), value);
    return static_cast<std::uint32_t>(_mm_extract_epi32(value, 1));
}

#endif

}  // namespace

#ifdef CHECKSUMS_CRC32_FOLD

bool Crc32FoldAvailable() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

CHECKSUMS_FOLD_TARGET std::uint32_t Crc32Fold(std::uint32_t crc,
                                               std::span<const std::uint8_t> bytes) noexcept {
    if (bytes.size() < kCrc32FoldMinimum) return Crc32Table(crc, bytes);
    const std::uint8_t* next = bytes.data();
    std::size_t left = bytes.size();

    // The register joins the message as XOR into its first 32 bits.
    __m128i lane0 = _mm_xor_si128(Load(next), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i lane1 = Load(next + 16);
    __m128i lane2 = Load(next + 32);
    __m128i lane3 = Load(next + 48);
    next += 64;
    left -= 64;

    const __m128i keys512 =
        _mm_set_epi64x(static_cast<long long>(kFold512Low), static_cast<long long>(kFold512High));
    for (; left >= 64; left -= 64, next += 64) {
        lane0 = Fold(lane0, Load(next), keys512);
        lane1 = Fold(lane1, Load(next + 16), keys512);
        lane2 = Fold(lane2, Load(next + 32), keys512);
        lane3 = Fold(lane3, Load(next + 48), keys512);
    }

    const __m128i keys128 =
        _mm_set_epi64x(static_cast<long long>(kFold128Low), static_cast<long long>(kFold128High));
    __m128i lane = Fold(lane0, lane1, keys128);
    lane = Fold(lane, lane2, keys128);
    lane = Fold(lane, lane3, keys128);
    for (; left >= 16; left -= 16, next += 16) lane = Fold(lane, Load(next), keys128);

    return Crc32Table(Reduce(lane), {next, left});
}

#else

bool Crc32FoldAvailable() noexcept { return false; }

std::uint32_t Crc32Fold(std::uint32_t crc, std::span<const std::uint8_t> bytes) noexcept {
    return Crc32Table(crc, bytes);
}

#endif

}  // namespace checksums
