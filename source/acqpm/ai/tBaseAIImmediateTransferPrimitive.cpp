#include "source/acqpm/ai/tBaseAIImmediateTransferPrimitive.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/busdv/tBus.h"
#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/tThreadControllerFactory.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "source/acqpm/socketName.h"

namespace nACQPM {

using namespace nERTRC100;

namespace {

// A channel-list entry that takes no sample.
constexpr i32 kNoSampleCode = 271;
constexpr u32 kTimingSoftware = 1, kTimingRetriggerable = 3;
constexpr u32 kRetriggerType = 2;
// Trigger-block word 7: one entry per record, or entries that end at marked records.
constexpr u32 kPlanPerRecord = 0, kPlanGroupsA = 19, kPlanGroupsB = 31;
constexpr u32 kTriggerBlockPlanWord = 7;

}  // namespace

class tBaseAIImmediateTransferPrimitive::iReadWait : public nKOSVA::tAllocated {
 public:
  explicit iReadWait(u32 kind) : kind_(kind) {}
  virtual ~iReadWait() = default;
  iReadWait(const iReadWait&) = delete;
  iReadWait& operator=(const iReadWait&) = delete;

  // Nonzero gives the entry up.
  virtual u32 wait(tStatus2& status) = 0;
  virtual void entryDone(tStatus2& /*status*/) {}
  // Nonzero reads the FIFO again as far as it holds samples; zero reads them one by one as they come.
  virtual u32 again() { return 1; }
  virtual void cancel() {}
  u32 kind() const { return kind_; }

 private:
  u32 kind_;
};

namespace {

using tReadWait = tBaseAIImmediateTransferPrimitive::iReadWait;

// Takes what the FIFO holds and gives up.
class tNoWait final : public tReadWait {
 public:
  tNoWait() : tReadWait(tBaseAIImmediateTransferPrimitive::kKindNoWait) {}
  u32 wait(tStatus2& /*status*/) override { return 1; }
};

class tPollingWait final : public tReadWait {
 public:
  tPollingWait() : tReadWait(tBaseAIImmediateTransferPrimitive::kKindPolling) {}
  u32 wait(tStatus2& /*status*/) override { return 0; }
};

class tYieldingWait final : public tReadWait {
 public:
  tYieldingWait() : tReadWait(tBaseAIImmediateTransferPrimitive::kKindYielding) {}
  u32 wait(tStatus2& /*status*/) override {
    nKOSVA::tThreadUtility::yield();
    return 0;
  }
};

// Sleeps until the timing controller's next sample clock. The event is the primitive's own, or one a
// client handed over by handle; until a client did, there is none.
//
// A client's request replaces the event on the socket thread while the sample clock signals it at
// interrupt level, a cancel signals it from another thread and a read may be asleep on it. The swap
// therefore holds lock_, under which a read picks the event up and lets it go and a cancel signals
// it, and the interrupt lock, under which the sample clock signals it; it then wakes a read asleep on
// the old event and closes that only once the read has let go.
class tSampleClockWait final : public tReadWait, public iPrimitiveListener {
 public:
  tSampleClockWait(tBaseAITimingControllerPrimitive& timing, nBUSDV100::tBus* bus,
                   const nOBMOD100::tGUID* guid, const tTimeout& timeout)
      : tReadWait(tBaseAIImmediateTransferPrimitive::kKindEvent),
        timing_(timing),
        bus_(bus),
        guid_(guid),
        timeout_(timeout) {}
  ~tSampleClockWait() override {
    if (subscribed_) {
      tStatus2 scratch;
      timing_.removeSampleClockListener(this, scratch);
    }
    close(event_.load(), clientEvent_);
  }

