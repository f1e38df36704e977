#pragma once

// What the statistics dialog computes, apart from the dialog: the eleven data
// types and how their elements are read, the byte usage table, and the means
// and deviation with their validity.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include <wcl/Exception.h>

namespace mainaddon {

// All computations run in the x87 80-bit extended precision, as the data
// type "Extended" is stored.
using Extended = long double;
static_assert(sizeof(Extended) >= 10 && std::numeric_limits<Extended>::digits == 64,
              "the statistics need the x87 80-bit extended type");

struct TDataType {
    std::string_view Text;  // the item of the data type list
    std::int32_t Size;      // element size in bytes
    Extended Min;           // the type's range, which the chart shows unscaled
    Extended Max;
};

constexpr std::int32_t DataTypeCount = 11;
enum TDataTypeIndex : std::int32_t {
    dtByte, dtShortInt, dtWord, dtSmallInt, dtDWord, dtLongInt, dtSingle, dtInt64, dtDouble, dtComp, dtExtended
};
const std::array<TDataType, DataTypeCount>& DataTypes();

// The element at p (little-endian, DataTypes()[type].Size bytes) as an extended value.
Extended ElementValue(const std::uint8_t* p, std::int32_t type);

// The number of elements of type in count bytes, rounded toward zero.
inline std::int64_t ElementCount(std::int64_t count, std::int32_t type) {
    return count / DataTypes()[static_cast<std::size_t>(type)].Size;
}

// ---- byte usage -------------------------------------------------------------

using TByteCounts = std::array<std::uint64_t, 256>;
// How often each byte value occurs in data.
TByteCounts CountBytes(std::span<const std::uint8_t> data);
// The percentage of count in total with at most three decimals, rounded half to even.
double ByteUsagePercent(std::uint64_t count, std::uint64_t total);
// As the table shows it: up to 15 significant digits and "%" ("0.391%", "100%").
std::string ByteUsagePercentText(std::uint64_t count, std::uint64_t total);
// "0x41 (65)".
std::string ByteValueCaption(std::uint8_t value);

// One row of the byte usage table as the sort compares it.
struct TByteRow {
    std::uint8_t Value;
    std::uint64_t Count;
};
// The sort state sortTag: +-(column + 1), negative descending; the columns
// Occurrence (2) and Percentage (3) compare the counts, any other the values.
// Negative, zero or positive.
int CompareByteRows(const TByteRow& a, const TByteRow& b, int sortTag);
// The new sort state after a click on column: the same column again turns the
// order round, another column starts descending.
int NextSortTag(int sortTag, int column);

// ---- means and deviation ----------------------------------------------------

struct TStatValue {
    Extended Value = 0;
    bool Valid = false;
};

struct TStatResults {
    TStatValue ArithMean;
    TStatValue GeoMean;
    TStatValue StdDev;
};

// The user cancelled through the progress display.
class ECancelled : public wcl::Exception {
public:
    ECancelled();
    ~ECancelled() override;
};

// Reports whole percents; false when the user asked to cancel.
using TProgressFunc = std::function<bool(std::int32_t percent)>;

// Computes the arithmetic mean, the geometric mean and the sample standard
// deviation of the elements of type in data, reporting progress 0 to 50 in
// the first pass (means) and 50 to 100 in the second (deviation), each whole
// percent once; the caller reports the end.
//
// results is invalid while it runs and gets each value only once it is
// final: a value whose computation overflows or meets a value that is not a
// number (an element, a logarithm of 0 or less, a division by 0) stays
// invalid; the deviation is invalid for one element (0 / 0) or without a
// valid arithmetic mean, and 0 for no element at all, where it needs no mean. A cancel in the first pass raises ECancelled with
// every value invalid; in the second it leaves the deviation invalid.
void ComputeStatistics(std::span<const std::uint8_t> data, std::int32_t type, const TProgressFunc& progress,
                       TStatResults& results);

// A valid value with up to 15 significant digits ("2.5", "1.29099444873581"),
// an invalid one as the empty text.
std::string StatValueText(const TStatValue& value);

// The smallest and largest element of type in data; Low > High when there is none
// but values that are not numbers.
void ElementRange(std::span<const std::uint8_t> data, std::int32_t type, Extended& low, Extended& high);

}  // namespace mainaddon
