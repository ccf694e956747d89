#pragma once
// One channel of the lab station's variable power supply. A level goes to the firmware with the
// configuration's arguments; the channel's events 3 and 4 tell that it settled, and a level operation
// waits for those of them the configuration selects, within its time-out. Event 5 is a rail fault of
// the run; events 1 and 2 are not the channel's to raise.
#include <atomic>

#include "source/acqpm/saldor/tSaldorInstrument.h"
#include "source/records/tVPSConfig.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQRT100 {

class tSaldorVPS final
    : public nOBMOD100::tClassHead<tSaldorVPS, "nACQRT100::tSaldorVPS", tSaldorInstrument> {
 public:
  static constexpr u16 kClassKey = 0x0B01;
  // A time-out that never ends.
  static constexpr u32 kNoTimeout = 0xFFFFFFFF;

  // Opens the level events, subscribes to the channel's events 1 to 5 and sends its start-up request
  // (method 8).
  tSaldorVPS(const nOBMOD100::tGUID* guid, nVNTLB100::iMessageDispatcher* dispatcher,
             nVNTLB100::iEventDispatcher* events, nVNTLB100::iVTIDPool* pool, u8 channel,
             const tDriverDeviceContext* context, tStatus2& status);
  ~tSaldorVPS() override;

  u8 channel() const { return channel_; }
  const tVPSConfig& configuration() const { return configuration_; }

  // The channel's rest level: 879 on channel 0, 79 on the others.
  void reset(tStatus2& status);
  void setConfiguration(const tVPSConfig& configuration, tStatus2& status);
  // Method 11 with the configuration; the mode is 0 afterwards. A failed commit is undone by uncommit.
  void commit(tStatus2& status);
  void start(tStatus2&) {}
  void uncommit(tStatus2& status);
  // As the instrument's abort; a level operation waiting for its events ends too, with -88710.
  void abort(tStatus2& status);
  // Sends the low 10 bits of `*level` (method 13) and, unless the configuration defers, waits for the
  // selected events. -200474, naming the device, when `timeoutMs` ran out; -50004 for a null level.
  void writeLevel(const u16* level, u32 timeoutMs, tStatus2& status);
  // Method 14 when `send` is set, then the waits of writeLevel, deferred or not.
  void update(u32 send, u32 timeoutMs, tStatus2& status);
  // Method 11 with the enable byte 0 or 1; the configuration keeps its own.
  void sendEnableOff(tStatus2& status) { sendSetup(0, status); }
  void sendEnableOn(tStatus2& status) { sendSetup(1, status); }
  // Method 9; the first value becomes the mode when the firmware took it.
  void setMode(u32 first, u16 second, u16 third, tStatus2& status);
  // Method 10; -201260 (and 0) while the mode is 0.
  u16 readValue(tStatus2& status);

  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2& status) override;

 private:
  // A platform event that stays set until reset.
  class tLevelEvent {
   public:
    explicit tLevelEvent(tStatus2& status);
    ~tLevelEvent();
    tLevelEvent(const tLevelEvent&) = delete;
    tLevelEvent& operator=(const tLevelEvent&) = delete;
    void set();
    void reset();
    // False when `timeoutMs` ran out first; a failure of the platform goes into `status`.
    bool wait(u32 timeoutMs, tStatus2& status);

   private:
    nKOSVA::tSync* sync_ = nullptr;
  };

  void sendSetup(u8 enable, tStatus2& status);
  // One level operation: the time-out starts, `send` runs, then the waits when `waits` is set and the
  // time-out check; all under one transaction id, so that an abort reaches it while it waits.
  template <class Send>
  void levelOperation(u32 timeoutMs, bool waits, tStatus2& status, Send send);
  void waitForLevels(u32 timeoutMs, tStatus2& status);
  void waitForLevel(tLevelEvent& event, u32 timeoutMs, tStatus2& status);
  u32 remainingMs(u32 timeoutMs) const;
  void raiseTimedOut(tStatus2& status) const;

  u8 channel_;
  tVPSConfig configuration_;
  tLevelEvent levelA_;
  tLevelEvent levelB_;
  tDeadlineTimer levelTimer_;
  std::atomic<u32> aborted_{0};
};

}  // namespace nACQRT100