  void subscribe(tStatus2& status) {
    timing_.addSampleClockListener(this, status);
    subscribed_ = status.isNotFatal();
  }
  void openOwnEvent(tStatus2& status) {
    if (status.isFatal()) return;
    i32 code = 0;
    nKOSVA::tSync* event = nKOSVA::syncOpen({1, nKOSVA::kSyncKindSynchronizationEvent, 0}, &code);
    if (event == nullptr) return status.raise(code < 0 ? code : kStatusAllocationFailed);
    replace(event, false);
  }
  // -50150 for a handle that names no event.
  void openClientEvent(u64 handle, tStatus2& status) {
    if (status.isFatal()) return;
    i32 code = 0;
    nKOSVA::tSync* event = nKOSVA::syncOpenClientEvent(handle, &code);
    if (event == nullptr) return status.raise(code < 0 ? code : kStatusInvalidRequest);
    replace(event, true);
  }

  u32 handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) override {
    if (nKOSVA::tSync* event = event_.load()) event->set(nullptr);
    return 0;
  }
  void handleDeferred(tPrimitive* /*source*/, tStatus2& status) override {
    if (status.isNotFatal()) status.raise(kStatusUnsupported);
  }

  u32 wait(tStatus2& status) override {
    tInUse event(*this);
    if (event.get() == nullptr) {
      status.raise(kStatusMissingObject);
      return 1;
    }
    const u32 mode = timeout_.mode();
    const u32 time = mode == tTimeout::kNoWait    ? 0
                     : mode == tTimeout::kForever ? nKOSVA::kSyncForever
                                                  : timeout_.remainingMs(status);
    i32 code = 0;
    if (event.get()->wait(time, &code) == 1) return 0;
    nSTDSC100::raiseForDevice(status, kStatusNoSampleClock, guid_);
    return 1;
  }
  // Clears a sample clock that came while the entry was read from the FIFO.
  void entryDone(tStatus2& /*status*/) override {
    tInUse event(*this);
    i32 code = 0;
    if (event.get() != nullptr) event.get()->wait(0, &code);
  }
  u32 again() override { return 0; }
  void cancel() override {
    std::lock_guard guard(lock_);
    if (nKOSVA::tSync* event = event_.load()) event->set(nullptr);
  }

 private:
  // The event a read is using, held from pick-up to let-go.
  class tInUse {
   public:
    explicit tInUse(tSampleClockWait& owner) : owner_(owner) {
      std::lock_guard guard(owner_.lock_);
      event_ = owner_.inUse_ = owner_.event_.load();
    }
    ~tInUse() {
      {
        std::lock_guard guard(owner_.lock_);
        owner_.inUse_ = nullptr;
      }
      owner_.released_.notify_all();
    }
    tInUse(const tInUse&) = delete;
    tInUse& operator=(const tInUse&) = delete;
    nKOSVA::tSync* get() const { return event_; }

   private:
    tSampleClockWait& owner_;
    nKOSVA::tSync* event_;
  };

  void replace(nKOSVA::tSync* event, bool client) {
    nKOSVA::tSync* old = nullptr;
    bool oldClient = false;
    {
      std::unique_lock guard(lock_);
      auto swap = [&] { old = event_.exchange(event); };
      if (bus_ != nullptr) {
        tStatus2 scratch;
        bus_->synchronizeWithInterrupt(swap, scratch);
      } else {
        swap();
      }
      oldClient = std::exchange(clientEvent_, client);
      if (old != nullptr && inUse_ == old) {
        old->set(nullptr);
        // Ends: the read asleep on the old event was just woken, and lets it go without waiting again.
        released_.wait(guard, [&] { return inUse_ != old; });
      }
    }
    close(old, oldClient);
  }
  static void close(nKOSVA::tSync* event, bool client) {
    if (client) {
      nKOSVA::syncCloseClientEvent(event);
    } else {
      nKOSVA::syncClose(event, nullptr);
    }
  }

