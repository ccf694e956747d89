#pragma once
// A leaf pool of equal members, any of which can satisfy a reservation. A reservation names a member
// by a tMutableNumberIdentifier: an index, or -1 for the first free member, in which case the
// identifier is told which member it got. A reservation of the whole device, by its GUID identifier,
// takes every member at once. The pool is its own reservation strategy. It takes no lock: the pool of
// pools serializes reservations.
#include "platform/rslay/tLeafResourcePool.h"
#include "source/toolbox/tMutableNumberIdentifier.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;
using nRSLAY100::iResourceIdentifier;
using nRSLAY100::iResourcePool;

class tInterchangeableResourcePool final
    : public nOBMOD100::tClassHead<tInterchangeableResourcePool, "nACQRT100::tInterchangeableResourcePool",
                                   nRSLAY100::tLeafResourcePool>,
      public nRSLAY100::iReservationStrategy {
 public:
  struct tMember {
    iResourcePool* resource;  // not owned
    u32 inUse;
  };

  tInterchangeableResourcePool() = default;

  // Appends a member; when storage is refused the member is dropped and allocationFailed() is set.
  void addMember(const tMember& member) { members_.pushBack(member); }
  bool allocationFailed() const { return members_.allocationFailed(); }

  // The member's resource when one is taken, or null.
  iResourcePool* reserveResource(const iResourceIdentifier* identifier, nRSLAY100::iRuntimeFacade* facade,
                                 tStatus2& status) override;
  // 1 while any member is in use.
  u32 isReserved(tStatus2& status) const override;
  iReservationStrategy& getStrategy() override { return *this; }

  // Grants when the asked member, or for -1 any member, or for the device's GUID every member, is free:
  // -89000 for another identifier class, -50003 for an index below -1 or beyond the members, -50103
  // when the member is in use.
  u32 reserve(const iResourceIdentifier* identifier, tStatus2& status) override;
  // Frees the member in force and puts the requested index back in force, or frees every member for
  // the device's GUID; runs under any status.
  void release(const iResourceIdentifier* identifier, tStatus2& status) override;

 private:
  // The identifier as a member identifier; -89000 when it is of another class.
  static const tMutableNumberIdentifier* memberIdentifier(const iResourceIdentifier* identifier,
                                                          tStatus2& status);
  // Marks every member as in use, or as free.
  void markAll(u32 inUse);
  bool isOutOfRange(i32 index) const {
    return index < -1 || (index >= 0 && static_cast<u64>(index) >= members_.size());
  }

  nKOSVA::tVector<tMember> members_;
};

}  // namespace nACQRT100
