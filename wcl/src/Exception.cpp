/*
 * Implements the out-of-line members of the library's exception classes: the base class keeps its
 * message and returns it from what(), and each derived error gets only a defaulted destructor
 * here. Abort throws EAbort with a fixed message.
 */
#include <wcl/Exception.h>

namespace wcl {

Exception::Exception(std::string message) : message_(std::move(message)) {}
Exception::~Exception() = default;
// The pointer points into message_, so it stays valid only while this exception object lives.
const char* Exception::what() const noexcept { return message_.c_str(); }

EAbort::~EAbort() = default;
EConvertError::~EConvertError() = default;
EVariantError::~EVariantError() = default;
EListError::~EListError() = default;
EStringListError::~EStringListError() = default;
EComponentError::~EComponentError() = default;
EInvalidOperation::~EInvalidOperation() = default;
EPropertyError::~EPropertyError() = default;
EPropertyConvertError::~EPropertyConvertError() = default;
ERangeError::~ERangeError() = default;
EFilerError::~EFilerError() = default;
EReadError::~EReadError() = default;
EClassNotFound::~EClassNotFound() = default;
EResNotFound::~EResNotFound() = default;
EFOpenError::~EFOpenError() = default;
EFCreateError::~EFCreateError() = default;
EInOutError::~EInOutError() = default;
EOutOfResources::~EOutOfResources() = default;
EMenuError::~EMenuError() = default;

void Abort() { throw EAbort("Operation aborted"); }

}  // namespace wcl