  tBaseAITimingControllerPrimitive& timing_;
  nBUSDV100::tBus* bus_;
  const nOBMOD100::tGUID* guid_;
  const tTimeout& timeout_;
  std::mutex lock_;  // guards inUse_ and clientEvent_, and every change of event_
  std::condition_variable released_;
  // Loaded at interrupt level; changed with lock_ and the interrupt lock held.
  std::atomic<nKOSVA::tSync*> event_{nullptr};
  nKOSVA::tSync* inUse_ = nullptr;
  bool clientEvent_ = false;
  bool subscribed_ = false;
};

}  // namespace

constexpr tBaseAIImmediateTransferPrimitive::tRoutine tBaseAIImmediateTransferPrimitive::routineFor(
    u32 options) {
  constexpr std::array<tRoutine, 8> kRoutines{
      &tBaseAIImmediateTransferPrimitive::routine<0>, &tBaseAIImmediateTransferPrimitive::routine<1>,
      &tBaseAIImmediateTransferPrimitive::routine<2>, &tBaseAIImmediateTransferPrimitive::routine<3>,
      &tBaseAIImmediateTransferPrimitive::routine<4>, &tBaseAIImmediateTransferPrimitive::routine<5>,
      &tBaseAIImmediateTransferPrimitive::routine<6>, &tBaseAIImmediateTransferPrimitive::routine<7>};
  return kRoutines[options & 7];
}

tBaseAIImmediateTransferPrimitive::tBaseAIImmediateTransferPrimitive(
    nBUSDV100::tBus* bus, const nOBMOD100::tGUID* guid, tBaseAIScanningFrontEndPrimitive& frontEnd,
    tBaseAI_ADCPrimitive& adc, tBaseAITimingControllerPrimitive& timing, tBaseAIDeviceFIFOPrimitive& fifo,
    const nACQRT100::tAIDescription* ai, tStatus2& /*status*/)
    : bus_(bus),
      guid_(guid),
      frontEnd_(frontEnd),
      adc_(adc),
      timing_(timing),
      fifo_(fifo),
      routine_(routineFor(kOption1)) {
  const nACQRT100::tAIFIFODescription* fifoDescription = ai != nullptr ? ai->fifo : nullptr;
  if (fifoDescription != nullptr) {
    // The bytes the FIFO stores for each sample it reads.
    sampleBytes_ = fifoDescription->sampleFormat == 4 ? 4 : 2;
    if (fifoDescription->readFallback != 0 && fifoDescription->sampleFormat >= fifoDescription->readFallback)
      extraWindow_ = fifoDescription->sampleFormat / fifoDescription->readFallback - 1;
  }
}

tBaseAIImmediateTransferPrimitive::~tBaseAIImmediateTransferPrimitive() {
  tStatus2 scratch;
  if (lifeCycle_ == kArmed) lifeCycle_ = kCommitted;
  if (lifeCycle_ == kCommitted) {
    unregisterSocket();
    lifeCycle_ = kAttached;
  }
  if (lifeCycle_ == kAttached) detach(scratch);
  unregisterSocket();
  destroyWait();
}

u32 tBaseAIImmediateTransferPrimitive::handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) {
  dataNotifications_.increment();
  return 1;
}

void tBaseAIImmediateTransferPrimitive::handleDeferred(tPrimitive* /*source*/, tStatus2& status) {
  deferredNotifications_.increment();
  if (timing_.record().item4 == 0) reportDone(status);
}

void tBaseAIImmediateTransferPrimitive::acquire(tStatus2& status) {
  if (status.isNotFatal()) lifeCycle_ = kReserved;
}

void tBaseAIImmediateTransferPrimitive::release(tStatus2& status) {
  if (status.isNotFatal()) lifeCycle_ = kIdle;
}

void tBaseAIImmediateTransferPrimitive::setSoftwareAction(nRSLAY110::iSoftwareActionStreamWritable* action,
                                                          tStatus2& status) {
  if (status.isNotFatal()) action_ = action;
}

void tBaseAIImmediateTransferPrimitive::reportDone(tStatus2& status) {
  if (action_ == nullptr) return;
  tStatus2 local;
  const nRSLAY110::tSoftwareActionForIsDoneEvent done(local);
  action_->write(done, local);
  status.merge(local);
}

