#pragma once

// Published properties and methods: what a class publishes, in declaration
// order, with the type of each property, and access to them by name. The
// form reader, formaddon's properties by name and the class registry work on
// this alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <wcl/Export.h>
#include <wcl/Object.h>

namespace wcl {

// The kinds of published types, in the class library's order. 8-bit text is
// tkLString (std::string), wide text tkWString (std::u16string); a picture
// (TBitmap) is tkDynArray, its value the bytes of its file (TBytes), which a
// layout writes as hexadecimal data in braces; tkString, tkVariant, tkArray,
// tkRecord and tkInterface are never published.
enum TTypeKind : std::uint8_t {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray
};

// The type of a published property.
class WCL_API TTypeInfo {
public:
    // An integer type (tkInteger, tkChar, tkWChar, tkInt64) with its range.
    static TTypeInfo Ordinal(TTypeKind kind, std::string name, std::int64_t min, std::int64_t max);
    // An enumeration with its value names; ordinals count from 0.
    static TTypeInfo Enumeration(std::string name, std::vector<std::string> valueNames);
    // A subrange of an enumeration: its names stay those of the base.
    static TTypeInfo Subrange(std::string name, const TTypeInfo& base, std::int64_t min, std::int64_t max);
    static TTypeInfo Set(std::string name, const TTypeInfo& elementType);
    static TTypeInfo Text(TTypeKind kind, std::string name);
    static TTypeInfo Float(std::string name);
    // Binary data (tkDynArray): the bytes of a picture file.
    static TTypeInfo Binary(std::string name);
    // An event type: the parameters of its handlers are named by name alone.
    static TTypeInfo Method(std::string name);
    static TTypeInfo Class(const TClassInfo& classInfo);

    // Names for integer values (clWindow, mrOk, crHourGlass) that the form
    // reader accepts in place of numbers.
    TTypeInfo&& WithIdents(std::vector<std::pair<std::string, std::int64_t>> idents) &&;

    TTypeKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    std::int64_t MinValue() const { return min_; }
    std::int64_t MaxValue() const { return max_; }
    // Enumerations: the type that holds the value names (the type itself, or
    // the base of a subrange). Null for other kinds.
    const TTypeInfo* BaseType() const { return base_; }
    // Sets: the element type.
    const TTypeInfo* CompType() const { return comp_; }
    // Sets: whether bits stand only for elements of the set, so that the set
    // can keep them (true for a set whose elements lie beyond bits 0..63).
    bool SetHoldsBits(std::int64_t bits) const;
    // Sets: what the set holds, for a message: "a set of A..B (bits m..n)".
    std::string SetElementsText() const;
    // Class kind: the class.
    const TClassInfo* ClassType() const { return class_; }

