#pragma once
// A reserver that forwards reserve and release to two operations of one object: either the object
// given, or the primitive that a field of the supervisor holds at the moment of the call (the field
// is read at every call, so it follows the primitive the supervisor has reserved).
//
//   tForwardingReserver<&iPollingPrimitive::acquire, &iPollingPrimitive::giveBack> hooks(&primitive_);
#include "source/toolbox/iReserver.h"
#include "source/toolbox/tMemberFunction.h"

namespace nACQRT100 {

// Held is the class of the field's primitive when the operations belong to one of its interfaces.
template <auto kReserve, auto kRelease, class Held = tClassOf<kReserve>>
class tForwardingReserver final : public iReserver {
 public:
  using tTarget = tClassOf<kReserve>;

  explicit tForwardingReserver(tTarget* target) : target_(target) {}
  explicit tForwardingReserver(Held* const* field) : field_(field) {}

  // Each raises -50004 when there is no object to forward to.
  void reserve(tStatus2& status) override { forward(kReserve, status); }
  void release(tStatus2& status) override { forward(kRelease, status); }

 private:
  template <class Operation>
  void forward(Operation operation, tStatus2& status) {
    if (status.isFatal()) return;
    tTarget* target = field_ != nullptr ? static_cast<tTarget*>(*field_) : target_;
    if (target == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    (target->*operation)(status);
  }

  tTarget* target_ = nullptr;
  Held* const* field_ = nullptr;
};

}  // namespace nACQRT100
