/*
 * Builds a board's counter support and ties two counters to the board's shared interrupt
 * dispatcher and register map. An interrupt enters through the board's dispatcher and the
 * counter's adaptor pair, reaches handlePairPrimary and, if that asks for it, handlePairDeferred.
 * Arming runs the other way: the counter is marked first, then its source is enabled under the
 * interrupt lock. DMA requests are routed by a select code and a request bit. The chip set creates
 * the parts in order of need, since the dispatcher refers to the hook and the view, and the view
 * to the pair.
 */
#include "source/acqrn/zarvo/tZarvoCounterChipSet.h"

#include "platform/ertrc/newObject.h"
#include "source/acqpm/tPrimitive.h"

namespace nACQRT100 {

namespace {

namespace nSource = nACQPM::nZarvoInterruptSource;
using nACQPM::tZarvoInterruptDispatcher;

// Per counter: the sources its pair serves.
struct tCounterSources {
  u32 sourceB;
  u32 sourceA;
};
// The row index is the counter. Both sources of a row lead to the same adaptor pair, so a handler
// is told the counter but not the kind.
constexpr tCounterSources kSources[2] = {{nSource::kCompoundA, nSource::kA6},
                                         {nSource::kCompoundB, nSource::kB9}};

constexpr nZarvo::tRegister kSelect = tZarvoMap::reg(83);
// Counter 0 owns the low nibble and counter 1 the high one: code 5 for counter 1 appears in the
// register as 0x50.
constexpr nZarvo::tField kSelectNibbles[2] = {tZarvoMap::field(kSelect, bits(3, 0)),
                                              tZarvoMap::field(kSelect, bits(7, 4))};
constexpr nZarvo::tField kRequestEnables[2] = {tZarvoMap::field(tZarvoMap::reg(52), bit(0)),
                                               tZarvoMap::field(tZarvoMap::reg(53), bit(0))};

}  // namespace

tZarvoQuentCtrInterruptDispatcher::tZarvoQuentCtrInterruptDispatcher(nACQPM::tZarvoBusResources& resources,
                                                                     tZarvoQuentInterruptHook& hook,
                                                                     nCTRCP100::tQuentCtrHelper& view,
                                                                     tStatus2& status)
    : tQuentCtrInterruptDispatcher(&hook, view), board_(resources.dispatcher()) {
  if (status.isFatal()) return;
  if (board_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  // The condition checks the status again, so a failure on counter 0 keeps counter 1 from being
  // connected.
  for (u32 counter = 0; counter < 2 && status.isNotFatal(); ++counter) {
    board_->connect(status);
    board_->setHandlers(kSources[counter].sourceB, pairs_[counter].primary(), pairs_[counter].secondary(),
                        status);
    board_->setHandlers(kSources[counter].sourceA, pairs_[counter].primary(), pairs_[counter].secondary(),
                        status);
  }
  // Set only after every connection and handler entry succeeded; the destructor relies on it.
  attached_ = status.isNotFatal() ? 1 : 0;
}

tZarvoQuentCtrInterruptDispatcher::~tZarvoQuentCtrInterruptDispatcher() {
  // Zero also covers a null board_, so nothing below may run without this check.
  if (attached_ == 0) return;
  for (const tCounterSources& sources : kSources) {
    for (const u32 source : {sources.sourceB, sources.sourceA}) {
      // A fresh status for each source lets the rest be cleared after one fails. The result is
      // dropped because a destructor has no caller to report to.
      tStatus2 scratch;
      board_->clearHandlers(source, scratch);
      board_->disconnect(&scratch, 0);
    }
  }
  attached_ = 0;
}

// Picks one of four enables from bit 0 of the counter and the kind. Counter 3 with kind a gives 3
// & 1 = 1 and so switches B9, just as counter 1 does.
void tZarvoQuentCtrInterruptDispatcher::setEnable(u32 counter, tKind kind, bool on, tStatus2& status) {
  nACQPM::underInterruptLock(*board_, &status, [&](tStatus2* inner) {
    tZarvoInterruptDispatcher& d = *board_;
    if ((counter & 1) == 0 && kind == tKind::a) {
      on ? d.enableInterruptA6(inner) : d.disableInterruptA6(inner);
    } else if ((counter & 1) == 0) {
      on ? d.enableCompoundInterruptA(inner) : d.disableCompoundInterruptA(inner);
    } else if (kind == tKind::a) {
      on ? d.enableInterruptB9(inner) : d.disableInterruptB9(inner);
    } else {
      on ? d.enableCompoundInterruptB(inner) : d.disableCompoundInterruptB(inner);
    }
  });
}

void tZarvoQuentCtrInterruptDispatcher::enableInterruptA(u32 counter, tStatus2& status) {
  // Marked before the source is enabled, because an interrupt may arrive at once and should find
  // the counter armed.
  setArmedA(counter, 1);
  setEnable(counter, tKind::a, true, status);
}

void tZarvoQuentCtrInterruptDispatcher::enableInterruptB(u32 counter, tStatus2& status) {
  setArmedB(counter, 1);
  setEnable(counter, tKind::b, true, status);
}

void tZarvoQuentCtrInterruptDispatcher::disableInterruptA(u32 counter, tStatus2& status) {
  // The mark and anything pending go first, so an interrupt that slips in before the source is off
  // finds the counter disarmed.
  setArmedA(counter, 0);
  clearPendingA(counter);
  setEnable(counter, tKind::a, false, status);
}

void tZarvoQuentCtrInterruptDispatcher::disableInterruptB(u32 counter, tStatus2& status) {
  setArmedB(counter, 0);
  clearPendingB(counter);
  setEnable(counter, tKind::b, false, status);
}

// Translates the counter's answer into the board's: only kDeferredWanted requests the second pass,
// and every other result counts as handled.
u32 tZarvoQuentCtrInterruptDispatcher::handlePairPrimary(u32 counter) {
  return handleInterrupt(counter) == kDeferredWanted ? nIRQSV100::kInterruptHandledDeferred
                                                     : nIRQSV100::kInterruptHandled;
}

u32 tZarvoQuentCtrInterruptDispatcher::handlePairDeferred(u32 /*counter*/) {
  return handleDeferredInterrupt();
}

void tZarvoQuentDMATap::select(u32 counter, u32 code, u32 request, tStatus2& status) {
  {
    // Both counters share this register, so the change and its flush stay under one lock;
    // otherwise two callers could overwrite each other's nibble.
    nZarvo::tGroupLocks locks(*map_, {kSelect}, &status);
    map_->set(kSelectNibbles[counter], code, nullptr);
    map_->flush(kSelect, 0, nullptr);
  }
  // Comes after the flush, so on attach the request is raised only when the channel is already
  // selected.
  setRequest(counter, request);
}

void tZarvoQuentDMATap::attachChannel(u8 channel, u32 counter, tStatus2& status) {
  if (counter > 1 || status.isFatal()) return;
  if (channel >= std::size(nACQPM::kDMAChannelSelectCodes))
    return status.raise(nERTRC100::kStatusValueOutOfRange);
  select(counter, nACQPM::kDMAChannelSelectCodes[channel], 1, status);
}

void tZarvoQuentDMATap::detachChannel(u8 /*channel*/, u32 counter, tStatus2& status) {
  if (counter > 1 || status.isFatal()) return;
  select(counter, 0, 0, status);
}

void tZarvoQuentDMATap::setRequest(u32 counter, u32 on) {
  // Checked here as well, because enableRequest and disableRequest arrive without a check of their
  // own.
  if (counter > 1) return;
  map_->setAndFlush(kRequestEnables[counter], on, 0, nullptr);
}

tZarvoCounterChipSet::tZarvoCounterChipSet(u32 deviceNodeIdentity, nACQPM::tZarvoBusResources& resources,
                                           tStatus2& status) {
  pair_ =
      nERTRC100::makeOwned<nCTRCP100::tCtrPair>(status, deviceNodeIdentity, kCtrPairWindowOffset, &status);
  // Must precede the next step, which dereferences pair_.
  if (status.isFatal()) return;
  view_ = nERTRC100::makeOwned<nCTRCP100::tQuentCtrHelper>(status, kCounterVariant, *pair_, &status);
  if (status.isFatal()) return;
  // Filled before the dispatcher is built, since the dispatcher is given the hook's address.
  hook_.dispatcher = resources.dispatcher();
  dispatcher_ =
      nERTRC100::makeOwned<tZarvoQuentCtrInterruptDispatcher>(status, resources, hook_, *view_, status);
  tap_ = nERTRC100::makeOwned<tZarvoQuentDMATap>(status, resources.map());
}

// Members go in reverse order, so the dispatcher clears its board entries while the hook, view and
// pair still exist.
tZarvoCounterChipSet::~tZarvoCounterChipSet() = default;

}  // namespace nACQRT100
