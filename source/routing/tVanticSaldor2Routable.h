#pragma once
// The lab station's routable: the routes of its own terminals go to the firmware's routing object at
// instance 32 in batches, by the lab station's route map's codes, with no gated registers. Five
// selectors drive the instruments' trigger lines, which need time to settle: a new value on one of
// them makes the next commit wait 10 ms before it returns.
#include "platform/kosva/tSync.h"
#include "source/routing/tBatchingRoutable.h"

namespace nACQRT100 {

class tVanticSaldor2Routable : public tBatchingRoutable {
 public:
  static constexpr u16 kInstance = 32;
  static constexpr u32 kSettlingMs = 10;
  static constexpr u32 kWatchedSelectors[] = {0x18000029, 0x20000029, 0x28000029, 0x30000029, 0x38000029};

  // The reserver as for every batching routable; the lock opened under a good status.
  tVanticSaldor2Routable(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDPool* pool,
                         tStatus2& status);
  ~tVanticSaldor2Routable() override;

  // Returns at once unless a watched selector changed since the last commit; otherwise sleeps the
  // settling time. A change that arrives during the sleep is kept for the next commit.
  void commitRoutes(tStatus2& status) override;

  // A watched selector's value is remembered first, under the lock (whose failure ends the route
  // unsent); -50352 once an entry could not be stored. Then, for every selector, its code from the
  // lab station's route map (missing: the map's error) into the batch.
  void addRoute(u32 selector, u32 value, u8 vtid, tRouteBatch& batch, tStatus2& status) override;

  // Whether a watched selector changed since the last commit.
  bool hasChanged();

 private:
  struct tLastValue {
    u32 selector;
    u32 value;
  };

  // Under lock_: stores the value; true when it is new.
  bool remember(u32 selector, u32 value);

  nKOSVA::tSync* lock_ = nullptr;
  // Guarded by lock_, as are changes_ and allocationFailed_.
  nKOSVA::tVector<tLastValue> lastValues_;
  // How many new values arrived since the last commit that waited.
  u32 changes_ = 0;
  u32 allocationFailed_ = 0;
};

}  // namespace nACQRT100
