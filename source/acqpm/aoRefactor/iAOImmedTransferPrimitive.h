#pragma once
// A software-timed analog-output write: the output stream through which the framework writes
// samples, each with one value per channel, and the factory interface by which its supervisor makes
// one of a class its settings name.
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqpm/aoRefactor/iAO_DACPrimitive.h"
#include "source/acqpm/aoRefactor/iOutputTimingControllerPrimitive.h"

namespace nACQPM {

// The three words of the immediate transfer's settings.
struct tAOImmedTransferConfig {
  // Bytes from one channel's value to the next in the caller's data.
  u32 sampleStride = 0;
  u32 strobeAfterEachSample = 0;
  u32 strobeSuppressed = 0;
};

class iAOImmedTransferPrimitive
    : public nOBMOD100::tClassHead<iAOImmedTransferPrimitive, "nACQRT100::iAOImmedTransferPrimitive",
                                   nSTRMA100::iOutputStream> {
 public:
  ~iAOImmedTransferPrimitive() override = default;
  // -200454.
  u32 rejectUnsupported(tStatus2& status) override;
  virtual void configure(const tAOImmedTransferConfig& config, tStatus2& status) = 0;
  virtual void commit(tStatus2& status) = 0;
  virtual void arm(tStatus2& status) = 0;
  virtual void start(tStatus2& status) = 0;
  virtual void stop(tStatus2& status) = 0;
  virtual void disarm(tStatus2& status) = 0;
  virtual void uncommit(tStatus2& status) = 0;
  // Null clears; neither is owned.
  virtual void setTimingController(iOutputTimingControllerPrimitive* controller, tStatus2& status) = 0;
  virtual void setChannelTable(const tAO_DACChannelTable* table, tStatus2& status) = 0;
};

class iAOImmedTransferPrimitiveFactory
    : public nOBMOD100::tClassHead<iAOImmedTransferPrimitiveFactory,
                                   "nACQRT100::iAOImmedTransferPrimitiveFactory"> {
 public:
  // Null when the primitive cannot be made.
  virtual iAOImmedTransferPrimitive* create(tStatus2& status) = 0;
  // Deletes what `primitive` holds, if anything, and clears it.
  virtual void destroy(iAOImmedTransferPrimitive*& primitive) = 0;
};

}  // namespace nACQPM
