/*
 * Describes types and properties at run time so that objects can be read and written by property
 * name. TTypeInfo values describe ordinal, enumeration, subrange, set, text, float, binary, method
 * and class types, and TPropInfo pairs a name and a TTypeInfo with getter and setter callables.
 * TClassBuilderBase collects a class's declared and published properties and its methods;
 * TClassInfo takes them over by move and merges in its parent's published list. A mutex-guarded
 * registry maps upper-case class names to TClassInfo objects. The by-name accessors look up a
 * published property on the instance's class and convert between TValue alternatives and text,
 * holding set values as 64-bit masks.
 */
#include <wcl/TypInfo.h>

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include <wcl/Bitmap.h>
#include <wcl/ClassBuilder.h>
#include <wcl/Component.h>
#include <wcl/Exception.h>
#include <wcl/Png.h>
#include <wcl/SysUtils.h>

namespace wcl {

// ---- TTypeInfo

TTypeInfo TTypeInfo::Ordinal(TTypeKind kind, std::string name, std::int64_t min, std::int64_t max) {
    TTypeInfo t;
    t.kind_ = kind;
    t.name_ = std::move(name);
    t.min_ = min;
    t.max_ = max;
    return t;
}

TTypeInfo TTypeInfo::Enumeration(std::string name, std::vector<std::string> valueNames) {
    TTypeInfo t;
    t.kind_ = tkEnumeration;
    t.name_ = std::move(name);
    t.min_ = 0;
    // The names are numbered from 0, so the range is 0..size-1: {"False", "True"} gives 0..1, and
    // an empty list gives 0..-1, which holds no value.
    t.max_ = static_cast<std::int64_t>(valueNames.size()) - 1;
    t.names_ = std::move(valueNames);
    return t;
}

TTypeInfo TTypeInfo::Subrange(std::string name, const TTypeInfo& base, std::int64_t min, std::int64_t max) {
    TTypeInfo t;
    t.kind_ = tkEnumeration;
    t.name_ = std::move(name);
    t.min_ = min;
    t.max_ = max;
    // A subrange of a subrange points at the outer base, so base_ is always one level deep and
    // EnumNames reads the root's names; only the address is kept, so base must outlive the result.
    t.base_ = base.base_ ? base.base_ : &base;
    return t;
}

TTypeInfo TTypeInfo::Set(std::string name, const TTypeInfo& elementType) {
    TTypeInfo t;
    t.kind_ = tkSet;
    t.name_ = std::move(name);
    // Only the address of elementType is kept; it must outlive the set type.
    t.comp_ = &elementType;
    return t;
}

TTypeInfo TTypeInfo::Text(TTypeKind kind, std::string name) {
    TTypeInfo t;
    t.kind_ = kind;
    t.name_ = std::move(name);
    return t;
}

TTypeInfo TTypeInfo::Float(std::string name) { return Text(tkFloat, std::move(name)); }

TTypeInfo TTypeInfo::Binary(std::string name) { return Text(tkDynArray, std::move(name)); }

TTypeInfo TTypeInfo::Method(std::string name) { return Text(tkMethod, std::move(name)); }

TTypeInfo TTypeInfo::Class(const TClassInfo& classInfo) {
    TTypeInfo t;
    t.kind_ = tkClass;
    t.name_ = classInfo.Name();
    // Points back at the class; TClassInfo builds its own type this way from *this.
    t.class_ = &classInfo;
    return t;
}

// Rvalue-qualified so it chains on a temporary such as Ordinal(...).WithIdents(...); the returned
// reference is to that temporary, so the result must be moved into a variable within the same full
// expression.
TTypeInfo&& TTypeInfo::WithIdents(std::vector<std::pair<std::string, std::int64_t>> idents) && {
    idents_ = std::move(idents);
    return std::move(*this);
}

std::span<const std::string> TTypeInfo::EnumNames() const {
    if (kind_ != tkEnumeration) return {};
    // A subrange uses its base's list, so EnumName on a subrange value still counts from the
    // base's ordinal 0, not from min_; any other kind gives an empty span.
    return base_ ? std::span<const std::string>(base_->names_) : std::span<const std::string>(names_);
}

std::string TTypeInfo::EnumName(std::int64_t value) const {
    auto names = EnumNames();
    // An ordinal outside the list gives an empty string rather than throwing: Boolean with 2 gives
    // "".
    if (value < 0 || value >= static_cast<std::int64_t>(names.size())) return {};
    return names[static_cast<std::size_t>(value)];
}

bool TTypeInfo::SetHoldsBits(std::int64_t bits) const {
    const TTypeInfo* element = comp_;
    // With no element type, or elements outside bits 0..63, every mask is taken as valid.
    if (!element || element->MinValue() < 0 || element->MaxValue() > 63) return true;
    const auto width = static_cast<unsigned>(element->MaxValue() - element->MinValue() + 1);
    // The mask of allowed bits: elements 2..5 give width 4, 0xF << 2 = 0x3C, so bits 0x40 fail.
    // Width 64 (elements 0..63) takes the all-ones branch because shifting a 64-bit value by 64 is
    // undefined.
    const std::uint64_t elements = (width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1)
                                   << element->MinValue();
    return (static_cast<std::uint64_t>(bits) & ~elements) == 0;
}

std::string TTypeInfo::SetElementsText() const {
    const TTypeInfo* element = comp_;
    if (!element) return "a set";
    // Element names come from EnumName, so they are empty when the element type is not an
    // enumeration.
    return Format("a set of %s..%s (bits %d..%d)", {element->EnumName(element->MinValue()),
                                                     element->EnumName(element->MaxValue()), element->MinValue(),
                                                     element->MaxValue()});
}

std::optional<std::int64_t> TTypeInfo::EnumValue(std::string_view name) const {
    auto names = EnumNames();
    // Case-insensitive, and the first matching name wins; the index is the ordinal.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], name)) return static_cast<std::int64_t>(i);
    return std::nullopt;
}

std::optional<std::int64_t> TTypeInfo::IdentToInt(std::string_view ident) const {
    for (const auto& [name, value] : idents_)
        if (SameText(name, ident)) return value;
    return std::nullopt;
}

std::optional<std::string> TTypeInfo::IntToIdent(std::int64_t value) const {
    // Several identifiers may share a value; the first in idents_ is returned.
    for (const auto& [name, v] : idents_)
        if (v == value) return name;
    return std::nullopt;
}

bool TTypeInfo::IsOrdinal() const {
    return kind_ == tkInteger || kind_ == tkChar || kind_ == tkEnumeration || kind_ == tkWChar || kind_ == tkInt64;
}

// ---- methods and properties

TMethodCode::TMethodCode(std::string name, std::string signature)
    : name_(std::move(name)), signature_(std::move(signature)) {}
TMethodCode::~TMethodCode() = default;

const TMethodCode& AnonymousMethodCode() {
    static const TMethodCode code("", "");
    return code;
}

TPropInfo::TPropInfo(std::string name, const TTypeInfo& type, Getter getter, Setter setter)
    : name_(std::move(name)), type_(&type), getter_(std::move(getter)), setter_(std::move(setter)) {}

TValue TPropInfo::Get(const TObject& instance) const { return getter_(instance); }

void TPropInfo::Set(TObject& instance, const TValue& value) const {
    // A property without a setter throws before the instance is touched.
    if (!setter_) throw EPropertyError("Property is read-only");
    setter_(instance, value);
}

TPropValues TPropInfo::Values(const TObject& instance) const {
    if (values_) return values_(instance);
    // Without a values callable (set through SetLastValues) the whole range of the property type
    // is allowed.
    return TPropValues::Range(type_->MinValue(), type_->MaxValue());
}

TPropValues TPropValues::Range(std::int64_t min, std::int64_t max) {
    TPropValues v;
    v.min_ = min;
    v.max_ = max;
    return v;
}

TPropValues TPropValues::OneOf(std::vector<std::int64_t> values) {
    TPropValues v;
    // Min and max are the first and last entries, not the smallest and largest; Holds checks the
    // list itself whenever it is non-empty.
    if (!values.empty()) {
        v.min_ = values.front();
        v.max_ = values.back();
    }
    v.values_ = std::move(values);
    return v;
}

bool TPropValues::Holds(std::int64_t value) const {
    if (values_.empty()) return value >= min_ && value <= max_;
    return std::find(values_.begin(), values_.end(), value) != values_.end();
}

std::string TPropValues::AllowedText() const {
    if (values_.empty()) return Format("%d..%d", {min_, max_});
    std::string text;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        // Joins with commas and " or " before the last: {1, 2, 4} gives "1, 2 or 4", {1, 2} gives
        // "1 or 2", {5} gives "5".
        if (i > 0) text += i + 1 == values_.size() ? " or " : ", ";
        text += std::to_string(values_[i]);
    }
    return text;
}

