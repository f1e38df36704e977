#pragma once

// What the item lists of list boxes and combo boxes share: where a sorted
// list takes a new item, and which positions an insertion accepts.

#include <string_view>
#include <vector>

#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

#include "RangeCheck.h"

namespace wcl::items {

// The index of a selected item: one of the items, or -1 for none. Any other
// cannot be held, and is refused rather than read back as something else.
inline void CheckItemIndex(int index, int count) {
    CheckRange<EListError>("ItemIndex", index, -1, count - 1);
}

// After the items that sort before or equal to text, letters compared
// without regard to case.
template <class Entry>
int SortedPosition(const std::vector<Entry>& entries, std::string_view text) {
    int index = 0;
    while (index < static_cast<int>(entries.size()) &&
           CompareText(entries[static_cast<std::size_t>(index)].text, text) <= 0)
        ++index;
    return index;
}

// -1 appends; the window refuses a position beyond the end.
inline int InsertPosition(int index, int count) {
    if (index == -1) return count;
    if (index < 0 || index > count) throw EOutOfResources("Unable to insert a line");
    return index;
}

}  // namespace wcl::items
