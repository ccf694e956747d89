#pragma once
// The data path of a digitizer primitive: it follows the acquisition, waits for it to complete and
// hands its samples to the caller. The primitive owns it while a supervisor holds the primitive.
#include <atomic>

#include "platform/ertrc/tStatus2.h"
#include "source/acqpm/digitizer/tHarloTrigger.h"
#include "source/records/tHarloAcquisitionRecord.h"

namespace nDGZRT4ACQRT100 {

using nACQRT100::tHarloAcquisitionRecord;

// What the primitive knows of the acquisition under way, read by the fetcher while a fetch waits.
struct tHarloAcquisitionState {
  tHarloTimingState timing;
  // 1 when a stop found the digitizer still acquiring.
  std::atomic<u32> stoppedEarly{0};
  // 1 from a start until the run flags are cleared.
  std::atomic<u32> running{0};
};

class iHarloDataFetcher {
 public:
  virtual ~iHarloDataFetcher() = default;
  // Forgets the acquisition state and stops watching a cancel flag.
  virtual void detach() = 0;
  // Forgets the samples kept from an earlier fetch.
  virtual void invalidateCache() = 0;
  // Waits up to `waitLimit` ms (0: not at all, 0xFFFFFFFF: without limit) for the acquisition to
  // complete and delivers its samples into a block mapped for the caller.
  virtual void fetch(const tDigitizerConfig& settings, u32 waitLimit, tHarloAcquisitionRecord& record,
                     u32 reserved, u64& userAddressCache, u64& userAddressOut, u32& completeOut,
                     u32& countOut, tStatus2& status) = 0;
  // The flag a cancel sets to 1, watched while a fetch waits.
  virtual void setCancelFlag(const std::atomic<u32>* flag) = 0;
  virtual void clearCancelFlag() = 0;
  // The acquisition's progress into the record.
  virtual void updateStatus(tHarloAcquisitionRecord& record, tStatus2& status) = 0;
  // Any operation a fetcher does not offer: -50150.
  virtual void rejectUnsupported(tStatus2& status) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusInvalidRequest);
  }
};

}  // namespace nDGZRT4ACQRT100
