#pragma once
// The reserver of a supervisor that makes its own primitive instead of taking one from the pool:
// reserve creates it, release deletes it. A primitive the allocator refuses is simply not there, and
// the operations that need it then fail with -50004.
#include <memory>

#include "platform/ertrc/newObject.h"
#include "source/toolbox/iReserver.h"

namespace nACQRT100 {

// Primitive is constructed with (status).
template <class Primitive>
class tCreatingReserver final : public iReserver {
 public:
  void reserve(tStatus2& status) override {
    if (status.isFatal() || primitive_ != nullptr) return;
    tStatus2 allocation;
    primitive_ = nERTRC100::makeOwned<Primitive>(allocation, status);
  }
  void release(tStatus2& status) override {
    if (status.isNotFatal()) primitive_.reset();
  }

  // Null while none is made.
  Primitive* getPrimitive() const { return primitive_.get(); }

 private:
  std::unique_ptr<Primitive> primitive_;
};

}  // namespace nACQRT100
