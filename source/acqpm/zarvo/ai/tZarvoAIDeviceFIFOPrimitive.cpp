/*
 * Controls the board's analog input FIFO: when it asks for data, how its flags and samples are
 * read, and how its two interrupt sources reach the listeners. commit connects the sources that
 * have listeners and writes the data condition, arm enables them, and disarm and uncommit reverse
 * this. The data condition and the threshold together decide the register field, and the threshold
 * setter also picks the matching availability test. Error interrupts are handled in two stages,
 * with the source held off in between, whereas data interrupts are served entirely in the primary
 * stage.
 */
#include "source/acqpm/zarvo/ai/tZarvoAIDeviceFIFOPrimitive.h"

#include "source/acqpm/zarvo/ai/aiRegisters.h"

namespace nACQPM {

namespace nReg = nAIRegister;
using nZarvoInterruptSource::kA5b;
using nZarvoInterruptSource::kA7;

namespace {
// The word climbs from kIdle through kCommitted to kArmed and comes down the same way; the error
// handlers also read it to tell whether the FIFO is still armed.
constexpr u32 kArmed = 3, kCommitted = 2, kIdle = 1;
}  // namespace

tZarvoAIDeviceFIFOPrimitive::tZarvoAIDeviceFIFOPrimitive(const nACQRT100::tAIFIFODescription* descriptor,
                                                         const tZarvoBusResources& resources,
                                                         tStatus2& status)
    : helper_(resources.helper()),
      map_(resources.map()),
      dispatcher_(resources.dispatcher()),
      wideSamples_(descriptor != nullptr && descriptor->sampleFormat == 4) {
  initialize(descriptor, status);
  if (status.isNotFatal()) map_->set(nReg::kFIFODataCondition, 0, &status);
  // Marking the register dirty makes the next flush write it even though the stored value may
  // already be 0. The check is on map_ itself because this line is reached after a failed
  // initialize too.
  if (map_ != nullptr) map_->markDirty(nReg::kFIFODataCondition.index, nullptr);
}

tZarvoAIDeviceFIFOPrimitive::~tZarvoAIDeviceFIFOPrimitive() {
  tStatus2 local;
  // An armed object passes through both blocks: the first sets kCommitted, which lets the second
  // disconnect the interrupts and end at kIdle.
  if (lifeCycle_.get() == kArmed) {
    disarmSteps();
    lifeCycle_.set(kCommitted);
  }
  if (lifeCycle_.get() == kCommitted && local.isNotFatal()) {
    uncommitSteps(local);
    lifeCycle_.set(kIdle);
  }
}

bool tZarvoAIDeviceFIFOPrimitive::isValid() const {
  return tBaseAIDeviceFIFOPrimitive::isValid() && helper_ != nullptr && map_ != nullptr &&
         dispatcher_ != nullptr;
}

void tZarvoAIDeviceFIFOPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // Listeners have to be registered before commit, because a source without an active listener is
  // not connected here. uncommitSteps asks the same question again, so the set should not change
  // in between.
  if (errorListeners_.hasActive()) errorPair_.connect(*dispatcher_, kA5b, status);
  if (dataListeners_.hasActive()) dataPair_.connect(*dispatcher_, kA7, status);
  words_[0] = 0;
  applyConfiguration(status);
  if (status.isNotFatal()) lifeCycle_.set(kCommitted);
  // uncommit gets a fresh status, since it would return without disconnecting anything on the
  // fatal one.
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tZarvoAIDeviceFIFOPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  if (errorListeners_.hasActive()) enableErrorInterrupt(status);
  if (dataListeners_.hasActive()) enableDataInterrupt(status);
  if (status.isNotFatal()) lifeCycle_.set(kArmed);
  undoOnError(status, [&](tStatus2& scratch) { disarm(scratch); });
}

void tZarvoAIDeviceFIFOPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  disarmSteps();
  lifeCycle_.set(kCommitted);
}

