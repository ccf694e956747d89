/*
 * Runs the converter's reset, two of its status bits and its one interrupt source, A5. Commit
 * connects the handler pair to the dispatcher and arm unmasks A5; disarm and uncommit undo this in
 * the opposite order, and all four touch the interrupt only while a listener is active. When A5
 * fires, the primary pass asks the listeners and masks the source if they want a deferred pass,
 * which unmasks it again once they have run.
 */
#include "source/acqpm/zarvo/ai/tZarvoAI_ADCPrimitive.h"

#include "source/acqpm/zarvo/ai/aiRegisters.h"

namespace nACQPM {

namespace nReg = nAIRegister;
using nZarvoInterruptSource::kA5;

tZarvoAI_ADCPrimitive::tZarvoAI_ADCPrimitive(const nACQRT100::tAIDescription* descriptor,
                                             const tZarvoBusResources& resources, tStatus2& status)
    : map_(resources.map()), dispatcher_(resources.dispatcher()) {
  descriptor_ = descriptor;
  if (status.isNotFatal()) listeners_.reserve(3);
  if (status.isNotFatal() && descriptor_ != nullptr && descriptor_->resetConverterAtStart != 0)
    resetADC(status);
}

tZarvoAI_ADCPrimitive::~tZarvoAI_ADCPrimitive() {
  // The dispatcher must not keep handlers of a destroyed primitive.
  if (pair_.isConnected() == 0) return;
  tStatus2 scratch;
  // Masked before the pair goes, so that A5 cannot fire with its handlers already disconnected.
  disableInterrupt(nullptr);
  pair_.disconnect(*dispatcher_, kA5, scratch);
}

bool tZarvoAI_ADCPrimitive::isValid() const {
  return descriptor_ != nullptr && map_ != nullptr && dispatcher_ != nullptr;
}

void tZarvoAI_ADCPrimitive::resetADC(tStatus2& status) {
  if (status.isFatal()) return;
  // The last argument forces the write even when the softcopy already holds the value; without it
  // one half of the 0-to-1 pulse could be skipped.
  map_->setAndFlush(nReg::kADCReset, 0, 1, &status);
  map_->setAndFlush(nReg::kADCReset, 1, 1, &status);
  map_->getBus()->flushWrites(status);
  for (int pulse = 0; pulse < 3; ++pulse) {
    // The other command bits come from the softcopy, so the three pulses of bit 0 leave them as
    // they were.
    map_->writeAndClear(nReg::kCommand, map_->softcopy(nReg::kCommand) | 1, &status);
  }
  map_->getBus()->flushWrites(status);
}

void tZarvoAI_ADCPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  if (listeners_.hasActive()) pair_.connect(*dispatcher_, kA5, status);
  // The undo gets a status of its own because uncommit returns at once on a fatal one.
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tZarvoAI_ADCPrimitive::arm(tStatus2& status) {
  if (status.isFatal()) return;
  if (listeners_.hasActive()) enableInterrupt(status);
  undoOnError(status, [&](tStatus2& scratch) { disarm(scratch); });
}

void tZarvoAI_ADCPrimitive::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  if (listeners_.hasActive()) disableInterrupt(nullptr);
}

void tZarvoAI_ADCPrimitive::uncommit(tStatus2& status) {
  if (status.isFatal() || !listeners_.hasActive()) return;
  pair_.disconnect(*dispatcher_, kA5, status);
}

u32 tZarvoAI_ADCPrimitive::readStatusBit11(tStatus2& status) {
  if (status.isFatal()) return 0;
  map_->refresh(nReg::kStatus, &status);
  // A failed read gives 0 here, while isStatusBit5Set answers 1 on an error.
  return status.isFatal() ? 0 : map_->get(nReg::kStatusBit11, &status);
}

void tZarvoAI_ADCPrimitive::acknowledgeStatusBit11(tStatus2* status) {
  map_->strobe(nReg::kStatusAcknowledge, nReg::kAcknowledgeBit11, status);
}

u32 tZarvoAI_ADCPrimitive::isStatusBit5Set(tStatus2* status) {
  map_->refresh(nReg::kStatus, status);
  return nACQRT100::holdsError(status) ? 1 : map_->get(nReg::kStatusBit5, status);
}

void tZarvoAI_ADCPrimitive::enableInterrupt(tStatus2& status) {
  underInterruptLock(*dispatcher_, &status, [&](tStatus2* s) { dispatcher_->enableInterruptA5(s); });
}

void tZarvoAI_ADCPrimitive::disableInterrupt(tStatus2* status) {
  underInterruptLock(*dispatcher_, status, [&](tStatus2* s) { dispatcher_->disableInterruptA5(s); });
}

u32 tZarvoAI_ADCPrimitive::handlePairPrimary(u32 /*pair*/) {
  const u32 answer = listeners_.notifyPrimary(this);
  if (answer == nIRQSV100::kInterruptHandledDeferred) {
    tStatus2 scratch;
    // Masks A5 directly, without the interrupt lock that the deferred pass and the other methods
    // take.
    dispatcher_->disableInterruptA5(&scratch);
  }
  return answer;
}

u32 tZarvoAI_ADCPrimitive::handlePairDeferred(u32 /*pair*/) {
  listeners_.notifyDeferred(this);
  tStatus2 scratch;
  underInterruptLock(*dispatcher_, &scratch, [&](tStatus2* s) { dispatcher_->enableInterruptA5(s); });
  // 1 means that A5 is unmasked again; 0 means that unmasking failed.
  return scratch.isFatal() ? 0 : 1;
}

}  // namespace nACQPM
