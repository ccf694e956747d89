#pragma once
// The scanning front end of a PCI or PXI board of the second family: the channel list goes into the
// controller's configuration FIFO, a single-channel mode into its single-channel register, and the
// range-select register follows the first channel. Runs on the supervisor's thread only.
#include "source/acqpm/ai/tBaseZarvoAIScanningFrontEndPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQPM {

class tAIScanningFrontEndPrimitive
    : public nOBMOD100::tClassHead<tAIScanningFrontEndPrimitive, "nACQPM::tAIScanningFrontEndPrimitive",
                                   tBaseZarvoAIScanningFrontEndPrimitive> {
 public:
  tAIScanningFrontEndPrimitive(const nACQRT100::tAIFrontEndDescription* descriptor,
                               const tZarvoBusResources& resources, tStatus2& status);

  bool isValid() const override;
  void commit(tStatus2& status) override;
  void refreshChannelList(tStatus2& status, u32 suppress) override;
  // Waits out the settling time that programming started.
  void arm(tStatus2& status) override;
  void disarm(tStatus2& /*status*/) override {}
  void uncommit(tStatus2& status) override;

 protected:
  void prepareChannelList(tStatus2& status, u32 argument) override;
  void programSingleConfiguration(const std::array<u32, 6>& constants, u32 secondValue, u32 gainCode,
                                  u32 unused, tStatus2& status) override;
  void beginChannelEntries(tStatus2& status) override;
  void writeChannelEntry(u16 word, tStatus2& status) override;
  void commitChannelList(tStatus2& status) override;
  std::span<const tSingleChannelMode> singleChannelModes() const override;
  bool shiftsUpperBank() const override;

 private:
  void flushWrites(tStatus2& status) { map_->getBus()->flushWrites(status); }

  nACQRT100::tZarvo* map_;
  nACQRT100::tZarvoHelper* helper_;
  i32 lastRangeSelect_ = -1;
};

}  // namespace nACQPM
