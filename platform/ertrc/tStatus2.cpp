#include "platform/ertrc/tStatus2.h"

#include "platform/ertrc/tStatusDescription.h"

#include <utility>

namespace nERTRC100 {
const tStatusDescription* tStatus2::share(const tStatusDescription* description) {
  if (description != nullptr) description->references_.fetch_add(1);
  return description;
}

void tStatus2::drop(const tStatusDescription* description) {
  if (description != nullptr && description->references_.fetch_sub(1) == 1) delete description;
}

bool tStatusDescription::addItem(u32 key, std::string_view text) {
  tItem item{key, {}};
  if (!item.text.set(text)) {
    items_.setAllocationFailed();
    return false;
  }
  return items_.pushBack(std::move(item));
}

std::string_view tStatusDescription::findItem(u32 key) const {
  for (const tItem& item : items_) {
    if (item.key == key) return item.text.view();
  }
  return {};
}

tStatus2::tStatus2(const tStatus2& other) { assign(other); }

tStatus2& tStatus2::operator=(const tStatus2& other) {
  if (this != &other) {
    const tStatusDescription* old = description_;
    assign(other);
    drop(old);
  }
  return *this;
}

tStatus2::~tStatus2() { drop(description_); }

void tStatus2::assign(const tStatus2& other) {
  code_ = other.code_;
  line_ = other.line_;
  component_ = other.component_;
  file_ = other.file_;
  description_ = share(other.description_);
}

void tStatus2::raise(i32 code, const char* component, const char* file, i32 line) {
  if (!replaces(code, code_)) return;
  drop(std::exchange(description_, nullptr));
  code_ = code;
  component_ = component;
  file_ = file;
  line_ = line;
}

void tStatus2::raise(i32 code, const tStatusDescription& description, const char* component, const char* file,
                     i32 line) {
  if (!replaces(code, code_)) return;
  raise(code, component, file, line);
  // A description that cannot be copied is left out; the code still stands.
  auto* copy = new (std::nothrow) tStatusDescription(description);
  description_ = share(copy);
}

void tStatus2::setDescription(const tStatusDescription& description) {
  if (!isFatal() || description_ != nullptr) return;
  // A description that cannot be copied is left out; the code still stands.
  description_ = share(new (std::nothrow) tStatusDescription(description));
}

void tStatus2::merge(const tStatus2& other) {
  if (replaces(other.code_, code_)) *this = other;
}

void tStatus2::setCode(i32 code) {
  drop(std::exchange(description_, nullptr));
  code_ = code;
  component_ = nullptr;
  file_ = nullptr;
  line_ = 0;
}

}  // namespace nERTRC100