void tBaseAIImmediateTransferPrimitive::buildPlan(tStatus2& status) {
  // A fresh plan, so that a growth refused at one attach does not refuse every later one.
  plan_ = nKOSVA::tVector<u32>();
  const u32 mode = timing_.timingMode();
  bool grew = true;
  if (mode == kTimingSoftware) {
    grew = plan_.pushBack(1);
  } else if (mode == 2 || mode == kTimingRetriggerable) {
    const u32 word7 = static_cast<u32>(timing_.block()[kTriggerBlockPlanWord]);
    const auto& channels = frontEnd_.channelList().channels;
    const u32 divisor = timing_.record().samplesPerChannel;
    if (word7 == kPlanPerRecord) {
      for (const nACQRT100::tAIChannelRecord& record : channels)
        grew = plan_.pushBack(record.terminalCode == kNoSampleCode ? 0 : divisor) && grew;
    } else if (word7 == kPlanGroupsA || word7 == kPlanGroupsB) {
      u32 sum = 0;
      for (const nACQRT100::tAIChannelRecord& record : channels) {
        if (record.terminalCode != kNoSampleCode) sum += divisor;
        if (record.flags != 0) {
          grew = plan_.pushBack(sum) && grew;
          sum = 0;
        }
      }
    }
    if (channels.allocationFailed()) grew = false;
  }
  if (!grew || plan_.allocationFailed()) status.raise(kStatusAllocationFailed);
  if (plan_.size() > 0xFFFFFFFFu) status.raise(kStatusCountTooLarge);
  u64 largest = 0;
  for (const u32 size : plan_) largest = std::max<u64>(largest, size);
  carried_ = nKOSVA::tVector<u8>();
  if (status.isNotFatal() && !carried_.resize(std::size_t(largest * sampleBytes_)))
    status.raise(kStatusAllocationFailed);
  restartPlan();
}

void tBaseAIImmediateTransferPrimitive::restartPlan() {
  entry_ = static_cast<u32>(plan_.size());
  remaining_ = 0;
  carriedBytes_ = 0;
}

void tBaseAIImmediateTransferPrimitive::makeWait(u64 eventHandle, tStatus2& status) {
  if (status.isFatal()) return;
  destroyWait();
  switch (bufferKind_) {
    case kKindNoWait:
      wait_ = newObject<tNoWait>(status);
      return;
    case kKindPolling:
      wait_ = newObject<tPollingWait>(status);
      return;
    case kKindYielding:
      wait_ = newObject<tYieldingWait>(status);
      return;
    case kKindEvent: {
      auto* wait = newObject<tSampleClockWait>(status, timing_, bus_, guid_, timeout_);
      if (wait == nullptr) return;
      wait->subscribe(status);
      if (eventHandle != 0) {
        wait->openClientEvent(eventHandle, status);
      } else if (configuration == 0) {
        // With a tag, the client hands over the event.
        wait->openOwnEvent(status);
      }
      if (status.isFatal()) {
        delete wait;
        return;
      }
      wait_ = wait;
      return;
    }
    default:
      status.raise(kStatusInvalidRequest);
      return;
  }
}

void tBaseAIImmediateTransferPrimitive::destroyWait() {
  delete wait_;
  wait_ = nullptr;
}

void tBaseAIImmediateTransferPrimitive::setBufferKind(u32 kind) {
  if (kind == bufferKind_) return;
  destroyWait();
  bufferKind_ = kind;
}

void tBaseAIImmediateTransferPrimitive::attach(tStatus2& status) {
  if (status.isFatal()) return;
  timing_.addDataListener(this, status);
  if (status.isNotFatal()) buildPlan(status);
  makeWait(0, status);
  if (status.isNotFatal()) {
    lifeCycle_ = kAttached;
    return;
  }
  tStatus2 scratch;
  detach(scratch);
}