std::string TPropValues::Text() const {
    if (values_.empty()) return Format("a whole number from %d to %d", {min_, max_});
    return AllowedText();
}

void CheckPropValue(std::string_view name, std::int64_t value, const TPropValues& values) {
    if (!values.Holds(value))
        throw EInvalidOperation(Format("%s %d is out of range (allowed: %s)", {name, value, values.AllowedText()}));
}

namespace {
// Why bits are no value of setType: "16 is no value of TAnchors, a set of ...".
std::string NoSetValue(std::int64_t bits, const TTypeInfo& setType) {
    return Format("%d is no value of %s, %s", {bits, setType.Name(), setType.SetElementsText()});
}
}  // namespace

void CheckSetValue(std::string_view name, std::int64_t bits, const TTypeInfo& setType) {
    // Same test and message as detail::CheckSetBits, but prefixed with the property's name.
    if (!setType.SetHoldsBits(bits)) throw ERangeError(std::string(name) + " " + NoSetValue(bits, setType));
}

namespace detail {
// An empty bitmap is stored as no bytes and no bytes load as an empty bitmap, so emptiness
// survives a round trip.
TBytes BitmapBytes(const TBitmap& bitmap) { return bitmap.Empty() ? TBytes{} : EncodePng(bitmap); }
TBitmap BitmapFromBytes(const TBytes& bytes) {
    TBitmap bitmap;
    if (!bytes.empty()) bitmap.LoadFromBytes(bytes);
    return bitmap;
}
// These helpers always throw; callers such as Expect rely on them never returning.
void InvalidPropertyValue() { throw EPropertyError("Invalid property value"); }
void RangeError() { throw ERangeError("Range check error"); }
void CheckSetBits(const TTypeInfo& setType, std::int64_t bits) {
    if (!setType.SetHoldsBits(bits)) throw ERangeError(NoSetValue(bits, setType));
}
}  // namespace detail

