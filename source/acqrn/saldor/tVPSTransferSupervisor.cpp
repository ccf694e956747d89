/*
 * Writes one 16-bit level to each listed supply per sample and can then have the supplies update.
 * applySettings makes one linker per listed id; link looks up the supervisor under that id,
 * linkResource fetches its channel, and write walks the linkers in list order. The two unlink
 * steps clear those pointers again, after which write finds no supply and refuses.
 */
#include "source/acqrn/saldor/tVPSTransferSupervisor.h"

#include <algorithm>

#include "platform/ertrc/newObject.h"

namespace nACQRT100 {

void tVPSChannelLinker::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  supervisor_ = nOBMOD100::cast<tVPSSupervisor>(map.find(id_));
  if (supervisor_ == nullptr) status.raise(nERTRC100::kStatusWrongClass);
}

void tVPSChannelLinker::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  supply_ = supervisor_ != nullptr ? supervisor_->getInstrument() : nullptr;
}

void tVPSChannelLinker::unlinkResource(tStatus2& status) {
  if (status.isFatal()) return;
  supply_ = nullptr;
}

void tVPSChannelLinker::unlink(tStatus2& status) {
  if (status.isFatal()) return;
  supervisor_ = nullptr;
}

void tVPSTransferSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                     nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  tSupervisorEventGuard guard(&getTracker(), controlEventOf(code), status);
}

void tVPSTransferSupervisor::applySettings(tStatus2& status) {
  const tVPSTransferSettings& settings = getSettings();
  settings.checkStatus(status);
  if (status.isFatal()) return;
  const auto& ids = settings.supplies;
  // Order counts as well as content: a list of 2, 5 does not match links for 5, 2, because write
  // hands out values by position.
  const bool same =
      links_.size() == ids.size() &&
      std::equal(ids.begin(), ids.end(), links_.begin(),
                 [](u32 id, const std::unique_ptr<tVPSChannelLinker>& link) { return link->id() == id; });
  if (same) return;
  // linkers_ holds raw pointers into links_, so it is emptied before the linkers are destroyed.
  linkers_.clearLinkers(status);
  links_.clear();
  if (!links_.resize(ids.size())) return status.raise(nERTRC100::kStatusAllocationFailed);
  for (std::size_t i = 0; i < ids.size() && status.isNotFatal(); ++i) {
    links_[i] = nERTRC100::makeOwned<tVPSChannelLinker>(status, ids[i]);
    linkers_.addLinker(links_[i].get(), status);
  }
  if (status.isNotFatal()) return;
  // A list made only in part would leave empty links for the next deploy and for write to step on.
  tStatus2 scratch;
  linkers_.clearLinkers(scratch);
  links_.clear();
}

// Turns the limit for the whole write into what is left for the next call, on the timer that write
// started. With a limit of 100 ms, 30 elapsed leaves 70, and 120 gives 0 instead of wrapping
// round.
u32 tVPSTransferSupervisor::remainingMs(u32 timeoutMs) const {
  if (timeoutMs == tSaldorVPS::kNoTimeout) return tSaldorVPS::kNoTimeout;
  i32 ignored = 0;
  const u64 elapsed = writeTimer_.getElapsedTime(nKOSVA::kTimeUnitMilliseconds, &ignored);
  return elapsed >= timeoutMs ? 0 : static_cast<u32>(timeoutMs - elapsed);
}

u32 tVPSTransferSupervisor::write(u32 count, u32 timeoutMs, const void* data, const u16*, tStatus2& status) {
  if (status.isFatal()) return 0;
  i32 timing = 0;
  writeTimer_.reset();
  if (timeoutMs != tSaldorVPS::kNoTimeout)
    writeTimer_.setTimeout(timeoutMs, nKOSVA::kTimeUnitMilliseconds, &timing);
  writeTimer_.start(&timing);
  u32 written = 0;
  const bool missing =
      std::any_of(links_.begin(), links_.end(),
                  [](const std::unique_ptr<tVPSChannelLinker>& link) { return link->supply() == nullptr; });
  // A count of 0 passes even with null data or a missing supply. On an error the count drops to 0,
  // so the loop is skipped but the timer is still stopped.
  if (count > 0 && (data == nullptr || missing)) {
    status.raise(nERTRC100::kStatusMissingObject);
    count = 0;
  }
  const u8* at = static_cast<const u8*>(data);
  const tVPSTransferSettings& settings = getSettings();
  const u32 stride = settings.stride & 0xFF;
  // A sample counts once every channel has its level and, when asked, the update settled.
  while (written < count) {
    for (const auto& link : links_) {
      u16 level = 0;
      std::copy_n(at, sizeof level, reinterpret_cast<u8*>(&level));
      link->supply()->writeLevel(&level, remainingMs(timeoutMs), status);
      // The position carries on across samples: with three supplies and a stride of 2, the second
      // sample starts at byte 6. A stride of 0 gives every supply the same value.
      at += stride;
    }
    u32 send = 1;
    for (const auto& link : links_) {
      // The exchange hands 1 to the first supply and 0 to the rest, so three supplies get 1, 0, 0.
      if (settings.updateFlag != 0)
        link->supply()->update(std::exchange(send, 0), remainingMs(timeoutMs), status);
    }
    if (status.isFatal()) break;
    ++written;
  }
  writeTimer_.stop(&timing);
  return written;
}

u32 tVPSTransferSupervisor::rejectUnsupported(tStatus2& status) {
  status.raise(nERTRC100::kStatusStreamOperationRefused);
  return 0;
}

}  // namespace nACQRT100
