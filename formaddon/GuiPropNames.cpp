/*
 * Holds the four lists of property names that scripts may use and the lookups over them.
 * NormalizeGuiPropName brings a script's name into the stored form before any lookup, because
 * Contains and SpecialPropIndex compare exactly.
 */
#include "GuiPropNames.h"

#include <algorithm>

#include <wcl/SysUtils.h>

namespace formaddon {

// Names are stored in upper case, the form NormalizeGuiPropName produces. The dotted FONT entries
// match properties of an inner object reached under the prefix FONT.
const std::array<std::string_view, 41> GeneralPropNames = {
    "ALIGN",       "ALLOWGRAYED", "AUTOSELECT",  "AUTOSIZE",      "BORDERICONS", "BORDERSTYLE", "CANCEL",
    "CAPTION",     "CHECKED",     "CLIENTHEIGHT", "CLIENTWIDTH",  "COLOR",       "COLUMNS",     "DEFAULT",
    "ENABLED",     "FONT.COLOR",  "FONT.HEIGHT", "FONT.NAME",     "FONT.STYLE",  "HEIGHT",      "HIDESELECTION",
    "LAYOUT",      "LEFT",        "MAXLENGTH",   "MULTISELECT",   "PARENTCOLOR", "PARENTFONT",  "PASSWORDCHAR",
    "POSITION",    "READONLY",    "SCROLLBARS",  "STATE",         "STYLE",       "TAG",         "TEXT",
    "TOP",         "TRANSPARENT", "VISIBLE",     "WIDTH",         "WINDOWSTATE", "WORDWRAP"};

// The order must follow the SpecialProp enumeration, because the position returned by
// SpecialPropIndex is used as that enumeration's value.
const std::array<std::string_view, 8> SpecialPropNames = {"FOCUSED",  "ITEMINDEX", "ITEMS",    "MODALRESULT",
                                                          "SELCOUNT", "SELLENGTH", "SELSTART", "SELTEXT"};

const std::array<std::string_view, 12> EventPropNames = {"ONCHANGE", "ONCLICK", "ONCLOSE", "ONCREATE",
                                                         "ONDBLCLICK", "ONDESTROY", "ONENTER", "ONEXIT",
                                                         "ONHIDE",   "ONKEY",   "ONSELECT", "ONSHOW"};

const std::array<std::string_view, 2> KeyPropNames = {"KEY", "SHIFT"};

namespace {
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view name) {
    // Exact, case-sensitive comparison, which relies on the caller having upper-cased the name.
    return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

bool NormalizeGuiPropName(std::string& name) {
    name = wcl::UpperCase(name);
    // For example, fontcolor becomes FONTCOLOR and then FONT.COLOR. FONT.NAME keeps its single
    // dot. FONT alone has only four letters and stays as it is.
    if (name.size() > 4 && name.compare(0, 4, "FONT") == 0 && name[4] != '.') name.insert(4, ".");
    return Contains(GeneralPropNames, name) || Contains(SpecialPropNames, name) || Contains(EventPropNames, name) ||
           Contains(KeyPropNames, name);
}

int SpecialPropIndex(std::string_view name) {
    auto it = std::find(SpecialPropNames.begin(), SpecialPropNames.end(), name);
    // For example, SELSTART gives 6, which equals spSelStart.
    return it == SpecialPropNames.end() ? -1 : static_cast<int>(it - SpecialPropNames.begin());
}

bool IsEventPropName(std::string_view name) { return Contains(EventPropNames, name); }

}  // namespace formaddon
