#pragma once
// Runs a whole analog-input acquisition of a board as one primitive: its life cycle drives the
// board's converter, timing controller, FIFO, scanning front end and the transfer that the mode
// selects, in a fixed order. The board's derivation owns those primitives.
#include "source/acqpm/tPrimitive.h"

namespace nACQPM {

class tBaseAISubsystemPrimitive
    : public nOBMOD100::tClassHead<tBaseAISubsystemPrimitive, "nACQPM::tBaseAISubsystemPrimitive",
                                   tPrimitive> {
 public:
  // The transfer that joins the chain; any other mode runs the chain without one.
  static constexpr u32 kImmediate = 0, kInterrupt = 1, kImmediateDMA = 2, kDMA = 3;
  static constexpr u32 kNoTransfer = 0xFFFFFFFF;

  ~tBaseAISubsystemPrimitive() override = default;

  virtual bool isValid() const { return true; }
  // Takes the transfer mode; it must stay the same from commit to uncommit. A null mode: -50004.
  virtual void configure(const u32* mode, tStatus2& status) {
    if (status.isFatal()) return;
    if (mode == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    if (mode != &mode_) mode_ = *mode;
  }
  // Programs the converter's sources and the FIFO mode of the board.
  virtual void programFIFOMode(tStatus2& status) = 0;

  u32 transferMode() const { return mode_; }

 protected:
  tBaseAISubsystemPrimitive() = default;

  u32 mode_ = kNoTransfer;
};

}  // namespace nACQPM
