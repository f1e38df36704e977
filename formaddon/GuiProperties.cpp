/*
 * Writes and reads element properties by names that scripts give. The name is normalised first.
 * Special names have code of their own for each element class. Any other name, and most special
 * names the element lacks, go through a depth-first search of published properties that reaches
 * one object level down for names such as FONT.COLOR. PropertyWrite converts the script's value to
 * the property's kind and records a status. PropertyRead converts the property back into a
 * GuiValue. SetGuiProperty turns exceptions and unknown names into a status and message text.
 */
#include "GuiProperties.h"

#include <hostapi/Plugin.h>
#include <wcl/CodePages.h>
#include <wcl/Exception.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

#include "GuiHandlers.h"
#include "GuiPropNames.h"
#include "GuiTree.h"
#include "ScriptForm.h"

namespace formaddon {

namespace {

// Keeps the low 32 bits and reads them as signed: 0xFFFFFFFF gives -1, and 0x100000005 gives 5.
std::int32_t Low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

template <class... Classes>
bool IsOneOf(const wcl::TComponent& element) {
    // A fold over the class list that is true as soon as one dynamic_cast succeeds.
    return (... || (dynamic_cast<const Classes*>(&element) != nullptr));
}

bool IsSelectionHolder(const wcl::TComponent& element) {
    return IsOneOf<wcl::TCustomEdit, wcl::TCustomComboBox>(element);
}

bool IsItemPicker(const wcl::TComponent& element) {
    return IsOneOf<wcl::TListBox, wcl::TRadioGroup, wcl::TComboBox>(element);
}

// Every update of an item list in one piece, also when it fails half way.
class ListUpdate {
public:
    // BeginUpdate here and EndUpdate in the destructor always pair up, even when assigning the
    // text throws.
    explicit ListUpdate(wcl::TStrings& list) : list_(list) { list_.BeginUpdate(); }
    ~ListUpdate() { list_.EndUpdate(); }
    ListUpdate(const ListUpdate&) = delete;
    ListUpdate& operator=(const ListUpdate&) = delete;

private:
    wcl::TStrings& list_;
};

// One write of a property: the value as the script passed it, and what
// became of the search.
class PropertyWrite {
public:
    PropertyWrite(void* context, std::string name, const TScriptValue& value)
        : context_(context), name_(std::move(name)), value_(value) {}

    // Stays sfOk unless a failure sets its own code. SetGuiProperty then returns that code in
    // place of sfFailed.
    std::int32_t status = sfOk;
    // Set once a property of this name is found on the element, even if the write then fails.
    bool found = false;

    void Special(wcl::TComponent& element, int index) {
        switch (index) {
            case spFocused:
                if (auto* window = dynamic_cast<wcl::TWinControl*>(&element)) {
                    found = true;
                    // Any nonzero value gives the element focus. Zero does nothing; it does not
                    // take focus away.
                    if (Integer() != 0) window->SetFocus();
                    return;
                }
                break;
            case spItemIndex:
                if (IsItemPicker(element)) {
                    found = true;
                    SetItemIndex(element, Low32(Integer()));
                    return;
                }
                break;
            // Returns even when the element has no item list. In that case found stays false and
            // the caller reports that there is no such property.
            case spItems: SetItems(element); return;  // no published property stands in for it
            case spModalResult:
                if (auto* form = dynamic_cast<wcl::TCustomForm*>(&element)) {
                    found = true;
                    form->SetModalResult(Low32(Integer()));
                    return;
                }
                break;
            case spSelLength:
            case spSelStart:
            case spSelText:
                if (IsSelectionHolder(element)) {
                    found = true;
                    SetSelection(element, index);
                    return;
                }
                break;
            default: break;  // SELCOUNT can only be read
        }
        // Reached when the element lacks the special property, or for SELCOUNT. The name is then
        // looked for among the published properties.
        Published(element, "");
    }

    // The generic search: depth first through the objects that class-typed
    // properties hold, their names as prefix with a dot.
    void Published(wcl::TObject& object, const std::string& prefix) {
        for (const wcl::TPropInfo* property : wcl::GetPropList(object)) {
            // Set by the first match, so the recursion also stops in every enclosing loop.
            if (done_) return;
            if (property->Kind() == wcl::tkClass) {
                // No listed name has two dots: one level down is as deep as a match can lie.
                if (!prefix.empty()) continue;
                // A class-typed property that holds null is skipped.
                if (auto* inner = std::get<wcl::TObject*>(property->Get(object)))
                    Published(*inner, property->Name() + ".");
                continue;
            }
            // The comparison ignores case, so the prefix FONT. with the property Color matches the
            // normalised FONT.COLOR.
            if (!wcl::SameText(prefix + property->Name(), name_)) continue;
            done_ = true;
            found = true;
            SetByKind(*property, object);
            return;
        }
    }

private:
    // The exception text is empty, so errorText ends up empty; the status sfArgKind carries the
    // failure instead.
    [[noreturn]] void WrongKind() {
        status = sfArgKind;
        throw wcl::Exception("");
    }