// ---- class information

TClassBuilderBase::TClassBuilderBase(std::string name, const TClassInfo* parent)
    : name_(std::move(name)), parent_(parent) {}
TClassBuilderBase::~TClassBuilderBase() = default;

void TClassBuilderBase::AddProperty(std::unique_ptr<TPropInfo> property, bool published) {
    // The pointer is taken before the move, which leaves property null; the object itself stays
    // owned by declared_, so the pointer stays valid once declared_ moves into TClassInfo.
    if (published) published_.push_back(property.get());
    declared_.push_back(std::move(property));
}

void TClassBuilderBase::PublishInherited(std::string_view name) {
    // The class's own declared properties are searched first, then the parent's chain through
    // FindDeclared, which also finds properties the parent declared but did not publish.
    for (const auto& own : declared_)
        if (SameText(own->Name(), name)) {
            published_.push_back(own.get());
            return;
        }
    const TPropInfo* inherited = parent_ ? parent_->FindDeclared(name) : nullptr;
    if (!inherited) throw EPropertyError(Format("Property %s does not exist", {name}));
    published_.push_back(inherited);
}

void TClassBuilderBase::AddMethod(std::unique_ptr<TMethodCode> method) { methods_.push_back(std::move(method)); }

void TClassBuilderBase::SetLastValues(TPropInfo::ValuesOf values) {
    // Applies to the most recently added property, so it must follow the AddProperty it belongs
    // to.
    if (declared_.empty()) throw EPropertyError("No property to declare the values of");
    declared_.back()->SetValues(std::move(values));
}

