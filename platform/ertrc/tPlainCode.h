#pragma once
// The plain code that a platform call takes, lent from a status for the duration of the call: it
// starts as the status's code, and a code that the call changed is raised back into the status, at
// the caller's source location, by the merge rule.
#include "platform/ertrc/tStatus2.h"

namespace nERTRC100 {

class tPlainCode {
 public:
  explicit tPlainCode(tStatus2& status, const char* file = __builtin_FILE(), i32 line = __builtin_LINE())
      : status_(status), code_(status.getCode()), file_(file), line_(line) {}
  ~tPlainCode() {
    if (code_ != status_.getCode()) status_.raise(code_, kComponentModule, file_, line_);
  }
  tPlainCode(const tPlainCode&) = delete;
  tPlainCode& operator=(const tPlainCode&) = delete;

  i32* get() { return &code_; }

 private:
  tStatus2& status_;
  i32 code_;
  const char* file_;
  i32 line_;
};

}  // namespace nERTRC100