    std::int64_t Integer() {
        if (value_.Kind == vkInteger) return value_.Value;
        // A pointer-kind value counts as its 32 bits without sign.
        if (value_.Kind == vkPointer) return static_cast<std::uint32_t>(value_.TextLen);
        WrongKind();
    }

    std::int64_t IntegerInRange(std::int64_t min, std::int64_t max) {
        std::int64_t value = Integer();
        // Both ends are inclusive: a property typed 0..100 accepts 100 and rejects 101.
        if (value < min || value > max) throw wcl::ERangeError("Range check error");
        return value;
    }

    std::string Text() {
        if (value_.Kind != vkText) WrongKind();
        return ValueText(value_);
    }

    static void SetItemIndex(wcl::TComponent& element, int index) {
        // Called only after IsItemPicker has accepted the element, so at least one of these casts
        // applies.
        if (auto* list = dynamic_cast<wcl::TListBox*>(&element)) list->SetItemIndex(index);
        if (auto* group = dynamic_cast<wcl::TRadioGroup*>(&element)) group->SetItemIndex(index);
        if (auto* combo = dynamic_cast<wcl::TComboBox*>(&element)) combo->SetItemIndex(index);
    }

    void SetItems(wcl::TComponent& element) {
        wcl::TStrings* items = GuiItemsOf(&element);
        if (!items) return;
        found = true;
        // The value is checked for text before the list is touched, so a value of the wrong kind
        // leaves the items unchanged.
        std::string text = Text();
        ListUpdate update(*items);
        // A memo takes the whole text through its own setter. Other lists are cleared first and
        // then given the text.
        if (auto* memo = dynamic_cast<wcl::TMemo*>(&element)) {
            memo->SetText(text);
            return;
        }
        items->Clear();
        items->SetText(text);
    }

    void SetSelection(wcl::TComponent& element, int index) {
        auto* edit = dynamic_cast<wcl::TCustomEdit*>(&element);
        auto* combo = dynamic_cast<wcl::TCustomComboBox*>(&element);
        if (index == spSelText) {
            std::string text = Text();
            // One of edit and combo is non-null, because IsSelectionHolder checked the element
            // before this call.
            edit ? edit->SetSelText(text) : combo->SetSelText(text);
            return;
        }
        std::int32_t value = Low32(Integer());
        if (index == spSelStart)
            edit ? edit->SetSelStart(value) : combo->SetSelStart(value);
        else
            edit ? edit->SetSelLength(value) : combo->SetSelLength(value);
    }

    static std::int64_t FirstCode(const std::string& text) {
        // Only the first byte counts: "xy" writes the code of x, and an empty text writes 0.
        return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    }

    void SetByKind(const wcl::TPropInfo& property, wcl::TObject& object) {
        const wcl::TTypeInfo& type = property.PropType();
        switch (property.Kind()) {
            case wcl::tkInteger:
            // The range comes from the property's own type, so a value that fits in 64 bits can
            // still fail here.
            case wcl::tkInt64: property.Set(object, IntegerInRange(type.MinValue(), type.MaxValue())); return;
            case wcl::tkChar:
            case wcl::tkWChar: property.Set(object, FirstCode(Text())); return;
            case wcl::tkEnumeration: property.Set(object, EnumerationValue(type)); return;
            case wcl::tkLString: property.Set(object, Text()); return;
            case wcl::tkWString: property.Set(object, wcl::Utf8ToUtf16(Text())); return;
            case wcl::tkMethod: Bind(property, object); return;
            // found is reset so that the caller reports the property as missing rather than as
            // written.
            default: found = false; return;  // sets, floats and the rest are not for scripts
        }
    }

