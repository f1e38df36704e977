#pragma once

// The tree of elements that scripts build: the roots in creation order,
// every other element owned by its root; paths resolved to elements; the
// form shown modally; and the rule that keeps running code safe from
// destruction.
//
// Script procedures run inside the library's own calls (an event of an
// element, a modal loop, a property being set, an element being created),
// and what they destroy may be the very element whose code called them.
// So destruction asked for inside another call of the library is deferred:
// the element leaves the tree at once (no path reaches it, a form shown
// modally ends its loop, anything else is hidden), and it is freed when the
// outermost call returns to the host.

#include <string>
#include <string_view>
#include <vector>

#include <wcl/Component.h>
#include <wcl/Controls.h>
#include <wcl/StringList.h>

namespace formaddon {

class TScriptForm;

// The roots in creation order; a destroyed root leaves a null slot.
extern std::vector<wcl::TComponentPtr<wcl::TComponent>> GuiRoots;
// The form that GUISHOWMODAL shows now (the innermost one); null when none.
extern TScriptForm* ModalScriptForm;

// Marks a call of the library for as long as it lives. Outer calls are those
// that the host makes (script functions, the event and done hooks); when
// the outermost ends, the elements whose destruction was deferred are
// freed. Inner calls (a bound procedure run by an event) only count, since
// the code of the event that runs them is still on the way back.
class GuiCall {
public:
    enum Kind { Outer, Inner };
    explicit GuiCall(Kind kind);
    ~GuiCall();
    GuiCall(const GuiCall&) = delete;
    GuiCall& operator=(const GuiCall&) = delete;
    // How many calls of the library are running now.
    static int Depth();

private:
    Kind kind_;
};

// The root named rootName exactly (the first one); for an empty name that
// root, else the element of that root named name (letters compared without
// regard to case). Null when there is none.
wcl::TComponent* FindGuiElement(std::string_view rootName, std::string_view name);

struct GuiPath {
    std::string rootName;
    std::string parentName;
    std::string name;
    wcl::TComponent* root = nullptr;
    wcl::TComponent* parent = nullptr;
    wcl::TComponent* element = nullptr;
    bool empty = true;  // the path had no part at all
};
// The root, parent and element that path names. A root or parent that does
// not exist, or an empty last part, hands its message to the host and
// raises it; a missing element is no error (element stays null).
GuiPath ResolveGuiPath(std::string_view path);

// The script form that element belongs to: up through the owners while the
// element is a control but not a form; null when that ends at no script form.
TScriptForm* OwningScriptForm(wcl::TComponent* element);
// The list that the item functions work on: the items of a combo box, list
// box or radio group, the lines of a memo; null for other elements.
wcl::TStrings* GuiItemsOf(wcl::TComponent* element);

// Places element, new and without children of its own, on parent (its visual
// parent), unless it would then stand deeper than wcl::MaxComponentNesting
// levels, its root the first: that raises an error naming path and the
// bound, and element stays without a parent. Every placement of an element
// goes through here (no GUI function moves an element once placed).
void PlaceGuiElement(wcl::TControl& element, wcl::TWinControl& parent, std::string_view path);

// A new root, appended to GuiRoots.
void AddGuiRoot(wcl::TComponentPtr<wcl::TComponent> root);
// Destroys element with every element it owns or contains: at once when no
// other call of the library is running, else deferred (see above). Nothing
// for an element that has left the tree already.
void DestroyGuiElement(wcl::TComponent* element);
// Frees every root, the last first, and every deferred element; each failure
// is swallowed so that the rest still goes. For the done hook.
void DestroyAllGuiElements() noexcept;

}  // namespace formaddon
