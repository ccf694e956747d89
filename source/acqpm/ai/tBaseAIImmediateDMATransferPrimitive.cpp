#include "source/acqpm/ai/tBaseAIImmediateDMATransferPrimitive.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/dmaco/tDeviceRegistrar.h"
#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

using namespace nERTRC100;
using namespace nDMACO100;

namespace {

constexpr i32 kNoSampleCode = 271;
constexpr u32 kPlanGroups = 19, kPlanChannels = 31;
constexpr u32 kTriggerBlockPlanWord = 7;
constexpr u32 kBlockFlags = nKOSVA::kMemBlockForDMA;
constexpr u32 kBlockAlignment = 8;
constexpr u32 kSampleBytes = 4;
constexpr u32 kLastChannel = 7;
// The channel control bits that programming clears and sets.
constexpr u32 kControlProgramClear = (1u << 0) | (1u << 1) | (1u << 14);
constexpr u32 kControlProgramSet = (1u << 2) | (1u << 3) | (1u << 15);
// The registers read back after a latch, in this order; the transfer count last.
constexpr u32 kReadBack[] = {0x04, 0x2C, 0x08, 0x0C, 0x14, 0x1C, 0x20, 0x28, 0x10, 0x18};
// The header's words.
constexpr u32 kState = 0, kFinal = 1, kDrain = 2, kModeEvent = 3, kModeOther = 4, kLate = 5, kParameterA = 6,
              kZero = 7, kParameterB = 8, kBlocks = 9, kSamples = 10;

void mergeCode(i32 code, tStatus2& status) {
  if (code < 0) status.raise(code);
}

}  // namespace

void tBaseAIImmediateDMATransferPrimitive::initialize(nDMACO100::iDMAChannelProvider* provider,
                                                      const nOBMOD100::tGUID& guid,
                                                      tBaseAIScanningFrontEndPrimitive& frontEnd,
                                                      tBaseAI_ADCPrimitive& adc,
                                                      tBaseAITimingControllerPrimitive& timing,
                                                      tBaseAIDeviceFIFOPrimitive& fifo, tStatus2& status) {
  guid_ = guid;
  provider_ = provider;
  frontEnd_ = &frontEnd;
  adc_ = &adc;
  timing_ = &timing;
  fifo_ = &fifo;
  if (status.isFatal()) return;
  i32 code = 0;
  lock_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindMutex, 0}, &code);
  if (lock_ == nullptr) status.raise(code < 0 ? code : kStatusAllocationFailed);
}

tBaseAIImmediateDMATransferPrimitive::~tBaseAIImmediateDMATransferPrimitive() {
  tStatus2 scratch;
  if (lifeCycle_ == kArmed) disarm(scratch);
  scratch.clear();
  if (lifeCycle_ == kCommitted) uncommit(scratch);
  scratch.clear();
  if (lifeCycle_ == kAttached) detach(scratch);
  scratch.clear();
  if (lifeCycle_ == kReserved) release(scratch);
  unmapClient();
  data_.free();
  descriptors_.free();
  nKOSVA::syncClose(lock_, nullptr);
  unregisterSocket();
}

bool tBaseAIImmediateDMATransferPrimitive::isValid() const {
  return lifeCycle_ >= kIdle && lifeCycle_ <= kArmed && lock_ != nullptr && frontEnd_ != nullptr &&
         adc_ != nullptr && timing_ != nullptr && fifo_ != nullptr;
}

u32 tBaseAIImmediateDMATransferPrimitive::headerWord(u32 index) const {
  if (header_ == nullptr || index >= kHeaderWords) return 0;
  u32 value = 0;
  std::memcpy(&value, header_ + std::size_t{4} * index, 4);
  return value;
}

// The client reads the header while the transfer runs: each word is stored whole and in order, so
// that the final status is in place once the state says the transfer ended.
void tBaseAIImmediateDMATransferPrimitive::setHeader(u32 index, u32 value) {
  __atomic_store_n(reinterpret_cast<u32*>(header_) + index, value, __ATOMIC_RELEASE);
}

u32 tBaseAIImmediateDMATransferPrimitive::handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) {
  return 1;
}

