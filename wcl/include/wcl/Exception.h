#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <wcl/Export.h>

namespace wcl {

// The root of every exception that crosses a module boundary: a message text
// meant for the user. Each class has its destructor out of line so that its
// type information lives once, in libwcl.so.
class WCL_API Exception : public std::exception {
public:
    explicit Exception(std::string message);
    ~Exception() override;
    const char* what() const noexcept override;
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

#define WCL_DECLARE_EXCEPTION(Name, Base)          \
    class WCL_API Name : public Base {             \
    public:                                        \
        using Base::Base;                          \
        ~Name() override;                          \
    };

// The silent abort: unwinds like any exception but is shown to nobody.
WCL_DECLARE_EXCEPTION(EAbort, Exception)
// A text that is no number, a value out of range for its conversion.
WCL_DECLARE_EXCEPTION(EConvertError, Exception)
// A value of a kind that cannot be converted ("Invalid variant type conversion").
WCL_DECLARE_EXCEPTION(EVariantError, Exception)
// An index outside a list ("List index out of bounds (%d)").
WCL_DECLARE_EXCEPTION(EListError, Exception)
WCL_DECLARE_EXCEPTION(EStringListError, EListError)
// Component naming and ownership errors.
WCL_DECLARE_EXCEPTION(EComponentError, Exception)
// An operation that the object's state does not allow (focus, modal, parent window).
WCL_DECLARE_EXCEPTION(EInvalidOperation, Exception)
// A published property that does not exist or cannot be set.
WCL_DECLARE_EXCEPTION(EPropertyError, Exception)
// A value name that a published enumeration or set lacks ("Invalid property element: %s").
WCL_DECLARE_EXCEPTION(EPropertyConvertError, Exception)
// An integer outside the range of its type ("Range check error").
WCL_DECLARE_EXCEPTION(ERangeError, Exception)
// Reading or registering classes and layouts.
WCL_DECLARE_EXCEPTION(EFilerError, Exception)
// A form or layout text that cannot be read.
WCL_DECLARE_EXCEPTION(EReadError, EFilerError)
// A class that the registry does not know.
WCL_DECLARE_EXCEPTION(EClassNotFound, EFilerError)
// A resource that the module does not have.
WCL_DECLARE_EXCEPTION(EResNotFound, Exception)
// A file that cannot be opened, read or written.
WCL_DECLARE_EXCEPTION(EFOpenError, Exception)
WCL_DECLARE_EXCEPTION(EFCreateError, Exception)
WCL_DECLARE_EXCEPTION(EInOutError, Exception)
// A menu item placed twice, or an index outside a menu.
WCL_DECLARE_EXCEPTION(EMenuError, Exception)
// Out of a system resource (a window handle, a timer).
WCL_DECLARE_EXCEPTION(EOutOfResources, Exception)

#undef WCL_DECLARE_EXCEPTION

// Raises the silent abort.
[[noreturn]] WCL_API void Abort();

}  // namespace wcl
