#pragma once
// The input filters of a PCI or PXI board's PFI and trigger-bus (Lintra) lines: a two-bit filter code
// per line, in R94 (PFI 0-15) and R95 (Lintra 0-7), which change under their group lock. The filter
// arrays hold what the next commit programs; the supervisor that reserved the primitive fills them.
#include "source/acqpm/tLineFilterPrimitive.h"
#include "source/acqrl/tZarvo.h"

namespace nACQPM {

class tZarvoLineFilterPrimitive final
    : public nOBMOD100::tClassHead<tZarvoLineFilterPrimitive, "nACQPM::tZarvoLineFilterPrimitive",
                                   tLineFilterPrimitive> {
 public:
  // Neither is owned. Every filter starts at 0 (none).
  tZarvoLineFilterPrimitive(nACQRT100::tZarvo* map, const nACQRT100::tLineFilterDescription* description)
      : tClassHead(description), map_(map) {}

  // Programs the first `pfiCount` PFI and `lintraCount` Lintra filters; the registers are written only
  // when a code changed. A count beyond the registers, or a filter above 3: -50005, nothing written.
  void commit(const u32* pfi, u32 pfiCount, const u32* lintra, u32 lintraCount, tStatus2& status) override;

 private:
  nACQRT100::tZarvo* map_;
};

}  // namespace nACQPM
