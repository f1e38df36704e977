/*
 * Gives TObject a root class record with no parent and TPersistent one chained under it, so
 * ClassName and InheritsFrom answer through the virtual ClassInfo of the actual object. Assign
 * passes the copy to the source's AssignTo, and the base AssignTo refuses with EConvertError.
 */
#include <wcl/Object.h>

#include <wcl/ClassBuilder.h>
#include <wcl/Component.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

namespace wcl {

TObject::~TObject() = default;

const TClassInfo& TObject::StaticClassInfo() {
    static const TClassInfo info(TClassBuilderBase("TObject", nullptr));
    return info;
}

const TClassInfo& TObject::ClassInfo() const { return StaticClassInfo(); }

const std::string& TObject::ClassName() const { return ClassInfo().Name(); }

bool TObject::InheritsFrom(const TClassInfo& ancestor) const { return ClassInfo().InheritsFrom(ancestor); }

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TPersistent>("TPersistent", TObject::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TPersistent)

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::DefineProperties(TFiler&) {}

void TPersistent::AssignTo(TPersistent& dest) const {
    throw EConvertError(Format("Cannot assign a %s to a %s", {ClassName(), dest.ClassName()}));
}

// Lets a component react while it is still whole, before the delete; a null pointer is ignored.
void TComponentDeleter::operator()(TComponent* component) const noexcept {
    if (!component) return;
    component->BeforeDestruction();
    std::default_delete<TComponent>()(component);
}

}  // namespace wcl
