/*
 * Latches the lines of a change at interrupt level and lets threads read them, while the registers
 * that select the edges are edited from outside. Control runs from attachEvents, which connects
 * the handler pair to the source, through start, which enables it, to stop or detachEvents, which
 * disable it. On an interrupt the primary handler stores the change word and samples the loss
 * status, and the deferred handler signals the data when the primary asked for it. Enabling and
 * disabling run synchronized with the interrupt, because thread and handler share this state.
 */
#include "source/acqpm/zarvo/tPCIZarvoChangeDetectionPrimitive.h"

#include "source/acqrl/tZarvoInterruptSource.h"

namespace nACQPM {

namespace {
using nACQRT100::tZarvoMap;
constexpr u32 kSource = nZarvoInterruptSource::kChangeDetection;
constexpr u32 kAllLines = 0xFFFFFFFF;
constexpr auto kRisingEdges = tZarvoMap::reg(108);
constexpr auto kRisingEdgesWhole = tZarvoMap::whole(kRisingEdges);
constexpr auto kChangeStatus1 = tZarvoMap::reg(109);
constexpr auto kFallingEdges = tZarvoMap::reg(110);
constexpr auto kFallingEdgesWhole = tZarvoMap::whole(kFallingEdges);
constexpr auto kChangeStatus2 = tZarvoMap::reg(111);
constexpr auto kChangeAcknowledge1 = tZarvoMap::reg(114);
constexpr auto kChangeAcknowledge2 = tZarvoMap::reg(115);
}  // namespace

tPCIZarvoChangeDetectionPrimitive::tPCIZarvoChangeDetectionPrimitive(
    nACQRT100::tZarvo* map, tZarvoInterruptDispatcher* dispatcher, const nOBMOD100::tGUID& device,
    std::span<const tLineEntry> lineEntries, const tDeviceSyncContext* syncContext, tStatus2& status)
    : map_(map), dispatcher_(dispatcher) {
  setDevice(device, syncContext);
  initialize(lineEntries, status);
}

tPCIZarvoChangeDetectionPrimitive::~tPCIZarvoChangeDetectionPrimitive() {
  // A fresh status is needed because detachEvents returns at once under a fatal one; whatever it
  // reports is dropped here.
  tStatus2 scratch;
  detachEvents(scratch);
}

void tPCIZarvoChangeDetectionPrimitive::synchronize(nIRQSV100::iSynchronizedRoutine& routine,
                                                    tStatus2& status) {
  // Without a dispatcher there is no interrupt to exclude, so the routine runs directly.
  if (dispatcher_ == nullptr) {
    routine.runSynchronized();
    return;
  }
  dispatcher_->synchronizeWithInterrupt([&] { routine.runSynchronized(); }, status);
}

bool tPCIZarvoChangeDetectionPrimitive::hasBoard(tStatus2& status) {
  // An error already in the status is kept; the missing-object status is raised only over a
  // non-fatal one.
  if (status.isFatal()) return false;
  if (map_ == nullptr || dispatcher_ == nullptr) status.raise(nERTRC100::kStatusMissingObject);
  return status.isNotFatal();
}

void tPCIZarvoChangeDetectionPrimitive::attachEvents(tStatus2& status) {
  if (!hasBoard(status)) return;
  pair_.connect(*dispatcher_, kSource, status);
  if (status.isFatal()) return;
  // Set only after a successful connect, so a failed attach leaves detachEvents nothing to undo.
  attached_ = 1;
  map_->strobe(kChangeAcknowledge2, kAllLines, &status);
}

void tPCIZarvoChangeDetectionPrimitive::detachEvents(tStatus2& status) {
  if (status.isFatal() || attached_ == 0) return;
  running_.store(0);
  dispatcher_->synchronizeWithInterrupt(
      [&] {
        // The enabled test and the disabling run as one synchronized step, and come before the
        // disconnect so that the source is off when its handlers go.
        if (dispatcher_->isEnabled(kSource)) dispatcher_->disableChangeDetection(&status);
      },
      status);
  pair_.disconnect(*dispatcher_, kSource, status);
  attached_ = 0;
}

void tPCIZarvoChangeDetectionPrimitive::start(tStatus2& status) {
  if (!hasBoard(status)) return;
  resetData();
  running_.store(1);
  interruptStatus_.clear();
  overflowCount_.store(0);
  map_->strobe(kChangeAcknowledge1, kAllLines, &status);
  map_->strobe(kChangeAcknowledge2, kAllLines, &status);
  dispatcher_->synchronizeWithInterrupt([&] { dispatcher_->enableChangeDetection(edgeLines_, &status); },
                                        status);
  if (status.isFatal()) running_.store(0);
}

void tPCIZarvoChangeDetectionPrimitive::stop(tStatus2& status) {
  // Cleared before the board check, so the primitive counts as stopped even when the status is
  // already fatal.
  running_.store(0);
  if (!hasBoard(status)) return;
  dispatcher_->synchronizeWithInterrupt([&] { dispatcher_->disableChangeDetection(&status); }, status);
}

void tPCIZarvoChangeDetectionPrimitive::setEdges(nACQRT100::nZarvo::tField edges, u32 mask, u32 value,
                                                 tStatus2& status) {
  if (!hasBoard(status)) return;
  const u32 old = map_->get(edges, &status);
  // Lines outside the mask keep their edge setting: with old 0x0F, mask 0x03 and value 0x05 the
  // word becomes 0x0C | 0x01 = 0x0D.
  map_->set(edges, (old & ~mask) | (value & mask), &status);
  map_->flush(tZarvoMap::tRegister{edges.index}, 0, &status);
}

void tPCIZarvoChangeDetectionPrimitive::setEdgeLinesA(u32 mask, u32 value, tStatus2& status) {
  setEdges(kRisingEdgesWhole, mask, value, status);
}

void tPCIZarvoChangeDetectionPrimitive::setEdgeLinesB(u32 mask, u32 value, tStatus2& status) {
  setEdges(kFallingEdgesWhole, mask, value, status);
}

void tPCIZarvoChangeDetectionPrimitive::getChangeCount(u64& count, tStatus2& status) {
  if (!hasBoard(status)) return;
  excluded([&] { count = changeCount_; }, status);
}

void tPCIZarvoChangeDetectionPrimitive::takeChangeSnapshot(u64& word, tStatus2& status) {
  if (!hasBoard(status)) return;
  excluded([&] { word = changeWord_; }, status);
  map_->getBus()->flushWrites(status);
}

u32 tPCIZarvoChangeDetectionPrimitive::handlePairPrimary(u32) {
  changeWord_ = map_->get(tZarvoMap::whole(kChangeStatus1), nullptr);
  const bool sampled = takeChange([&] {
    // A nonzero status 2 means changes were lost; it is counted and answered as true to
    // takeChange. The handler passes null statuses because it has no caller's status to report
    // into.
    if (map_->refresh(kChangeStatus2, nullptr) == 0) return false;
    overflowCount_.fetch_add(1);
    return true;
  });
  return sampled ? nIRQSV100::kInterruptHandledDeferred : nIRQSV100::kInterruptHandled;
}

u32 tPCIZarvoChangeDetectionPrimitive::handlePairDeferred(u32) {
  signalData();
  return nIRQSV100::kInterruptHandled;
}

}  // namespace nACQPM