void TClassBuilderBase::SetFactory(TClassInfo::Factory factory) { factory_ = std::move(factory); }

TClassInfo::TClassInfo(TClassBuilderBase& definition)
    : name_(std::move(definition.name_)),
      parent_(definition.parent_),
      declared_(std::move(definition.declared_)),
      methods_(std::move(definition.methods_)),
      factory_(std::move(definition.factory_)),
      type_(std::make_unique<TTypeInfo>(TTypeInfo::Class(*this))) {
    // The parent's published list comes first; a property published again by name (any case)
    // replaces the inherited one at its place, others are appended. Parent [Left, Top] with new
    // [Top, Caption] gives [Left, new Top, Caption].
    if (parent_) published_.assign(parent_->published_.begin(), parent_->published_.end());
    for (const TPropInfo* property : definition.published_) {
        auto same = std::find_if(published_.begin(), published_.end(),
                                 [&](const TPropInfo* p) { return SameText(p->Name(), property->Name()); });
        if (same != published_.end())
            *same = property;
        else
            published_.push_back(property);
    }
}

TClassInfo::~TClassInfo() = default;

bool TClassInfo::InheritsFrom(const TClassInfo& ancestor) const {
    // The walk starts at the class itself, so every class inherits from itself.
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &ancestor) return true;
    return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
    // Only published properties, including inherited ones, are found here.
    for (const TPropInfo* p : published_)
        if (SameText(p->Name(), name)) return p;
    return nullptr;
}

const TPropInfo* TClassInfo::FindDeclared(std::string_view name) const {
    // At each level declared properties are checked before published ones, and nearer classes
    // before their ancestors.
    for (const TClassInfo* c = this; c; c = c->parent_) {
        for (const auto& p : c->declared_)
            if (SameText(p->Name(), name)) return p.get();
        for (const TPropInfo* p : c->published_)
            if (SameText(p->Name(), name)) return p;
    }
    return nullptr;
}

const TMethodCode* TClassInfo::MethodAddress(std::string_view name) const {
    // The nearest class's method wins, so a descendant's method hides an ancestor's of the same
    // name.
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const auto& m : c->methods_)
            if (SameText(m->Name(), name)) return m.get();
    return nullptr;
}

TComponentPtr<TComponent> TClassInfo::NewInstance(TComponent* owner) const {
    // Classes built without a factory cannot be instantiated by name.
    if (!factory_) throw EInvalidOperation(Format("Cannot create an instance of %s", {name_}));
    return factory_(owner);
}

// ---- registry

namespace {

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, const TClassInfo*> classes;  // keyed by upper-case name
};

ClassRegistry& Registry() {
    // Built on first call, so it exists whenever a registration runs, even one made during another
    // file's static initialization.
    static ClassRegistry registry;
    return registry;
}

}  // namespace

void RegisterClass(const TClassInfo& classInfo) {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Keys are upper-cased, so "TButton" and "tbutton" collide. Registering the same object again
    // is a no-op; a different object under the same name throws and the existing entry stays.
    auto [it, added] = registry.classes.emplace(UpperCase(classInfo.Name()), &classInfo);
    if (!added && it->second != &classInfo)
        throw EFilerError(Format("A class named %s already exists", {classInfo.Name()}));
}

void UnRegisterClass(const TClassInfo& classInfo) {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.classes.find(UpperCase(classInfo.Name()));
    // Only the entry that points at this very object is removed, so unregistering another class of
    // the same name leaves the registered one in place.
    if (it != registry.classes.end() && it->second == &classInfo) registry.classes.erase(it);
}

void RegisterStandardClasses();

