#pragma once
// The common ground of the register-level primitives. A primitive owns one hardware function of a
// board; every operation takes the caller's status and does nothing when it already holds an error.
// Commit and arm undo themselves when they fail; stop, disarm and uncommit undo only what the
// primitive's flags show as done.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tObject.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tPrimitive : public nOBMOD100::tClassHead<tPrimitive, "nACQPM::tPrimitive"> {
 public:
  tPrimitive(const tPrimitive&) = delete;
  tPrimitive& operator=(const tPrimitive&) = delete;

  // The life cycle, in the order every primitive interface has it; the supervisor's auto-controller
  // runs them for its control codes.
  virtual void commit(tStatus2& status) = 0;
  virtual void arm(tStatus2& status) = 0;
  virtual void start(tStatus2& status) = 0;
  virtual void stop(tStatus2& status) = 0;
  virtual void disarm(tStatus2& status) = 0;
  virtual void uncommit(tStatus2& status) = 0;

 protected:
  tPrimitive() = default;

  // For the operations a primitive's hardware does not have.
  static void refuse(tStatus2& status) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
  }

  // Runs `undo` with a scratch status, which is dropped, when `status` holds an error: the first
  // error is what the caller hears of.
  template <class Undo>
  static void undoOnError(tStatus2& status, Undo undo) {
    if (!status.isFatal()) return;
    tStatus2 scratch;
    undo(scratch);
  }
};

// A step of a sequence that undoes itself on failure: runs unless an earlier step failed, and counts
// itself when it succeeded, so that the roll-back knows how many to undo.
template <class Step>
void countedStep(u32& done, tStatus2& status, Step&& step) {
  if (status.isFatal()) return;
  step();
  if (status.isNotFatal()) ++done;
}

// A step run with a scratch status of its own, so that one failing step leaves the others to run;
// `into`, when given, takes what it met by the merge rule.
template <class Step>
void scratchStep(Step&& step, tStatus2* into = nullptr) {
  tStatus2 scratch;
  step(scratch);
  if (into != nullptr) into->merge(scratch);
}

// The DMA channel select code of each channel of the bus-interface chip, written into a primitive's
// select field; 0 selects no channel. Channels above 15 do not exist.
inline constexpr u8 kDMAChannelSelectCodes[16] = {1, 2, 4, 8, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 0};

}  // namespace nACQPM
