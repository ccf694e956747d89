#pragma once
// Change detection: one sample of a board's digital lines each time a selected line changes in the
// selected direction. This base does all but the hardware access: it is the input stream the task
// reads, keeps the double buffer that the change path fills, counts the changes, flags lost samples,
// ends a finite acquisition after its count and reports done once per start.
//
// The change path (an interrupt or a device event) fills the buffer that `sequence_` selects; a read
// flips the sequence, takes the count and resets the data event in one step excluded from the change
// path, then copies the buffer it just left. The supervisor sets the buffers, the peers and the limits.
#include <atomic>

#include "platform/digpm/iImmedDigPrim.h"
#include "platform/digrn/iDigReadablePrim.h"
#include "platform/irqsv/iInterruptHandler.h"
#include "platform/irqsv/tInterruptLine.h"
#include "platform/kosva/tSync.h"
#include "platform/kosva/tVector.h"
#include "platform/obmod/tGUID.h"
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "platform/schda/iSchedulerActionSupervisor.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqpm/cdio/tBaseCDI_DMATransferPrimitive.h"
#include "source/acqpm/tDeviceSyncObject.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tChangeDetectionPrimitive
    : public nOBMOD100::tClassHead<tChangeDetectionPrimitive, "nACQRT100::tChangeDetectionPrimitive",
                                   nSTRMA100::iInputStream> {
 public:
  // A line entry: a port whose states are latched before each sample is read.
  using tLineEntry = nDIGPM100::iImmedDigPrim*;

  // Not usable for acquisition until initialized: no sync objects.
  tChangeDetectionPrimitive() = default;
  ~tChangeDetectionPrimitive() override;
  tChangeDetectionPrimitive(const tChangeDetectionPrimitive&) = delete;
  tChangeDetectionPrimitive& operator=(const tChangeDetectionPrimitive&) = delete;

  // Up to `count` samples of sampleBytes each into `destination`, ANDed with `options` (one mask
  // byte per sample byte) when given; `timeout` in ms bounds the whole read and each wait. Errors:
  // no destination or no buffers -224629; a finite acquisition that has delivered its count
  // -200278; a time-out -200474 (with the device GUID when a wait ran out); since the change path
  // could not read the lines of a change, its error. Answers the samples copied, also with an error
  // and when a cancel ended the read.
  u32 read(u32 count, u32 timeout, void* destination, void* options, nSTRMA100::iTimeRecord* timeRecord,
           tStatus2& status) override;
  u32 rejectUnsupported(tStatus2& status) override;

  virtual void start(tStatus2& status) = 0;
  virtual void stop(tStatus2& status) = 0;
  virtual void attachEvents(tStatus2& status) = 0;
  virtual void detachEvents(tStatus2& status) = 0;
  // Sets the bits of `mask` in edge word A (rising edges) or B (falling edges) to those of `value`.
  virtual void setEdgeLinesA(u32 mask, u32 value, tStatus2& status) = 0;
  virtual void setEdgeLinesB(u32 mask, u32 value, tStatus2& status) = 0;
  virtual void getChangeCount(u64& count, tStatus2& status) = 0;

  // Attaches the change path with these edges; on a failure the edges are cleared and the path
  // detached again, the first error kept. Clears the lost-sample flags and the counts.
  void configureEdges(u32 maskA, u32 maskB, tStatus2& status);
  // Reports the end of the acquisition once per start: the operation's error first, then done.
  // Without a software action nothing is posted, but the report counts as made. When the changes
  // clock a correlated input DMA transfer, the end goes to that transfer instead, once per arm of it.
  void reportDone(const tStatus2& operation, tStatus2& status);

  // What the supervisor sets. The buffers (not owned, 2 x sampleBytes, or null) and the peers change
  // excluded from the change path.
  void setSampleBuffers(u8* block, u32 sampleBytes, tStatus2& status);
  void setReadablePrimitive(nDIGRN100::iDigReadablePrim* readable, tStatus2& status);
  void setSchedulerAction(nSCHDA100::iSchedulerAction* action, tStatus2& status);
  void setSoftwareAction(nRSLAY110::iSoftwareActionStreamWritable* action) { softwareAction_ = action; }
  // The transfer whose sample clock the changes are (not owned), or null.
  void setTransferPrimitive(tBaseCDI_DMATransferPrimitive* transfer) { transfer_ = transfer; }
  tBaseCDI_DMATransferPrimitive* getTransferPrimitive() const { return transfer_; }
  void setLimit(u32 finite, u64 sampleLimit) {
    finite_ = finite;
    sampleLimit_ = sampleLimit;
    finished_ = 0;
  }
  // At each start of the task.
  void resetRun() {
    samplesRead_ = 0;
    doneReported_ = 0;
    abortRequested_ = 0;
  }
  // Ends a waiting read without an error.
  void requestAbort(tStatus2& status);
  // 1 when changes were lost or samples skipped since the last call; clears both flags.
  u32 takeLostSamples();

  const tDeviceSyncContext* getSyncContext() const { return syncContext_; }
  u32 isFinite() const { return finite_; }
  u64 sampleLimit() const { return sampleLimit_; }
  bool isRunning() const { return running_.load() != 0; }
  bool isAttached() const { return attached_ != 0; }

 protected:
  template <class F>
  void excluded(F&& call, tStatus2& status) {
    nIRQSV100::tSynchronizedCall<std::remove_reference_t<F>> routine(call);
    synchronize(routine, status);
  }
  // Runs `routine` so that no change is handled meanwhile.
  virtual void synchronize(nIRQSV100::iSynchronizedRoutine& routine, tStatus2& status) = 0;
  // The board, named in status descriptions, and the factory of its sync objects (not owned).
  void setDevice(const nOBMOD100::tGUID& device, const tDeviceSyncContext* syncContext) {
    deviceGUID_ = device;
    syncContext_ = syncContext;
  }
  // Opens the sync objects and copies the line entries; more than 32 bits of them: -50175.
  void initialize(std::span<const tLineEntry> lineEntries, tStatus2& status);
  // One change, on the change path: latches the lines, reads a sample into the current buffer when
  // there is one, tells the scheduler and counts. `overrun` says whether the board reported lost
  // changes; it is asked only after the lines were latched. Answers whether a sample was taken. Lines
  // that could not be latched or read leave their error in `interruptStatus_`, which ends the reads.
  template <class Overrun>
  bool takeChange(Overrun&& overrun) {
    bool sampled = false;
    if (readable_ != nullptr) {
      tStatus2 latched;
      u32 unused = 0;
      for (const tLineEntry entry : lineEntries_) entry->readDirect(0xFFFFFFFF, unused, latched);
      if (latched.isNotFatal() && overrun()) overrunFlag_.store(1);
      interruptStatus_.merge(latched);
      u8* buffer = sampleBuffers_[sequence_.load() & 1];
      if (buffer != nullptr) readable_->readLines(0, buffer, sampleBytes_, 0xFFFFFFFF, interruptStatus_);
      sampled = true;
    }
    if (schedulerAction_ != nullptr) schedulerAction_->notify(changeCount_, 0);
    ++changeCount_;
    return sampled;
  }
  void signalData();
  void resetData();

  std::atomic<u32> running_{0};
  u32 attached_ = 0;
  // The first failure of the change path since the start; written on it, read excluded from it.
  tStatus2 interruptStatus_;
  u32 edgeLines_ = 0;
  // Changed and read at interrupt level, or excluded from it.
  u64 changeCount_ = 0;

 private:
  const tDeviceSyncContext* syncContext_ = nullptr;
  nDIGRN100::iDigReadablePrim* readable_ = nullptr;
  tBaseCDI_DMATransferPrimitive* transfer_ = nullptr;
  std::atomic<u32> sequence_{0};
  u8* sampleBuffers_[2] = {nullptr, nullptr};
  u32 sampleBytes_ = 0;
  std::atomic<u32> overrunFlag_{0};
  nSCHDA100::iSchedulerAction* schedulerAction_ = nullptr;
  nRSLAY110::iSoftwareActionStreamWritable* softwareAction_ = nullptr;
  nKOSVA::tSync* dataEvent_ = nullptr;
  nKOSVA::tVector<tLineEntry> lineEntries_;
  u32 finite_ = 0;
  u64 sampleLimit_ = 0;
  u32 finished_ = 0;
  nOBMOD100::tGUID deviceGUID_;
  u64 samplesRead_ = 0;
  // Set by the reading thread, taken by the task's control code.
  std::atomic<u32> gapFlag_{0};
  u64 lastChangeCount_ = 0;
  std::atomic<u32> abortRequested_{0};
  nKOSVA::tSync* doneLock_ = nullptr;
  u32 doneReported_ = 0;
};

}  // namespace nACQPM
