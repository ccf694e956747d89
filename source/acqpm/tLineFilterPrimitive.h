#pragma once
// The input filters of a board's PFI and trigger-bus (Lintra) lines: a filter code per line, 0 none to
// 3 the largest. The filter arrays hold what the next commit programs; the supervisor that reserved
// the primitive fills them.
#include <array>

#include "source/acqpm/tPrimitive.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tLineFilterPrimitive
    : public nOBMOD100::tClassHead<tLineFilterPrimitive, "nACQPM::tLineFilterPrimitive"> {
 public:
  static constexpr u32 kPFILines = 16;
  static constexpr u32 kLintraLines = 8;

  // Programs the first `pfiCount` PFI and `lintraCount` Lintra filters.
  virtual void commit(const u32* pfi, u32 pfiCount, const u32* lintra, u32 lintraCount, tStatus2& status) = 0;
  // The board's filtered line counts; not owned.
  const nACQRT100::tLineFilterDescription* getDescription() const { return description_; }

  std::array<u32, kPFILines> pfiFilters{};
  std::array<u32, kLintraLines> lintraFilters{};

 protected:
  explicit tLineFilterPrimitive(const nACQRT100::tLineFilterDescription* description)
      : description_(description) {}

 private:
  const nACQRT100::tLineFilterDescription* description_;
};

}  // namespace nACQPM
