#pragma once
// How a run of an analog-output transfer ended, as its primitive keeps and reports it: the first
// error of the run, the judgement of an output that stopped, and one final report per armed run,
// whoever asks first (the FIFO's stop, the timing controller's end, an error notification or stop).
#include <mutex>

#include "source/acqpm/ai/tTransferReport.h"
#include "source/acqpm/aoRefactor/iOutputTimingControllerPrimitive.h"

namespace nACQPM {

class tAOTransferOutcome {
 public:
  // The lock is opened here; check hasLock().
  tAOTransferOutcome() : report_(scratch_, 0) {}

  // `source` names the primitive that raises the outcome's codes.
  void setSource(const char* source) { source_ = source; }
  bool hasLock() const { return report_.hasLock(); }

  // A new run: success, and the report not yet sent.
  void reset();
  // Keeps `code` unless an error is kept already (a warning is replaced).
  void record(i32 code);
  // Merges `other` by the usual rule, its description along.
  void merge(const tStatus2& other);
  // The output stopped: an abort is -200018; otherwise, unless the controller expected the stop or
  // the generation is complete, `starved` when the FIFO says it ran dry and -200018 when not. The
  // timing controller is stopped first.
  void judgeStop(u32 aborted, i32 starved, iOutputTimingControllerPrimitive* timing, iAO_FIFOPrimitive* fifo);
  // Once per run: when `stopCheck` and the generation is not complete while nothing went wrong, the
  // warning 200010 first; then `deliver(outcome, status)`.
  template <class Deliver>
  void report(bool stopCheck, iOutputTimingControllerPrimitive* timing, Deliver&& deliver, tStatus2& status) {
    report_.send(
        true,
        [&] {
          tStatus2 outcome = current();
          if (stopCheck && timing != nullptr && outcome.isSuccess()) {
            tStatus2 scratch;
            if (timing->isGenerationComplete(scratch) == 0) {
              record(nERTRC100::kWarningStoppedEarly);
              outcome = current();
            }
          }
          deliver(outcome, status);
        },
        status);
  }

  tStatus2 current() const {
    std::lock_guard<std::mutex> guard(lock_);
    return outcome_;
  }
  u32 isReported() const { return report_.isReported(); }

 private:
  const char* source_ = "";
  tStatus2 scratch_;
  tTransferReport report_;
  mutable std::mutex lock_;  // guards outcome_, which the event and supervisor threads share
  tStatus2 outcome_;
};

}  // namespace nACQPM
