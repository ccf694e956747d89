#include "platform/obmod/tClass.h"

#include <mutex>

#include "platform/ertrc/statusCodes.h"

namespace nOBMOD100 {
namespace {

std::mutex& registryLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

tClassImplementation* tClassImplementation::first_ = nullptr;
tClassImplementation* tClassImplementation::last_ = nullptr;

void tClassImplementation::lockRegistry() { registryLock().lock(); }
void tClassImplementation::unlockRegistry() { registryLock().unlock(); }

tClassImplementation::tClassImplementation(std::string_view name, tFactory factory, tDeleter deleter,
                                           tClassId id)
    : factory_(factory), deleter_(deleter), id_(id) {
  name_.set(name);
  std::scoped_lock guard(registryLock());
  previous_ = last_;
  (last_ != nullptr ? last_->next_ : first_) = this;
  last_ = this;
}

tClassImplementation::~tClassImplementation() {
  std::scoped_lock guard(registryLock());
  (previous_ != nullptr ? previous_->next_ : first_) = next_;
  (next_ != nullptr ? next_->previous_ : last_) = previous_;
}

tClass tClass::forName(std::string_view name, i32& status) {
  if (!name.empty()) {
    std::scoped_lock guard(registryLock());
    for (const tClassImplementation* each = tClassImplementation::first_; each != nullptr;
         each = each->next_) {
      if (each->getName() == name) return tClass(each);
    }
  }
  nERTRC100::mergeCode(status, nERTRC100::kStatusClassNotFound);
  return {};
}

tClass tClass::forId(tClassId id) {
  std::scoped_lock guard(registryLock());
  for (const tClassImplementation* each = tClassImplementation::first_; each != nullptr; each = each->next_) {
    if (each->getClassId() == id) return tClass(each);
  }
  return {};
}

tObject* tClass::newInstance(i32& status) const {
  if (implementation_ == nullptr) {
    nERTRC100::mergeCode(status, nERTRC100::kStatusClassNotFound);
    return nullptr;
  }
  return implementation_->getFactory()(status);
}

void tClass::deleteInstance(tObject* object, i32& status) const {
  if (implementation_ != nullptr) implementation_->getDeleter()(object, status);
}

std::string_view tClass::getName() const {
  return implementation_ != nullptr ? implementation_->getName() : std::string_view();
}

tClassId tClass::getClassId() const {
  return implementation_ != nullptr ? implementation_->getClassId() : nullptr;
}

}  // namespace nOBMOD100
