#pragma once
// The routable of a lab station with the digitizer: the routes to the digitizer's two trigger lines
// are fields of the digitizer's register map, written there with no firmware request; every other
// route is the lab station's own.
#include "source/acqrl/tTovanDigitizerRegisterMap.h"
#include "source/routing/tVanticSaldor2Routable.h"

namespace nACQRT100 {

class tVanticSaldor2DrennicRoutable final : public tVanticSaldor2Routable {
 public:
  // `map` is not owned and must outlive the routable.
  tVanticSaldor2DrennicRoutable(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool,
                                tTovanDigitizerRegisterMap& map, tStatus2& status)
      : tVanticSaldor2Routable(dispatcher, pool, status), map_(&map) {}

  // A trigger line's selector sets and flushes its field of the map (-50005 for a value wider than
  // the field, nothing written); any other goes to the lab station's routing.
  void addRoute(u32 selector, u32 value, u8 vtid, tRouteBatch& batch, tStatus2& status) override {
    if (status.isFatal() || map_->writeTriggerLineRoute(selector, value, status)) return;
    tVanticSaldor2Routable::addRoute(selector, value, vtid, batch, status);
  }

  tTovanDigitizerRegisterMap& registerMap() const { return *map_; }

 private:
  tTovanDigitizerRegisterMap* map_;
};

}  // namespace nACQRT100