void tBaseAIImmediateTransferPrimitive::detach(tStatus2& status) {
  destroyWait();
  timing_.removeDataListener(this, status);
  lifeCycle_ = kReserved;
}

void tBaseAIImmediateTransferPrimitive::registerSocket(tStatus2& status) {
  if (status.isFatal() || configuration == 0 || cookie_ != 0) return;
  char name[96];
  formatSocketName(bus_, "tBaseAIImmediateTransferPrimitive::tLibSocketListener", name, sizeof name);
  i32 code = 0;
  cookie_ = nKOSVA::registerSocketListener(this, name, &code);
  if (code < 0) status.raise(code);
}

void tBaseAIImmediateTransferPrimitive::unregisterSocket() {
  nKOSVA::unregisterSocketListener(cookie_);
  cookie_ = 0;
}

void tBaseAIImmediateTransferPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  registerSocket(status);
  if (status.isNotFatal()) {
    lifeCycle_ = kCommitted;
    retriggerStop_ = timing_.record().item4 == 0 ? 1 : 0;
    return;
  }
  tStatus2 scratch;
  uncommit(scratch);
}

void tBaseAIImmediateTransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  firstRead_ = 1;
  lifeCycle_ = kArmed;
  // The board starts its scans afresh, so an entry the last run left incomplete is not continued.
  restartPlan();
  cancel_.set(0);
  scansRead_ = 0;
  finished_ = 0;
  reads_ = 0;
}

void tBaseAIImmediateTransferPrimitive::stop(tStatus2& status) {
  if (status.isFatal()) return;
  if ((options_ & kOption1) != 0 || timing_.record().item4 != 0) reportDone(status);
}

void tBaseAIImmediateTransferPrimitive::disarm(tStatus2& status) {
  if (status.isNotFatal()) lifeCycle_ = kCommitted;
}

void tBaseAIImmediateTransferPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  unregisterSocket();
  lifeCycle_ = kAttached;
}

void tBaseAIImmediateTransferPrimitive::cancel(tStatus2& status) {
  if (status.isFatal()) return;
  cancel_.set(1);
  if (wait_ != nullptr) wait_->cancel();
}

void tBaseAIImmediateTransferPrimitive::setOption(u32 option, bool on, tStatus2& status) {
  if (status.isFatal()) return;
  options_ = on ? options_ | option : options_ & ~option;
  routine_ = routineFor(options_);
}

void tBaseAIImmediateTransferPrimitive::raiseWithDevice(i32 code, tStatus2& status) const {
  nSTDSC100::raiseForDevice(status, code, guid_);
}

void tBaseAIImmediateTransferPrimitive::storeLate(tStatus2& status) const {
  if (!status.isSuccess()) return;
  status.setCode(readParameterB != 0 ? kWarningReadLate : kStatusReadLate);
}

bool tBaseAIImmediateTransferPrimitive::countExempt() {
  if (reads_ > readParameterA) return false;
  ++reads_;
  return true;
}

u32 tBaseAIImmediateTransferPrimitive::read(void* destination, u32 count, tStatus2& status, u32& bytes,
                                            u32 timeoutValue, u32 timeoutUnit) {
  bytes = 0;
  if (status.isFatal()) return 0;
  if (finished_ != 0) {
    raiseWithDevice(kStatusAcquisitionFinished, status);
    return 0;
  }
  if (wait_ == nullptr) {
    status.raise(kStatusMissingObject);
    return 0;
  }
  if (plan_.empty()) {
    status.raise(kStatusInvalidRequest);
    return 0;
  }
  const nACQRT100::tAITimingConfig& record = timing_.record();
  // The scan counter ends the run after this many scans, all of which reach the FIFO.
  const u32 limit = record.preTriggerCount;
  timeout_.start(timeoutValue, timeoutUnit, status);
  timeout_.restartMeasurement(status);
  const bool retriggered =
      timing_.timingMode() == kTimingRetriggerable && record.convertMode == kRetriggerType;
  auto* cursor = static_cast<u8*>(destination);
  u32 completed = 0;
  for (u32 i = 0; i < count && completed == i && status.isNotFatal(); ++i) {
    const u32 done = (this->*routine_)(cursor, status, bytes);
    completed += done;
    cursor += bytes;
    // Only a completed entry is a scan: a timed-out one is read again by the next call.
    if (done == 0) continue;
    if (++scansRead_ != limit) continue;
    dataNotifications_.set(0);
    if (retriggered && retriggerStop_ != 0) {
      finished_ = 1;
      break;
    }
  }
  return completed;
}