void tBaseAIImmediateDMATransferPrimitive::handleDeferred(tPrimitive* /*source*/, tStatus2& status) {
  endWith(kStatusFIFOOverflow, status);
}

void tBaseAIImmediateDMATransferPrimitive::endWith(i32 code, tStatus2& status) {
  if (header_ == nullptr) return;
  tStatus2 final;
  if (code != 0) final.raise(code);
  waitForData(final, status);
}

void tBaseAIImmediateDMATransferPrimitive::setSoftwareAction(nRSLAY110::iSoftwareActionStreamWritable* action,
                                                             tStatus2& status) {
  if (status.isNotFatal()) action_ = action;
}

void tBaseAIImmediateDMATransferPrimitive::acquire(tStatus2& status) {
  if (status.isFatal()) return;
  if (provider_ == nullptr) provider_ = tDeviceRegistrar::findProvider(guid_);
  if (provider_ == nullptr) return status.raise(kStatusMissingObject);
  channel_ = provider_->reserveChannel(kAnyChannel, status);
  if (channel_ == nullptr || status.isFatal()) return;
  channelIndex_ = channel_->getNumber();
  map_ = getChannelRegisterMap(channelIndex_, status);
  if (map_ == nullptr && status.isNotFatal()) status.raise(kStatusMissingObject);
  readAvailable(status);
  if (status.isNotFatal()) {
    lifeCycle_ = kReserved;
    return;
  }
  tStatus2 scratch;
  provider_->releaseChannel(channel_, scratch);
  map_ = nullptr;
}

void tBaseAIImmediateDMATransferPrimitive::release(tStatus2& status) {
  if (status.isFatal()) return;
  if (channel_ != nullptr) provider_->releaseChannel(channel_, status);
  map_ = nullptr;
  lifeCycle_ = kIdle;
}

void tBaseAIImmediateDMATransferPrimitive::computeSamplesPerBlock(tStatus2& status) {
  const u32 mode = timing_->timingMode();
  if (mode == 1) {
    samplesPerBlock_ = 1;
    return;
  }
  if (mode != 2 && mode != 3) return;
  const u32 word7 = static_cast<u32>(timing_->block()[kTriggerBlockPlanWord]);
  const auto& channels = frontEnd_->channelList().channels;
  if (word7 == kPlanGroups) {
    u64 sum = 0;
    for (const nACQRT100::tAIChannelRecord& record : channels)
      if (record.terminalCode != kNoSampleCode) sum += timing_->record().samplesPerChannel;
    if (channels.allocationFailed()) status.raise(kStatusAllocationFailed);
    if (sum > 0xFFFFFFFFu) status.raise(kStatusCountTooLarge);
    samplesPerBlock_ = static_cast<u32>(sum);
  } else if (word7 == kPlanChannels) {
    samplesPerBlock_ = static_cast<u32>(channels.size());
  }
}

void tBaseAIImmediateDMATransferPrimitive::attach(tStatus2& status) {
  if (status.isFatal()) return;
  fifo_->addErrorListener(this, status);
  adc_->addListener(&adcFace_, status);
  timing_->addDataListener(&endFace_, status);
  if (status.isNotFatal()) fifo_->setDMAClaim(1);
  // A block size left from another task must not survive into this one.
  samplesPerBlock_ = 0;
  computeSamplesPerBlock(status);
  if (status.isNotFatal()) {
    lifeCycle_ = kAttached;
    return;
  }
  tStatus2 scratch;
  detach(scratch);
}

void tBaseAIImmediateDMATransferPrimitive::detach(tStatus2& status) {
  timing_->removeDataListener(&endFace_, status);
  adc_->removeListener(&adcFace_, status);
  if (status.isNotFatal()) {
    fifo_->removeErrorListener(this, status);
    fifo_->setDMAClaim(0);
  }
  lifeCycle_ = kReserved;
}

void tBaseAIImmediateDMATransferPrimitive::write(u32 offset, u32 value, tStatus2& status) {
  if (status.isFatal() || map_ == nullptr) return;
  map_->write(offset, value, &status);
}

