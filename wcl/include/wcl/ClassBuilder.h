#pragma once

// Defining the class information of a class: what it publishes, what it
// declares for descendants to publish, its published methods and whether the
// registry can create it. Used in the source of each class:
//
//   const TClassInfo& TButton::StaticClassInfo() {
//       static const TClassInfo info(TClassDef<TButton>("TButton", TButtonControl::StaticClassInfo())
//           .Publish({"Caption", "Enabled"})
//           .Property("Default", &TButton::Default, &TButton::SetDefault)
//           .Creatable());
//       return info;
//   }
//
// Property types follow from the getter's C++ type (TypeInfo<T>() for
// enumerations, integers, texts and events, the class for object pointers)
// unless a type is given.

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <wcl/Bitmap.h>
#include <wcl/Component.h>
#include <wcl/Events.h>
#include <wcl/Exception.h>
#include <wcl/TypInfo.h>

namespace wcl {

class WCL_API TClassBuilderBase {
public:
    TClassBuilderBase(std::string name, const TClassInfo* parent);
    TClassBuilderBase(const TClassBuilderBase&) = delete;
    TClassBuilderBase& operator=(const TClassBuilderBase&) = delete;
    ~TClassBuilderBase();

protected:
    void AddProperty(std::unique_ptr<TPropInfo> property, bool published);
    // Publishes a property that an ancestor declares (published or not);
    // raises EPropertyError "Property %s does not exist" when none does.
    void PublishInherited(std::string_view name);
    void AddMethod(std::unique_ptr<TMethodCode> method);
    void SetFactory(TClassInfo::Factory factory);
    // The numbers that the property declared last takes.
    void SetLastValues(TPropInfo::ValuesOf values);

private:
    friend class TClassInfo;
    std::string name_;
    const TClassInfo* parent_;
    std::vector<std::unique_ptr<TPropInfo>> declared_;
    // Own published properties in order: declared here, or an ancestor's.
    std::vector<const TPropInfo*> published_;
    std::vector<std::unique_ptr<TMethodCode>> methods_;
    TClassInfo::Factory factory_;
};

namespace detail {

template <class T>
concept BitSet = requires(const T& t) {
    { t.Bits() } -> std::convertible_to<std::uint64_t>;
    { T::FromBits(0) } -> std::same_as<T>;
};

template <class T>
struct IsEvent : std::false_type {};
template <class... A>
struct IsEvent<TEvent<A...>> : std::true_type {};

template <class V>
const TTypeInfo& DefaultTypeOf() {
    if constexpr (std::is_pointer_v<V>)
        return std::remove_const_t<std::remove_pointer_t<V>>::StaticClassInfo().TypeInfo();
    else
        return TypeInfo<V>();
}

// A picture's value: its PNG bytes (none for an empty picture), and the
// picture of BMP or PNG bytes (EInvalidGraphic for anything else; none
// gives an empty picture).
WCL_API TBytes BitmapBytes(const TBitmap& bitmap);
WCL_API TBitmap BitmapFromBytes(const TBytes& bytes);

template <class V>
TValue ToValue(const V& value) {
    if constexpr (std::is_same_v<V, bool>)
        return std::int64_t{value ? 1 : 0};
    else if constexpr (std::is_same_v<V, char>)
        return std::int64_t{static_cast<unsigned char>(value)};
    else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>)
        return static_cast<std::int64_t>(value);
    else if constexpr (std::is_floating_point_v<V>)
        return static_cast<double>(value);
    else if constexpr (std::is_pointer_v<V>)
        return static_cast<TObject*>(const_cast<std::remove_const_t<std::remove_pointer_t<V>>*>(value));
    else if constexpr (BitSet<V>)
        return static_cast<std::int64_t>(value.Bits());
    else if constexpr (std::is_same_v<V, TBitmap>)
        return BitmapBytes(value);
    else
        return value;  // std::string, std::u16string
}

[[noreturn]] WCL_API void InvalidPropertyValue();
[[noreturn]] WCL_API void RangeError();
// Raises ERangeError for a set value with a bit that stands for no element
// of the set's type: the set could not keep it.
WCL_API void CheckSetBits(const TTypeInfo& setType, std::int64_t bits);

template <class V>
V FromValue(const TValue& value, const TTypeInfo& type) {
    if constexpr (std::is_floating_point_v<V>) {
        if (auto* d = std::get_if<double>(&value)) return static_cast<V>(*d);
        if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<V>(*i);
        InvalidPropertyValue();
    } else if constexpr (std::is_pointer_v<V>) {
        auto* object = std::get_if<TObject*>(&value);
        if (!object) InvalidPropertyValue();
        if (!*object) return nullptr;
        auto* typed = dynamic_cast<V>(*object);
        if (!typed) InvalidPropertyValue();
        return typed;
    } else if constexpr (std::is_same_v<V, TBitmap>) {
        auto* bytes = std::get_if<TBytes>(&value);
        if (!bytes) InvalidPropertyValue();
        return BitmapFromBytes(*bytes);
    } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::u16string>) {
        auto* text = std::get_if<V>(&value);
        if (!text) InvalidPropertyValue();
        return *text;
    } else {
        auto* ordinal = std::get_if<std::int64_t>(&value);
        if (!ordinal) InvalidPropertyValue();
        if constexpr (BitSet<V>) {
            CheckSetBits(type, *ordinal);
            return V::FromBits(static_cast<std::uint64_t>(*ordinal));
        } else {
            if (*ordinal < type.MinValue() || *ordinal > type.MaxValue()) RangeError();
            if constexpr (std::is_same_v<V, bool>)
                return *ordinal != 0;
            else
                return static_cast<V>(*ordinal);
        }
    }
}

