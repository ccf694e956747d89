/*
 * Builds the analog-input primitives of one USB board and steps them together through their life
 * cycle. The constructor picks one of two on-demand transfers by the board's DMA tap; later
 * `mode_` decides whether that one or the DMA transfer takes part, and withTransfer hides the
 * choice. Commit and arm count their finished steps so that a failure can be unwound from that
 * point. Disarm and uncommit give each step a status of its own, so one failure does not keep the
 * rest from running.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAISubsystem.h"

#include "platform/ertrc/newObject.h"
#include "source/firmware/orvfw/tAISubsystem.h"

namespace nACQPM {

using nERTRC100::makeOwned;

namespace {

constexpr const char* kSource = "tVanticZarvoAISubsystem";
constexpr u32 kDeviceToHostEndpoint = 0x80;

// Selector 0 gives mode 2, selector 1 gives mode 3, and any other value falls back to 0.
u8 converterModeOf(u32 selector) {
  if (selector == 0) return 2;
  return selector == 1 ? 3 : 0;
}

}  // namespace

// The build order follows the dependencies: the frame must be open before programFIFOMode can call
// the firmware, and the transfers take references to primitives built before them. `status` goes
// to makeOwned twice, first for the allocation and last as the new object's own constructor
// argument.
tVanticZarvoAISubsystem::tVanticZarvoAISubsystem(const tVanticAIBoard& board,
                                                 const tVanticPrimitiveContext& context, tStatus2& status)
    : board_(board) {
  if (status.isFatal()) return;
  frame_.open(context.dispatcher, context.pool, status);
  if (status.isFatal()) return;
  const nACQRT100::tAIDescription* ai = board.ai;
  if (ai == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  programFIFOMode(status);
  // Both kinds sit behind the same base pointer, so the life-cycle methods need not know which one
  // was built.
  if (ai->frontEndVariant != 0) {
    frontEnd_ = makeOwned<tVanticZarvoAIScanningFrontEndSwitchPrimitive>(status, ai->frontEnd, context,
                                                                         board.requestLimit, status);
  } else {
    frontEnd_ = makeOwned<tVanticZarvoAIScanningFrontEndPrimitive>(status, ai->frontEnd, context,
                                                                   board.requestLimit, status);
  }
  adc_ = makeOwned<tVanticZarvoAI_ADCPrimitive>(status, ai, context, board.simulated, status);
  timing_ = makeOwned<tVanticZarvoAITimingControllerPrimitive>(status, ai->timing, ai, context,
                                                               board.simulated, board.requestLimit, status);
  fifo_ = makeOwned<tVanticZarvoAIDeviceFIFOPrimitive>(status, ai->fifo, context, board.simulated, status);
  // The transfers hold on to the members above, which exist once the status is good.
  if (status.isFatal()) return;
  if (board.hasDMATap != 0) {
    const nACQRT100::tUSBEndpointDescription* endpoints = board.endpoints;
    // Bit 7 marks a USB endpoint address as device-to-host: a described endpoint 2 becomes 0x82,
    // and an address that already has the bit is unchanged. Without an endpoint description the
    // result is 0x80 alone.
    const u32 endpoint = (endpoints != nullptr ? endpoints->sampleEndpoint : 0) | kDeviceToHostEndpoint;
    const u32 byteOrder = endpoints != nullptr ? endpoints->byteOrder : 0;
    const u32 width = ai->fifo != nullptr ? ai->fifo->readFallback : 0;
    immediateDMA_ = makeOwned<tVanticZarvoAIImmediateDMATransferPrimitive>(
        status, board.guid, board.usb, context, *frontEnd_, *timing_, endpoint, byteOrder, width,
        board.simulated, status);
  } else {
    immediate_ =
        makeOwned<tVanticAIImmediateTapTransfer>(status, context, *frontEnd_, *timing_, *fifo_,
                                                 board.replyBudget, board.guid, board.simulated, status);
  }
  // Built with or without the tap, since isValid asks for it in either mode. The 1 or 0 decides
  // whether its arm and disarm touch the end event.
  dma_ = makeOwned<tVanticZarvoAI_DMATransferPrimitive>(status, board.guid, context, *timing_, *adc_, *fifo_,
                                                        board.hasDMATap != 0 ? 1 : 0, status);
}

// The DMA transfer keeps a reference to the timing controller, so it has to be gone before
// `timing_` is reset.
tVanticZarvoAISubsystem::~tVanticZarvoAISubsystem() {
  dma_.reset();
  immediate_.reset();
  immediateDMA_.reset();
  fifo_.reset();
  timing_.reset();
  adc_.reset();
  frontEnd_.reset();
}

// One on-demand transfer is enough, as the constructor builds only one of the two. After a true
// result withTransfer may dereference the transfer of either mode without a further test.
bool tVanticZarvoAISubsystem::isValid() const {
  return adc_ != nullptr && timing_ != nullptr && fifo_ != nullptr && frontEnd_ != nullptr &&
         dma_ != nullptr && (immediate_ != nullptr || immediateDMA_ != nullptr);
}

// `board_.ai` must be set, which the constructor checks before its call. The casts keep the low
// byte, so 0x0102 is sent as 2; without a timing description both timing values go out as 0.
void tVanticZarvoAISubsystem::programFIFOMode(tStatus2& status) {
  if (status.isFatal() || board_.simulated != 0) return;
  const nACQRT100::tAIDescription* ai = board_.ai;
  const u8 mode = converterModeOf(ai->fifoModeSelector);
  const u8 option = ai->fifoFlag == 1 ? 1 : 0;
  const u8 first = ai->timing != nullptr ? static_cast<u8>(ai->timing->fifoModeArgument) : 0;
  const u8 second = ai->timing != nullptr ? static_cast<u8>(ai->timing->fifoOption) : 0;
  frame_.call<nORVFW::tAISubsystem>(status, [&](nORVFW::tAISubsystem& subsystem, tStatus2& s) {
    subsystem.callMethod08(mode, option, first, second, s);
  });
}

// `step` is a generic lambda compiled for all three transfer types, so each type must offer the
// method it calls. Another mode skips the step without an error, which is why commit tests
// hasTransferMode itself.
template <class Step>
void tVanticZarvoAISubsystem::withTransfer(Step&& step) {
  if (mode_ == kDMA) {
    step(*dma_);
  } else if (mode_ == kImmediate && immediate_ != nullptr) {
    step(*immediate_);
  } else if (mode_ == kImmediate) {
    step(*immediateDMA_);
  }
}

void tVanticZarvoAISubsystem::commit(tStatus2& status) {
  if (status.isFatal()) return;
  if (!isValid()) return status.raise(nERTRC100::kStatusMissingObject);
  // Runs ahead of the mode test and outside the count, so the unwinding below has no step for it.
  frontEnd_->updateBeforeCommit(status);
  if (status.isFatal()) return;
  if (!hasTransferMode())
    return status.raise(nERTRC100::kStatusInvalidRequest, nERTRC100::kComponentModule, kSource, 0);
  // `done` is the number of steps that succeeded. If the converter's commit fails, it is 3: the
  // timing controller and front end are uncommitted and the transfer is detached, while the
  // converter has already undone its own part through undoOnError.
  u32 done = 0;
  countedStep(done, status, [&] { withTransfer([&](auto& transfer) { transfer.attach(status); }); });
  countedStep(done, status, [&] { frontEnd_->commit(status); });
  countedStep(done, status, [&] { timing_->commit(status); });
  countedStep(done, status, [&] { adc_->commit(status); });
  countedStep(done, status, [&] { fifo_->commit(status); });
  countedStep(done, status, [&] { withTransfer([&](auto& transfer) { transfer.commit(status); }); });
  if (status.isNotFatal()) return;
  // The undo steps get a scratch status because methods such as the timing controller's uncommit
  // return at once on a fatal one; handing them `status` would leave those parts committed.
  if (done >= 6)
    scratchStep([&](tStatus2& s) { withTransfer([&](auto& transfer) { transfer.uncommit(s); }); });
  if (done >= 5) scratchStep([&](tStatus2& s) { fifo_->uncommit(s); });
  if (done >= 4) scratchStep([&](tStatus2& s) { adc_->uncommit(s); });
  if (done >= 3) scratchStep([&](tStatus2& s) { timing_->uncommit(s); });
  if (done >= 2) scratchStep([&](tStatus2& s) { frontEnd_->uncommit(s); });
  if (done >= 1) scratchStep([&](tStatus2& s) { withTransfer([&](auto& transfer) { transfer.detach(s); }); });
}

void tVanticZarvoAISubsystem::arm(tStatus2& status) {
  if (status.isFatal()) return;
  if (!isValid()) return status.raise(nERTRC100::kStatusMissingObject);
  // countersLoaded has to be read here, before the timing controller's arm sets it to 0. It is 1
  // on the first arm after a commit.
  frontEnd_->refreshChannelList(status, countersLoaded());
  fifo_->clear(status);
  // The timing controller is armed last, when the transfer, FIFO, converter and front end are
  // ready, and is the first to be disarmed. If the FIFO's arm fails, `done` is 2, so only the
  // transfer is disarmed and the timing controller's hook runs.
  u32 done = 0;
  countedStep(done, status, [&] { timing_->reprogram(status); });
  countedStep(done, status, [&] { withTransfer([&](auto& transfer) { transfer.arm(status); }); });
  countedStep(done, status, [&] { fifo_->arm(status); });
  countedStep(done, status, [&] { adc_->arm(status); });
  countedStep(done, status, [&] { frontEnd_->arm(status); });
  countedStep(done, status, [&] { timing_->arm(status); });
  if (status.isNotFatal()) return;
  if (done >= 6) scratchStep([&](tStatus2& s) { timing_->disarm(s); });
  if (done >= 5) scratchStep([&](tStatus2& s) { frontEnd_->disarm(s); });
  if (done >= 4) scratchStep([&](tStatus2& s) { adc_->disarm(s); });
  if (done >= 3) scratchStep([&](tStatus2& s) { fifo_->disarm(s); });
  if (done >= 2) scratchStep([&](tStatus2& s) { withTransfer([&](auto& transfer) { transfer.disarm(s); }); });
  if (done >= 1) scratchStep([&](tStatus2& s) { timing_->hook(s); });
}

void tVanticZarvoAISubsystem::start(tStatus2& status) {
  if (status.isFatal()) return;
  if (timing_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  timing_->start(status);
}

void tVanticZarvoAISubsystem::stop(tStatus2& status) {
  if (status.isFatal()) return;
  if (!isValid()) return status.raise(nERTRC100::kStatusMissingObject);
  timing_->stop(status);
  // In DMA mode the transfer has no stop step; it is ended by disarm.
  if (mode_ != kImmediate) return;
  if (immediate_ != nullptr) {
    immediate_->stop(status);
  } else {
    immediateDMA_->stop(status);
  }
}

// A fatal status at entry returns before any step, so a caller cleaning up after an error must
// pass a fresh status.
void tVanticZarvoAISubsystem::disarm(tStatus2& status) {
  if (status.isFatal()) return;
  if (!isValid()) return status.raise(nERTRC100::kStatusMissingObject);
  scratchStep([&](tStatus2& s) { timing_->disarm(s); }, &status);
  scratchStep([&](tStatus2& s) { frontEnd_->disarm(s); }, &status);
  scratchStep([&](tStatus2& s) { adc_->disarm(s); }, &status);
  scratchStep([&](tStatus2& s) { fifo_->disarm(s); }, &status);
  scratchStep([&](tStatus2& s) { withTransfer([&](auto& transfer) { transfer.disarm(s); }); }, &status);
  scratchStep([&](tStatus2& s) { timing_->hook(s); }, &status);
}

// Reverses commit, which is why the transfer appears twice: its uncommit comes first, and its
// detach last because attach was the first step.
void tVanticZarvoAISubsystem::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  if (!isValid()) return status.raise(nERTRC100::kStatusMissingObject);
  scratchStep([&](tStatus2& s) { withTransfer([&](auto& transfer) { transfer.uncommit(s); }); }, &status);
  scratchStep([&](tStatus2& s) { fifo_->uncommit(s); }, &status);
  scratchStep([&](tStatus2& s) { adc_->uncommit(s); }, &status);
  scratchStep([&](tStatus2& s) { timing_->uncommit(s); }, &status);
  scratchStep([&](tStatus2& s) { frontEnd_->uncommit(s); }, &status);
  scratchStep([&](tStatus2& s) { withTransfer([&](auto& transfer) { transfer.detach(s); }); }, &status);
}

}  // namespace nACQPM
