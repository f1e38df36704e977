#pragma once
// Base of the signature components: a key size. A signature component is a
// non-visual component that a window's layout places among its controls.

#include <wcl/Component.h>
#include <wcl/TypInfo.h>

#include "LbAsymmetricKey.h"

namespace freshwell {

class TLbSignature : public wcl::TComponent {
  WCL_CLASS
 public:
  TLbSignature(wcl::TComponent* owner, TLbAsymKeySize size);

  TLbAsymKeySize KeySize() const { return FKeySize; }
  virtual void SetKeySize(TLbAsymKeySize size);

 private:
  TLbAsymKeySize FKeySize;
};

}  // namespace freshwell

template <>
const wcl::TTypeInfo& wcl::TypeInfo<freshwell::TLbAsymKeySize>();