template <class F>
struct MemberFunction;
template <class B, class... A>
struct MemberFunction<void (B::*)(A...)> {
    using Class = B;
    using Code = TTypedMethodCode<A...>;
    template <auto M>
    static void Invoke(void* data, A... args) {
        (static_cast<B*>(static_cast<TObject*>(data))->*M)(args...);
    }
};

}  // namespace detail

template <class C>
class TClassDef : public TClassBuilderBase {
public:
    TClassDef(std::string name, const TClassInfo& parent) : TClassBuilderBase(std::move(name), &parent) {}

    // A published read-write property: get is a member function or a callable
    // taking const C&, set one taking C& and the value.
    template <class G, class S>
    TClassDef& Property(std::string name, G get, S set, const TTypeInfo* type = nullptr) {
        AddProperty(MakeProperty(std::move(name), get, set, type), true);
        return *this;
    }
    template <class G>
    TClassDef& ReadOnly(std::string name, G get, const TTypeInfo* type = nullptr) {
        AddProperty(MakeProperty(std::move(name), get, nullptr, type), true);
        return *this;
    }
    // A property that descendants may publish; this class does not.
    template <class G, class S>
    TClassDef& Declare(std::string name, G get, S set, const TTypeInfo* type = nullptr) {
        AddProperty(MakeProperty(std::move(name), get, set, type), false);
        return *this;
    }
    // An event held in a member of C (or of an ancestor).
    template <class E, class B>
    TClassDef& Event(std::string name, E B::*member) {
        AddProperty(MakeEvent<E>(std::move(name), member), true);
        return *this;
    }
    template <class E, class B>
    TClassDef& DeclareEvent(std::string name, E B::*member) {
        AddProperty(MakeEvent<E>(std::move(name), member), false);
        return *this;
    }
    // The numbers that the property declared just before takes, when fewer
    // than its type holds; its setter checks the same declaration.
    TClassDef& Takes(const TPropValues& values) {
        SetLastValues([values](const TObject&) { return values; });
        return *this;
    }
    // As above, for numbers that depend on the object.
    template <class F>
        requires std::is_invocable_r_v<TPropValues, F, const C&>
    TClassDef& Takes(F values) {
        SetLastValues([values](const TObject& instance) { return values(static_cast<const C&>(instance)); });
        return *this;
    }
    // Publishes properties that ancestors declare, in this order.
    TClassDef& Publish(std::initializer_list<std::string_view> names) {
        for (auto name : names) PublishInherited(name);
        return *this;
    }
    // A published method that events of its signature can be bound to by name.
    template <auto M>
    TClassDef& Method(std::string name) {
        using Traits = detail::MemberFunction<decltype(M)>;
        AddMethod(std::make_unique<typename Traits::Code>(std::move(name), &Traits::template Invoke<M>));
        return *this;
    }
    // The registry may create instances: C(owner).
    TClassDef& Creatable() {
        SetFactory([](TComponent* owner) -> TComponentPtr<TComponent> { return TComponentPtr<TComponent>(Make(owner)); });
        return *this;
    }

private:
    static C* Make(TComponent* owner) {
        auto instance = std::make_unique<C>(owner);
        return instance.release();
    }

    template <class G, class S>
    static std::unique_ptr<TPropInfo> MakeProperty(std::string name, G get, S set, const TTypeInfo* type) {
        using V = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;
        const TTypeInfo& propType = type ? *type : detail::DefaultTypeOf<V>();
        TPropInfo::Getter getter = [get](const TObject& instance) -> TValue {
            return detail::ToValue<V>(std::invoke(get, static_cast<const C&>(instance)));
        };
        TPropInfo::Setter setter;
        if constexpr (!std::is_null_pointer_v<S>) {
            setter = [set, &propType](TObject& instance, const TValue& value) {
                std::invoke(set, static_cast<C&>(instance), detail::FromValue<V>(value, propType));
            };
        }
        return std::make_unique<TPropInfo>(std::move(name), propType, std::move(getter), std::move(setter));
    }

    template <class E, class B>
    static std::unique_ptr<TPropInfo> MakeEvent(std::string name, E B::*member) {
        static_assert(detail::IsEvent<E>::value, "an event member must be a TEvent");
        E C::*field = member;
        TPropInfo::Getter getter = [field](const TObject& instance) -> TValue {
            return (static_cast<const C&>(instance).*field).Method();
        };
        TPropInfo::Setter setter = [field](TObject& instance, const TValue& value) {
            auto* method = std::get_if<TMethod>(&value);
            if (!method) detail::InvalidPropertyValue();
            (static_cast<C&>(instance).*field).SetMethod(*method);
        };
        return std::make_unique<TPropInfo>(std::move(name), TypeInfo<E>(), std::move(getter), std::move(setter));
    }
};

}  // namespace wcl