    // The value names of the base enumeration.
    std::span<const std::string> EnumNames() const;
    // The name of an ordinal of the base enumeration; empty outside it.
    std::string EnumName(std::int64_t value) const;
    // The ordinal of a name, letters compared without regard to case, among
    // the names of the base enumeration.
    std::optional<std::int64_t> EnumValue(std::string_view name) const;
    std::optional<std::int64_t> IdentToInt(std::string_view ident) const;
    std::optional<std::string> IntToIdent(std::int64_t value) const;
    bool IsOrdinal() const;

private:
    TTypeInfo() = default;
    TTypeKind kind_ = tkUnknown;
    std::string name_;
    std::int64_t min_ = 0;
    std::int64_t max_ = 0;
    const TTypeInfo* base_ = nullptr;
    const TTypeInfo* comp_ = nullptr;
    const TClassInfo* class_ = nullptr;
    std::vector<std::string> names_;
    std::vector<std::pair<std::string, std::int64_t>> idents_;
};

// A published method: code that an event of one signature can call. The
// signature is the C++ type name of the handler's parameter list.
class WCL_API TMethodCode {
public:
    TMethodCode(std::string name, std::string signature);
    virtual ~TMethodCode();
    TMethodCode(const TMethodCode&) = delete;
    TMethodCode& operator=(const TMethodCode&) = delete;
    const std::string& Name() const { return name_; }
    const std::string& Signature() const { return signature_; }

private:
    std::string name_;
    std::string signature_;
};

// The value of an event: a code part and a data part. Bound by the form
// reader, Data is the object whose method Code names; other binders (a
// script's handler table) may put any value there. Both null: no handler.
struct TMethod {
    const TMethodCode* Code = nullptr;
    void* Data = nullptr;
    explicit operator bool() const { return Code != nullptr; }
    friend bool operator==(const TMethod&, const TMethod&) = default;
};

// The code part of an event whose handler was assigned in C++ (a lambda or
// bound function): it has no name and no data part, and nothing can bind it
// by name.
WCL_API const TMethodCode& AnonymousMethodCode();

// The bytes of binary data.
using TBytes = std::vector<std::uint8_t>;

// A property value: ordinal kinds (integers, characters, enumerations, sets)
// as int64, 8-bit text, wide text, float, an object, an event, binary data.
using TValue = std::variant<std::int64_t, std::string, std::u16string, double, TObject*, TMethod, TBytes>;

// The numbers that a property takes when they are fewer than its type
// holds: a range, or a few values. Declared once, beside the property; its
// setter checks them, and whoever refuses a number for it names them.
class WCL_API TPropValues {
public:
    static TPropValues Range(std::int64_t min, std::int64_t max);
    // Values in ascending order.
    static TPropValues OneOf(std::vector<std::int64_t> values);
    std::int64_t MinValue() const { return min_; }
    std::int64_t MaxValue() const { return max_; }
    bool Holds(std::int64_t value) const;
    // What the property takes, for a message: "a whole number from -24576 to
    // 24576", "1, 2, 4 or 8".
    std::string Text() const;
    // The same, short, for "(allowed: ...)": "-24576..24576", "1, 2, 4 or 8".
    std::string AllowedText() const;

private:
    std::int64_t min_ = 0;
    std::int64_t max_ = 0;
    std::vector<std::int64_t> values_;  // empty: every number from min_ to max_
};

// Raises EInvalidOperation "NAME VALUE is out of range (allowed: ...)" for a
// value that values do not hold: the check of a setter.
WCL_API void CheckPropValue(std::string_view name, std::int64_t value, const TPropValues& values);
// Raises ERangeError "NAME BITS is no value of TYPE, a set of A..B (bits m..n)"
// for set bits that stand for no element of setType: the check of a setter.
WCL_API void CheckSetValue(std::string_view name, std::int64_t bits, const TTypeInfo& setType);

// One property of a class: name, type and accessors. A property without a
// setter is read-only.
class WCL_API TPropInfo {
public:
    using Getter = std::function<TValue(const TObject&)>;
    using Setter = std::function<void(TObject&, const TValue&)>;
    // The numbers the property takes on an object, when fewer than its type holds.
    using ValuesOf = std::function<TPropValues(const TObject&)>;

    TPropInfo(std::string name, const TTypeInfo& type, Getter getter, Setter setter);
    const std::string& Name() const { return name_; }
    const TTypeInfo& PropType() const { return *type_; }
    TTypeKind Kind() const { return type_->Kind(); }
    bool IsWritable() const { return static_cast<bool>(setter_); }
    TValue Get(const TObject& instance) const;
    // Raises EPropertyError "Property is read-only" without a setter.
    void Set(TObject& instance, const TValue& value) const;
    // The numbers that the property takes on instance: those declared with
    // it, else its type's range. Sets and the kinds that hold no number
    // answer their type's range as it stands (0..0 for most).
    TPropValues Values(const TObject& instance) const;
    void SetValues(ValuesOf values) { values_ = std::move(values); }

private:
    std::string name_;
    const TTypeInfo* type_;
    Getter getter_;
    Setter setter_;
    ValuesOf values_;
};

class TClassBuilderBase;

// What a class is: its name, its ancestor, the properties it publishes (its
// ancestors' first, in declaration order; a property that a class publishes
// again under the same name takes the place of the ancestor's), the
// properties it declares for descendants to publish, its published methods
// and, for a component class, how to create one.
class WCL_API TClassInfo {
public:
    using Factory = std::function<TComponentPtr<TComponent>(TComponent* owner)>;

