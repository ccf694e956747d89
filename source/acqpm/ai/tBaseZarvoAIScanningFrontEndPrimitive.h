#pragma once
// How the front ends of the second family write a channel list: one 16-bit configuration word per
// channel, or one single-channel configuration for the modes that measure one input alone. The
// derived class supplies how a word or a configuration reaches the hardware (registers on the PCI
// boards, firmware requests on the USB boards); this class decides what is written, and then runs
// the settling timer that arm waits out.
#include <span>

#include "source/acqpm/ai/tBaseAIScanningFrontEndPrimitive.h"
#include "source/acqrl/tAIFrontEndCaps.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

// A single-channel mode: the list's first record's two codes and the six constants of its
// configuration.
struct tSingleChannelMode {
  i32 terminalCode = 0;
  i32 inputCode = 0;
  bool oneChannelOnly = false;
  std::array<u32, 6> constants{};
};

class tBaseZarvoAIScanningFrontEndPrimitive
    : public nOBMOD100::tClassHead<tBaseZarvoAIScanningFrontEndPrimitive,
                                   "nACQPM::tBaseZarvoAIScanningFrontEndPrimitive",
                                   tBaseAIScanningFrontEndPrimitive> {
 public:
  // How the configuration word is packed: 1 up to 64 channels; from 65 channels 2 with capability
  // table D, else 3.
  static u32 generationOf(const nACQRT100::tAIFrontEndDescription* descriptor);
  // The word of one channel (see the Data model of the hardware's configuration FIFO).
  static u16 configurationWord(u32 entryFlag, u32 channelCode, u32 configurationCode, u32 gainCode,
                               u32 secondValue, u32 generation);

  // Writes the list as it stands; `argument` goes to prepareChannelList.
  void programChannelList(tStatus2& status, u32 argument);
  // The two codes of a record's word. Codes that no rule sets keep what `configurationCode` and
  // `channelCode` held: the previous record's, or 0 for the first.
  void decodeInputConfiguration(const nACQRT100::tAIChannelRecord& record, u32& configurationCode,
                                u16& channelCode) const;
  // Clears the settling timer and starts it over the list's settling time.
  void restartTimer(tStatus2& status);
  // Sleeps until a running settling timer has expired; what arm does before the list is used.
  void waitOutSettling(tStatus2& status);
  const nACQRT100::tDeadlineTimer& settlingTimer() const { return timer_; }
  u32 generation() const { return generation_; }

 protected:
  tBaseZarvoAIScanningFrontEndPrimitive() = default;
  void initializeFrontEnd(const nACQRT100::tAIFrontEndDescription* descriptor, tStatus2& status);

  virtual void prepareChannelList(tStatus2& status, u32 argument) = 0;
  virtual void programSingleConfiguration(const std::array<u32, 6>& constants, u32 secondValue, u32 gainCode,
                                          u32 unused, tStatus2& status) = 0;
  virtual void beginChannelEntries(tStatus2& status) = 0;
  virtual void writeChannelEntry(u16 word, tStatus2& status) = 0;
  virtual void commitChannelList(tStatus2& status) = 0;
  // The single-channel modes the hardware has.
  virtual std::span<const tSingleChannelMode> singleChannelModes() const;
  // Whether a channel number past the first bank moves up by four (eight-channel boards with a
  // channel offset of four).
  virtual bool shiftsUpperBank() const { return false; }

  const nACQRT100::tAIFrontEndCaps* caps_ = nullptr;
  nACQRT100::tDeadlineTimer timer_{nKOSVA::tTimerTimebasePrecise::instance(),
                                   nKOSVA::tTimerTimeWasterSpin::instance()};
  u32 generation_ = 1;

 private:
  void lookup(const nACQRT100::tAIChannelRecord& record, u16& gainCode, u16& secondValue,
              tStatus2& status) const;
};

}  // namespace nACQPM