// The null status means no earlier error can keep an interrupt source from being switched off.
void tZarvoAIDeviceFIFOPrimitive::disarmSteps() {
  if (errorListeners_.hasActive()) disableErrorInterrupt(nullptr);
  if (dataListeners_.hasActive()) disableDataInterrupt(nullptr);
}

void tZarvoAIDeviceFIFOPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  uncommitSteps(status);
  lifeCycle_.set(kIdle);
}

void tZarvoAIDeviceFIFOPrimitive::uncommitSteps(tStatus2& status) {
  if (errorListeners_.hasActive()) errorPair_.disconnect(*dispatcher_, kA5b, status);
  if (dataListeners_.hasActive()) dataPair_.disconnect(*dispatcher_, kA7, status);
}

u32 tZarvoAIDeviceFIFOPrimitive::getDataCondition(tStatus2& status) {
  if (status.isFatal()) return 0xFFFFFFFF;
  // Fields 1 and 3 both stand for condition 1; setThreshold chooses between them. The mask keeps
  // the index inside the four entries.
  constexpr u32 kByField[4] = {0, 1, 2, 1};
  return kByField[map_->get(nReg::kFIFODataCondition, &status) & 3];
}

// Condition 1 has two encodings, and a zero threshold takes field 3. Condition 2 is field 2, and
// any other value ends up as field 0. With apply at 0 the change waits in the register map until a
// later applyConfiguration, such as the one in commit.
void tZarvoAIDeviceFIFOPrimitive::setDataCondition(u32 value, tStatus2& status, u32 apply) {
  if (status.isFatal()) return;
  u32 field = 0;
  if (value == 1) {
    if (threshold_ == 0) {
      field = 3;
    } else {
      const u32 now = getDataCondition(status);
      field = now == 1 || now == 2 ? 1 : now == 0 ? 3 : 0;
    }
  } else if (value == 2) {
    field = 2;
  }
  map_->set(nReg::kFIFODataCondition, field, &status);
  if (apply != 0) applyConfiguration(status);
}

// Picks the test behind dataAvailable_ from the threshold and the current condition. Under
// condition 1, a threshold of 256 gives selection 1, so isHalfFull is used and field 1 is stored;
// a threshold of 0 gives selection 0, so isNotEmpty is used and field 3 is stored. Under condition
// 2 a nonzero threshold selects isFull.
void tZarvoAIDeviceFIFOPrimitive::setThreshold(u32 threshold, tStatus2& status, u32 apply) {
  if (status.isFatal()) return;
  threshold_ = threshold;
  constexpr u32 kNone = 0xFFFFFFFF;
  const u32 condition = getDataCondition(status);
  u32 selection = 0;
  if (threshold != 0) {
    selection = condition <= 2 ? condition : condition <= 4 ? 0 : kNone;
  }
  if (selection == 0) dataAvailable_ = &tZarvoAIDeviceFIFOPrimitive::isNotEmpty;
  if (selection == 1) dataAvailable_ = static_cast<tDataTest>(&tZarvoAIDeviceFIFOPrimitive::isHalfFull);
  if (selection == 2) dataAvailable_ = static_cast<tDataTest>(&tZarvoAIDeviceFIFOPrimitive::isFull);
  if (condition == 1) map_->set(nReg::kFIFODataCondition, selection != 0 ? 1 : 3, &status);
  if (apply != 0) applyConfiguration(status);
}

// Each call refreshes the status register, so the answer is current. A failure also answers 0,
// which means that a 0 from isEmpty proves there is data only while the status is not fatal.
u32 tZarvoAIDeviceFIFOPrimitive::statusBit(nACQRT100::nZarvo::tField bit, tStatus2& status) {
  if (status.isFatal()) return 0;
  map_->refresh(nReg::kStatus, &status);
  return status.isFatal() ? 0 : map_->get(bit, &status);
}

