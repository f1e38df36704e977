/*
 * Implements the script functions that build and drive forms and controls, listed in the
 * GuiFunctions table that the host reads row by row through AddFunction. Each row's entry goes
 * through Entry, which holds a GuiCall for as long as the body runs and wraps the raw arguments in
 * GuiArgs. A body first checks the argument count and kinds, returning sfArgCount or sfArgKind
 * without a message. It then resolves a path through ResolveGuiPath, and either fails with a
 * resource message passed to SetScriptError or answers through a result record from the host.
 * GuiShowModal sets the shared ModalScriptForm while its form runs, and GuiCreate only makes
 * classes listed by GuiElementClasses.
 */
#include "GuiFunctions.h"

#include <cstring>
#include <functional>

#include <hostapi/HostCalls.h>
#include <hostapi/Plugin.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

#include "GuiArgs.h"
#include "GuiPropNames.h"
#include "GuiProperties.h"
#include "GuiTree.h"
#include "ScriptForm.h"

namespace formaddon {

namespace {

using Body = std::int32_t (*)(void* context, const GuiArgs& args, TScriptValue** result);

// Looks up the resource string by id and formats it with the arguments; every message shown to
// scripts here comes from it.
std::string Text(std::string_view id, std::initializer_list<wcl::FormatArg> args = {}) {
    return wcl::Format(hostapi::ResourceString(id), args);
}

// Records the message with the host and returns sfFailed, so a body can end with `return
// Fail(...)`.
std::int32_t Fail(const std::string& text) {
    hostapi::SetScriptError(text);
    return sfFailed;
}

// No result without a block from the host: the call fails rather than write through null.
std::int32_t AnswerInteger(TScriptValue** result, std::int64_t value) {
    return ReturnInteger(result, value) ? sfOk : Fail(Text("sNoResultBlock"));
}

std::int32_t AnswerText(TScriptValue** result, std::string_view value) {
    return ReturnText(result, value) ? sfOk : Fail(Text("sNoResultBlock"));
}

// A window handle as scripts see it: the pointer's bits, extended with zeros.
std::int64_t HandleValue(wcl::HWND window) {
    // Going through uintptr_t rather than a signed type keeps a 32-bit pointer with its top bit
    // set positive: 0x80000010 becomes 2147483664.
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(window));
}

// Indexes and flags are the low 32 bits of an integer argument.
std::int32_t Low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// The match ignores case, so the kinds "edit" and "Edit" both find the class named TScriptEdit; an
// unlisted kind gives nullptr.
const wcl::TClassInfo* FindElementClass(std::string_view kind) {
    for (const wcl::TClassInfo* info : GuiElementClasses())
        if (wcl::SameText(info->Name(), "TSCRIPT" + std::string(kind))) return info;
    return nullptr;
}

// The failure messages of guarded calls reach the host as their own texts.
template <class Work>
std::int32_t Guarded(Work work) {
    // Only exceptions derived from std::exception are turned into a script error; their what()
    // text becomes the message and the status is sfFailed.
    try {
        return work();
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}

std::int32_t GuiCreate(void* context, const GuiArgs& args, TScriptValue** result) {
    std::int32_t count = args.Count();
    // Kind and path come first, then name/value pairs: a count of 2 or 4, 6, 8 passes, while 3 or
    // 5 would leave a name without a value.
    if (count != 2 && (count < 4 || count % 2 != 0)) return sfArgCount;
    if (!args.IsText(0) || !args.IsText(1)) return sfArgKind;
    std::int32_t status = sfOk;
    // Stays 1 for an element that has no window; a windowed element answers its handle instead.
    std::int64_t answer = 1;
    try {
        // The class names carry a prefix that the script never writes; its error names the kind as given.
        std::string kind = args.Text(0);
        std::string path = args.Text(1);
        // If resolving throws, the outer handler returns sfFailed, because status is still sfOk.
        GuiPath resolved = ResolveGuiPath(path);
        // A root without a name could never be reached again.
        if (resolved.empty) return Fail(Text("sGuiNeedsName"));
        // Creation never replaces an element that already exists at the path.
        if (resolved.element) return Fail(Text("sGuiExists", {wcl::ShownName(path)}));
        const wcl::TClassInfo* elementClass = FindElementClass(kind);
        if (!elementClass) return Fail(Text("sUnknownGuiClass", {wcl::ShownName(kind)}));

        // The resolved root becomes the owner; with no root, the element is a new top-level one.
        wcl::TComponentPtr<wcl::TComponent> made = elementClass->NewInstance(resolved.root);
        wcl::TComponent* element = made.get();
        if (resolved.root) resolved.root->InsertComponent(std::move(made));
        try {
            // From here on, every step can throw, and the handler below takes the new element back
            // before passing the error on.
            element->SetName(resolved.name);
            if (!resolved.root) {
                AddGuiRoot(std::move(made));
            } else if (auto* parent = dynamic_cast<wcl::TWinControl*>(resolved.parent)) {
                if (auto* control = dynamic_cast<wcl::TControl*>(element))
                    PlaceGuiElement(*control, *parent, path);
            }
            if (count > 2) {
                std::string errorText;
                // The pairs start at argument 2. Their status is kept, so the outer handler
                // returns it rather than sfFailed.
                status = SetGuiPropertyPairs(context, *element, args, errorText, 2);
                if (status != sfOk) throw wcl::Exception(errorText);
            }
            // An element that cannot have a window fails here, while it can still be taken back.
            if (auto* window = dynamic_cast<wcl::TWinControl*>(element)) answer = HandleValue(window->Handle());
        } catch (const std::exception& error) {
            // The message is set here because the outer handler sets none.
            hostapi::SetScriptError(error.what());
            // If made still holds the element, releasing it frees it; otherwise it belongs to a
            // root and DestroyGuiElement takes it out.
            if (made)
                made.reset();
            else
                DestroyGuiElement(element);
            throw;
        }
    } catch (const std::exception&) {
        // A failing status from the property pairs passes through as it is; any other exception
        // reports sfFailed.
        return status != sfOk ? status : sfFailed;
    }
    // Reached only when every step succeeded, so the element stays.
    return AnswerInteger(result, answer);
}

std::int32_t GuiDestroy(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 1) return sfArgCount;
    if (!args.IsText(0)) return sfArgKind;
    std::string path = args.Text(0);
    GuiPath resolved = ResolveGuiPath(path);
    // A missing element fails with a message that names the path as the script gave it.
    if (!resolved.element) return Fail(Text("sNoGuiElement", {wcl::ShownName(path)}));
    DestroyGuiElement(resolved.element);
    return AnswerInteger(result, 1);
}

std::int32_t GuiProcessMessages(void*, const GuiArgs&, TScriptValue** result) {
    // Lets pending window messages be handled; any arguments are ignored, since the table allows 0
    // or more.
    wcl::Application->ProcessMessages();
    return AnswerInteger(result, 1);
}

std::int32_t GuiGetProp(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 2) return sfArgCount;
    if (!args.IsText(0) || !args.IsText(1)) return sfArgKind;
    return Guarded([&] {
        std::string path = args.Text(0);
        wcl::TComponent* element = ResolveGuiPath(path).element;
        if (!element) return Fail(Text("sNoGuiElement", {wcl::ShownName(path)}));
        std::string name = args.Text(1);
        // NormalizeGuiPropName rewrites name in place, and GetGuiProperty is asked with that form.
        if (!NormalizeGuiPropName(name)) return Fail(NoPropertyText(name, *element));
        std::optional<GuiValue> value = GetGuiProperty(*element, name);
        if (!value) return Fail(NoPropertyText(name, *element));
        // GuiValue holds either an integer or a text, and the answer keeps that kind.
        if (auto* integer = std::get_if<std::int64_t>(&*value)) return AnswerInteger(result, *integer);
        return AnswerText(result, std::get<std::string>(*value));
    });
}

