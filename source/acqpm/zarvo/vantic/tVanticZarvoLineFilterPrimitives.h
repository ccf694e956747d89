#pragma once
// The line filters of a USB board of the second family: each commit one firmware call with every
// PFI and Lintra filter, as two arrays of 16-bit codes, or, on the first-generation board, packed two
// bits a line into two words. A failed commit is not undone.
#include "source/acqpm/tLineFilterPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoLineFilterPrimitive final
    : public nOBMOD100::tClassHead<tVanticZarvoLineFilterPrimitive, "nACQPM::tVanticZarvoLineFilterPrimitive",
                                   tLineFilterPrimitive> {
 public:
  // `description` is not owned. Every filter starts at 0 (none).
  tVanticZarvoLineFilterPrimitive(const tVanticPrimitiveContext& context,
                                  const nACQRT100::tLineFilterDescription* description, tStatus2& status)
      : tClassHead(description), frame_(context.dispatcher, context.pool, status) {}

  // Counts beyond 16 and 8 lines: -50005, nothing sent.
  void commit(const u32* pfi, u32 pfiCount, const u32* lintra, u32 lintraCount, tStatus2& status) override;

 private:
  tVanticCallFrame frame_;
};

class tVanticZarvoLineFilterPrimitive2 final
    : public nOBMOD100::tClassHead<tVanticZarvoLineFilterPrimitive2,
                                   "nACQPM::tVanticZarvoLineFilterPrimitive2", tLineFilterPrimitive> {
 public:
  tVanticZarvoLineFilterPrimitive2(const tVanticPrimitiveContext& context,
                                   const nACQRT100::tLineFilterDescription* description, tStatus2& status)
      : tClassHead(description), frame_(context.dispatcher, context.pool, status) {}

  // Line i in bits 2i and 2i+1; the codes are not masked. Counts beyond 16 and 8 lines: -50005.
  void commit(const u32* pfi, u32 pfiCount, const u32* lintra, u32 lintraCount, tStatus2& status) override;

 private:
  tVanticCallFrame frame_;
};

}  // namespace nACQPM