template <u32 kOptions>
u32 tBaseAIImmediateTransferPrimitive::routine(u8* destination, tStatus2& status, u32& bytes) {
  if constexpr ((kOptions & kOption1) != 0) timing_.start(status);
  if constexpr ((kOptions & kOption3) != 0) {
    return drain(destination, (kOptions & kOption2) != 0, status, bytes);
  } else if constexpr ((kOptions & kOption2) != 0) {
    const bool exempt = countExempt();
    const u32 done = readEntry(destination, status, bytes);
    if (!exempt && fifo_.isEmpty(status) == 0) storeLate(status);
    return done;
  } else {
    return readEntry(destination, status, bytes);
  }
}

// The passes all read into `destination`: the last one leaves the newest samples there.
u32 tBaseAIImmediateTransferPrimitive::drain(u8* destination, bool lateCheck, tStatus2& status, u32& bytes) {
  const bool exempt = lateCheck && countExempt();
  u64 samples = 0;
  u32 passes = 0;
  u32 done = 0;
  do {
    done = readEntry(destination, status, bytes);
    samples += bytes / sampleBytes_;
    ++passes;
  } while (status.isNotFatal() && cancel_.get() == 0 && fifo_.isEmpty(status) == 0);
  if (!lateCheck) return done;
  if (samples > fifo_.fifoSize()) raiseWithDevice(kStatusDrainExceededFIFO, status);
  if (passes > 1 && !exempt) storeLate(status);
  return done;
}

void tBaseAIImmediateTransferPrimitive::fill(u8*& cursor, bool extra, tStatus2& status) {
  while (remaining_ > 0 && status.isNotFatal() && fifo_.isEmpty(status) == 0) {
    if (!fifo_.readSample(cursor, status)) return;
    cursor += sampleBytes_;
    --remaining_;
  }
  if (!extra || extraWindow_ == 0 || dataNotifications_.get() == 0 || remaining_ == 0 ||
      remaining_ > extraWindow_ || status.isFatal())
    return;
  if (fifo_.isEmpty(status) != 0 || !fifo_.readSample(cursor, status)) return;
  cursor += sampleBytes_;
  --remaining_;
  dataNotifications_.set(0);
}

void tBaseAIImmediateTransferPrimitive::checkErrors(tStatus2& status) {
  if (status.isFatal()) return;
  if (adc_.readStatusBit11(status) != 0) {
    raiseWithDevice(kStatusADCError, status);
  } else if (fifo_.readStatusBit10(status) != 0) {
    raiseWithDevice(kStatusFIFOOverflow, status);
  }
}

bool tBaseAIImmediateTransferPrimitive::withinTimeout(tStatus2& status) {
  const u32 mode = timeout_.mode();
  if (mode == tTimeout::kForever) return true;
  if (mode == tTimeout::kDeadline && !timeout_.hasExpired(status)) return true;
  if (status.isNotFatal()) raiseWithDevice(kStatusNoSampleClock, status);
  return false;
}

