#pragma once
// The status object passed by reference to nearly every operation. It holds a 32-bit code (negative
// error, positive warning, 0 success) and, once raised, where it was raised and an optional
// description. It allocates nothing while it holds success.
#include <string_view>

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/kosvaTypes.h"

namespace nERTRC100 {

inline constexpr const char* kComponentModule = "acqrtk";

// Report items that say which device, terminal or value an error concerns. Shared by the copies of
// a status; immutable once attached.
class tStatusDescription;

class tStatus2 {
 public:
  tStatus2() = default;
  // A bare code, with no record of where it came from.
  explicit tStatus2(i32 code) : code_(code) {}
  tStatus2(const tStatus2& other);
  tStatus2& operator=(const tStatus2& other);
  ~tStatus2();

  i32 getCode() const { return code_; }
  bool isFatal() const { return code_ < 0; }
  bool isNotFatal() const { return code_ >= 0; }
  bool isWarning() const { return code_ > 0; }
  bool isSuccess() const { return code_ == 0; }

  // Raises `code` at the caller's source location by the merge rule: an error replaces a warning or
  // success, a warning replaces only success, an existing error stays.
  void raise(i32 code, const char* component = kComponentModule, const char* file = __builtin_FILE(),
             i32 line = __builtin_LINE());
  // As raise, with report items that describe the failure.
  void raise(i32 code, const tStatusDescription& description, const char* component = kComponentModule,
             const char* file = __builtin_FILE(), i32 line = __builtin_LINE());
  // Attaches a copy of `description` to an error that has none yet; otherwise does nothing.
  void setDescription(const tStatusDescription& description);
  // Merges another status, record and all, by the same rule.
  void merge(const tStatus2& other);
  // Stores a bare code whatever the status held.
  void setCode(i32 code);
  void clear() { setCode(kStatusSuccess); }

  const char* getComponent() const { return component_; }
  const char* getFile() const { return file_; }
  i32 getLine() const { return line_; }
  const tStatusDescription* getDescription() const { return description_; }

 private:
  static bool replaces(i32 incoming, i32 present) {
    return incoming < 0 ? present >= 0 : incoming > 0 && present == 0;
  }
  void assign(const tStatus2& other);
  static const tStatusDescription* share(const tStatusDescription* description);
  static void drop(const tStatusDescription* description);

  i32 code_ = kStatusSuccess;
  i32 line_ = 0;
  const char* component_ = nullptr;
  const char* file_ = nullptr;
  const tStatusDescription* description_ = nullptr;
};

}  // namespace nERTRC100
