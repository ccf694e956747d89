#pragma once
// The base of the on-demand analog-input reads that receive their samples over a bulk IN endpoint of
// a USB board. It owns one bulk stream of the board's USB device, one 4096-byte buffer and one
// transfer, reused by every read: a read queues the transfer, waits for its end with a time-out,
// brings the samples into host byte order and copies them out. A derived class sizes the scan and
// tells the firmware what to send.
#include "platform/busdv/tUSBDevice.h"
#include "platform/kosva/tSync.h"
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "source/acqpm/tPrimitive.h"

namespace nACQPM {

// The parameter of the bulk reads' transfer: the platform's, whose class it answers to.
class tVanticTransferParameter final : public nBUSDV100::tTransferParameter {
 public:
  using tTransferParameter::tTransferParameter;
  ~tVanticTransferParameter() override = default;
  tVanticTransferParameter(const tVanticTransferParameter&) = default;
  tVanticTransferParameter& operator=(const tVanticTransferParameter&) = default;
};

class tBaseAI_USBBulkImmediateTransferPrimitive
    : public nOBMOD100::tClassHead<tBaseAI_USBBulkImmediateTransferPrimitive,
                                   "nACQPM::tBaseAI_USBBulkImmediateTransferPrimitive", tPrimitive>,
      public nBUSDV100::iTransferCompleteObserver {
 public:
  static constexpr u32 kClosed = 1, kOpen = 2, kPrepared = 3, kCommitted = 4, kArmed = 5;
  static constexpr u32 kBufferBytes = 4096;
  static constexpr u32 kHostByteOrder = 1;
  static constexpr u32 kNoTimeout = 0xFFFFFFFF;

  // `endpointAddress` is the bulk IN endpoint (bit 7 set); `deviceByteOrder` 0 or 1 leaves the
  // samples as they come, any other value reverses each sample of `sampleWidth` 2 or 4 bytes. A
  // simulated device has no bulk pipe.
  tBaseAI_USBBulkImmediateTransferPrimitive(nBUSDV100::tUSBDevice* device, u32 endpointAddress,
                                            u32 deviceByteOrder, u32 sampleWidth, u32 simulated,
                                            tStatus2& status);
  // Closes what is still open, without a request to the device.
  ~tBaseAI_USBBulkImmediateTransferPrimitive() override;

  // The reservation's hooks: open the bulk stream, its buffer and transfer (-50150 when one cannot be
  // had, the state then unchanged), and close them again after a cancel.
  void acquire(tStatus2& status);
  void release(tStatus2& status);
  // Prepare and its undo; a derived class connects the firmware here.
  virtual void attach(tStatus2& status);
  virtual void detach(tStatus2& status);
  void commit(tStatus2& status) override;
  // Clears the cancel count and the first-read flag is set again.
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override;
  // Posts the done event to the done target, when one is set.
  void stop(tStatus2& status) override;
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  // From any thread: no transfer is queued until the next arm, and one that is pending is aborted,
  // which ends a read waiting for it.
  void cancel(tStatus2& status);
  u32 getState() const { return state_.get(); }
  // 1 while the device and the completion event are there and the state is 1 to 5; 0 after a
  // construction under an error or one whose event could not be opened.
  u32 isOpen() const;
  // Null forgets the target.
  void setSoftwareAction(nRSLAY110::iSoftwareActionStreamWritable* action, tStatus2& status);

  // Reads what one transfer brings, at most `scans` scans, waiting at most (timeout, unit); answers
  // the whole scans copied. -50150 without a scan size or for more bytes than asked; -50550 when the
  // wait timed out; the error a transfer ended with. `bytes` is not used.
  virtual u32 read(void* destination, u32 scans, tStatus2& status, u32& bytes, u32 timeout, u32 unit);
  u32 firstRead() const { return firstRead_; }
  void clearFirstRead() { firstRead_ = 0; }

  // Called by the USB library when the transfer has ended.
  void transferComplete(nBUSDV100::tUSBTransfer& transfer, u32 bytes, i32& statusWord) override;

  // Reverses the bytes of each whole sample of `sampleWidth` 2 or 4 in the first `byteCount` bytes;
  // a tail shorter than a sample, and any other width, are left as they are.
  static void convertByteOrder(u8* data, u32 byteCount, u32 sampleWidth);
  // A time-out in `unit` as the wait's milliseconds: 0 is made 1, beyond 32 bits all ones.
  static u32 toWaitTime(u64 value, u32 unit);

  u32 scanBytes() const { return scanBytes_; }
  u32 endpointAddress() const { return endpointAddress_; }
  u32 sampleWidth() const { return sampleWidth_; }

 protected:
  void setScanBytes(u32 bytes) { scanBytes_ = bytes; }
  void setState(u32 state) { state_.set(state); }
  bool cancelled() const { return cancelCount_.get() != 0; }
  // The first half of a read: submits the transfer unless a cancel came first. -50150 without a
  // scan size or when the lock cannot be had.
  void queueTransfer(tStatus2& status);
  // The second half: waits `waitMs` for the transfer and copies what it brought, at most `scans`
  // scans; answers the whole scans.
  u32 waitAndCopy(void* destination, u32 scans, tStatus2& status, u32 waitMs);

 private:
  // Ends the transfer in flight and waits for its end; nothing when none is in flight.
  void abortPendingTransfer(tStatus2& status);
  void closeStream(tStatus2& status);

  nBUSDV100::tUSBDevice* device_;
  u32 endpointAddress_;
  u32 deviceByteOrder_;
  u32 sampleWidth_;
  u32 simulated_;
  u32 scanBytes_ = 0;
  nKOSVA::tSyncAtomicU32 state_{0};
  nKOSVA::tSyncAtomicU32 cancelCount_{0};
  nRSLAY110::iSoftwareActionStreamWritable* action_ = nullptr;
  nBUSDV100::tUSBStream* stream_ = nullptr;
  nBUSDV100::tUSBTransfer* transfer_ = nullptr;
  u8* buffer_ = nullptr;
  // Reset before each submission, set by the transfer's end.
  nKOSVA::tSync* completion_ = nullptr;
  // Serializes queueing against aborting.
  nKOSVA::tSync* lock_ = nullptr;
  // Written by the transfer's end before it sets the completion event; read after the wait.
  nKOSVA::tSyncAtomicU32 received_{0};
  std::atomic<i32> outcome_{0};
  // A transfer submitted whose end has not been heard yet.
  nKOSVA::tSyncAtomicU32 inFlight_{0};
  // The reading thread's own: the last queueing submitted a transfer.
  bool queued_ = false;
  u32 firstRead_ = 1;
};

}  // namespace nACQPM
