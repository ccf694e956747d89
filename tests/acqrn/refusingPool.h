#pragma once
// A leaf pool that grants nothing, without an error, as a framework's pool may.
#include "platform/rslay/tLeafResourcePool.h"

namespace nACQTEST {

class tRefusingPool final
    : public nOBMOD100::tClassHead<tRefusingPool, "tRefusingPool", nRSLAY100::tLeafResourcePool> {
 public:
  u32 isReserved(nERTRC100::tStatus2& /*status*/) const override { return 0; }
  nRSLAY100::iReservationStrategy& getStrategy() override { return strategy_; }

 private:
  class tRefuse final : public nRSLAY100::iReservationStrategy {
   public:
    u32 reserve(const nRSLAY100::iResourceIdentifier* /*identifier*/,
                nERTRC100::tStatus2& /*status*/) override {
      return 0;
    }
    void release(const nRSLAY100::iResourceIdentifier* /*identifier*/,
                 nERTRC100::tStatus2& /*status*/) override {}
  };
  tRefuse strategy_;
};

}  // namespace nACQTEST