std::int32_t GuiSetProp(void* context, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 3) return sfArgCount;
    if (!args.IsText(0) || !args.IsText(1)) return sfArgKind;
    std::string path = args.Text(0);
    wcl::TComponent* element = nullptr;
    try {
        // Only path resolution is guarded here; SetGuiProperty reports its own failures through
        // status and errorText.
        element = ResolveGuiPath(path).element;
    } catch (const std::exception&) {
        return sfFailed;  // the host has the path's error already
    }
    if (!element) return Fail(Text("sNoGuiElement", {wcl::ShownName(path)}));
    std::string errorText;
    // The value at argument 2 may be of any kind, and SetGuiProperty checks it against the
    // property.
    std::int32_t status = SetGuiProperty(context, *element, args.Text(1), args.Value(2), errorText);
    if (status != sfOk) {
        // The status from SetGuiProperty goes back unchanged, together with its message.
        hostapi::SetScriptError(errorText);
        return status;
    }
    return AnswerInteger(result, 1);
}

std::int32_t GuiExists(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 1) return sfArgCount;
    if (!args.IsText(0)) return sfArgKind;
    // Gives 0 when nothing is at the path, the window handle for a windowed control, and 1 for any
    // other element.
    wcl::TComponent* element = ResolveGuiPath(args.Text(0)).element;
    std::int64_t answer = 0;
    if (auto* window = dynamic_cast<wcl::TWinControl*>(element))
        answer = HandleValue(window->Handle());
    else if (element)
        answer = 1;
    return AnswerInteger(result, answer);
}

