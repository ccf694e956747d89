#pragma once
// The scanning front end of a USB board of the second family: the channel list goes to the firmware
// front-end object, as a single-channel configuration or as channel-list words in requests the size
// the device takes. The switch variant also drives the switches of input channels 16 and 17. Runs on
// the supervisor's thread only.
#include "source/acqpm/ai/tBaseZarvoAIScanningFrontEndPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoAIScanningFrontEndPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAIScanningFrontEndPrimitive,
                                   "nACQPM::tVanticZarvoAIScanningFrontEndPrimitive",
                                   tBaseZarvoAIScanningFrontEndPrimitive> {
 public:
  // `requestLimit` is the largest count of argument bytes of one request.
  tVanticZarvoAIScanningFrontEndPrimitive(const nACQRT100::tAIFrontEndDescription* descriptor,
                                          const tVanticPrimitiveContext& context, u32 requestLimit,
                                          tStatus2& status);

  // Before commit: nothing here; the switch variant sets the channel switches.
  virtual void updateBeforeCommit(tStatus2& /*status*/) {}
  // Sends the first channel's list-wide setting when it changed and the board takes one, then the
  // list. A failure leaves the primitive idle.
  void commit(tStatus2& status) override;
  void refreshChannelList(tStatus2& status, u32 suppress) override;
  // Waits out the settling time that programming started.
  void arm(tStatus2& status) override;
  void disarm(tStatus2& /*status*/) override {}
  void uncommit(tStatus2& status) override;

 protected:
  // The class head constructs bases by default; the derived constructor calls initializeUSB.
  tVanticZarvoAIScanningFrontEndPrimitive() = default;
  void initializeUSB(const nACQRT100::tAIFrontEndDescription* descriptor,
                     const tVanticPrimitiveContext& context, u32 requestLimit, tStatus2& status);

  void prepareChannelList(tStatus2& status, u32 argument) override;
  void programSingleConfiguration(const std::array<u32, 6>& constants, u32 secondValue, u32 gainCode,
                                  u32 unused, tStatus2& status) override;
  void beginChannelEntries(tStatus2& /*status*/) override {}
  void writeChannelEntry(u16 word, tStatus2& status) override;
  // Method 11, the words in requests of at most (limit - 2) / 2 words, method 12. -50150 for a limit
  // with no room for a word.
  void commitChannelList(tStatus2& status) override;

  tVanticCallFrame frame_;

 private:
  static constexpr u32 kNoneSent = 0xFFFFFFFF;

  u32 lastListWideSetting_ = kNoneSent;
  u32 requestLimit_ = 0;
  nKOSVA::tVector<u16> words_;
};

class tVanticZarvoAIScanningFrontEndSwitchPrimitive
    : public nOBMOD100::tClassHead<tVanticZarvoAIScanningFrontEndSwitchPrimitive,
                                   "nACQPM::tVanticZarvoAIScanningFrontEndSwitchPrimitive",
                                   tVanticZarvoAIScanningFrontEndPrimitive> {
 public:
  // In ms: how long a switch takes to close.
  static constexpr u32 kSwitchSettlingMs = 182;

  tVanticZarvoAIScanningFrontEndSwitchPrimitive(const nACQRT100::tAIFrontEndDescription* descriptor,
                                                const tVanticPrimitiveContext& context, u32 requestLimit,
                                                tStatus2& status) {
    initializeUSB(descriptor, context, requestLimit, status);
  }

  // Sends the switch of each channel 16 or 17 in the list; waits for a switch that closes.
  void updateBeforeCommit(tStatus2& status) override;

 private:
  u32 lastSwitch16_ = 0;
  u32 lastSwitch17_ = 0;
};

}  // namespace nACQPM
