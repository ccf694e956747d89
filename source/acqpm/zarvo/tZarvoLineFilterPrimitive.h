#pragma once
// The input filters of a PCI or PXI board's PFI and trigger-bus (Lintra) lines: a two-bit filter code
// per line, in R94 (PFI 0-15) and R95 (Lintra 0-7), which change under their group lock. The filter
// arrays hold what the next commit programs; the supervisor that reserved the primitive fills them.
#include <array>

#include "source/acqpm/tPrimitive.h"
#include "source/acqrl/tZarvo.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tZarvoLineFilterPrimitive final
    : public nOBMOD100::tClassHead<tZarvoLineFilterPrimitive, "nACQPM::tZarvoLineFilterPrimitive"> {
 public:
  static constexpr u32 kPFILines = 16;
  static constexpr u32 kLintraLines = 8;

  // Neither is owned. Every filter starts at 0 (none).
  tZarvoLineFilterPrimitive(nACQRT100::tZarvo* map, const nACQRT100::tLineFilterDescription* description)
      : map_(map), description_(description) {}

  // Programs the first `pfiCount` PFI and `lintraCount` Lintra filters; the registers are written only
  // when a code changed. A count beyond the registers, or a filter above 3: -50005, nothing written.
  virtual void commit(const u32* pfi, u32 pfiCount, const u32* lintra, u32 lintraCount, tStatus2& status);
  // The board's filtered line counts.
  const nACQRT100::tLineFilterDescription* getDescription() const { return description_; }

  std::array<u32, kPFILines> pfiFilters{};
  std::array<u32, kLintraLines> lintraFilters{};

 private:
  nACQRT100::tZarvo* map_;
  const nACQRT100::tLineFilterDescription* description_;
};

}  // namespace nACQPM