std::int32_t GuiShowModal(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 1) return sfArgCount;
    if (!args.IsText(0)) return sfArgKind;
    std::string path = args.Text(0);
    wcl::TComponent* element = ResolveGuiPath(path).element;
    if (!element) return Fail(Text("sNoGuiElement", {wcl::ShownName(path)}));
    auto* form = dynamic_cast<TScriptForm*>(element);
    // Only script forms can be shown modally; another element kind is an argument-kind error
    // without a message.
    if (!form) return sfArgKind;
    // Nested loops each put back the form of the loop around them, also when theirs fails.
    struct ModalForm {
        // The member initializer runs before the constructor body, so kept holds the outer loop's
        // form before it is replaced.
        TScriptForm* kept = ModalScriptForm;
        explicit ModalForm(TScriptForm* form) { ModalScriptForm = form; }
        ~ModalForm() { ModalScriptForm = kept; }
    } modal(form);
    // The form's modal result becomes the script's answer.
    wcl::TModalResult modalResult = form->ShowModal();
    return AnswerInteger(result, modalResult);
}

// ---- item functions

enum class ItemsOf { AnyList, ListBox };

// Resolves the path to an element with items (or a list box), then does the work.
template <class Work>
std::int32_t WithItems(const GuiArgs& args, ItemsOf wanted, Work work) {
    return Guarded([&] {
        std::string path = args.Text(0);
        wcl::TComponent* element = ResolveGuiPath(path).element;
        if (!element) return Fail(Text("sNoGuiElement", {wcl::ShownName(path)}));
        auto* listBox = dynamic_cast<wcl::TListBox*>(element);
        wcl::TStrings* items = GuiItemsOf(element);
        // ListBox needs a TListBox, and AnyList needs any element for which GuiItemsOf gives a
        // list.
        if (wanted == ItemsOf::ListBox ? !listBox : !items)
            return Fail(Text("sGuiNoItems", {wcl::ShownName(path)}));
        return work(*items, listBox);
    });
}

std::int32_t GuiGetItem(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 2) return sfArgCount;
    if (!args.IsText(0) || !args.IsInteger(1)) return sfArgKind;
    return WithItems(args, ItemsOf::AnyList, [&](wcl::TStrings& items, wcl::TListBox*) {
        // The index is the low 32 bits: 0x100000002 reads as item 2. An exception from the list
        // becomes the script error through Guarded.
        return AnswerText(result, items.Strings(Low32(args.Integer(1))));
    });
}

