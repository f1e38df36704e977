#pragma once

#include <memory>
#include <string>

#include <wcl/Export.h>

namespace wcl {

class TClassInfo;
class TComponent;
class TFiler;

// Declares the class information of a class of the library's hierarchy. Put it
// first in the class body; it leaves the access at public. The definition
// (StaticClassInfo and ClassInfo) goes in the class's source with TClassDef.
#define WCL_CLASS                                          \
public:                                                    \
    static const ::wcl::TClassInfo& StaticClassInfo();     \
    const ::wcl::TClassInfo& ClassInfo() const override;

// Defines ClassInfo of Class as its StaticClassInfo.
#define WCL_CLASS_INFO_OF(Class) \
    const ::wcl::TClassInfo& Class::ClassInfo() const { return Class::StaticClassInfo(); }

// The root of the class hierarchy: an object that knows its class (name,
// ancestors, published properties and methods).
class WCL_API TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const;
    const std::string& ClassName() const;
    bool InheritsFrom(const TClassInfo& ancestor) const;
    template <class T>
    bool Is() const {
        return InheritsFrom(T::StaticClassInfo());
    }
};

// An object that can copy another of a fitting class (Assign).
class WCL_API TPersistent : public TObject {
    WCL_CLASS
public:
    // Copies source; raises EConvertError "Cannot assign a %s to a %s" when
    // neither side knows how.
    virtual void Assign(const TPersistent& source);
    // Names the values that the object streams besides its published
    // properties (TFiler, FormReader.h): a value that older layouts hold under
    // a name the class no longer publishes, or publishes with another meaning.
    // The base defines none.
    virtual void DefineProperties(TFiler& filer);

protected:
    virtual void AssignTo(TPersistent& dest) const;
};

// Frees a component the way the class library does: BeforeDestruction (a
// form's OnDestroy runs while the form is whole), then the destructor.
struct WCL_API TComponentDeleter {
    void operator()(TComponent* component) const noexcept;
};

// A component that nobody owns, held by its creator.
template <class T>
using TComponentPtr = std::unique_ptr<T, TComponentDeleter>;

}  // namespace wcl
