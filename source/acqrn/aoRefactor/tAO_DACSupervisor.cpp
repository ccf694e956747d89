/*
 * Runs a group of DACs as one resource, with one reserver per channel. Deploying sizes the
 * reservers to the channel list and registers them with reservers_, which then reserves and
 * releases them together. Reserving also builds the channel table, which is published in
 * channelTable_ once the whole group is reserved and configured. A flagged control code is applied
 * to the channels in order through controllers that stay alive until the loop is over, so a late
 * failure can still undo earlier channels.
 */
#include "source/acqrn/aoRefactor/tAO_DACSupervisor.h"

#include "platform/ertrc/newObject.h"

namespace nACQRT100 {

namespace {

using nACQPM::iAO_DACPrimitive;

// The channel table counts in 32 bits, so this limit lets reserveResource narrow the count without
// loss.
constexpr u64 kMostChannels = 0xFFFFFFFF;

}  // namespace

tAO_DACSupervisor::tAO_DACSupervisor() {
  setUp({.commit = 1, .uncommit = 1}, &reservers_, nullptr, tUndoScope::kWholeControl);
}

// The first channel stands for the group; an empty group has no controlled primitive, and control
// then fails with kStatusMissingObject.
iAO_DACPrimitive* tAO_DACSupervisor::getControlledPrimitive() {
  return channelReservers_.empty() ? nullptr : channelReservers_[0].getPrimitive();
}

void tAO_DACSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const tAORefactorDACSettings* typed = nOBMOD100::cast<tAORefactorDACSettings>(settings);
  if (typed == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
  // Reserved DACs stay with their channels: a list of another length would strand some of them.
  if (getState() >= nRSLAY100::kStateReserved && typed->channels.size() != channelReservers_.size())
    return status.raise(nERTRC100::kStatusInvalidRequest);
  tAORefactorDACSettings& own = getOwnSettings();
  // The caller may pass the supervisor's own settings back, in which case there is nothing to
  // copy.
  if (typed != &own) own = *typed;
  own.checkStatus(status);
  if (status.isFatal()) return;
  const u64 count = own.channels.size();
  if (count > kMostChannels) return status.raise(nERTRC100::kStatusCountTooLarge);
  if (!channelReservers_.resize(count)) return status.raise(nERTRC100::kStatusAllocationFailed);
  // The resize may have moved the reservers, and reservers_ holds their addresses, so the list is
  // emptied and filled again.
  reservers_.clearReservers(status);
  for (u64 i = 0; i < count && status.isNotFatal(); ++i) {
    tChannelReserver& reserver = channelReservers_[i];
    reserver.setRuntimeFacade(getRuntimeFacade());
    // The copy above may have moved the channel records, so the identifier's address is handed
    // over again on each deploy.
    reserver.setIdentifier(&own.channels[i].identifier);
    // A DAC that is already reserved takes its new configuration now; otherwise reserveResource
    // delivers it.
    if (getState() >= nRSLAY100::kStateReserved && reserver.getPrimitive() != nullptr)
      reserver.getPrimitive()->setConfig(own.channels[i].config, status);
    reservers_.addReserver(&reserver, status);
  }
}

void tAO_DACSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReserveResource, status);
  const u64 count = reservers_.getReserverCount(status);
  if (status.isFatal()) return;
  // The table is made and sized before any DAC is reserved, so running out of memory here leaves
  // nothing to release. It stays local until the group is complete, and a failure on the way frees
  // it.
  auto table = nERTRC100::makeOwned<nACQPM::tAO_DACChannelTable>(status);
  if (table == nullptr) return;
  if (!table->dacs.resize(count, nullptr)) return status.raise(nERTRC100::kStatusAllocationFailed);
  table->count = static_cast<u32>(count);
  reservers_.reserve(status);
  if (status.isFatal()) return;
  for (u32 i = 0; i < table->count && status.isNotFatal(); ++i) {
    iAO_DACPrimitive* dac = channelReservers_[i].getPrimitive();
    // A pool that refuses without an error leaves the channel without a DAC.
    if (dac == nullptr) {
      status.raise(nERTRC100::kStatusMissingObject);
      break;
    }
    table->dacs[i] = dac;
    dac->setConfig(getSettings().channels[i].config, status);
  }
  if (status.isNotFatal()) {
    channelTable_ = std::move(table);
    return;
  }
  // The release gets its own status, as status already carries the failure to report.
  tStatus2 scratch;
  reservers_.release(scratch);
}

void tAO_DACSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), nRSLAY100::kEventReleaseResource, status);
  // The table holds plain pointers to the DACs, so it goes before they are released.
  channelTable_.reset();
  reservers_.release(status);
}

void tAO_DACSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* /*inBlock*/,
                                nRSLAY100::iControlParameterBlock* /*outBlock*/, tStatus2& status) {
  if (status.isFatal()) return;
  iAO_DACPrimitive* first = getControlledPrimitive();
  if (first == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  tSupervisorEventGuard guard(&getTracker(), controlEventOf(code), status);
  // The switch codes act on the first DAC alone and skip the flag check below.
  if (code == kSwitchOn || code == kSwitchOff) return first->setSwitch(code == kSwitchOn ? 1 : 0, status);
  if (getTracker().isControlCodeFlagged(code, status) == 0)
    return status.raise(nERTRC100::kStatusUnsupported);
  // An uncommit runs on every channel whatever the others report; any other code stops at the first
  // failing channel, and the controllers undo, from the last, what the earlier channels did.
  tStatus2 chosen = status;
  const bool everyChannel = code == nRSLAY100::kUncommit;
  // The controllers are held on the heap so that they outlive the loop. They share chosen,
  // declared before them: if the second of three channels fails a commit, chosen stays fatal, the
  // third is not committed, and removal from the back undoes the first.
  nKOSVA::tVector<std::unique_ptr<tAutoController<iAO_DACPrimitive>>> controllers;
  if (!controllers.reserve(channelReservers_.size())) return status.raise(nERTRC100::kStatusAllocationFailed);
  for (tChannelReserver& reserver : channelReservers_) {
    tStatus2 allocation;
    controllers.pushBack(nERTRC100::makeOwned<tAutoController<iAO_DACPrimitive>>(
        allocation, code, reserver.getPrimitive(), &getTracker(), chosen));
    status.merge(allocation);
    if (allocation.isFatal()) break;
    if (!chosen.isSuccess()) status.merge(chosen);
    // Clearing lets an uncommit go on to the next channel after a failure, which status has
    // already taken in.
    if (everyChannel) chosen.clear();
  }
  if (channelReservers_.size() > kMostChannels) status.raise(nERTRC100::kStatusCountTooLarge);
  while (!controllers.empty()) controllers.popBack();
}

void tAO_DACSupervisor::requestCancel(tStatus2& status) {
  // Channels without a DAC are skipped; a fatal status, on entry or from one DAC, ends the round.
  for (tChannelReserver& reserver : channelReservers_) {
    if (status.isFatal()) return;
    if (reserver.getPrimitive() != nullptr) reserver.getPrimitive()->cancel(status);
  }
}

}  // namespace nACQRT100