std::int32_t GuiSetItem(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 3) return sfArgCount;
    if (!args.IsText(0) || !args.IsInteger(1) || !args.IsText(2)) return sfArgKind;
    return WithItems(args, ItemsOf::AnyList, [&](wcl::TStrings& items, wcl::TListBox*) {
        // Replaces the text at the index, which is read as the low 32 bits like every item index
        // here.
        items.SetStrings(Low32(args.Integer(1)), args.Text(2));
        return AnswerInteger(result, 1);
    });
}

std::int32_t GuiGetItemCount(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 1) return sfArgCount;
    if (!args.IsText(0)) return sfArgKind;
    return WithItems(args, ItemsOf::AnyList,
                     [&](wcl::TStrings& items, wcl::TListBox*) { return AnswerInteger(result, items.Count()); });
}

std::int32_t GuiItemSelected(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 2) return sfArgCount;
    if (!args.IsText(0) || !args.IsInteger(1)) return sfArgKind;
    return WithItems(args, ItemsOf::ListBox, [&](wcl::TStrings&, wcl::TListBox* list) {
        // Answers 1 for a selected item and 0 for one that is not.
        return AnswerInteger(result, list->Selected(Low32(args.Integer(1))) ? 1 : 0);
    });
}

std::int32_t GuiSelectItem(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 3) return sfArgCount;
    if (!args.IsText(0) || !args.IsInteger(1) || !args.IsInteger(2)) return sfArgKind;
    return WithItems(args, ItemsOf::ListBox, [&](wcl::TStrings&, wcl::TListBox* list) {
        // Any nonzero low 32 bits selects the item; 0x100000000 has zero low bits, so it
        // deselects.
        list->SetSelected(Low32(args.Integer(1)), Low32(args.Integer(2)) != 0);
        return AnswerInteger(result, 1);
    });
}

std::int32_t GuiDeleteItem(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 2) return sfArgCount;
    if (!args.IsText(0) || !args.IsInteger(1)) return sfArgKind;
    return WithItems(args, ItemsOf::AnyList, [&](wcl::TStrings& items, wcl::TListBox*) {
        // Removes the item at the index; later items move down by one.
        items.Delete(Low32(args.Integer(1)));
        return AnswerInteger(result, 1);
    });
}

std::int32_t GuiAddItem(void*, const GuiArgs& args, TScriptValue** result) {
    if (args.Count() != 2 && args.Count() != 3) return sfArgCount;
    if (!args.IsText(0) || !args.IsText(1) || (args.Count() == 3 && !args.IsInteger(2))) return sfArgKind;
    return WithItems(args, ItemsOf::AnyList, [&](wcl::TStrings& items, wcl::TListBox*) {
        // -1, or any integer whose low 32 bits are all ones, appends; any other index inserts the
        // text there.
        std::int32_t index = args.Count() == 3 ? Low32(args.Integer(2)) : -1;
        if (index == -1)
            items.Add(args.Text(1));
        else
            items.Insert(index, args.Text(1));
        return AnswerInteger(result, 1);
    });
}

// Every function is a call of the library as long as it runs (see GuiCall).
template <Body F>
std::int32_t Entry(void*, void* context, TScriptArgs* args, TScriptValue** result) {
    // The GuiCall lives until F returns, so it covers the whole body.
    GuiCall call(GuiCall::Outer);
    return F(context, GuiArgs(args), result);
}

}  // namespace