    explicit TClassInfo(TClassBuilderBase& definition);
    explicit TClassInfo(TClassBuilderBase&& definition) : TClassInfo(definition) {}
    ~TClassInfo();
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const std::string& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    bool InheritsFrom(const TClassInfo& ancestor) const;
    std::span<const TPropInfo* const> Properties() const { return published_; }
    // A published property, letters compared without regard to case; null when none.
    const TPropInfo* FindProperty(std::string_view name) const;
    // A property that this class or an ancestor declares, published or not.
    const TPropInfo* FindDeclared(std::string_view name) const;
    // A published method of the class or an ancestor; null when none.
    const TMethodCode* MethodAddress(std::string_view name) const;
    bool CanCreate() const { return static_cast<bool>(factory_); }
    // A new instance constructed with the owner (not yet in its list of
    // components); raises EInvalidOperation for a class without a factory.
    TComponentPtr<TComponent> NewInstance(TComponent* owner) const;
    const TTypeInfo& TypeInfo() const { return *type_; }

private:
    std::string name_;
    const TClassInfo* parent_;
    std::vector<std::unique_ptr<TPropInfo>> declared_;
    std::vector<const TPropInfo*> published_;
    std::vector<std::unique_ptr<TMethodCode>> methods_;
    Factory factory_;
    std::unique_ptr<TTypeInfo> type_;
};

// The class registry: classes found by name, letters compared without regard to case.
// Registering a second class under a name already taken raises EFilerError
// "A class named %s already exists"; the same class again is harmless.
WCL_API void RegisterClass(const TClassInfo& classInfo);
WCL_API void UnRegisterClass(const TClassInfo& classInfo);
// Null when no class of that name is registered.
WCL_API const TClassInfo* GetClass(std::string_view name);
// Raises EClassNotFound "Class %s not found".
WCL_API const TClassInfo& FindClass(std::string_view name);

// Types of the common property types. Explicit specializations, declared
// next to each enumeration, give the type of that enumeration.
template <class T>
const TTypeInfo& TypeInfo();
template <>
WCL_API const TTypeInfo& TypeInfo<int>();  // 32-bit signed
template <>
WCL_API const TTypeInfo& TypeInfo<bool>();  // enumeration False, True
template <>
WCL_API const TTypeInfo& TypeInfo<char>();  // character 0..255
template <>
WCL_API const TTypeInfo& TypeInfo<char16_t>();
template <>
WCL_API const TTypeInfo& TypeInfo<std::uint16_t>();  // Word 0..65535
template <>
WCL_API const TTypeInfo& TypeInfo<std::uint8_t>();  // Byte 0..255
template <>
WCL_API const TTypeInfo& TypeInfo<std::int16_t>();  // SmallInt -32768..32767
template <>
WCL_API const TTypeInfo& TypeInfo<std::int64_t>();
template <>
WCL_API const TTypeInfo& TypeInfo<std::string>();
template <>
WCL_API const TTypeInfo& TypeInfo<std::u16string>();
template <>
WCL_API const TTypeInfo& TypeInfo<double>();
class TBitmap;
// Binary data: PNG bytes when read; BMP or PNG bytes when set, none for an empty picture.
template <>
WCL_API const TTypeInfo& TypeInfo<TBitmap>();

// Property access by name, for any object. Unknown names raise EPropertyError
// "Property %s does not exist"; a value of the wrong kind raises EPropertyError
// "Invalid property value".
WCL_API const TPropInfo* GetPropInfo(const TObject& instance, std::string_view name);
WCL_API std::span<const TPropInfo* const> GetPropList(const TObject& instance);
WCL_API TValue GetPropValue(const TObject& instance, std::string_view name);
WCL_API void SetPropValue(TObject& instance, std::string_view name, const TValue& value);
WCL_API std::int64_t GetOrdProp(const TObject& instance, std::string_view name);
WCL_API void SetOrdProp(TObject& instance, std::string_view name, std::int64_t value);
WCL_API std::string GetStrProp(const TObject& instance, std::string_view name);
WCL_API void SetStrProp(TObject& instance, std::string_view name, const std::string& value);
WCL_API TObject* GetObjectProp(const TObject& instance, std::string_view name);
WCL_API TMethod GetMethodProp(const TObject& instance, std::string_view name);
WCL_API void SetMethodProp(TObject& instance, std::string_view name, const TMethod& method);
// An enumeration property by value name; a name the enumeration lacks raises
// EPropertyConvertError "Invalid property element: %s".
WCL_API std::string GetEnumProp(const TObject& instance, std::string_view name);
WCL_API void SetEnumProp(TObject& instance, std::string_view name, std::string_view value);
// A set property as its element names in brackets: "[fsBold,fsItalic]".
WCL_API std::string GetSetProp(const TObject& instance, std::string_view name);
WCL_API void SetSetProp(TObject& instance, std::string_view name, std::string_view value);
// The set text of a mask, and back (raises EPropertyConvertError for unknown names).
WCL_API std::string SetToString(const TTypeInfo& setType, std::int64_t bits);
WCL_API std::int64_t StringToSet(const TTypeInfo& setType, std::string_view text);

}  // namespace wcl
