#pragma once
// The interrupt sources of a board's correlated digital FIFOs, numbered 1 to 7: 1 input error, 2 output
// error, 3 output fourth condition, 4 input stop, 5 input data, 6 output stop, 7 output data request.
// Every operation does nothing on an error status; disable also runs without one.
#include "platform/ertrc/tStatus2.h"
#include "platform/irqsv/iInterruptHandler.h"

namespace nACQPM {

using nERTRC100::tStatus2;

namespace nCDIOSource {
inline constexpr u32 kInputError = 1, kOutputError = 2, kOutputFourth = 3, kInputStop = 4, kInputData = 5,
                     kOutputStop = 6, kOutputDataRequest = 7;
}  // namespace nCDIOSource

class iCDIOInterruptSources {
 public:
  virtual ~iCDIOInterruptSources() = default;
  virtual void enable(u32 source, tStatus2& status) = 0;
  virtual void disable(u32 source, tStatus2* status) = 0;
  // Forgets the primary handler only; the interrupt stays connected.
  virtual void detachPrimary(u32 source, tStatus2& status) = 0;
  // Forgets both handlers and lets the interrupt go when no source needs it.
  virtual void detach(u32 source, tStatus2& status) = 0;
  // Connects the interrupt, then stores the primary handler; the secondary stays as it is.
  virtual void attachPrimary(u32 source, nIRQSV100::iInterruptHandler* primary, tStatus2& status) = 0;
  // Connects the interrupt, then stores both handlers.
  virtual void attach(u32 source, nIRQSV100::iInterruptHandler* primary,
                      nIRQSV100::iSecondaryInterruptHandler* secondary, tStatus2& status) = 0;
};

}  // namespace nACQPM
