#pragma once
// The fixed register sequences of the controller's timing engines, over the board's register map.
// Each sequence changes several registers in the order the controller requires; the multi-register
// ones are bracketed by configuration strobes (0x0010 / 0x0100 for analog input, 0x0020 / 0x0200
// for analog output). Every step is skipped while the status holds an error, so an error leaves the
// bracket open; a missing status counts as no error. Several primitives of one board share it.
#include "platform/kosva/memory.h"
#include "source/acqrl/tZarvo.h"

namespace nACQRT100 {

class tZarvoHelper : public nKOSVA::tAllocated {
 public:
  explicit tZarvoHelper(tZarvo* map) : map_(map) {}

  tZarvo* map() const { return map_; }

  // Analog input.
  void resetAITimingEngine(tStatus2* status);
  void programAIFIFOMode(u32 mode, u32 select, u32 flag, tStatus2* status);
  void setAIConfigStrobe(tStatus2* status);
  void loadConvertTimer(u32 first, u32 second, u32 unused, u32 mode, tStatus2* status);
  void loadSampleIntervalTimer(u32 first, u32 second, u32 unused1, u32 unused2, tStatus2* status);
  void loadDivisor(u32 value, tStatus2* status);
  void programAIStartMode(i32 mode, tStatus2* status);
  void strobeAITimingCommands(u32 unused1, u32 unused2, u32 flagA, u32 flagB, tStatus2* status);
  // The start strobes: bit 0 of the command register under the interrupt lock, so that it cannot
  // interleave with the interrupt service; or strobe 4 or 1, with no bracket and no lock.
  void strobeCommandBit0Locked(tStatus2* status);
  void writeStartStrobe4(tStatus2* status);
  void writeStartStrobe1(tStatus2* status);
  // Bit 13 of the command register inside the analog-input bracket, under the interrupt lock.
  void strobeCommandBit13Locked(tStatus2* status);

  // Analog output. resetAOTimingEngine holds the lock of group 4 while it writes.
  void resetAOTimingEngine(tStatus2* status);
  void programAOTimingModes(u32 a, u32 b, u32 c, u32 d, u32 e, tStatus2* status);
  void programAOUpdateSource(u32 source, u32 f1, u32 f2, u32 f3, u32 f4, u32 f5, u32 f6, tStatus2* status);
  void loadAOIntervalCounter(u32 mode, u32 first, u32 second, u32 count, tStatus2* status);
  void loadAOBufferCounters(u32 sourceA, u32 flagA, u32 sourceB, u32 flagB, u32 countA, u32 flagC, u32 countB,
                            tStatus2* status);
  void programAOTriggerMode(u32 t1, u32 t2, u32 t3, tStatus2* status);
  void programAOFIFOMode(u32 unused, u32 depth, tStatus2* status);
  void programAOFIFOControl(u32 mode, u32 flag, tStatus2* status);
  // Run under the interrupt lock: bit 13 of R22 inside the analog-output bracket. Answers the status
  // code, 0 when there is no status.
  i32 strobeRegister22Bit13(tStatus2* status);

  // The analog-output timing engine's step: with both flags, pulses bit 2 of R26 and waits (one
  // millisecond at most, -50400 after) for bit 5 of R46 to clear; then, under the interrupt lock,
  // writes R22 with bits 10, 8 and 6 set.
  void waitForRegisterBits(u32 waitWanted, u32 pulseWanted, tStatus2* status);

 private:
  // Runs `call` under the board's interrupt lock, reporting into `status` when there is one.
  template <class F>
  void locked(F&& call, tStatus2* status);

  tZarvo* map_;
};

}  // namespace nACQRT100
