#pragma once
// The two software-timed analog-output writes and their factories: one writes each sample value by
// value to the channels' DACs, optionally strobing the timing controller after each sample; the other
// loads each whole sample into the output FIFO and always strobes.
#include "source/acqpm/aoRefactor/iAOImmedTransferPrimitive.h"
#include "source/acqpm/aoRefactor/tPrimitiveFactory.h"

namespace nACQPM {

// What both writes share: their configuration and peers.
template <class Self, nOBMOD100::tClassName kName>
class tAOImmedTransferBase : public nOBMOD100::tClassHead<Self, kName, iAOImmedTransferPrimitive> {
 public:
  void configure(const tAOImmedTransferConfig& config, tStatus2& status) override {
    if (status.isNotFatal()) config_ = config;
  }
  void setTimingController(iOutputTimingControllerPrimitive* controller, tStatus2& status) override {
    if (status.isNotFatal()) timingController_ = controller;
  }
  void setChannelTable(const tAO_DACChannelTable* table, tStatus2& status) override {
    if (status.isNotFatal()) channelTable_ = table;
  }
  const tAOImmedTransferConfig& getConfig() const { return config_; }

 protected:
  bool strobeMode() const { return config_.strobeAfterEachSample != 0 && config_.strobeSuppressed == 0; }

  tAOImmedTransferConfig config_;
  const tAO_DACChannelTable* channelTable_ = nullptr;
  iOutputTimingControllerPrimitive* timingController_ = nullptr;
};

class tAOImmedTransferPrimitive final
    : public tAOImmedTransferBase<tAOImmedTransferPrimitive, "nACQRT100::tAOImmedTransferPrimitive"> {
 public:
  // `count` samples, each one value per channel `sampleStride` bytes apart; answers the samples that
  // reached every DAC (and were strobed) before an error. -50004 without a channel table, or without
  // the timing controller in strobe mode.
  u32 write(u32 count, u32 timeout, const void* data, const u16* enableMask, tStatus2& status) override;
  // The life cycle is the DACs' and the timing controller's: -50256.
  void commit(tStatus2& status) override { refuse(status); }
  void arm(tStatus2& status) override { refuse(status); }
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }
  void disarm(tStatus2& status) override { refuse(status); }
  void uncommit(tStatus2& status) override { refuse(status); }

 private:
  static void refuse(tStatus2& status);
};

class tAOImmedUsingFIFOTransferPrimitive final
    : public tAOImmedTransferBase<tAOImmedUsingFIFOTransferPrimitive,
                                  "nACQRT100::tAOImmedUsingFIFOTransferPrimitive"> {
 public:
  // Each sample, all channels, goes to the FIFO as one block and is strobed; answers the samples
  // done before an error. -50004 without a channel table or timing controller.
  u32 write(u32 count, u32 timeout, const void* data, const u16* enableMask, tStatus2& status) override;
  void commit(tStatus2& /*status*/) override {}
  void arm(tStatus2& /*status*/) override {}
  void start(tStatus2& /*status*/) override {}
  void stop(tStatus2& /*status*/) override {}
  void disarm(tStatus2& /*status*/) override {}
  void uncommit(tStatus2& /*status*/) override {}
};

class tAOImmedTransferPrimitiveFactory final
    : public tPrimitiveFactory<tAOImmedTransferPrimitiveFactory,
                               "nACQRT100::tAOImmedTransferPrimitiveFactory",
                               iAOImmedTransferPrimitiveFactory, tAOImmedTransferPrimitive> {};

class tAOImmedUsingFIFOTransferPrimitiveFactory final
    : public tPrimitiveFactory<tAOImmedUsingFIFOTransferPrimitiveFactory,
                               "nACQRT100::tAOImmedUsingFIFOTransferPrimitiveFactory",
                               iAOImmedTransferPrimitiveFactory, tAOImmedUsingFIFOTransferPrimitive> {};

}  // namespace nACQPM
