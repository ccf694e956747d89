#pragma once
// The platform's status word: a plain code passed by pointer, null where the caller keeps none. An
// operation that finds an error in it does nothing.
#include "platform/kosva/kosvaTypes.h"

namespace nKOSVA {

inline bool isFatalStatus(const i32* status) { return status != nullptr && *status < 0; }

// Stores an error unless the word is null or holds an error already.
inline void failStatus(i32* status, i32 code) {
  if (status != nullptr && *status >= 0) *status = code;
}

}  // namespace nKOSVA
