/*
 * Spreads interleaved codes over DACs that other supervisors hold. link looks the supervisors up
 * by key, linkResource borrows their primitives, and write uses only those borrowed pointers until
 * unlinkResource clears them. channels_ fixes the width of a scan from link to unlink, while
 * settings_ may be replaced by a deploy at any time, so write checks its pointers again. The
 * software actions found in initialize carry the done event that a stop sends.
 */
#include "source/acqrn/ao/tBaseAO_DACTransferSupervisor.h"

namespace nACQRT100 {

using namespace nERTRC100;

void tBaseAO_DACTransferSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                               nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  runtimeFacade_ = runtimeFacade;
  if (nAOSupervisor::copySettings(settings, settings_, status) == nullptr) return;
  softwareActions_ = nAOSupervisor::findSoftwareActions(runtimeFacade, status);
  state_.store(kAOInitialized);
}

void tBaseAO_DACTransferSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  nAOSupervisor::copySettings(settings, settings_, status);
}

void tBaseAO_DACTransferSupervisor::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  const nKOSVA::tVector<u32>& keys = settings_.dacSupervisorKeys;
  if (!channels_.resize(keys.size())) return status.raise(kStatusAllocationFailed);
  // Both pointers are replaced, so linking again drops any DAC borrowed earlier. The lookup result
  // is not examined here; linkResource does that when it casts it.
  for (std::size_t i = 0; i < keys.size(); ++i) channels_[i] = {map.find(keys[i]), nullptr};
  if (settings_.strobeAfterEachScan != 0 || settings_.linkTimingController != 0) {
    timingSupervisor_ = map.find(settings_.timingControllerKey);
    timingPrimitive_ = nullptr;
  }
  state_.store(kAOLinked);
}

void tBaseAO_DACTransferSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  // The flag keeps a second reservation from registering the events twice.
  if (settings_.softwareActionsEnabled != 0 && !eventsEnabled_) {
    nAOSupervisor::setEvents(softwareActions_, true, status);
    // Set before the status is tested, so that withdrawEvents below also learns of a registration
    // that raised an error.
    eventsEnabled_ = true;
  }
  if (status.isNotFatal()) {
    state_.store(kAOReserved);
    return;
  }
  // A failed reservation gets no release: the event that was registered goes back now.
  nAOSupervisor::withdrawEvents(softwareActions_, eventsEnabled_);
}

void tBaseAO_DACTransferSupervisor::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    const auto* dac = nOBMOD100::cast<tBaseAO_DACSupervisor>(channels_[i].supervisor);
    if (dac == nullptr) return status.raise(kStatusWrongClass);
    // The pointer is borrowed, not owned, and is null when that supervisor holds no DAC. The DAC
    // supervisors therefore have to reserve before this runs. A null is accepted here and refused
    // by write.
    channels_[i].dac = dac->getPrimitive();
  }
  if (settings_.strobeAfterEachScan != 0 || settings_.linkTimingController != 0) {
    const auto* timing = nOBMOD100::cast<tBaseAOTimingControllerSupervisor>(timingSupervisor_);
    if (timing == nullptr) return status.raise(kStatusWrongClass);
    timingPrimitive_ = timing->getPrimitive();
  }
  state_.store(kAOResourcesLinked);
}

void tBaseAO_DACTransferSupervisor::unlinkResource(tStatus2&) {
  // The DAC supervisors may give their grants back after this, so no borrowed pointer is kept. The
  // supervisor pointers stay until unlink, which lets linkResource run again without another
  // lookup.
  for (std::size_t i = 0; i < channels_.size(); ++i) channels_[i].dac = nullptr;
  timingPrimitive_ = nullptr;
  state_.store(kAOReserved);
}

void tBaseAO_DACTransferSupervisor::releaseResource(tStatus2& status) {
  if (status.isNotFatal() && eventsEnabled_) {
    nAOSupervisor::setEvents(softwareActions_, false, status);
    eventsEnabled_ = false;
  }
  state_.store(kAOLinked);
}

void tBaseAO_DACTransferSupervisor::unlink(tStatus2&) {
  channels_.clear();
  timingSupervisor_ = nullptr;
  state_.store(kAOInitialized);
}

void tBaseAO_DACTransferSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                            nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  switch (code) {
    case nRSLAY100::kCommit:
      // Only the state changes: the DACs are committed through their own supervisors.
      state_.store(kAOCommitted);
      return;
    case nRSLAY100::kStop:
      if (settings_.softwareActionsEnabled != 0) {
        // Without a stream for the event the stop fails and the state stays as it was.
        if (softwareActions_ == nullptr) return status.raise(kStatusMissingObject);
        softwareActions_->write(nRSLAY110::tSoftwareActionForIsDoneEvent(status), status);
      }
      state_.store(kAOCommitted);
      return;
    case nRSLAY100::kUncommit:
      state_.store(kAOResourcesLinked);
      return;
    default:
      status.raise(kStatusUnsupported);
  }
}

nSTRMA100::iOutputStream* tBaseAO_DACTransferSupervisor::getOutputStream(tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

u32 tBaseAO_DACTransferSupervisor::write(u32 scanCount, u32, const void* data, const u16* enableMask,
                                         tStatus2& status) {
  if (status.isFatal()) return 0;
  // The channels are those linked: settings deployed since cannot widen a scan past them.
  const std::size_t n = channels_.size();
  const bool strobe = settings_.strobeAfterEachScan != 0;
  // Every channel is checked before the first code goes out, so a missing DAC cannot leave a scan
  // half written.
  for (std::size_t i = 0; i < n; ++i) {
    if (channels_[i].dac == nullptr) {
      status.raise(kStatusMissingObject);
      return 0;
    }
  }
  // The strobe flag comes from the current settings and may have been switched on after
  // linkResource, when no timing primitive was fetched.
  if (n != 0 && strobe && timingPrimitive_ == nullptr) {
    status.raise(kStatusMissingObject);
    return 0;
  }
  // Leaves before the division by n below; with no channels no strobe is sent either.
  if (n == 0) return 0;
  const auto* codes = static_cast<const i16*>(data);
  u64 calls = 0;
  for (u32 scan = 0; scan < scanCount; ++scan) {
    for (std::size_t i = 0; i < n; ++i) {
      // The mask has one entry per channel and applies to each scan alike. A skipped channel still
      // occupies its place in the data.
      if (enableMask != nullptr && enableMask[i] == 0) continue;
      // Codes lie scan by scan: with 2 channels, scan 2 of channel 1 is at index 2 * 2 + 1 = 5.
      // The product is formed in 64 bits so that a large scan count cannot wrap it.
      channels_[i].dac->writeSample(codes + u64(scan) * n + i, status);
      ++calls;
    }
    if (strobe) timingPrimitive_->softwareStrobe(status);
  }
  // 3 scans over 2 channels make 6 calls and answer 3; with one channel masked off, 3 calls answer
  // 3 / 2 = 1. The quotient never exceeds scanCount, so the cast loses nothing.
  return static_cast<u32>(calls / n);
}

u32 tBaseAO_DACTransferSupervisor::rejectUnsupported(tStatus2& status) {
  // An error that is already fatal is kept rather than raised over.
  if (status.isNotFatal()) status.raise(kStatusStreamOperationRefused);
  return 0;
}

}  // namespace nACQRT100