u32 tZarvoAIDeviceFIFOPrimitive::readStatusBit10(tStatus2& status) {
  return statusBit(nReg::kStatusBit10, status);
}
u32 tZarvoAIDeviceFIFOPrimitive::isEmpty(tStatus2& status) { return statusBit(nReg::kFIFOEmpty, status); }
u32 tZarvoAIDeviceFIFOPrimitive::isFull(tStatus2& status) { return statusBit(nReg::kFIFOFull, status); }
u32 tZarvoAIDeviceFIFOPrimitive::isHalfFull(tStatus2& status) {
  return statusBit(nReg::kFIFOHalfFull, status);
}

// Enabling and disabling run under the interrupt lock because the sources are switched both by
// life cycle calls and during interrupt handling.
void tZarvoAIDeviceFIFOPrimitive::enableDataInterrupt(tStatus2& status) {
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) { dispatcher_->enableSource0(s); });
}

void tZarvoAIDeviceFIFOPrimitive::disableDataInterrupt(tStatus2* status) {
  underInterruptLock(*dispatcher_, status, [&](tStatus2* s) { dispatcher_->disableSource0(s); });
}

void tZarvoAIDeviceFIFOPrimitive::enableErrorInterrupt(tStatus2& status) {
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) { dispatcher_->enableSource1(s); });
}

void tZarvoAIDeviceFIFOPrimitive::disableErrorInterrupt(tStatus2* status) {
  underInterruptLock(*dispatcher_, status, [&](tStatus2* s) { dispatcher_->disableSource1(s); });
}

// The count is in samples, not bytes, and the destination must match the sample width: 100 samples
// fill 400 bytes when wideSamples_ is set and 200 otherwise.
u32 tZarvoAIDeviceFIFOPrimitive::readSamples(void* destination, u32 count, tStatus2& status) {
  if (wideSamples_)
    return map_->readFifo(nReg::kFIFOData, std::span(static_cast<u32*>(destination), count), &status);
  return map_->readFifo(nReg::kFIFOData, std::span(static_cast<u16*>(destination), count), &status);
}

void tZarvoAIDeviceFIFOPrimitive::clear(tStatus2& status) {
  if (status.isFatal()) return;
  // The register keeps no pulse bit after a write.
  map_->set(nReg::kFIFOClear, 1, &status);
  map_->flush({nReg::kFIFOClear.index}, 0, &status);
}

void tZarvoAIDeviceFIFOPrimitive::applyConfiguration(tStatus2& status) {
  if (status.isFatal()) return;
  // The data condition is written between the open and close strobes, so the order of these calls
  // must stay. The bus flush at the end pushes the writes out before the caller goes on.
  map_->strobe(nReg::kSequence, nReg::kSequenceOpen, &status);
  map_->flush({nReg::kFIFODataCondition.index}, 0, &status);
  map_->strobe(nReg::kSequence, nReg::kSequenceClose, &status);
  map_->getBus()->flushWrites(status);
}

u32 tZarvoAIDeviceFIFOPrimitive::handlePairPrimary(u32 pair) {
  if (pair == kDataPair) {
    tStatus2 scratch;
    dataListeners_.callEach(this, scratch);
    // After a listener fails, the data source is switched off, or the unserved FIFO could go on
    // interrupting.
    if (scratch.isFatal()) dispatcher_->disableSource0(nullptr);
    return nIRQSV100::kInterruptHandled;
  }
  const u32 answer = errorListeners_.notifyPrimary(this, [this] { return lifeCycle_.get() == kArmed; });
  // The error source stays off until the deferred stage has run, so the same error cannot
  // interrupt again before it is dealt with.
  if (answer == nIRQSV100::kInterruptHandledDeferred) dispatcher_->disableSource1(nullptr);
  return answer;
}

u32 tZarvoAIDeviceFIFOPrimitive::handlePairDeferred(u32 pair) {
  if (pair == kDataPair) return 1;
  errorListeners_.notifyDeferred(this, [this] { return lifeCycle_.get() == kArmed; });
  // The state is read again after the listeners have run, since the FIFO may have been disarmed
  // meanwhile; enabling the source then would undo the disarm.
  if (lifeCycle_.get() == kArmed) {
    tStatus2 scratch;
    enableErrorInterrupt(scratch);
  }
  return 1;
}

}  // namespace nACQPM
