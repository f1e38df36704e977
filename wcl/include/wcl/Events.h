#pragma once

// Events: a handler with a fixed parameter list that C++ code assigns
// directly (a lambda, a bound member) and that the published-property
// interface reads and writes as a code-and-data pair (TMethod).

#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

#include <wcl/Exception.h>
#include <wcl/TypInfo.h>

namespace wcl {

// The signature of handlers taking Args: compared by name, because each
// module has its own copy of the type information of a template.
template <class... Args>
std::string HandlerSignature() {
    return typeid(void(Args...)).name();
}

// A published method with the parameters Args, called with the data part of
// the event that holds it.
template <class... Args>
class TTypedMethodCode : public TMethodCode {
public:
    using Invoker = void (*)(void* data, Args... args);
    TTypedMethodCode(std::string name, Invoker invoker)
        : TMethodCode(std::move(name), HandlerSignature<Args...>()), invoker_(invoker) {}
    void Invoke(void* data, Args... args) const { invoker_(data, args...); }

private:
    Invoker invoker_;
};

template <class... Args>
class TEvent {
public:
    using Handler = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    // Assigns a handler written in C++.
    template <class F>
        requires std::is_invocable_v<F&, Args...>
    TEvent& operator=(F&& handler) {
        handler_ = Handler(std::forward<F>(handler));
        method_ = handler_ ? TMethod{&AnonymousMethodCode(), nullptr} : TMethod{};
        return *this;
    }
    TEvent& operator=(std::nullptr_t) {
        Clear();
        return *this;
    }
    void Clear() {
        handler_ = nullptr;
        method_ = {};
    }

    explicit operator bool() const { return static_cast<bool>(handler_); }

    // Runs the handler, if any. The handler may assign this event anew while it
    // runs, so it is called through a copy.
    void operator()(Args... args) const {
        if (!handler_) return;
        Handler call = handler_;
        call(args...);
    }

    TMethod Method() const { return method_; }
    // Binds a published method of this event's signature; a null code part
    // clears the event. Raises EPropertyError "Invalid property value" for a
    // method of another signature.
    void SetMethod(const TMethod& method) {
        if (!method.Code) {
            Clear();
            return;
        }
        if (method.Code->Signature() != HandlerSignature<Args...>()) throw EPropertyError("Invalid property value");
        auto* code = static_cast<const TTypedMethodCode<Args...>*>(method.Code);
        void* data = method.Data;
        handler_ = [code, data](Args... args) { code->Invoke(data, args...); };
        method_ = method;
    }

private:
    Handler handler_;
    TMethod method_;
};

// The plain notification: its only argument is the sender.
using TNotifyEvent = TEvent<TObject*>;
template <>
WCL_API const TTypeInfo& TypeInfo<TNotifyEvent>();

}  // namespace wcl
