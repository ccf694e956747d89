#pragma once
// Leaf pools that each stand for exactly one resource: the pool is the resource, holds one object
// (not owned) given to it when the pool is filled, and decides its own reservations. A singular
// resource has one owner at a time; a shared one counts its owners. The hardware-primitive family
// holds the primitive a general primitive supervisor takes after reserving it; the two families are
// apart. Calls come under the pool of pools' lock, so the classes hold no lock of their own.
#include "platform/rslay/tLeafResourcePool.h"
#include "source/general/iHardwarePrimitive.h"
#include "source/toolbox/tSourceLocation.h"

namespace nGENPX4ACQRT100 {

using nRSLAY100::iReservationStrategy;

// The abstract base of a family: the held object and the pool's strategy, which is the pool itself.
template <class Self, nOBMOD100::tClassName kName, class Held>
class tHeldResource : public nOBMOD100::tClassHead<Self, kName, nRSLAY100::tLeafResourcePool>,
                      public iReservationStrategy {
 public:
  // Stores the object unless the status holds an error.
  virtual void setResource(Held* object, tStatus2& status) {
    if (status.isNotFatal()) held_ = object;
  }
  Held* getResource() const { return held_; }
  iReservationStrategy& getStrategy() override { return *this; }

 private:
  Held* held_ = nullptr;
};

class tGeneralResource
    : public tHeldResource<tGeneralResource, "nGENPX4ACQRT100::tGeneralResource", tObject> {};

class iHardwarePrimitiveResource
    : public tHeldResource<iHardwarePrimitiveResource, "nGENPX4ACQRT100::iHardwarePrimitiveResource",
                           iHardwarePrimitive> {
 public:
  iHardwarePrimitive* getPrimitive() const { return getResource(); }
};

enum class tSharing { kSingular, kShared };

// A concrete pool of a family. The state word is the reservation flag of a singular pool, the owner
// count of a shared one; setResource puts the pool back to free.
template <class Self, nOBMOD100::tClassName kName, class Family, tSharing kSharing>
class tReservableResource : public nOBMOD100::tClassHead<Self, kName, Family> {
 public:
  void setResource(typename std::remove_pointer_t<decltype(std::declval<Family&>().getResource())>* object,
                   tStatus2& status) override {
    if (status.isFatal()) return;
    Family::setResource(object, status);
    state_ = 0;
  }
  u32 isReserved(tStatus2& /*status*/) const override { return state_ > 0 ? 1 : 0; }

  // Grants unless the status holds an error; a reserved singular pool refuses with -200022. The
  // identifier is not looked at.
  u32 reserve(const nRSLAY100::iResourceIdentifier*, tStatus2& status) override {
    if (status.isFatal()) return 0;
    if constexpr (kSharing == tSharing::kSingular) {
      if (state_ != 0) {
        Self::kReservedSource.raise(status, nERTRC100::kStatusResourceReserved);
        return 0;
      }
    }
    ++state_;
    return 1;
  }
  // Reports nothing; a shared count stays at 0 rather than wrap, so that a stray release cannot
  // keep the pool reserved for ever.
  void release(const nRSLAY100::iResourceIdentifier*, tStatus2&) override {
    if (state_ > 0) --state_;
  }

 private:
  u32 state_ = 0;
};

class tGeneralSingularResource final
    : public tReservableResource<tGeneralSingularResource, "nGENPX4ACQRT100::tGeneralSingularResource",
                                 tGeneralResource, tSharing::kSingular> {
 public:
  static constexpr nACQRT100::tSourceLocation kReservedSource{"tGeneralSingularResource", 134};
};

class tGeneralSharedResource final
    : public tReservableResource<tGeneralSharedResource, "nGENPX4ACQRT100::tGeneralSharedResource",
                                 tGeneralResource, tSharing::kShared> {};

class tSingularHardwarePrimitiveResource final
    : public tReservableResource<tSingularHardwarePrimitiveResource,
                                 "nGENPX4ACQRT100::tSingularHardwarePrimitiveResource",
                                 iHardwarePrimitiveResource, tSharing::kSingular> {
 public:
  static constexpr nACQRT100::tSourceLocation kReservedSource{"tSingularHardwarePrimitiveResource", 137};
};

class tSharedHardwarePrimitiveResource final
    : public tReservableResource<tSharedHardwarePrimitiveResource,
                                 "nGENPX4ACQRT100::tSharedHardwarePrimitiveResource",
                                 iHardwarePrimitiveResource, tSharing::kShared> {};

}  // namespace nGENPX4ACQRT100
