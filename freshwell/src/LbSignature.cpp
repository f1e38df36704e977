/*
 * Registers the names of the key-size enumeration, in the order of its enumerators, and publishes
 * KeySize (read by KeySize, written by SetKeySize) as the signature base's property, so a window's
 * layout can set it by name.
 */
#include "LbSignature.h"

#include <wcl/ClassBuilder.h>

template <>
const wcl::TTypeInfo& wcl::TypeInfo<freshwell::TLbAsymKeySize>() {
  static const TTypeInfo type =
      TTypeInfo::Enumeration("TLbAsymKeySize", {"aks128", "aks256", "aks512", "aks768", "aks1024"});
  return type;
}

namespace freshwell {

const wcl::TClassInfo& TLbSignature::StaticClassInfo() {
  static const wcl::TClassInfo info(
      wcl::TClassDef<TLbSignature>("TLbSignature", wcl::TComponent::StaticClassInfo())
          .Declare("KeySize", &TLbSignature::KeySize, &TLbSignature::SetKeySize));
  return info;
}
WCL_CLASS_INFO_OF(TLbSignature)

TLbSignature::TLbSignature(wcl::TComponent* owner, TLbAsymKeySize size) : wcl::TComponent(owner), FKeySize(size) {}

// Virtual, so setting the property reaches TLbRSASSA's override, which also resizes its keys and
// signature.
void TLbSignature::SetKeySize(TLbAsymKeySize size) { FKeySize = size; }

}  // namespace freshwell
