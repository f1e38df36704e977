#include "StatsData.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace mainaddon {

namespace {

constexpr Extended kInt64Min = -9223372036854775808.0L;
constexpr Extended kInt64Max = 9223372036854775807.0L;

template <class T>
T Load(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);  // the platform is little-endian, as the data
    return value;
}

// Whole percents of a pass: base + i x 50 / n rounded, in integers wide enough
// for any count, and the first index at which that value moves on.
struct PassProgress {
    std::int64_t n;
    std::int32_t Percent(std::int64_t i) const {
        using U = unsigned __int128;
        return static_cast<std::int32_t>((U(i) * 100 + U(n)) / (U(n) * 2));
    }
    std::int64_t NextChange(std::int32_t percent) const {
        using U = unsigned __int128;
        U need = U(n) * (2 * U(percent) + 1);  // 100 x i >= n x (2p + 1)
        U next = (need + 99) / 100;
        return next > U(n) ? n : static_cast<std::int64_t>(next);
    }
};

class ProgressReporter {
public:
    explicit ProgressReporter(const TProgressFunc& report) : report_(report) {}
    // False when the user asked to cancel.
    bool Report(std::int32_t percent) {
        if (percent == last_) return true;
        last_ = percent;
        return !report_ || report_(percent);
    }

private:
    const TProgressFunc& report_;
    std::int32_t last_ = 255;
};

enum class PassEnd { Completed, Stopped, Cancelled };

// Runs the pass over the elements in stretches of one whole percent:
// stretch(from, to) answers false to end the pass early.
template <class Stretch>
PassEnd RunPass(std::int64_t n, std::int32_t base, ProgressReporter& reporter, Stretch&& stretch) {
    PassProgress progress{n};
    std::int64_t i = 0;
    while (i < n) {
        std::int32_t percent = progress.Percent(i);
        if (!reporter.Report(base + percent)) return PassEnd::Cancelled;
        std::int64_t next = progress.NextChange(percent);
        if (!stretch(i, next)) return PassEnd::Stopped;
        i = next;
    }
    return PassEnd::Completed;
}

// The natural logarithm of the integers below count, made once: the types
// of one and two bytes read them from here, with the values the function gives.
const std::vector<Extended>& LogTable(std::size_t count) {
    auto make = [](std::size_t n) {
        std::vector<Extended> table(n);
        for (std::size_t i = 0; i < n; ++i) table[i] = std::log(static_cast<Extended>(i));
        return table;
    };
    static const std::vector<Extended> bytes = make(256);
    if (count <= bytes.size()) return bytes;
    static const std::vector<Extended> words = make(65536);
    return words;
}

// The natural logarithm for v > 0: from the table for the types with few values.
struct TableLogarithm {
    const Extended* table;
    Extended operator()(Extended v) const { return table[static_cast<std::size_t>(v)]; }
};
struct Logarithm {
    Extended operator()(Extended v) const { return std::log(v); }
};

// The elements of one type, read where they lie.
template <std::int32_t Type>
struct Elements {
    const std::uint8_t* data;
    static constexpr std::int32_t kSize = Type == dtByte || Type == dtShortInt ? 1
                                          : Type == dtWord || Type == dtSmallInt ? 2
                                          : Type == dtExtended ? 10
                                          : Type == dtInt64 || Type == dtDouble || Type == dtComp ? 8 : 4;
    Extended operator[](std::int64_t i) const { return ElementValue(data + i * kSize, Type); }
};

struct Sums {
    TStatValue arith, geo, dev;
};