const TClassInfo* GetClass(std::string_view name) {
    // Runs on every lookup and before the lock is taken; the registry's std::mutex is not
    // recursive, so RegisterClass could not lock it again from inside.
    RegisterStandardClasses();
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.classes.find(UpperCase(name));
    return it == registry.classes.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(std::string_view name) {
    // Unlike GetClass, an unknown name throws EClassNotFound instead of returning null.
    if (const TClassInfo* c = GetClass(name)) return *c;
    throw EClassNotFound(Format("Class %s not found", {name}));
}

// ---- common types

template <>
const TTypeInfo& TypeInfo<int>() {
    static const TTypeInfo t = TTypeInfo::Ordinal(tkInteger, "Integer", std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
    return t;
}
template <>
const TTypeInfo& TypeInfo<bool>() {
    // Boolean is an enumeration 0..1, so GetEnumProp on a bool property gives "False" or "True".
    static const TTypeInfo t = TTypeInfo::Enumeration("Boolean", {"False", "True"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<char>() {
    static const TTypeInfo t = TTypeInfo::Ordinal(tkChar, "Char", 0, 255);
    return t;
}
template <>
const TTypeInfo& TypeInfo<char16_t>() {
    static const TTypeInfo t = TTypeInfo::Ordinal(tkWChar, "WideChar", 0, 65535);
    return t;
}
template <>
const TTypeInfo& TypeInfo<std::uint16_t>() {
    static const TTypeInfo t = TTypeInfo::Ordinal(tkInteger, "Word", 0, 65535);
    return t;
}
template <>
const TTypeInfo& TypeInfo<std::uint8_t>() {
    static const TTypeInfo t = TTypeInfo::Ordinal(tkInteger, "Byte", 0, 255);
    return t;
}
template <>
const TTypeInfo& TypeInfo<std::int16_t>() {
    static const TTypeInfo t = TTypeInfo::Ordinal(tkInteger, "SmallInt", -32768, 32767);
    return t;
}
template <>
const TTypeInfo& TypeInfo<std::int64_t>() {
    static const TTypeInfo t = TTypeInfo::Ordinal(tkInt64, "Int64", std::numeric_limits<std::int64_t>::min(),
                                                  std::numeric_limits<std::int64_t>::max());
    return t;
}
template <>
const TTypeInfo& TypeInfo<std::string>() {
    static const TTypeInfo t = TTypeInfo::Text(tkLString, "string");
    return t;
}
template <>
const TTypeInfo& TypeInfo<std::u16string>() {
    static const TTypeInfo t = TTypeInfo::Text(tkWString, "WideString");
    return t;
}
template <>
const TTypeInfo& TypeInfo<double>() {
    static const TTypeInfo t = TTypeInfo::Float("Double");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TBitmap>() {
    static const TTypeInfo t = TTypeInfo::Binary("TBitmap");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TNotifyEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TNotifyEvent");
    return t;
}

// ---- access by name

namespace {

const TPropInfo& RequireProp(const TObject& instance, std::string_view name) {
    // Only published properties are reachable by name; declared but unpublished ones give "does
    // not exist".
    if (const TPropInfo* p = instance.ClassInfo().FindProperty(name)) return *p;
    throw EPropertyError(Format("Property %s does not exist", {name}));
}

template <class T>
T Expect(const TValue& value) {
    // A value holding another alternative throws EPropertyError, e.g. GetStrProp on an integer
    // property; the throwing helper means the end is never reached.
    if (auto* v = std::get_if<T>(&value)) return *v;
    detail::InvalidPropertyValue();
}

}  // namespace

const TPropInfo* GetPropInfo(const TObject& instance, std::string_view name) {
    return instance.ClassInfo().FindProperty(name);
}

std::span<const TPropInfo* const> GetPropList(const TObject& instance) { return instance.ClassInfo().Properties(); }

TValue GetPropValue(const TObject& instance, std::string_view name) { return RequireProp(instance, name).Get(instance); }

void SetPropValue(TObject& instance, std::string_view name, const TValue& value) {
    RequireProp(instance, name).Set(instance, value);
}

std::int64_t GetOrdProp(const TObject& instance, std::string_view name) {
    return Expect<std::int64_t>(GetPropValue(instance, name));
}

// The value goes to the property's setter as is; any range check is left to that setter.
void SetOrdProp(TObject& instance, std::string_view name, std::int64_t value) { SetPropValue(instance, name, value); }

std::string GetStrProp(const TObject& instance, std::string_view name) {
    return Expect<std::string>(GetPropValue(instance, name));
}

void SetStrProp(TObject& instance, std::string_view name, const std::string& value) {
    SetPropValue(instance, name, value);
}

TObject* GetObjectProp(const TObject& instance, std::string_view name) {
    return Expect<TObject*>(GetPropValue(instance, name));
}

TMethod GetMethodProp(const TObject& instance, std::string_view name) {
    return Expect<TMethod>(GetPropValue(instance, name));
}

void SetMethodProp(TObject& instance, std::string_view name, const TMethod& method) {
    SetPropValue(instance, name, method);
}

std::string GetEnumProp(const TObject& instance, std::string_view name) {
    const TPropInfo& p = RequireProp(instance, name);
    // An ordinal outside the name list gives an empty string.
    return p.PropType().EnumName(Expect<std::int64_t>(p.Get(instance)));
}

void SetEnumProp(TObject& instance, std::string_view name, std::string_view value) {
    const TPropInfo& p = RequireProp(instance, name);
    auto ordinal = p.PropType().EnumValue(value);
    // Names match case-insensitively; an unknown one throws before the setter runs.
    if (!ordinal) throw EPropertyConvertError(Format("Invalid property element: %s", {value}));
    p.Set(instance, *ordinal);
}

std::string SetToString(const TTypeInfo& setType, std::int64_t bits) {
    std::string text = "[";
    const TTypeInfo* element = setType.CompType();
    for (int i = 0; i < 64 && element; ++i) {
        // Bit i maps to the element's name at ordinal i: with names {akLeft, akTop, akRight}, bits
        // 5 give "[akLeft,akRight]". With no element type the loop never runs and the result is
        // "[]".
        if (!(static_cast<std::uint64_t>(bits) & (std::uint64_t{1} << i))) continue;
        if (text.size() > 1) text += ',';
        text += element->EnumName(i);
    }
    return text + "]";
}

std::int64_t StringToSet(const TTypeInfo& setType, std::string_view text) {
    std::string_view body = text;
    // The brackets are optional and each item is trimmed, so "[ akLeft , akRight ]" and
    // "akLeft,akRight" both give 5, while "" and "[]" give 0.
    if (!body.empty() && body.front() == '[') body.remove_prefix(1);
    if (!body.empty() && body.back() == ']') body.remove_suffix(1);
    std::uint64_t bits = 0;
    while (!body.empty()) {
        std::size_t comma = body.find(',');
        std::string item = Trim(body.substr(0, comma));
        body = comma == std::string_view::npos ? std::string_view() : body.substr(comma + 1);
        // Empty items, as in "a,,b", are skipped; a repeated item sets the same bit again.
        if (item.empty()) continue;
        auto ordinal = setType.CompType() ? setType.CompType()->EnumValue(item) : std::nullopt;
        // Unknown names and ordinals of 64 or more, which no mask can hold, throw
        // EPropertyConvertError.
        if (!ordinal || *ordinal >= 64) throw EPropertyConvertError(Format("Invalid property element: %s", {item}));
        bits |= std::uint64_t{1} << *ordinal;
    }
    return static_cast<std::int64_t>(bits);
}

std::string GetSetProp(const TObject& instance, std::string_view name) {
    const TPropInfo& p = RequireProp(instance, name);
    return SetToString(p.PropType(), Expect<std::int64_t>(p.Get(instance)));
}

void SetSetProp(TObject& instance, std::string_view name, std::string_view value) {
    const TPropInfo& p = RequireProp(instance, name);
    // The mask is not checked against the set type here; only the setter can reject bits outside
    // the elements.
    p.Set(instance, StringToSet(p.PropType(), value));
}

}  // namespace wcl