    std::int64_t EnumerationValue(const wcl::TTypeInfo& type) {
        // A value that is not text is taken as the ordinal itself, checked against the type's
        // range. A text value is looked up by name.
        if (value_.Kind != vkText) return IntegerInRange(type.MinValue(), type.MaxValue());
        std::string text = Text();
        std::optional<std::int64_t> ordinal = type.EnumValue(text);
        if (!ordinal) throw wcl::EPropertyConvertError(wcl::Format("Invalid property element: %s", {text}));
        // The names are those of the base enumeration: a subrange takes only its own.
        if (*ordinal < type.MinValue() || *ordinal > type.MaxValue()) throw wcl::ERangeError("Range check error");
        return *ordinal;
    }

    // An event holds a binding made here, or nothing.
    void Bind(const wcl::TPropInfo& property, wcl::TObject& object) {
        if (value_.Kind != vkText) {
            // Only the integer 0, or a pointer value whose low 32 bits are zero, clears the event.
            // Any other value that is not text is a kind error.
            if (Low32(Integer()) != 0) WrongKind();
            property.Set(object, wcl::TMethod{});
            return;
        }
        std::string procName = Text();
        // An empty procedure name also clears the event.
        if (procName.empty()) {
            property.Set(object, wcl::TMethod{});
            return;
        }
        // Bindings are kept per owning script form. An element outside one cannot take a handler,
        // and the write fails with sfFailed.
        TScriptForm* form = OwningScriptForm(dynamic_cast<wcl::TComponent*>(&object));
        if (!form) {
            status = sfFailed;
            throw wcl::Exception(
                wcl::Format(hostapi::ResourceString("sCannotSetHandler"), {wcl::ShownName(name_)}));
        }
        // The method carries the table index. Binding the same procedure on the same form again
        // reuses its entry.
        property.Set(object, RegisterHandler(*form, context_, procName));
    }

    void* context_;
    std::string name_;
    TScriptValue value_;
    // Shared by every level of the recursive Published search.
    bool done_ = false;
};

class PropertyRead {
public:
    explicit PropertyRead(const std::string& name) : name_(name) {}

    std::optional<GuiValue> Special(wcl::TComponent& element, int index) {
        switch (index) {
            case spFocused:
                if (auto* window = dynamic_cast<wcl::TWinControl*>(&element))
                    return Integer(window->Focused() ? 1 : 0);
                break;
            case spItemIndex:
                if (auto* list = dynamic_cast<wcl::TListBox*>(&element)) return Integer(list->ItemIndex());
                if (auto* combo = dynamic_cast<wcl::TComboBox*>(&element)) return Integer(combo->ItemIndex());
                if (auto* group = dynamic_cast<wcl::TRadioGroup*>(&element)) return Integer(group->ItemIndex());
                break;
            case spItems:
                if (auto* memo = dynamic_cast<wcl::TMemo*>(&element)) return GuiValue(memo->Text());
                if (wcl::TStrings* items = GuiItemsOf(&element)) return GuiValue(items->Text());
                // ITEMS never falls back to the published properties: an element without items
                // reads as nothing.
                return std::nullopt;
            case spModalResult:
                if (auto* form = dynamic_cast<wcl::TCustomForm*>(&element)) return Integer(form->ModalResult());
                break;
            case spSelCount:
                if (auto* list = dynamic_cast<wcl::TListBox*>(&element)) return Integer(list->SelCount());
                break;
            case spSelLength:
            case spSelStart:
            case spSelText:
                if (auto* edit = dynamic_cast<wcl::TCustomEdit*>(&element))
                    return Selection(edit->SelStart(), edit->SelLength(), edit->SelText(), index);
                if (auto* combo = dynamic_cast<wcl::TCustomComboBox*>(&element))
                    return Selection(combo->SelStart(), combo->SelLength(), combo->SelText(), index);
                break;
            default: break;
        }
        // Other specials the element lacks, such as SELCOUNT on anything but a list box, fall back
        // to the published search.
        return Published(element, "");
    }

    std::optional<GuiValue> Published(const wcl::TObject& object, const std::string& prefix) {
        for (const wcl::TPropInfo* property : wcl::GetPropList(object)) {
            if (done_) return std::nullopt;
            if (property->Kind() == wcl::tkClass) {
                if (!prefix.empty()) continue;
                if (auto* inner = std::get<wcl::TObject*>(property->Get(object))) {
                    auto value = Published(*inner, property->Name() + ".");
                    // A match inside the inner object ends this loop with its value; otherwise the
                    // search goes on with the next property.
                    if (done_) return value;
                }
                continue;
            }
            if (!wcl::SameText(prefix + property->Name(), name_)) continue;
            done_ = true;
            return ByKind(*property, object);
        }
        return std::nullopt;
    }

private:
    // Integer results are 32-bit values extended with their sign.
    static GuiValue Integer(std::int64_t value) { return GuiValue(static_cast<std::int64_t>(Low32(value))); }

