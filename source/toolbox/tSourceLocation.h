#pragma once
// Where a shared base raises the errors that belong to the class built on it: that class names its
// own source once, and the base raises there.
#include "platform/ertrc/tStatus2.h"

namespace nACQRT100 {

struct tSourceLocation {
  // The location of the call.
  static constexpr tSourceLocation here(const char* file = __builtin_FILE(), i32 line = __builtin_LINE()) {
    return {file, line};
  }
  void raise(nERTRC100::tStatus2& status, i32 code) const {
    status.raise(code, nERTRC100::kComponentModule, file, line);
  }

  const char* file;
  i32 line;
};

}  // namespace nACQRT100
