#include "Views.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include <KXHexEditor.h>
#include <wcl/CodePages.h>
#include <wcl/Exception.h>
#include <wcl/FormSnapshot.h>
#include <wcl/Forms.h>
#include <wcl/Messages.h>
#include <wcl/Png.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>
#include <wcl/TestDriver.h>
#include <wcl/TypInfo.h>

#include "FileUtil.h"

namespace zqhost {

namespace {

using kxcontrol::TKXHexEditor;

// The object and property that a dotted path names; both null when none.
struct Target {
    wcl::TObject* object = nullptr;
    const wcl::TPropInfo* prop = nullptr;
};

Target Resolve(TKXHexEditor& view, std::string_view path) {
    wcl::TObject* object = &view;
    for (;;) {
        const std::size_t dot = path.find('.');
        const wcl::TPropInfo* prop = wcl::GetPropInfo(*object, path.substr(0, dot));
        if (!prop) return {};
        if (dot == std::string_view::npos) return {object, prop};
        if (prop->Kind() != wcl::tkClass) return {};
        const wcl::TValue value = prop->Get(*object);
        auto* next = std::get_if<wcl::TObject*>(&value);
        if (!next || !*next) return {};
        object = *next;
        path = path.substr(dot + 1);
    }
}

bool IsIntegerKind(wcl::TTypeKind kind) {
    switch (kind) {
        case wcl::tkInteger:
        case wcl::tkChar:
        case wcl::tkEnumeration:
        case wcl::tkWChar:
        case wcl::tkInt64:
        case wcl::tkSet: return true;
        default: return false;
    }
}

// The grid's current cell is no published property, but the view's state all the same.
std::optional<std::int64_t> CellProperty(TKXHexEditor& view, std::string_view name) {
    if (wcl::SameText(name, "Col")) return view.Col();
    if (wcl::SameText(name, "Row")) return view.Row();
    return std::nullopt;
}

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// A number as a script wrote it: "1.5", "1e+300", "inf", "nan".
std::string NumberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// A property of the object that a class property holds, to show a dotted name.
std::string FirstPropertyName(const Target& target) {
    const wcl::TValue value = target.prop->Get(*target.object);
    if (auto* object = std::get_if<wcl::TObject*>(&value); object && *object)
        for (const wcl::TPropInfo* p : wcl::GetPropList(**object))
            if (p->Kind() != wcl::tkClass) return p->Name();
    return "Name";
}

// No property of that name, or one VIEW names but does not take as a value
// (a picture, an object).
bool NoValueForView(const Target& target) {
    return !target.prop || target.prop->Kind() == wcl::tkDynArray || target.prop->Kind() == wcl::tkClass;
}

// Why VIEW cannot read or set a property that the view publishes, or that
// the view has no such property.
std::string NotForView(const Target& target, std::string_view name) {
    if (!target.prop) return "The view has no property " + ShownName(name);
    switch (target.prop->Kind()) {
        case wcl::tkDynArray:
            return std::string(name) + " is a picture: VIEW neither reads nor sets a picture property";
        case wcl::tkClass:
            return std::string(name) +
                   " is an object: VIEW reads and sets its properties by their dotted names, such as " +
                   std::string(name) + "." + FirstPropertyName(target);
        default: return "VIEW neither reads nor sets " + std::string(name);
    }
}

// What a property takes, for a message about a value it does not: the
// numbers declared with it (its type's range unless it takes fewer), or the
// elements of its set.
std::string WhatItTakes(const Target& target) {
    const wcl::TPropInfo& prop = *target.prop;
    if (prop.Kind() == wcl::tkSet) return prop.PropType().SetElementsText();
    return prop.Values(*target.object).Text();
}

// Whether a property can hold value: the check that every refusal of a number names.
bool Holds(const Target& target, std::int64_t value) {
    const wcl::TPropInfo& prop = *target.prop;
    if (prop.Kind() == wcl::tkSet) return prop.PropType().SetHoldsBits(value);
    return prop.Values(*target.object).Holds(value);
}

bool Store(const Target& target, const wcl::TValue& value, std::string_view name, std::string* error) {
    try {
        target.prop->Set(*target.object, value);
        return true;
    } catch (const wcl::Exception& e) {
        return Fail(error, "The view refused " + std::string(name) + ": " + e.Message());
    }
}

// The ANSI form of an offset label; labels are ASCII unless a handler made them otherwise.
void ToAnsi(std::string& text) {
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        text = wcl::Utf8ToCp1252(text);
}

}  // namespace

std::optional<std::int64_t> ViewIntProperty(TKXHexEditor& view, std::string_view name) {
    if (auto cell = CellProperty(view, name)) return cell;
    const Target target = Resolve(view, name);
    if (!target.prop || !IsIntegerKind(target.prop->Kind())) return std::nullopt;
    const wcl::TValue value = target.prop->Get(*target.object);
    if (auto* n = std::get_if<std::int64_t>(&value)) return *n;
    return std::nullopt;
}

std::optional<std::string> ViewTextProperty(TKXHexEditor& view, std::string_view name) {
    if (auto number = ViewIntProperty(view, name)) return std::to_string(*number);
    const Target target = Resolve(view, name);
    if (!target.prop) return std::nullopt;
    const wcl::TValue value = target.prop->Get(*target.object);
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    if (auto* wide = std::get_if<std::u16string>(&value)) return wcl::Utf16ToUtf8(*wide);
    return std::nullopt;
}

bool SetViewIntProperty(TKXHexEditor& view, std::string_view name, std::int64_t value, std::string* error) {
    if (wcl::SameText(name, "Col") || wcl::SameText(name, "Row")) {
        // As a click on the cell would: the view may refuse or redirect it.
        const bool col = wcl::SameText(name, "Col");
        if (value < 0 || value >= (col ? view.ColCount() : view.RowCount()) || value > INT32_MAX)
            return Fail(error, std::string(name) + " " + std::to_string(value) + " lies outside the grid");
        try {
            if (col)
                view.SetCol(static_cast<std::int32_t>(value));
            else
                view.SetRow(value);
        } catch (const wcl::Exception& e) {
            return Fail(error, "The view refused " + std::string(name) + ": " + e.Message());
        }
        return true;
    }
    const Target target = Resolve(view, name);
    if (NoValueForView(target))
        return Fail(error, NotForView(target, name));
    if (!IsIntegerKind(target.prop->Kind()) || !target.prop->IsWritable())
        return Fail(error, "The view's property " + std::string(name) + " takes no number");
    if (!Holds(target, value))
        return Fail(error, std::to_string(value) + " is no value of " + std::string(name) + ": it takes " +
                               WhatItTakes(target));
    return Store(target, value, name, error);
}

bool SetViewNumberProperty(TKXHexEditor& view, std::string_view name, double value, std::string* error) {
    // Whole numbers that an integer holds go as integers; the bound is 2^63,
    // the first double beyond the 64-bit range.
    if (std::isfinite(value) && std::floor(value) == value && value >= -0x1p63 && value < 0x1p63)
        return SetViewIntProperty(view, name, static_cast<std::int64_t>(value), error);
    if (CellProperty(view, name))
        return Fail(error, NumberText(value) + " is no value of " + std::string(name) + ": it takes a whole number");
    const Target target = Resolve(view, name);
    if (NoValueForView(target))
        return Fail(error, NotForView(target, name));
    if (!IsIntegerKind(target.prop->Kind()) || !target.prop->IsWritable())
        return Fail(error, "The view's property " + std::string(name) + " takes no number");
    return Fail(error, NumberText(value) + " is no value of " + std::string(name) + ": it takes " +
                           WhatItTakes(target));
}

std::string ViewPropertyUnreadable(TKXHexEditor& view, std::string_view name) {
    return NotForView(Resolve(view, name), name);
}

bool SetViewTextProperty(TKXHexEditor& view, std::string_view name, const std::string& value, std::string* error) {
    const Target target = Resolve(view, name);
    if (target.prop && target.prop->IsWritable()) {
        switch (target.prop->Kind()) {
            case wcl::tkLString: return Store(target, value, name, error);
            case wcl::tkWString: return Store(target, wcl::Utf8ToUtf16(value), name, error);
            case wcl::tkEnumeration:
                // By its value name: "tkMac", "True".
                if (auto n = target.prop->PropType().EnumValue(value))
                    return SetViewIntProperty(view, name, *n, error);
                break;
            default:
                // By a name for the number: "clRed".
                if (auto n = target.prop->PropType().IdentToInt(value)) return SetViewIntProperty(view, name, *n, error);
                break;
        }
    }
    if (auto n = wcl::TryStrToInt64(value)) return SetViewIntProperty(view, name, *n, error);
    if (CellProperty(view, name))
        return Fail(error, "\"" + ShownName(value) + "\" is no value of " + ShownName(name) +
                               ": it takes a whole number");
    if (NoValueForView(target))
        return Fail(error, NotForView(target, name));
    if (IsIntegerKind(target.prop->Kind()) && target.prop->Kind() != wcl::tkEnumeration)
        return Fail(error, "\"" + ShownName(value) + "\" is no value of " + ShownName(name) + ": it takes " +
                               WhatItTakes(target));
    return Fail(error, "\"" + ShownName(value) + "\" is no value of " + ShownName(name));
}

bool ViewRowTexts(TKXHexEditor& view, std::int64_t position, std::string& offset, std::string& hex,
                  std::u16string& chars) {
    const std::int64_t size = view.GetDataSize();
    if (position < 0 || position >= size) return false;
    const std::int64_t count = std::min<std::int64_t>(view.BytesPerRow(), size - position);
    view.GetOffsetText(position, offset);
    ToAnsi(offset);
    hex.resize(static_cast<std::size_t>(2 * count));
    view.HexCellChars(position, count, hex.data());
    if (view.UnicodeChars()) {
        // A unit of two bytes a cell; a last byte alone at the data's end shows as a cell too.
        const std::int64_t units = std::min<std::int64_t>((count + 1) / 2, view.CharColumnCount());
        chars.resize(static_cast<std::size_t>(units));
        for (std::int64_t k = 0; k < units; ++k) chars[static_cast<std::size_t>(k)] = view.CharCellChar(position + 2 * k);
    } else {
        chars.resize(static_cast<std::size_t>(count));
        view.CharCellChars(position, count, chars.data());
    }
    return true;
}

void ViewRulerTexts(TKXHexEditor& view, std::string& hex, std::string& chars) {
    hex.resize(static_cast<std::size_t>(std::max(view.HexColumnCount(), 0)));
    for (std::size_t i = 0; i < hex.size(); ++i) hex[i] = view.RulerChar(false, static_cast<std::int32_t>(i));
    chars.resize(static_cast<std::size_t>(std::max(view.CharColumnCount(), 0)));
    for (std::size_t i = 0; i < chars.size(); ++i) chars[i] = view.RulerChar(true, static_cast<std::int32_t>(i));
}

namespace {

struct KeyName {
    const char* name;
    int key;
};

constexpr KeyName kKeys[] = {
    {"Left", wcl::VK_LEFT},    {"Right", wcl::VK_RIGHT}, {"Up", wcl::VK_UP},       {"Down", wcl::VK_DOWN},
    {"Home", wcl::VK_HOME},    {"End", wcl::VK_END},     {"PgUp", wcl::VK_PRIOR},  {"PgDn", wcl::VK_NEXT},
    {"Tab", wcl::VK_TAB},      {"Ins", wcl::VK_INSERT},  {"Del", wcl::VK_DELETE},  {"Back", wcl::VK_BACK},
    {"Enter", wcl::VK_RETURN}, {"Esc", wcl::VK_ESCAPE},  {"Shift", wcl::VK_SHIFT}, {"Ctrl", wcl::VK_CONTROL},
    {"Alt", wcl::VK_MENU},
};

// One step of a key text: a character to type, or keys pressed together in
// the order written (the modifiers, then the key they modify).
struct KeyStep {
    char16_t ch = 0;
    std::vector<int> keys;
};

int KeyOf(std::string_view name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    for (const KeyName& k : kKeys)
        if (wcl::SameText(name, k.name)) return k.key;
    return 0;
}

KeyStep ParseKey(std::string_view spec) {
    KeyStep step;
    const std::string whole(spec);
    auto press = [&](int key) {
        if (std::find(step.keys.begin(), step.keys.end(), key) != step.keys.end())
            throw wcl::Exception("VIEW_KEYS: {" + ShownName(whole) + "} names a key twice");
        step.keys.push_back(key);
    };
    for (;;) {
        const std::size_t plus = spec.find('+');
        if (plus == std::string_view::npos || plus + 1 == spec.size()) break;
        const std::string_view modifier = spec.substr(0, plus);
        const int key = KeyOf(modifier);
        if (key != wcl::VK_SHIFT && key != wcl::VK_CONTROL && key != wcl::VK_MENU)
            throw wcl::Exception("VIEW_KEYS: unknown modifier \"" + ShownName(modifier) + "\"");
        press(key);
        spec = spec.substr(plus + 1);
    }
    const int key = KeyOf(spec);
    if (key == 0) throw wcl::Exception("VIEW_KEYS: unknown key \"" + ShownName(spec) + "\"");
    press(key);
    return step;
}

std::vector<KeyStep> ParseKeys(std::string_view keys) {
    std::vector<KeyStep> steps;
    const std::u16string text = wcl::Utf8ToUtf16(keys);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'{') {
            steps.push_back({text[i], {}});
            continue;
        }
        const std::size_t close = text.find(u'}', i + 2);
        if (text.compare(i, 3, u"{{}") == 0) {
            steps.push_back({u'{', {}});
            i += 2;
            continue;
        }
        // "{}" names no key ("{}}" is the key "}", so the search skips the first "}").
        if (close == std::u16string::npos && text.compare(i, 2, u"{}") == 0)
            throw wcl::Exception("VIEW_KEYS: \"{}\" names no key");
        if (close == std::u16string::npos) throw wcl::Exception("VIEW_KEYS: a key in braces lacks its \"}\"");
        steps.push_back(ParseKey(wcl::Utf16ToUtf8(text.substr(i + 1, close - i - 1))));
        i = close;
    }
    return steps;
}

}  // namespace

void SendViewKeys(TKXHexEditor& view, std::string_view keys) {
    const std::vector<KeyStep> steps = ParseKeys(keys);
    const wcl::HWND window = view.Handle();
    for (const KeyStep& step : steps) {
        if (step.keys.empty()) {
            wcl::SendMessage(window, wcl::WM_CHAR, step.ch, 1);
            wcl::Application->ProcessMessages();
            continue;
        }
        // Shift's own key-down starts extending the selection: the control
        // sees it before the key it modifies.
        wcl::TTestDriver::PressKeysTogether(window, step.keys);
    }
    wcl::Application->ProcessMessages();
}

void SaveViewPicture(TKXHexEditor& view, const std::string& path) {
    if (path.empty()) throw wcl::EFCreateError("No file name for the picture of the view");
    if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        throw wcl::EFCreateError("The file name of the picture holds a control character");
    // The view's bars follow its data although no screen shows it; bars it
    // left to be laid out when next read are laid out now, before the frame
    // that holds them is drawn.
    view.LayOutScrollBarsAsShown();
    wcl::Application->ProcessMessages();
    const std::vector<std::uint8_t> png = wcl::EncodePng(wcl::RenderControl(view));
    wcl::WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace zqhost
