#include "LbSignature.h"

namespace freshwell {

TLbSignature::TLbSignature(TLbAsymKeySize size) : FKeySize(size) {}

void TLbSignature::SetKeySize(TLbAsymKeySize size) { FKeySize = size; }

}  // namespace freshwell
