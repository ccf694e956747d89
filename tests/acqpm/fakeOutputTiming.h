/*
 * Lets a test check the order in which output code drives its hardware, by having the timing side
 * and its FIFO append short marks to the same string. The test owns that string and passes it by
 * reference, so it must outlive both objects. Calls that log or store something mostly do so only
 * with a status that is not fatal, so a step reached after a failure leaves no trace. Listeners
 * are kept as plain pointers and are not called from here; the test calls them to play events. The
 * log has no lock, while the few fields that threads may share are atomic.
 */
#pragma once
// An analog-output timing controller and FIFO that the tests supply over the refactored interfaces:
// they log what reaches them into one string and offer what the USB boards lack (data requests, the
// sample-clock indication).
#include <atomic>
#include <string>

#include "source/acqpm/aoRefactor/iOutputTimingControllerPrimitive.h"

namespace nTest {

using nERTRC100::tStatus2;

class tFakeOutputFIFO final
    : public nOBMOD100::tClassHead<tFakeOutputFIFO, "nTest::tFakeOutputFIFO", nACQPM::iAO_FIFOPrimitive> {
 public:
  explicit tFakeOutputFIFO(std::string& log) : log_(log) {}
  // "F" and the bytes of each block.
  bool write(const u8* data, i32 count, tStatus2& status) override {
    if (status.isFatal()) return false;
    log_ += "F";
    // The numbers run together without a separator, so {1, 23} and {12, 3} both give "F123 ".
    // Expected strings are clearest with one-digit bytes.
    for (i32 i = 0; i < count; ++i) log_ += std::to_string(data[i]);
    log_ += " ";
    written += static_cast<u32>(count);
    return true;
  }
  u32 outputStateFlag() override { return ranDry; }
  // Needs data for `requestsLeft` more questions.
  u32 needsData(tStatus2&) override { return requestsLeft > 0 ? requestsLeft-- : 0; }
  u32 queryFlagA(tStatus2&) override { return flagA; }
  u32 queryFlagB(tStatus2&) override { return flagB; }
  void setHold(u8 hold, tStatus2& status) override { note("h" + std::to_string(hold), status); }
  void setChannelIndex(u32 index, tStatus2& status) override {
    if (status.isNotFatal()) channelIndex = index;
  }
  void clearChannelIndex(tStatus2& status) override {
    // All ones stands for no channel, and is also the value before the first setChannelIndex.
    if (status.isNotFatal()) channelIndex = 0xFFFFFFFF;
  }
  void setDataRequestListener(nACQPM::iDataRequestListener* l, tStatus2& status) override {
    if (status.isNotFatal()) dataListener = l;
  }
  void enableDataRequests(tStatus2& status) override { note("on", status); }
  void disableDataRequests(tStatus2& status) override { note("off", status); }
  void clearDataRequestListener(tStatus2& status) override {
    if (status.isNotFatal()) dataListener = nullptr;
  }
  void setOwner(nACQPM::iOutputStopListener* o, tStatus2& status) override {
    if (status.isNotFatal()) owner = o;
  }
  void clearOwner(tStatus2& status) override {
    if (status.isNotFatal()) owner = nullptr;
  }

  // Atomic, so the test can set it while another thread asks for the state. The plain counters
  // below have no such protection.
  std::atomic<u32> ranDry{0};
  u32 requestsLeft = 0, flagA = 0, flagB = 0, written = 0;
  u32 channelIndex = 0xFFFFFFFF;
  nACQPM::iDataRequestListener* dataListener = nullptr;
  std::atomic<nACQPM::iOutputStopListener*> owner{nullptr};

 private:
  // Each mark ends in a space, so expected strings need the trailing one as well.
  void note(const std::string& what, tStatus2& status) {
    if (status.isNotFatal()) log_ += what + " ";
  }
  std::string& log_;
};

// Logs the life cycle as "C A G P D U" and each strobe as "t".
class tFakeOutputTiming final : public nOBMOD100::tClassHead<tFakeOutputTiming, "nTest::tFakeOutputTiming",
                                                             nACQPM::iOutputTimingControllerPrimitive> {
 public:
  // The FIFO gets the same string, so data blocks and timing steps appear in the order in which
  // they happened. The fifo member is initialised before log_, which is why it takes the
  // parameter.
  explicit tFakeOutputTiming(std::string& log) : fifo(log), log_(log) {}
  void setConfig(const nACQRT100::tOutputTimingConfig& config, tStatus2& status) override {
    // Only the run-time value is kept from the configuration, in the same field that
    // setUpdateInterval overwrites later.
    if (status.isNotFatal()) interval = config.runtimeValue;
  }
  void commit(tStatus2& status) override { note("C", status); }
  void arm(tStatus2& status) override { note("A", status); }
  void start(tStatus2& status) override { note("G", status); }
  void stop(tStatus2& status) override { note("P", status); }
  void disarm(tStatus2& status) override { note("D", status); }
  void uncommit(tStatus2& status) override { note("U", status); }
  // Options leave no mark in the log, so a test cannot see them here.
  void setOption(u8, tStatus2&) override {}
  void softwareUpdate(tStatus2& status) override { note("t", status); }
  void setUpdateInterval(u32 value, tStatus2& status) override {
    if (status.isNotFatal()) interval = value;
  }
  const u64& getUpdateCount(tStatus2&) override { return count; }
  u32 sampleClockIndicated(tStatus2&) override { return 0; }
  void acknowledgeSampleClock(tStatus2&) override {}
  void prepareSampleClockWait(tStatus2&) override {}
  u32 getSampleClockReload(tStatus2&) override { return 0; }
  u32 getSampleClockCounter(tStatus2&) override { return 0; }
  void setStopListener(nACQPM::iOutputTimingListener* l, tStatus2& status) override {
    if (status.isFatal()) return;
    // A nonzero refuseStopListener makes the registration fail with that code and keeps the
    // earlier listener, which lets a test follow the undoing of a half-made start.
    if (refuseStopListener != 0) return status.raise(refuseStopListener);
    stopListener = l;
  }
  void clearStopListener(tStatus2& status) override {
    if (status.isNotFatal()) stopListener = nullptr;
  }
  u32 isStopExpected(tStatus2&) override { return stopExpected; }
  u32 isGenerationComplete(tStatus2&) override { return complete; }
  // There is one slot, so a second listener replaces the first. Unlike the stop listener, this one
  // is taken even with a failed status.
  void addSampleClockListener(nACQPM::iSampleClockListener* l, tStatus2&) override { listener = l; }
  void removeSampleClockListener(tStatus2&) override { listener = nullptr; }
  // The FIFO is a member, so the pointer is valid only as long as this object lives.
  nACQPM::iAO_FIFOPrimitive* getFIFO() override { return &fifo; }
  void setSignals(const tSignals& given, tStatus2& status) override {
    if (status.isNotFatal()) signals = given;
  }

  tFakeOutputFIFO fifo;
  tSignals signals{};
  u32 interval = 0;
  // The count needs more than 32 bits: cut to 32 it would read 0x23456789, so a caller that
  // narrows it is noticed.
  u64 count = 0x123456789;
  std::atomic<u32> complete{0};
  u32 stopExpected = 0;
  i32 refuseStopListener = 0;
  nACQPM::iSampleClockListener* listener = nullptr;
  std::atomic<nACQPM::iOutputTimingListener*> stopListener{nullptr};

 private:
  void note(const char* what, tStatus2& status) {
    if (status.isNotFatal()) log_ += std::string(what) + " ";
  }
  std::string& log_;
};

}  // namespace nTest