void tBaseAIImmediateDMATransferPrimitive::writeControl(u32 bits, tStatus2& status) {
  control_ |= bits;
  write(kChannelControl, control_, status);
  control_ &= kControlKeptBits;
}

void tBaseAIImmediateDMATransferPrimitive::unmapClient() {
  if (clientAddress_ == 0) return;
  i32 code = 0;
  data_.unmapMemoryFromUserMode(clientAddress_, &code);
  clientAddress_ = 0;
}

void tBaseAIImmediateDMATransferPrimitive::allocateShared(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 size = fifo_->fifoSize();
  const u32 s = samplesPerBlock_;
  const u32 ceiling = size / s + (size % s != 0 ? 1 : 0);
  blockCount_ = ceiling <= 2 ? 2 : ceiling;
  const u64 bytes = u64(kSampleBytes) * s * blockCount_ + kHeaderBytes + 3;
  if (bytes > 0xFFFFFFFFu) return status.raise(kStatusCountTooLarge);
  bufferSize_ = static_cast<u32>(bytes);
  // The client's view goes before the block it shows.
  unmapClient();
  data_.free();
  i32 code = 0;
  data_.allocate(bufferSize_, kBlockFlags, kBlockAlignment, &code);
  mergeCode(code, status);
  if (status.isFatal()) return;
  header_ = data_.getPointer();
  std::memset(header_ + kHeaderBytes, kRingFill, u64(kSampleBytes) * s * blockCount_);
  setHeader(kState, 1);
  setHeader(kFinal, 0);
  setHeader(kDrain, drain);
  setHeader(kModeEvent, bufferModeEvent);
  setHeader(kModeOther, bufferModeOther);
  setHeader(kLate, lateCheck);
  setHeader(kParameterA, readParameterA);
  setHeader(kZero, 0);
  setHeader(kParameterB, readParameterB);
  setHeader(kBlocks, blockCount_);
  setHeader(kSamples, s);
}

void tBaseAIImmediateDMATransferPrimitive::programChannel(tStatus2& status) {
  if (status.isFatal()) return;
  write(kChannelMemoryConfig, (map_->softcopy(kChannelMemoryConfig) & ~kMemoryConfigMask) | kMemoryConfig,
        status);
  write(kChannelDeviceConfig,
        (map_->softcopy(kChannelDeviceConfig) & ~kDeviceConfigMask) | deviceConfig(channelIndex_), status);
  control_ = (control_ & ~kControlProgramClear) | kControlProgramSet;
  writeControl(0, status);
  write(kChannelDescriptorConfig,
        (map_->softcopy(kChannelDescriptorConfig) & ~kDescriptorConfigMask) | kDescriptorConfig, status);
  programmedHook(status, *map_);
  if (status.isFatal()) return;
  descriptors_.free();
  i32 code = 0;
  descriptors_.allocate(blockCount_ * kDescriptorBytes, kBlockFlags, kBlockAlignment, &code);
  mergeCode(code, status);
  tDMAChannel::buildRing(descriptors_, data_, kSampleBytes * samplesPerBlock_, blockCount_, status,
                         kHeaderBytes);
  write(kChannelTransferCount, 0, status);
}

void tBaseAIImmediateDMATransferPrimitive::connectHandler(tStatus2& status) {
  if (status.isFatal() || connection_ != 0 || channel_ == nullptr) return;
  const bool event = bufferModeEvent != 0;
  const bool action = schedulerAction_ != nullptr;
  if (!event && !action) return;
  blockCounter_ = 0;
  tBlockHandler& handler = event && action ? eventAndAction_ : event ? eventOnly_ : actionOnly_;
  connection_ = provider_->connectHandler(*channel_, handler, status);
}

void tBaseAIImmediateDMATransferPrimitive::disconnectHandler(tStatus2& status) {
  if (connection_ == 0) return;
  writeControl(kControlDisableInterrupt, status);
  provider_->disconnectHandler(connection_, status);
  connection_ = 0;
}