// Both passes for one type. A step whose result is not finite failed as the
// arithmetic would trap (an overflow, a division by zero, an operation on a
// value that is not a number). A sum that is not finite stays so whatever is
// added, so the sums are checked once a stretch.
template <std::int32_t Type, class Ln>
Sums ComputePasses(const std::uint8_t* data, std::int64_t n, Ln ln, ProgressReporter& reporter) {
    const Elements<Type> element{data};
    Extended arithSum = 0, geoSum = 0;
    bool arithValid = true, geoValid = true;
    PassEnd first = RunPass(n, 0, reporter, [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            Extended v = element[i];
            if (geoValid) {
                if (v > 0)
                    geoSum += ln(v);
                else
                    geoValid = false;  // no logarithm, and "not a number" compares false too
            }
            arithSum += v;
        }
        geoValid = geoValid && std::isfinite(geoSum);
        arithValid = arithValid && std::isfinite(arithSum);
        return arithValid || geoValid;
    });
    if (first == PassEnd::Cancelled) throw ECancelled();

    Sums sums;
    const Extended count = static_cast<Extended>(n);
    if (geoValid) {
        sums.geo.Value = std::exp(geoSum / count);
        sums.geo.Valid = std::isfinite(sums.geo.Value);
    }
    if (arithValid) {
        sums.arith.Value = arithSum / count;
        sums.arith.Valid = std::isfinite(sums.arith.Value);
    }
    if (n == 0) {
        // No second pass runs and the sum of squares stays 0: sqrt(0 / (0 - 1))
        // is zero, shown as "0" rather than the negative zero it computes to.
        sums.dev = {0, true};
    } else if (sums.arith.Valid && n >= 2) {
        const Extended mean = sums.arith.Value;
        Extended squares = 0;
        PassEnd second = RunPass(n, 50, reporter, [&](std::int64_t from, std::int64_t to) {
            for (std::int64_t i = from; i < to; ++i) {
                Extended d = element[i] - mean;
                squares += d * d;
            }
            return static_cast<bool>(std::isfinite(squares));
        });
        if (second == PassEnd::Completed) {
            sums.dev.Value = std::sqrt(squares / (count - 1));
            sums.dev.Valid = std::isfinite(sums.dev.Value);
        }
    }
    return sums;
}

}  // namespace

const std::array<TDataType, DataTypeCount>& DataTypes() {
    static const std::array<TDataType, DataTypeCount> types{{
        {"Byte (8 Bit, unsigned)", 1, 0.0L, 255.0L},
        {"Byte (8 Bit, signed)", 1, -128.0L, 127.0L},
        {"Word (16 Bit, unsigned)", 2, 0.0L, 65535.0L},
        {"Integer (16 Bit, signed)", 2, -32768.0L, 32767.0L},
        {"DWord (32 Bit, unsigned)", 4, 0.0L, 4294967295.0L},
        {"Long (32 Bit, signed)", 4, -2147483648.0L, 2147483647.0L},
        {"Single (IEEE, 32 Bit, float)", 4, -3.4E38L, 3.4E38L},
        {"Int64 (64 Bit, signed)", 8, kInt64Min, kInt64Max},
        {"Double (IEEE, 64 Bit, float)", 8, -1.7E308L, 1.7E308L},
        // Comp keeps -2^63 for its "not a number", so its range is one short of Int64's.
        {"Comp (IEEE, 64 Bit, comp)", 8, -kInt64Max, kInt64Max},
        {"Extended (IEEE, 80 Bit, float)", 10, -4.0E4931L, 4.0E4931L},
    }};
    return types;
}

Extended ElementValue(const std::uint8_t* p, std::int32_t type) {
    switch (type) {
        case dtByte: return p[0];
        case dtShortInt: return static_cast<std::int8_t>(p[0]);
        case dtWord: return Load<std::uint16_t>(p);
        case dtSmallInt: return Load<std::int16_t>(p);
        case dtDWord: return Load<std::uint32_t>(p);
        case dtLongInt: return Load<std::int32_t>(p);
        case dtSingle: return Load<float>(p);
        case dtInt64:
        case dtComp: return static_cast<Extended>(Load<std::int64_t>(p));
        case dtDouble: return Load<double>(p);
        case dtExtended: {
            Extended value = 0;
            std::memcpy(&value, p, 10);  // the x87 format: 64-bit mantissa, then sign and exponent
            return value;
        }
        default: return 0;
    }
}

// ---- byte usage -------------------------------------------------------------

TByteCounts CountBytes(std::span<const std::uint8_t> data) {
    // Four tables take turns, so that a run of one byte value does not wait on
    // the counter it has just incremented. 32-bit counters stay in the first
    // level cache; a chunk of 2^31 bytes cannot overflow one.
    TByteCounts total{};
    constexpr std::size_t kChunk = std::size_t{1} << 31;
    for (std::size_t start = 0; start < data.size(); start += kChunk) {
        std::span<const std::uint8_t> chunk = data.subspan(start, std::min(kChunk, data.size() - start));
        std::uint32_t tables[4][256] = {};
        const std::uint8_t* p = chunk.data();
        std::size_t n = chunk.size();
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            ++tables[0][w & 0xFF];
            ++tables[1][(w >> 8) & 0xFF];
            ++tables[2][(w >> 16) & 0xFF];
            ++tables[3][(w >> 24) & 0xFF];
            ++tables[0][(w >> 32) & 0xFF];
            ++tables[1][(w >> 40) & 0xFF];
            ++tables[2][(w >> 48) & 0xFF];
            ++tables[3][w >> 56];
        }
        for (; i < n; ++i) ++tables[0][p[i]];
        for (std::size_t v = 0; v < 256; ++v)
            total[v] += std::uint64_t{tables[0][v]} + tables[1][v] + tables[2][v] + tables[3][v];
    }
    return total;
}

