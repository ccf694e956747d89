#pragma once
// The lab station's oscilloscope: the USB digitizer's primitive with the data path through the lab
// station's firmware. Its fetcher follows the acquisition, waits for it, and copies the samples into
// a memory block mapped for the user-mode caller.
#include "platform/kosva/tMemBlock.h"
#include "source/acqpm/digitizer/tHarloMacroPrimitive.h"

namespace nDGZRT4ACQRT100 {

class tSaldor2DrennicUSBFetcher final : public nKOSVA::tAllocated, public iHarloDataFetcher {
 public:
  // `maxTransfer` is the largest reply payload of one firmware call.
  tSaldor2DrennicUSBFetcher(tHarloAcquisitionState* state, nVNTLB100::iVTIDReserver* reserver,
                            nVNTLB100::iMessageDispatcher* dispatcher, u16 maxTransfer);
  ~tSaldor2DrennicUSBFetcher() override;
  tSaldor2DrennicUSBFetcher(const tSaldor2DrennicUSBFetcher&) = delete;
  tSaldor2DrennicUSBFetcher& operator=(const tSaldor2DrennicUSBFetcher&) = delete;

  void detach() override;
  void invalidateCache() override { cache_.valid = 0; }
  // -88710 (complete 1) when a cancel ended the wait, -200284 (complete 0) when the acquisition did
  // not complete in time, -200277 for a position outside the record, -50005 for a sample size of 0,
  // -50175 for a block beyond 32 bits, -50352 without memory for the samples.
  void fetch(const tDigitizerConfig& settings, u32 waitLimit, tHarloAcquisitionRecord& record, u32 reserved,
             u64& userAddressCache, u64& userAddressOut, u32& completeOut, u32& countOut,
             tStatus2& status) override;
  void setCancelFlag(const std::atomic<u32>* flag) override {
    cancelFlag_ = flag != nullptr ? flag : &ownZero_;
  }
  void clearCancelFlag() override { cancelFlag_ = &ownZero_; }
  // -50004 once detached; the digitizer's state is asked only while an acquisition runs.
  void updateStatus(tHarloAcquisitionRecord& record, tStatus2& status) override;

  u64 userAddress() const { return userAddress_; }
  u32 blockSize() const { return dataBlock_.getSize(); }

 private:
  // The byte distance from the record's end at which a fetch starts, for counts `post` and `pre`.
  static u32 fetchPosition(u32 post, u32 pre, const tHarloAcquisitionRecord& record, tStatus2& status);
  u32 readSamples(u32 count, u32 offset, u32 bytesPer, u8* destination, tStatus2& status);
  void fillCache(u32 count, u32 offset, u32 bytesPer, tStatus2& status);
  void releaseBlock();

  struct tCache {
    u32 valid = 0;
    u32 count = 0;
    u32 offset = 0;
    u32 bytesPer = 0;
    nKOSVA::tVector<u8> bytes;
    u32 cachedCount = 0;
  };

  tHarloAcquisitionState* state_;
  nKOSVA::tMemBlockReferenceBase dataBlock_;
  u64 userAddress_ = 0;
  const std::atomic<u32> ownZero_{0};
  const std::atomic<u32>* cancelFlag_ = &ownZero_;
  nVNTLB100::iVTIDReserver* reserver_;
  nVNTLB100::iMessageDispatcher* dispatcher_;
  u16 maxTransfer_;
  tCache cache_;
};

class tDrennicMacroPrimitive final : public tHarloMacroPrimitive {
 public:
  // The fetcher it makes takes a transaction id from `reserver` for each fetch; `maxTransfer` is the
  // device's largest reply.
  tDrennicMacroPrimitive(const tHarloDigitizerLink& link, tHarloDaughtercardRegMap& daughtercard,
                         kbusb::tUSBEEAccess& eeprom, nVNTLB100::iVTIDReserver* reserver,
                         nVNTLB100::iMessageDispatcher* dispatcher, u16 maxTransfer)
      : tHarloMacroPrimitive(link, daughtercard, eeprom),
        reserver_(reserver),
        dispatcher_(dispatcher),
        maxTransfer_(maxTransfer) {}

  // As the digitizer's start; a new acquisition has none of the samples fetched before.
  void start(tStatus2& status) override;
  void createFetcher(tStatus2& status) override;
  // The pulse, then the digitizer's state: -213404 when it reports an error.
  void pulseRoutingLine(u32 line, tStatus2& status) override;

 private:
  nVNTLB100::iVTIDReserver* reserver_;
  nVNTLB100::iMessageDispatcher* dispatcher_;
  u16 maxTransfer_;
};

}  // namespace nDGZRT4ACQRT100
