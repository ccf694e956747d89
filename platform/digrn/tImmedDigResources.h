#pragma once
// The digital runtime's reservable static lines: a leaf pool over an immediate-digital port that
// grants lines by mask, so that tasks on different lines of one port run side by side. Pools over
// one port share one masked strategy, so that a line taken through one is taken for all of them.
#include "platform/digpm/iImmedDigPrim.h"
#include "platform/rslay/tLeafResourcePool.h"
#include "platform/rslay/tMaskedIdentifier.h"

namespace nDIGRN100 {

// The name under which a board offers its immediate-digital ports, numbered by port.
inline constexpr const char* kImmedDigPrimName = "ImmedDigPrim";

// The lines of a reservation of immediate-digital lines.
using tPlovexMaskedIdentifier = nRSLAY100::tMaskedIdentifier;

}  // namespace nDIGRN100

namespace nDIGRN110 {

using nERTRC100::tStatus2;

// Grants the lines of a masked identifier when none of them is held; an identifier of another class
// asks for every line. A line already held: -50103 and nothing granted.
class tDigMaskedReservationStrategy final : public nRSLAY100::iReservationStrategy {
 public:
  u32 reserve(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override;
  void release(const nRSLAY100::iResourceIdentifier* identifier, tStatus2& status) override;

  u32 isPartiallyReserved() const { return reserved_ != 0 ? 1 : 0; }
  u32 getReservedLines() const { return reserved_; }

 private:
  static u32 linesOf(const nRSLAY100::iResourceIdentifier* identifier);

  u32 reserved_ = 0;
};

// The leaf pool that immediate-digital supervisors reserve and cast the granting pool to.
class tImmedDigLeafPool : public nOBMOD100::tClassHead<tImmedDigLeafPool, "nDIGRN110::tImmedDigLeafPool",
                                                       nRSLAY100::tLeafResourcePool> {
 public:
  virtual nDIGPM100::iImmedDigPrim* getPrimitive() const = 0;
};

// A pool of that kind: one port (not owned) behind a strategy (not owned), usually a masked one,
// whose lines say whether the pool is reserved.
template <class Self, nOBMOD100::tClassName kName>
class tImmedDigPool : public nOBMOD100::tClassHead<Self, kName, tImmedDigLeafPool> {
 public:
  tImmedDigPool(nDIGPM100::iImmedDigPrim* primitive, nRSLAY100::iReservationStrategy& strategy,
                const tDigMaskedReservationStrategy* lines)
      : primitive_(primitive), strategy_(strategy), lines_(lines) {}

  nDIGPM100::iImmedDigPrim* getPrimitive() const override { return primitive_; }
  nRSLAY100::iReservationStrategy& getStrategy() override { return strategy_; }
  u32 isReserved(tStatus2& /*status*/) const override {
    return lines_ != nullptr ? lines_->isPartiallyReserved() : 0;
  }

 private:
  nDIGPM100::iImmedDigPrim* primitive_;
  nRSLAY100::iReservationStrategy& strategy_;
  const tDigMaskedReservationStrategy* lines_;
};

// The immediate-digital resource of a board's static lines.
class tImmedDigResource final : public tImmedDigPool<tImmedDigResource, "nDIGRN110::tImmedDigResource"> {
 public:
  using tImmedDigPool::tImmedDigPool;
};

}  // namespace nDIGRN110