void tBaseAIImmediateDMATransferPrimitive::registerSocket(tStatus2& status) {
  unregisterSocket();
  if (status.isFatal() || configuration == 0) return;
  char text[nOBMOD100::tGUID::kTextSize];
  guid_.toString(text);
  char name[nOBMOD100::tGUID::kTextSize + 64];
  std::snprintf(name, sizeof name, "%s::tBaseAIImmediateDMATransferPrimitive::tLibSocketListener", text);
  i32 code = 0;
  cookie_ = nKOSVA::registerSocketListener(this, name, &code);
  mergeCode(code, status);
}

void tBaseAIImmediateDMATransferPrimitive::unregisterSocket() {
  nKOSVA::unregisterSocketListener(cookie_);
  cookie_ = 0;
}

void tBaseAIImmediateDMATransferPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // Without the lock that construction failed to open, no end of a transfer could be reported.
  if (lock_ == nullptr) return status.raise(kStatusMissingObject);
  if (samplesPerBlock_ == 0 || channelIndex_ > kLastChannel || map_ == nullptr) {
    status.raise(samplesPerBlock_ == 0 || map_ == nullptr ? kStatusInvalidRequest : kStatusValueOutOfRange);
  }
  allocateShared(status);
  programChannel(status);
  connectHandler(status);
  registerSocket(status);
  if (status.isNotFatal()) {
    lifeCycle_ = kCommitted;
    return;
  }
  tStatus2 scratch;
  uncommitSteps(scratch);
}

void tBaseAIImmediateDMATransferPrimitive::stopChannel(tStatus2& status) {
  write(kChannelOperation, kOperationStop, status);
  writeControl(kControlAbort, status);
  writeControl(kControlDisableInterrupt, status);
}

void tBaseAIImmediateDMATransferPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  armHook(status);
  if (schedulerAction_ != nullptr) schedulerAction_->start(status);
  const u64 descriptors = descriptors_.getPhysicalAddress();
  if (descriptors > 0xFFFFFFFFu && status.isNotFatal()) status.raise(kStatusCountTooLarge);
  write(kChannelDescriptorAddress, static_cast<u32>(descriptors), status);
  selectDMAChannel(channelIndex_, status);
  if (status.isNotFatal() && header_ != nullptr) {
    setHeader(kState, 0);
    setHeader(kFinal, 0);
    setHeader(kZero, 0);
  }
  if (connection_ != 0) writeControl(kControlEnableInterrupt, status);
  write(kChannelOperation, kOperationStart, status);
  if (status.isNotFatal()) {
    lifeCycle_ = kArmed;
    return;
  }
  tStatus2 scratch;
  stopChannel(scratch);
  deselectDMAChannel(scratch);
  if (schedulerAction_ != nullptr) schedulerAction_->stop(scratch);
  lifeCycle_ = kCommitted;
}

void tBaseAIImmediateDMATransferPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  stopChannel(status);
  deselectDMAChannel(status);
  if (schedulerAction_ != nullptr) schedulerAction_->stop(status);
  lifeCycle_ = kCommitted;
}

// A client's request replaces the event on the socket thread while the block handlers and waitForData
// may be signalling it: the swap holds the lock (waitForData) and runs under the interrupt lock (the
// handlers), so the old event is closed only once nothing can still reach it.
void tBaseAIImmediateDMATransferPrimitive::replaceUserEvent(nKOSVA::tSync* event) {
  nKOSVA::tSync* old = nullptr;
  {
    const auto swap = [&] { old = userEvent_.exchange(event); };
    std::optional<nKOSVA::tSyncLockGuard> guard;
    if (lock_ != nullptr) guard.emplace(*lock_, nullptr);
    if (channel_ != nullptr) {
      tStatus2 scratch;
      channel_->getBus().synchronizeWithInterrupt(swap, scratch);
    } else {
      swap();
    }
  }
  nKOSVA::syncCloseClientEvent(old);
}

void tBaseAIImmediateDMATransferPrimitive::signalUserEvent() {
  if (nKOSVA::tSync* event = userEvent_.load()) event->set(nullptr);
}

// Also under an error: commit's roll-back comes here with the first error in the status.
void tBaseAIImmediateDMATransferPrimitive::uncommitSteps(tStatus2& status) {
  tStatus2 local;
  disconnectHandler(local);
  replaceUserEvent(nullptr);
  readAvailable(local);
  status.merge(local);
  header_ = nullptr;
  lifeCycle_ = kAttached;
}

void tBaseAIImmediateDMATransferPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  uncommitSteps(status);
}

u32 tBaseAIImmediateDMATransferPrimitive::readAvailable(tStatus2& status) {
  write(kChannelOperation, kOperationLatch, status);
  u32 value = 0xFFFFFFFF;
  for (const u32 offset : kReadBack) {
    value = status.isFatal() || map_ == nullptr ? 0xFFFFFFFF : map_->read(offset, &status);
  }
  return value;
}

void tBaseAIImmediateDMATransferPrimitive::waitForData(const tStatus2& final, tStatus2& status) {
  if (lock_ == nullptr) return;
  // Held only through the steps below, none of which waits, so the acquire always ends.
  const nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
  if (header_ == nullptr || headerWord(kState) != 0) return;
  readAvailable(status);
  timing_->haltAcquisition(status);
  signalUserEvent();
  if (action_ != nullptr) {
    tStatus2 local;
    if (final.isFatal()) {
      const nRSLAY110::tSoftwareActionForStatusEvent error(final, local);
      action_->write(error, local);
    }
    const nRSLAY110::tSoftwareActionForIsDoneEvent done(local);
    action_->write(done, local);
    status.merge(local);
  }
  setHeader(kFinal, static_cast<u32>(final.getCode()));
  setHeader(kState, 1);
}

u32 tBaseAIImmediateDMATransferPrimitive::handleBlock(bool event, bool action) {
  if (map_ == nullptr) return 0;
  if ((map_->read(kChannelStatus, nullptr) & kStatusBlockDone) == 0) return 0;
  map_->write(kChannelOperation, kOperationAcknowledge, nullptr);
  if (event) signalUserEvent();
  if (action && schedulerAction_ != nullptr) schedulerAction_->notify(blockCounter_++, 0);
  return 2;
}

void tBaseAIImmediateDMATransferPrimitive::handleRequest(const void* input, u32 inputSize, void* output,
                                                         u32 outputSize, u32* writtenSize, u32 requestCode,
                                                         u64 reserved, i32* status) {
  if (status == nullptr || *status < 0) return;
  struct tRequest {
    u64 tag;
    u64 argument;
    u32 size;
    u32 reserved;
  } request{};
  static_assert(sizeof(tRequest) == kRequestInputSize);
  const bool wellFormed = input != nullptr && inputSize == kRequestInputSize && output != nullptr &&
                          outputSize == kRequestOutputSize && writtenSize != nullptr && reserved == 0;
  if (!wellFormed) {
    *status = kStatusMissingReference;
    return;
  }
  std::memcpy(&request, input, sizeof request);
  *writtenSize = kRequestOutputSize;
  // Between uncommit and the next commit there is no block to show.
  if (request.tag != configuration || header_ == nullptr) {
    *status = kStatusMissingReference;
    return;
  }
  tStatus2 local;
  switch (requestCode) {
    case kRequestMap: {
      i32 code = 0;
      // Each request maps the block anew, since each client process needs a view of its own; the
      // last one made is the one an unmap may name.
      const u64 address = data_.mapMemoryToUserMode(&code);
      mergeCode(code, local);
      if (local.isNotFatal()) clientAddress_ = address;
      const u32 size = bufferSize_;
      std::memcpy(output, &address, 8);
      std::memcpy(static_cast<u8*>(output) + 8, &size, 4);
      break;
    }
    case kRequestUnmap:
      if (clientAddress_ == 0) break;
      if (request.argument != clientAddress_ || request.size != bufferSize_) {
        local.raise(kStatusMissingReference);
        break;
      }
      unmapClient();
      break;
    case kRequestEvent:
      if (bufferModeEvent != 0) {
        i32 code = 0;
        nKOSVA::tSync* event = nKOSVA::syncOpenClientEvent(request.argument, &code);
        mergeCode(code, local);
        if (event != nullptr) replaceUserEvent(event);
      }
      connectHandler(local);
      break;
    default:
      local.raise(kStatusMissingReference);
      break;
  }
  if (local.isFatal()) *status = local.getCode();
}

}  // namespace nACQPM
