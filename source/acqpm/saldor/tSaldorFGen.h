#pragma once
// The lab station's function generator: its configuration goes to the firmware at commit, a run
// starts with start and is stopped by uncommit, and a mode set between them enables the read-backs.
// The firmware's events 5 and 6 are faults of the run; events 1 to 4 are taken and ignored.
#include "source/acqpm/saldor/tSaldorInstrument.h"
#include "source/records/tFGenConfig.h"

namespace nACQRT100 {

class tSaldorFGen final
    : public nOBMOD100::tClassHead<tSaldorFGen, "nACQRT100::tSaldorFGen", tSaldorInstrument> {
 public:
  static constexpr u16 kClassKey = 0x0B02;

  // Subscribes to the events 1 to 6 of the generator and sends its start-up request (method 8).
  tSaldorFGen(const nOBMOD100::tGUID* guid, nVNTLB100::iMessageDispatcher* dispatcher,
              nVNTLB100::iEventDispatcher* events, nVNTLB100::iVTIDPool* pool,
              const tDriverDeviceContext* context, tStatus2& status);
  ~tSaldorFGen() override;

  void setConfiguration(const tFGenConfig& configuration, tStatus2& status);
  // Sends the configuration (method 11); the mode is 0 afterwards and field 5 the committed value. A
  // failed commit is undone by uncommit.
  void commit(tStatus2& status);
  void start(tStatus2& status);
  void uncommit(tStatus2& status);
  // Method 9; the mode (its low byte travels) is kept only when the firmware took it.
  void setMode(u32 mode, u16 first, u16 second, tStatus2& status);
  u32 getCommittedValue() const { return committedValue_; }
  // Method 10's second and first value; -201260 (and 0) while the mode is 0.
  u16 readValue(tStatus2& status);
  u32 readValue32(tStatus2& status);
  // 1 when either byte of method 14's reply is set.
  u32 readFlags(tStatus2& status);

  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2& status) override;

 private:
  void readBack(u32& first, u16& second, tStatus2& status);

  tFGenConfig configuration_;
  u32 committedValue_ = 0;
};

}  // namespace nACQRT100