    static GuiValue Selection(int start, int length, std::string text, int index) {
        if (index == spSelStart) return Integer(start);
        if (index == spSelLength) return Integer(length);
        return GuiValue(std::move(text));
    }

    static std::optional<GuiValue> ByKind(const wcl::TPropInfo& property, const wcl::TObject& object) {
        wcl::TValue value = property.Get(object);
        switch (property.Kind()) {
            case wcl::tkInteger:
            // Enumerations read back as their ordinal, not their name, even when the value was
            // written by name.
            case wcl::tkEnumeration: return Integer(std::get<std::int64_t>(value));
            case wcl::tkChar:
            case wcl::tkWChar:
                // A wide character keeps only its low byte.
                return GuiValue(std::string(1, static_cast<char>(std::get<std::int64_t>(value) & 0xFF)));
            case wcl::tkLString: return GuiValue(std::get<std::string>(value));
            case wcl::tkWString: return GuiValue(wcl::Utf16ToUtf8(std::get<std::u16string>(value)));
            // Int64 properties come back whole, without the 32-bit narrowing that Integer applies.
            case wcl::tkInt64: return GuiValue(std::get<std::int64_t>(value));
            // An event that is cleared, or bound by anything other than RegisterHandler, reads as
            // empty text.
            case wcl::tkMethod: return GuiValue(BoundProcName(std::get<wcl::TMethod>(value)));
            default: return std::nullopt;
        }
    }

    // A reference to the caller's string, so a PropertyRead must not outlive the name it was made
    // with.
    const std::string& name_;
    bool done_ = false;
};

}  // namespace

// The message for a name that was not found, showing the normalised name and the element's name.
std::string NoPropertyText(const std::string& normalisedName, const wcl::TComponent& element) {
    return wcl::Format(hostapi::ResourceString("sNoGuiProperty"),
                       {wcl::ShownName(normalisedName), wcl::ShownName(element.Name())});
}

std::int32_t SetGuiProperty(void* context, wcl::TComponent& element, std::string_view name,
                            const TScriptValue& value, std::string& errorText) {
    std::string normalised(name);
    // Unknown names fail before any search is made, and errorText shows the upper-cased, dotted
    // form.
    if (!NormalizeGuiPropName(normalised)) {
        errorText = NoPropertyText(normalised, element);
        return sfFailed;
    }
    PropertyWrite write(context, normalised, value);
    try {
        int special = SpecialPropIndex(normalised);
        if (special >= 0)
            write.Special(element, special);
        else
            write.Published(element, "");
    } catch (const std::exception& error) {
        errorText = error.what();
        // A failure that set no status of its own, such as a range error, becomes sfFailed.
        return write.status != sfOk ? write.status : sfFailed;
    } catch (...) {
        errorText = "Unknown exception";
        return write.status != sfOk ? write.status : sfFailed;
    }
    // No exception and no match: for example, a listed general name that the element's class does
    // not publish.
    if (!write.found) {
        errorText = NoPropertyText(normalised, element);
        return sfFailed;
    }
    return sfOk;
}

std::int32_t SetGuiPropertyPairs(void* context, wcl::TComponent& element, const GuiArgs& args,
                                 std::string& errorText, std::int32_t first) {
    // Cleared first, so a run that succeeds leaves no old message behind.
    errorText.clear();
    // Pairs start at index first, and an odd argument left at the end is ignored. With first 1 and
    // 6 arguments, the pairs (1,2) and (3,4) are set and index 5 is unused.
    for (std::int32_t i = first; i + 1 < args.Count(); i += 2) {
        // A name that is not text stops with sfArgKind and leaves errorText empty. The pairs
        // written before it stay written.
        if (!args.IsText(i)) return sfArgKind;
        std::int32_t status = SetGuiProperty(context, element, args.Text(i), args.Value(i + 1), errorText);
        if (status != sfOk) return status;
    }
    return sfOk;
}

// Expects a name already passed through NormalizeGuiPropName. A result of nullopt means there is
// no readable property of that name.
std::optional<GuiValue> GetGuiProperty(wcl::TComponent& element, const std::string& normalisedName) {
    PropertyRead read(normalisedName);
    int special = SpecialPropIndex(normalisedName);
    return special >= 0 ? read.Special(element, special) : read.Published(element, "");
}

}  // namespace formaddon
