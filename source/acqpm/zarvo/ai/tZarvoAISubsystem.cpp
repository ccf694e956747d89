#include "source/acqpm/zarvo/ai/tZarvoAISubsystem.h"

#include <utility>

#include "platform/ertrc/newObject.h"
#include "source/acqpm/zarvo/ai/aiRegisters.h"

namespace nACQPM {

namespace nReg = nAIRegister;
using nERTRC100::kStatusMissingObject;
using nERTRC100::makeOwned;

namespace {

// The FIFO mode of the description's selector: 0 selects mode 2, 1 mode 3, anything else mode 0.
u32 fifoModeOf(u32 selector) {
  if (selector == 0) return 2;
  return selector == 1 ? 3 : 0;
}

// The interrupt transfer's granule comes with the board the device context describes.
u32 granuleOf(const nACQRT100::tDriverDeviceContext* context, const nACQRT100::tAIDescription& descriptor) {
  if (context != nullptr && context->board != nullptr && context->board->analogInput != nullptr)
    return context->board->analogInput->transferGranule;
  return descriptor.transferGranule;
}

// Each undo step of a roll-back runs with a scratch status of its own, so that one failing undo leaves
// the others to run; the caller hears only of the first error.
template <class Step>
void undo(Step&& step) {
  scratchStep(std::forward<Step>(step));
}

}  // namespace

tZarvoAISubsystem::tZarvoAISubsystem(const nACQRT100::tAIDescription* descriptor,
                                     const tZarvoBusResources& resources,
                                     const nACQRT100::tDriverDeviceContext* context, tStatus2& status)
    : descriptor_(descriptor),
      map_(resources.map()),
      helper_(resources.helper()),
      deviceGUID_(&resources.guid()),
      dispatcher_(resources.dispatcher()) {
  if (status.isFatal()) return;
  if (descriptor_ == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  programFIFOMode(status);
  frontEnd_ = makeOwned<tAIScanningFrontEndPrimitive>(status, descriptor_->frontEnd, resources, status);
  adc_ = makeOwned<tZarvoAI_ADCPrimitive>(status, descriptor_, resources, status);
  timing_ = makeOwned<tZarvoAITimingControllerPrimitive>(status, descriptor_->timing, descriptor_, resources,
                                                         status);
  if (timing_ != nullptr) timing_->setGateBits(1, status);
  fifo_ = makeOwned<tZarvoAIDeviceFIFOPrimitive>(status, descriptor_->fifo, resources, status);
  // The members below hold on to the ones above, which exist once the status is good.
  if (status.isFatal()) return;
  wait_ = makeOwned<tBaseAI_WFNSCPrimitive>(status, *timing_, *adc_);
  immediate_ = makeOwned<tBaseAIImmediateTransferPrimitive>(status, map_->getBus(), deviceGUID_, *frontEnd_,
                                                            *adc_, *timing_, *fifo_, descriptor_, status);
  if (status.isFatal()) return;
  // Its channel provider is found by the board's GUID when it is reserved.
  immediateDMA_ = makeOwned<tZarvoAIImmediateDMATransferPrimitive>(status, resources, nullptr, *frontEnd_,
                                                                   *adc_, *timing_, *fifo_, status);
  interrupt_ = makeOwned<tAIInterruptTransferPrimitive>(status, map_, *timing_, *adc_, *fifo_, deviceGUID_,
                                                        granuleOf(context, *descriptor_), status);
  if (status.isFatal()) return;
  dma_ = makeOwned<tAI_DMATransferPrimitive>(status, map_, *timing_, *adc_, *fifo_, deviceGUID_, status);
}

tZarvoAISubsystem::~tZarvoAISubsystem() {
  interrupt_.reset();
  dma_.reset();
  immediateDMA_.reset();
  immediate_.reset();
  fifo_.reset();
  wait_.reset();
  timing_.reset();
  adc_.reset();
  frontEnd_.reset();
}

bool tZarvoAISubsystem::isValid() const {
  return helper_ != nullptr && frontEnd_ != nullptr && adc_ != nullptr && timing_ != nullptr &&
         fifo_ != nullptr && immediate_ != nullptr && interrupt_ != nullptr;
}

void tZarvoAISubsystem::programFIFOMode(tStatus2& status) {
  if (status.isFatal()) return;
  const nACQRT100::tAITimingDescription* timing = descriptor_->timing;
  const u32 argument = timing != nullptr ? timing->fifoModeArgument : 0;
  const u32 option = timing != nullptr ? timing->fifoOption & 1 : 0;
  helper_->resetAITimingEngine(&status);
  map_->strobe(nReg::kSequence, nReg::kSequenceOpen, &status);
  helper_->programAIFIFOMode(fifoModeOf(descriptor_->fifoModeSelector), argument,
                             descriptor_->fifoFlag == 1 ? 1 : 0, &status);
  map_->strobe(nReg::kSequence, nReg::kSequenceClose, &status);
  map_->setAndFlush(nReg::kFIFOOption, option, 0, &status);
  map_->getBus()->flushWrites(status);
}

template <class Step>
void tZarvoAISubsystem::withTransfer(bool required, tStatus2& status, Step&& step) {
  const auto run = [&](auto* transfer) {
    if (transfer != nullptr) {
      step(*transfer);
    } else if (required && status.isNotFatal()) {
      status.raise(kStatusMissingObject);
    }
  };
  switch (mode_) {
    case kInterrupt:
      return run(interrupt_.get());
    case kDMA:
      return run(dma_.get());
    case kImmediate:
      return run(immediate_.get());
    case kImmediateDMA:
      return run(immediateDMA_.get());
    default:
      return;
  }
}

void tZarvoAISubsystem::attachTransfer(tStatus2& status) {
  withTransfer(true, status, [&](auto& transfer) { transfer.attach(status); });
}
void tZarvoAISubsystem::commitTransfer(tStatus2& status) {
  withTransfer(true, status, [&](auto& transfer) { transfer.commit(status); });
}
void tZarvoAISubsystem::armTransfer(tStatus2& status) {
  withTransfer(true, status, [&](auto& transfer) { transfer.arm(status); });
}
void tZarvoAISubsystem::disarmTransfer(tStatus2& status) {
  withTransfer(false, status, [&](auto& transfer) { transfer.disarm(status); });
}
void tZarvoAISubsystem::uncommitTransfer(tStatus2& status) {
  withTransfer(false, status, [&](auto& transfer) { transfer.uncommit(status); });
}
void tZarvoAISubsystem::detachTransfer(tStatus2& status) {
  withTransfer(false, status, [&](auto& transfer) { transfer.detach(status); });
}

void tZarvoAISubsystem::commit(tStatus2& status) {
  if (status.isFatal()) return;
  if (!isValid()) return status.raise(kStatusMissingObject);
  frontEnd_->hook();
  attachTransfer(status);
  const bool attached = status.isNotFatal();
  u32 committed = 0;
  countedStep(committed, status, [&] { frontEnd_->commit(status); });
  countedStep(committed, status, [&] { timing_->commit(status); });
  countedStep(committed, status, [&] { adc_->commit(status); });
  countedStep(committed, status, [&] { fifo_->commit(status); });
  countedStep(committed, status, [&] { commitTransfer(status); });
  if (status.isFatal()) rollBackCommit(attached, committed);
}

void tZarvoAISubsystem::rollBackCommit(bool attached, u32 committed) {
  if (committed >= 5) undo([&](tStatus2& s) { uncommitTransfer(s); });
  if (committed >= 4) undo([&](tStatus2& s) { fifo_->uncommit(s); });
  if (committed >= 3) undo([&](tStatus2& s) { adc_->uncommit(s); });
  if (committed >= 2) undo([&](tStatus2& s) { timing_->uncommit(s); });
  if (committed >= 1) undo([&](tStatus2& s) { frontEnd_->uncommit(s); });
  if (attached) undo([&](tStatus2& s) { detachTransfer(s); });
}

void tZarvoAISubsystem::arm(tStatus2& status) {
  if (status.isFatal()) return;
  if (!isValid()) return status.raise(kStatusMissingObject);
  const u32 suppress = timing_->reprogramSuppressed();
  u32 prepared = 0;
  countedStep(prepared, status, [&] { frontEnd_->refreshChannelList(status, suppress); });
  countedStep(prepared, status, [&] { fifo_->clear(status); });
  countedStep(prepared, status, [&] { timing_->reprogram(status); });
  u32 armed = 0;
  countedStep(armed, status, [&] { armTransfer(status); });
  countedStep(armed, status, [&] { fifo_->arm(status); });
  countedStep(armed, status, [&] { adc_->arm(status); });
  countedStep(armed, status, [&] { frontEnd_->arm(status); });
  countedStep(armed, status, [&] { timing_->arm(status); });
  if (status.isFatal()) rollBackArm(prepared, armed);
}

void tZarvoAISubsystem::rollBackArm(u32 prepared, u32 armed) {
  if (armed >= 5) undo([&](tStatus2& s) { timing_->disarm(s); });
  if (armed >= 4) undo([&](tStatus2& s) { frontEnd_->disarm(s); });
  if (armed >= 3) undo([&](tStatus2& s) { adc_->disarm(s); });
  if (armed >= 2) undo([&](tStatus2& s) { fifo_->disarm(s); });
  if (armed >= 1) undo([&](tStatus2& s) { disarmTransfer(s); });
  if (prepared == 3) undo([&](tStatus2& s) { timing_->hook(s); });
}

void tZarvoAISubsystem::start(tStatus2& status) {
  if (status.isFatal()) return;
  if (timing_ == nullptr) return status.raise(kStatusMissingObject);
  timing_->start(status);
}

void tZarvoAISubsystem::stop(tStatus2& status) {
  if (status.isFatal() || timing_ == nullptr) return;
  timing_->stop(status);
  if (mode_ == kImmediate && immediate_ != nullptr) immediate_->stop(status);
}

void tZarvoAISubsystem::disarm(tStatus2& status) {
  if (status.isFatal() || !isValid()) return;
  timing_->disarm(status);
  frontEnd_->disarm(status);
  adc_->disarm(status);
  fifo_->disarm(status);
  // The immediate DMA transfer is disarmed only while nothing failed before it.
  if (mode_ != kImmediateDMA || status.isNotFatal()) disarmTransfer(status);
  timing_->hook(status);
}

void tZarvoAISubsystem::uncommit(tStatus2& status) {
  if (status.isFatal() || !isValid()) return;
  uncommitTransfer(status);
  fifo_->uncommit(status);
  adc_->uncommit(status);
  timing_->uncommit(status);
  frontEnd_->uncommit(status);
  if (mode_ != kImmediateDMA || status.isNotFatal()) detachTransfer(status);
}

}  // namespace nACQPM
