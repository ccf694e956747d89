#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"

#include <cstring>

#include "platform/kosva/memory.h"
#include "source/acqpm/socketName.h"

namespace nACQPM {

namespace {
constexpr i32 kNotGiven = -1;

// A word not given takes its default.
void orDefault(i32& word, i32 value) {
  if (word == kNotGiven) word = value;
}
}  // namespace

tBaseAITimingControllerPrimitive::tBaseAITimingControllerPrimitive() { state_.setState5(); }

void tBaseAITimingControllerPrimitive::initialize(const nACQRT100::tAITimingDescription* timing,
                                                  const nACQRT100::tAIDescription* ai, tStatus2& status) {
  timing_ = timing;
  const u32 threshold = ai != nullptr ? ai->countingThreshold : 0;
  sampleClockCounter_.threshold = threshold;
  startCounter_.threshold = threshold;
  if (status.isFatal()) return;
  i32 code = 0;
  endPrimary_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindNotificationEvent, 0}, &code);
  endDeferred_ = nKOSVA::syncOpen({1, nKOSVA::kSyncKindNotificationEvent, 0}, &code);
  if (code < 0) {
    status.raise(code);
    return;
  }
  startListeners_.reserve(1);
  sampleClockListeners_.reserve(1);
  endListeners_.reserve(1);
  dataListeners_.reserve(1);
  usbListeners_.reserve(1);
  state_.setState1();
}

tBaseAITimingControllerPrimitive::~tBaseAITimingControllerPrimitive() {
  unregisterSocket();
  i32 code = 0;
  nKOSVA::syncClose(endPrimary_, &code);
  nKOSVA::syncClose(endDeferred_, &code);
}

bool tBaseAITimingControllerPrimitive::isValid() const {
  const u32 state = state_.getState();
  return state >= 1 && state <= 4 && timing_ != nullptr;
}

void tBaseAITimingControllerPrimitive::configure(const nACQRT100::tAITimingConfig& record, tStatus2& status) {
  if (status.isFatal()) return;
  if (&record != &record_) {
    const u32 present = record_.blockPresent;
    const nACQRT100::tAITriggerBlock block = record_.block;
    record_ = record;
    record_.blockPresent = present;
    record_.block = block;
  }
  setTimingMode(static_cast<u32>(record.startMode), status);
  externalTiming_ = record.item16 != 0 ? 1 : 0;
  if (record.blockPresent != 0) setTriggerBlock(record.block.words, status);
  if (status.isNotFatal()) state_.setState1();
}

void tBaseAITimingControllerPrimitive::setTriggerBlock(const std::array<i32, 24>& block, tStatus2& status) {
  if (status.isFatal()) return;
  std::array<i32, 24>& w = record_.block.words;
  w = block;
  const bool noStart = w[0] == 0 || static_cast<u32>(w[0]) == kNoStartTrigger;
  sampleClockKind_ = noStart ? 1 : 2;
  if (noStart) {
    w[1] = 0;
  } else {
    orDefault(w[1], 0);
  }
  if (w[3] == 0 || w[3] == 18) {
    w[4] = 0, w[5] = 1, w[6] = 1, w[15] = 1;
  } else {
    orDefault(w[4], 0), orDefault(w[5], 1), orDefault(w[6], 1), w[15] = 0;
  }
  if (w[13] == 0 || w[14] == kNotGiven) w[14] = 0;
  if (w[7] == 0 || w[7] == 32) {
    w[8] = 0, w[9] = 1, w[10] = 1;
  } else if (w[7] == 19) {
    w[8] = 0, w[9] = 0, w[10] = 1;
  } else if (w[7] == 31) {
    w[9] = 0, w[10] = 0;
  } else {
    orDefault(w[8], 0), orDefault(w[9], 1), orDefault(w[10], 1);
  }
  if (w[11] == 0 || w[11] == 19 || w[12] == kNotGiven) w[12] = 0;
  if (w[16] == 0) {
    w[17] = 0, w[18] = 1, w[19] = 1;
  } else if (w[16] == 31) {
    w[17] = 1, w[18] = 0, w[19] = 1;
  } else {
    orDefault(w[17], 0), orDefault(w[18], 1), orDefault(w[19], 1);
  }
  if (w[20] == 0) {
    w[21] = 0, w[22] = 1, w[23] = 1;
  } else {
    orDefault(w[21], 0), orDefault(w[22], 1), orDefault(w[23], 1);
  }
}

void tBaseAITimingControllerPrimitive::addStartListener(iPrimitiveListener* listener, tStatus2& status,
                                                        u32 qualifier) {
  startListeners_.add(listener, status, qualifier);
  state_.setState1();
}

void tBaseAITimingControllerPrimitive::addSampleClockListener(iPrimitiveListener* listener,
                                                              tStatus2& status) {
  sampleClockListeners_.add(listener, status);
  state_.setState1();
}

void tBaseAITimingControllerPrimitive::addDataListener(iPrimitiveListener* listener, tStatus2& status) {
  dataListeners_.add(listener, status);
  state_.setState1();
}

void tBaseAITimingControllerPrimitive::removeStartListener(iPrimitiveListener* listener, tStatus2& status) {
  startListeners_.remove(listener, status);
  state_.setState1();
}

void tBaseAITimingControllerPrimitive::removeSampleClockListener(iPrimitiveListener* listener,
                                                                 tStatus2& status) {
  sampleClockListeners_.remove(listener, status);
  state_.setState1();
}

