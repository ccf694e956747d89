#pragma once
// The pool of pools: the one resource pool of the framework, holding every device's leaf pools under
// their identifiers and serializing reservations on its own lock.
#include "platform/rslay/iLeafResourcePool.h"

namespace nRSLAY100 {

class tResourcePool {
 public:
  // The pool, or null with an error status.
  static tResourcePool* instance(tStatus2& status);

  // Puts `pool` (not owned) under a copy of `identifier`.
  void addResource(const iResourceIdentifier* identifier, iLeafResourcePool* pool, tStatus2& status);
  void removeResource(const iResourceIdentifier* identifier, tStatus2& status, u32 lockFlag);
  // Reserves for `facade`: finds the leaf pool by the head of `identifier` and hands it the next
  // identifier of the chain. Answers the granting pool, or null. A bare GUID identifier reserves
  // every pool of that device, all or none.
  iResourcePool* reserveResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade,
                                 tStatus2& status);
  void releaseResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade, tStatus2& status);
};

}  // namespace nRSLAY100