// Columns are name, minimum and maximum argument counts, flag, entry, reserved pointer and result
// kind; a maximum of -1 is given to the functions whose bodies take a varying number of arguments.
const std::array<TFuncRec, 14> GuiFunctions = {{
    {"GUICREATE", 2, -1, 1, &Entry<GuiCreate>, nullptr, rkInteger},
    {"GUIDESTROY", 1, 1, 1, &Entry<GuiDestroy>, nullptr, rkInteger},
    {"GUIPROCESSMESSAGES", 0, -1, 1, &Entry<GuiProcessMessages>, nullptr, rkInteger},
    {"GUIGETPROP", 2, 2, 1, &Entry<GuiGetProp>, nullptr, rkTextOrInteger},
    {"GUISETPROP", 3, 3, 1, &Entry<GuiSetProp>, nullptr, rkInteger},
    {"GUIEXISTS", 1, 1, 1, &Entry<GuiExists>, nullptr, rkInteger},
    {"GUISHOWMODAL", 1, 1, 1, &Entry<GuiShowModal>, nullptr, rkInteger},
    {"GUIGETITEM", 2, 2, 1, &Entry<GuiGetItem>, nullptr, rkText},
    {"GUISETITEM", 3, 3, 1, &Entry<GuiSetItem>, nullptr, rkInteger},
    {"GUIGETITEMCOUNT", 1, 1, 1, &Entry<GuiGetItemCount>, nullptr, rkInteger},
    {"GUIITEMSELECTED", 2, 2, 1, &Entry<GuiItemSelected>, nullptr, rkInteger},
    {"GUISELECTITEM", 3, 3, 1, &Entry<GuiSelectItem>, nullptr, rkInteger},
    {"GUIDELETEITEM", 2, 2, 1, &Entry<GuiDeleteItem>, nullptr, rkInteger},
    {"GUIADDITEM", 2, 3, 1, &Entry<GuiAddItem>, nullptr, rkInteger},
}};

// Hands the host the row at index. It returns false past the table's end, and when the name buffer
// or any output pointer cannot take the row.
bool AddFunction(std::int32_t index, char* nameBuf, std::int32_t nameBufSize, std::int32_t* minArgs,
                 std::int32_t* maxArgs, std::uint8_t* flag, TScriptProc* proc, void** reserved,
                 std::uint8_t* resultKind) {
    // As an unsigned value, a negative index becomes huge (-1 becomes 4294967295), so one
    // comparison rejects it.
    auto row = static_cast<std::uint32_t>(index);
    if (row >= GuiFunctions.size()) return false;
    const TFuncRec& function = GuiFunctions[row];
    std::size_t length = std::strlen(function.Name);
    // The buffer needs room for the terminator: "GUIGETITEMCOUNT" has 15 characters and so needs a
    // size of at least 16.
    if (static_cast<std::uint32_t>(nameBufSize) <= length) return false;
    // All checks come before any write, so a refused row leaves every output untouched.
    if (!nameBuf || !minArgs || !maxArgs || !flag || !proc || !reserved || !resultKind) return false;
    std::memcpy(nameBuf, function.Name, length + 1);
    *minArgs = function.MinArgs;
    *maxArgs = function.MaxArgs;
    *flag = function.Flag;
    *proc = function.Proc;
    *reserved = function.Reserved;
    *resultKind = function.ResultKind;
    return true;
}

std::span<const wcl::TClassInfo* const> GuiElementClasses() {
    // The list is a function-local static built on the first call; its 11 classes are the only
    // ones GuiCreate can make.
    static const std::array<const wcl::TClassInfo*, 11> classes = {
        &TScriptForm::StaticClassInfo(),        &TScriptComboBox::StaticClassInfo(),
        &TScriptListBox::StaticClassInfo(),     &TScriptEdit::StaticClassInfo(),
        &TScriptButton::StaticClassInfo(),      &TScriptCheckBox::StaticClassInfo(),
        &TScriptGroupBox::StaticClassInfo(),    &TScriptRadioButton::StaticClassInfo(),
        &TScriptMemo::StaticClassInfo(),        &TScriptRadioGroup::StaticClassInfo(),
        &TScriptStatic::StaticClassInfo()};
    return classes;
}

}  // namespace formaddon