void tBaseAITimingControllerPrimitive::removeDataListener(iPrimitiveListener* listener, tStatus2& status) {
  dataListeners_.remove(listener, status);
  state_.setState1();
}

void tBaseAITimingControllerPrimitive::addUSBEventListener(iPrimitiveListener* listener, tStatus2& status) {
  usbListeners_.add(listener, status);
  state_.setState1();
}

void tBaseAITimingControllerPrimitive::removeUSBEventListener(iPrimitiveListener* listener,
                                                              tStatus2& status) {
  usbListeners_.remove(listener, status);
  state_.setState1();
}

bool tBaseAITimingControllerPrimitive::hasStartInterruptListener() const {
  for (const tQualifiedListenerEntry& entry : startListeners_.entries()) {
    if (entry.active != 0 && entry.qualifier == 1) return true;
  }
  return false;
}

bool tBaseAITimingControllerPrimitive::endPairNeeded() const {
  return endListeners_.hasActive() ||
         (dataListeners_.hasActive() && timingMode() == 3 && record_.convertMode == 2);
}

void tBaseAITimingControllerPrimitive::resetEndOfAcquisition() {
  i32 code = 0;
  if (endPrimary_ != nullptr) endPrimary_->reset(&code);
  if (endDeferred_ != nullptr) endDeferred_->reset(&code);
  endPrimaryCalls_.set(0);
  endDeferredCalls_.set(0);
}

u32 tBaseAITimingControllerPrimitive::handlePairPrimary(u32 pair) {
  if (pair == kStartPair) return walkPrimary(startListeners_, false);
  if (pair == kSampleClockPair) {
    u32 answer = walkPrimary(sampleClockListeners_, false);
    if (timingMode() == 2 && running()) answer = std::max(answer, walkPrimary(dataListeners_, false));
    return answer;
  }
  // Only the first end of acquisition after a reset is reported.
  if (endPrimaryCalls_.increment() != 1) return nIRQSV100::kInterruptHandled;
  u32 answer = endListeners_.notifyPrimary(this);
  if (timingMode() == 3 && running()) answer = std::max(answer, walkPrimary(dataListeners_, false));
  i32 code = 0;
  if (endPrimary_ != nullptr) endPrimary_->set(&code);
  return answer;
}

u32 tBaseAITimingControllerPrimitive::handlePairDeferred(u32 pair) {
  if (pair == kStartPair) {
    walkDeferred(startListeners_, false);
  } else if (pair == kSampleClockPair) {
    walkDeferred(sampleClockListeners_, false);
    if (timingMode() == 2 && running()) walkDeferred(dataListeners_, false);
  } else if (endDeferredCalls_.increment() == 1) {
    endListeners_.notifyDeferred(this);
    if (timingMode() == 3 && running()) walkDeferred(dataListeners_, false);
    i32 code = 0;
    if (endDeferred_ != nullptr) endDeferred_->set(&code);
  }
  return 1;
}

u32 tBaseAITimingControllerPrimitive::tCountingListener::handleInterrupt(tPrimitive* /*source*/,
                                                                         tStatus2& /*status*/) {
  if (owner_.schedulerAction_ != nullptr && count_ >= threshold) {
    owner_.schedulerAction_->notify(
        count_, sampleClock_ ? owner_.record_.sampleCounterValue : owner_.record_.startCounterValue);
  }
  ++count_;
  return 0;
}

}  // namespace nACQPM

namespace nACQPM {

void tBaseAITimingControllerPrimitive::registerSocket(nBUSDV100::tBus* bus, tStatus2& status) {
  if (status.isFatal() || record_.socketTag == 0 || socketCookie_ != 0) return;
  i32 code = 0;
  char* name = static_cast<char*>(nKOSVA::memNewUsingCRT(kSocketNameSize, 0, &code));
  if (name == nullptr) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  formatSocketName(bus, "tBaseAITimingControllerPrimitive::tLibSocketListener", name, kSocketNameSize);
  socketCookie_ = nKOSVA::registerSocketListener(this, name, &code);
  nKOSVA::memDelete(name);
  if (code < 0) status.raise(code);
}

void tBaseAITimingControllerPrimitive::unregisterSocket() {
  nKOSVA::unregisterSocketListener(socketCookie_);
  socketCookie_ = 0;
}

void tBaseAITimingControllerPrimitive::handleRequest(const void* input, u32 inputSize, void* output,
                                                     u32 outputSize, u32* writtenSize, u32 requestCode,
                                                     u64 reserved, i32* status) {
  if (status == nullptr || *status < 0) return;
  if (input == nullptr || inputSize != kRequestTagSize || output == nullptr ||
      outputSize != kRequestOutputSize || writtenSize == nullptr || reserved != 0) {
    *status = nERTRC100::kStatusMissingReference;
    return;
  }
  *writtenSize = kRequestOutputSize;
  u64 tag = 0;
  std::memcpy(&tag, input, sizeof tag);
  if (tag != record_.socketTag || requestCode != kRequestTimingValues) {
    *status = nERTRC100::kStatusMissingReference;
    return;
  }
  const std::array<u32, 3> values = {static_cast<u32>(record_.startMode),
                                     static_cast<u32>(record_.convertMode), record_.preTriggerCount};
  std::memcpy(output, values.data(), sizeof values);
}

}  // namespace nACQPM