// An entry that a time-out, a cancel or a wait that gave up left incomplete is continued by the next
// read, which hands it over whole: the samples taken before come first.
u32 tBaseAIImmediateTransferPrimitive::readEntry(u8* destination, tStatus2& status, u32& bytes) {
  u8* cursor = destination;
  if (remaining_ == 0) {
    entry_ = entry_ + 1 >= plan_.size() ? 0 : entry_ + 1;
    remaining_ = plan_[entry_];
  } else if (carriedBytes_ != 0) {
    std::memcpy(cursor, carried_.data(), carriedBytes_);
    cursor += carriedBytes_;
  }
  carriedBytes_ = 0;
  fill(cursor, true, status);
  checkErrors(status);
  bool bySample = false;
  while (status.isNotFatal() && cancel_.get() == 0 && remaining_ > 0) {
    if (!withinTimeout(status) || wait_->wait(status) != 0) break;
    if (wait_->again() != 0) {
      fill(cursor, true, status);
      checkErrors(status);
      continue;
    }
    bySample = true;
    while (remaining_ > 0 && status.isNotFatal() && cancel_.get() == 0) {
      if (fifo_.isEmpty(status) == 0 && fifo_.readSample(cursor, status)) {
        cursor += sampleBytes_;
        --remaining_;
      }
      checkErrors(status);
      if (remaining_ > 0 && !withinTimeout(status)) break;
    }
  }
  if (remaining_ == 0 && !bySample) wait_->entryDone(status);
  const u64 advance = static_cast<u64>(cursor - destination);
  if (advance > 0xFFFFFFFFu) status.raise(kStatusCountTooLarge);
  bytes = static_cast<u32>(advance);
  if (remaining_ == 0) return 1;
  std::memcpy(carried_.data(), destination, std::size_t(advance));
  carriedBytes_ = bytes;
  return 0;
}

void tBaseAIImmediateTransferPrimitive::handleRequest(const void* input, u32 inputSize, void* output,
                                                      u32 outputSize, u32* writtenSize, u32 requestCode,
                                                      u64 reserved, i32* status) {
  if (status == nullptr || *status < 0) return;
  i32 code = *status;
  struct tRequest {
    u64 tag;
    u64 argument;
  } request{};
  const bool wellFormed = input != nullptr && inputSize == kRequestInputSize && output != nullptr &&
                          outputSize >= kRequestOutputSize && writtenSize != nullptr && reserved == 0;
  if (wellFormed) std::memcpy(&request, input, sizeof request);
  if (!wellFormed || request.tag != configuration) {
    *status = kStatusMissingReference;
    return;
  }
  *writtenSize = kRequestOutputSize;
  auto put = [&](u32 word, u32 value) {
    std::memcpy(static_cast<u8*>(output) + std::size_t{4} * word, &value, 4);
  };
  const u32 planSize = static_cast<u32>(plan_.size());
  tStatus2 local;
  switch (requestCode) {
    case kRequestPlanSize:
      put(0, planSize);
      break;
    case kRequestSettings: {
      const u64 needed = 32 + 4 * u64(planSize);
      if (static_cast<u32>(request.argument) != planSize || outputSize < needed) {
        code = kStatusMissingReference;
        break;
      }
      put(0, (options_ & kOption1) != 0 ? 1 : 0);
      put(1, (options_ & kOption2) != 0 ? 1 : 0);
      put(2, readParameterA);
      put(3, readParameterB);
      put(4, (options_ & kOption3) != 0 ? 1 : 0);
      put(5, bufferKind_);
      put(6, timeout_.value());
      put(7, timeout_.unit());
      for (u32 i = 0; i < planSize; ++i) put(8 + i, plan_[i]);
      *writtenSize = static_cast<u32>(std::max<u64>(needed, kRequestOutputSize));
      break;
    }
    case kRequestEvent:
      if (bufferKind_ == kKindEvent && wait_ != nullptr) {
        static_cast<tSampleClockWait*>(wait_)->openClientEvent(request.argument, local);
      } else if (wait_ == nullptr) {
        // A wait object of the other kinds holds nothing a new one would change, and a read on the
        // caller's thread may be using it: it stays.
        makeWait(request.argument, local);
      }
      if (local.isFatal()) code = local.getCode();
      break;
    default:
      code = kStatusMissingReference;
      break;
  }
  *status = code;
}

}  // namespace nACQPM
