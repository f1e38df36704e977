#pragma once

#include <array>
#include <string>
#include <string_view>

namespace formaddon {

// The property names that scripts may use, in their stored orders. General
// names are found among an element's published properties; special names
// have handling of their own (their index selects it); event names bind
// script procedures.
extern const std::array<std::string_view, 41> GeneralPropNames;
extern const std::array<std::string_view, 8> SpecialPropNames;
extern const std::array<std::string_view, 12> EventPropNames;
// The key and shift state that a procedure bound to ONKEY reads (and the key
// it may change); generic like the general names.
extern const std::array<std::string_view, 2> KeyPropNames;

enum SpecialProp { spFocused, spItemIndex, spItems, spModalResult, spSelCount, spSelLength, spSelStart, spSelText };

// Upper-cases name and makes FONTCOLOR read FONT.COLOR (any name that begins
// with FONT but is neither FONT nor FONT.x gets its dot). True when the result
// stands in one of the lists.
bool NormalizeGuiPropName(std::string& name);

// The index of a normalised name in SpecialPropNames, or -1.
int SpecialPropIndex(std::string_view name);
bool IsEventPropName(std::string_view name);

}  // namespace formaddon