double ByteUsagePercent(std::uint64_t count, std::uint64_t total) {
    Extended thousandths = std::nearbyint(static_cast<Extended>(count) / static_cast<Extended>(total) * 100000.0L);
    return static_cast<double>(thousandths / 1000.0L);
}

std::string ByteUsagePercentText(std::uint64_t count, std::uint64_t total) {
    return StatValueText({static_cast<Extended>(ByteUsagePercent(count, total)), true}) + "%";
}

std::string ByteValueCaption(std::uint8_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X (%u)", value, unsigned{value});
    return text;
}

int CompareByteRows(const TByteRow& a, const TByteRow& b, int sortTag) {
    int column = sortTag < 0 ? -sortTag : sortTag;
    int result;
    if (column == 2 || column == 3)
        result = a.Count < b.Count ? -1 : a.Count > b.Count ? 1 : 0;
    else
        result = a.Value < b.Value ? -1 : a.Value > b.Value ? 1 : 0;
    return sortTag < 0 ? -result : result;
}

int NextSortTag(int sortTag, int column) {
    int magnitude = sortTag < 0 ? -sortTag : sortTag;
    return magnitude == column + 1 ? -sortTag : -(column + 1);
}

// ---- means and deviation ----------------------------------------------------

ECancelled::ECancelled() : wcl::Exception("Operation Cancelled") {}
ECancelled::~ECancelled() = default;

void ComputeStatistics(std::span<const std::uint8_t> data, std::int32_t type, const TProgressFunc& progress,
                       TStatResults& results) {
    // Nothing of an earlier type may show while this one is computed, nor a
    // partial sum when it ends early: the sums stay here until they are final.
    results = {};
    const std::int32_t size = DataTypes()[static_cast<std::size_t>(type)].Size;
    const std::int64_t n = static_cast<std::int64_t>(data.size()) / size;
    ProgressReporter reporter(progress);
    const std::uint8_t* p = data.data();
    const TableLogarithm bytes{LogTable(256).data()};
    const TableLogarithm words{LogTable(65536).data()};
    Sums sums;
    switch (type) {
        case dtByte: sums = ComputePasses<dtByte>(p, n, bytes, reporter); break;
        case dtShortInt: sums = ComputePasses<dtShortInt>(p, n, bytes, reporter); break;
        case dtWord: sums = ComputePasses<dtWord>(p, n, words, reporter); break;
        case dtSmallInt: sums = ComputePasses<dtSmallInt>(p, n, words, reporter); break;
        case dtDWord: sums = ComputePasses<dtDWord>(p, n, Logarithm{}, reporter); break;
        case dtLongInt: sums = ComputePasses<dtLongInt>(p, n, Logarithm{}, reporter); break;
        case dtSingle: sums = ComputePasses<dtSingle>(p, n, Logarithm{}, reporter); break;
        case dtInt64: sums = ComputePasses<dtInt64>(p, n, Logarithm{}, reporter); break;
        case dtDouble: sums = ComputePasses<dtDouble>(p, n, Logarithm{}, reporter); break;
        case dtComp: sums = ComputePasses<dtComp>(p, n, Logarithm{}, reporter); break;
        default: sums = ComputePasses<dtExtended>(p, n, Logarithm{}, reporter); break;
    }
    results.ArithMean = sums.arith;
    results.GeoMean = sums.geo;
    results.StdDev = sums.dev;
}

std::string StatValueText(const TStatValue& value) {
    if (!value.Valid || !std::isfinite(value.Value)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.15Lg", value.Value);
    // The class library's general format: "1E20", "1.5E-7" (no "+", no leading zeros).
    std::string s = text;
    std::size_t e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
    std::size_t digits = exponent.find_first_not_of('0');
    exponent = digits == std::string::npos ? "0" : exponent.substr(digits);
    return mantissa + "E" + (negative ? "-" : "") + exponent;
}

void ElementRange(std::span<const std::uint8_t> data, std::int32_t type, Extended& low, Extended& high) {
    const TDataType& info = DataTypes()[static_cast<std::size_t>(type)];
    low = info.Max;
    high = info.Min;
    const std::int64_t n = static_cast<std::int64_t>(data.size()) / info.Size;
    for (std::int64_t i = 0; i < n; ++i) {
        Extended v = ElementValue(data.data() + i * info.Size, type);
        if (v < low) low = v;
        if (v > high) high = v;
    }
}

}  // namespace mainaddon
