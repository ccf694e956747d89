/*
 * Drives a multimeter cartridge by sending requests to its action bits and data memory under a
 * reserved transaction id. commit writes the stored function word and takes the cartridge
 * primitives, read runs one takeReading pass per value against a single deadline, and uncommit
 * undoes the commit. The three draw on one reserver, so an id has to be given back before the next
 * of them reserves. An abort leaves that reserver refusing; commit and uncommit reset it, read
 * does not.
 */
#include "source/acqpm/saldor/tSaldorDMM.h"

#include "platform/kosva/tSysInfo.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "platform/vntlb/tAutoVTIDReserver.h"
#include "source/firmware/crtfw/tCartridgeActionBit.h"
#include "source/firmware/crtfw/tCartridgeDataMemory.h"

namespace nACQRT100 {
namespace {

using nCRTFW::tCartridgeActionBit;
using nCRTFW::tCartridgeDataMemory;

// The action bits and the data-memory words the firmware gives the multimeter.
constexpr u32 kMeasureBit = 1;
constexpr u32 kConfigureBit = 2;
// Equals kMeasureBit | kConfigureBit (1 | 2), so one request covers both bits.
constexpr u32 kAllBits = 3;
constexpr u32 kConfigureWaitMs = 2500;
constexpr u16 kReadingAddress = 0;
constexpr u16 kFunctionAddress = 4;
constexpr u16 kOneWord = 1;
constexpr u32 kEndless = 0xFFFFFFFF;

// Negative codes are errors and are raised even over a warning; positive codes are warnings and
// are raised only on a status that still reads success. Zero changes nothing, and an error already
// present is kept.
void raiseCode(i32 code, tStatus2& status) {
  if (code < 0 && status.isNotFatal()) status.raise(code);
  if (code > 0 && status.getCode() == nERTRC100::kStatusSuccess) status.raise(code);
}

}  // namespace

// The firmware sees the value at the next commit; until then readings go on under the function
// committed before.
void tSaldorDMM::setFunction(const u32& function, tStatus2& status) {
  if (status.isNotFatal()) function_ = function;
}

void tSaldorDMM::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // A cancelled read leaves the reserver refusing; a new commit starts afresh.
  if (reserver() != nullptr) reserver()->resetAfterAbort(status);
  {
    // The block ends this reservation before the undo below, because uncommit reserves an id from
    // the same reserver.
    nVNTLB100::tAutoVTIDReserver vtid(reserver(), status);
    if (vtid.reserved() != 0) {
      const u8 id = reserver()->id(status);
      tCartridgeActionBit bits(id, static_cast<u16>(instance_), messageDispatcher(), status);
      tCartridgeDataMemory memory(id, static_cast<u16>(instance_), messageDispatcher(), status);
      if (status.isNotFatal()) bits.callMethod10(kAllBits, status);
      if (status.isNotFatal() && (caps_ == nullptr || !caps_->lists(function_)))
        status.raise(nERTRC100::kStatusInvalidRequest);
      nKOSVA::tVector<u32> words;
      if (!words.pushBack(function_) && status.isNotFatal()) status.raise(nERTRC100::kStatusAllocationFailed);
      if (status.isNotFatal()) memory.callMethod11(kFunctionAddress, kOneWord, words, status);
      // A repeated commit sends the function again but does not take the primitives a second time.
      // The flag follows success, so after a failed take uncommit has nothing to give back.
      if (cartridgesTaken_ == 0 && status.isNotFatal()) {
        commitCartridges(nullptr, status);
        if (status.isNotFatal()) cartridgesTaken_ = 1;
      }
      if (status.isNotFatal()) bits.callMethod12(kConfigureBit, status);
      // Sent whatever failed before: the firmware waits for the bit it was given to set.
      tStatus2 discarded;
      bits.callMethod13(kConfigureBit, kConfigureWaitMs, discarded);
    }
  }
  // uncommit returns at once under a fatal status, so it gets a fresh one; the commit's own error
  // stays in status for the caller.
  if (status.isFatal()) {
    tStatus2 discarded;
    uncommit(discarded);
  }
}

void tSaldorDMM::uncommit(tStatus2& status) {
  if (status.isFatal()) return;
  // A cancelled read leaves the reserver refusing; without the reset below the firmware would stay
  // configured until another task commits it.
  if (reserver() != nullptr) reserver()->resetAfterAbort(status);
  nVNTLB100::tAutoVTIDReserver vtid(reserver(), status);
  if (vtid.reserved() != 0) {
    tCartridgeActionBit bits(reserver()->id(status), 0, messageDispatcher(), status);
    if (status.isNotFatal()) bits.callMethod09(kAllBits, status);
  }
  // Runs even when the firmware request above failed, so the primitives do not stay taken.
  // Clearing the flag makes a second uncommit skip this step.
  if (cartridgesTaken_ != 0) {
    tStatus2 discarded;
    uncommitCartridges(nullptr, discarded);
    cartridgesTaken_ = 0;
  }
}

void tSaldorDMM::abort(tStatus2& status) {
  nVNTLB100::tAutoVTIDAborter(messageDispatcher(), reserver(), status).abort();
}

bool tSaldorDMM::takeReading(u32 remaining, u32& reading, tStatus2& status) {
  nVNTLB100::tAutoAbortableVTIDReserver vtid(reserver(), status);
  if (vtid.reserved() == 0) return false;
  const u8 id = reserver()->id(status);
  tCartridgeActionBit bits(id, 0, messageDispatcher(), status);
  tCartridgeDataMemory memory(id, 0, messageDispatcher(), status);
  if (status.isNotFatal()) bits.callMethod12(kMeasureBit, status);
  tStatus2 discarded;
  bits.callMethod13(kMeasureBit, remaining, discarded);
  nKOSVA::tVector<u32> words;
  if (!words.reserve(1) && status.isNotFatal()) status.raise(nERTRC100::kStatusAllocationFailed);
  if (status.isNotFatal()) memory.callMethod10(kReadingAddress, kOneWord, words, status);
  // An empty reply has to be caught here, since words[0] below would read past the end of the
  // vector.
  if (status.isNotFatal() && words.empty()) status.raise(nERTRC100::kStatusInvalidRequest);
  if (status.isFatal()) return false;
  reading = words[0];
  return true;
}

// Repeats takeReading until count values are stored, the deadline passes or a pass fails. Values
// stored before a failure stay in destination and are counted: if the third of five passes fails,
// the answer is 2.
u32 tSaldorDMM::read(u32 count, u32 timeout, void* destination, void* /*options*/,
                     nSTRMA100::iTimeRecord* timeRecord, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (destination == nullptr && count != 0) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  const bool endless = timeout == kEndless;
  const nKOSVA::tAbsoluteTime started = nKOSVA::tKOSVASysInfo::getTime();
  i32 code = 0;
  // One timer covers the whole call, so the passes share the time-out instead of getting it anew.
  timer_.reset();
  timer_.setTimeout(timeout, nKOSVA::kTimeUnitMilliseconds, &code);
  timer_.start(&code);
  raiseCode(code, status);
  auto* values = static_cast<u32*>(destination);
  u32 stored = 0;
  bool timedOut = false;
  for (; stored < count && status.isNotFatal(); ++stored) {
    code = 0;
    const u64 elapsed = timer_.getElapsedTime(timer_.getTimeoutUnit(), &code);
    const u64 elapsedMs = timer_.getElapsedTime(nKOSVA::kTimeUnitMilliseconds, &code);
    raiseCode(code, status);
    // timedOut is also set when reading the timer failed; the isNotFatal test after the loop keeps
    // that error from being reported as a time-out.
    if (!endless && (status.isFatal() || elapsed >= timer_.getTimeout())) {
      timedOut = true;
      break;
    }
    // Never below 0: a wrapped time would leave the firmware waiting almost for ever.
    const u32 remaining = endless                ? kEndless
                          : elapsedMs >= timeout ? 0
                                                 : static_cast<u32>(timeout - elapsedMs);
    u32 reading = 0;
    // Leaving before the store and the increment keeps stored equal to the number of valid entries
    // in values.
    if (!takeReading(remaining, reading, status)) break;
    values[stored] = reading;
  }
  // A firmware time-out code found in the status is cleared first, so the caller gets the same
  // code as when this method's own deadline passes.
  if (status.getCode() == nERTRC100::kStatusFirmwareReadTimedOut) {
    status.clear();
    raiseTimedOut(status);
  } else if (timedOut && status.isNotFatal()) {
    raiseTimedOut(status);
  }
  code = 0;
  timer_.stop(&code);
  raiseCode(code, status);
  if (timeRecord != nullptr && stored > 0) {
    // A partly filled read gets its time stamp too: the scratch status lets the call run clean
    // although status may already hold the time-out.
    tStatus2 scratch;
    timeRecord->setTimeStamp({started.fraction, static_cast<u64>(started.seconds)}, scratch);
    status.merge(scratch);
  }
  return stored;
}

// Falls back to the bare code when no GUID was set or the description refuses it, so the time-out
// is raised either way.
void tSaldorDMM::raiseTimedOut(tStatus2& status) const {
  nSTDSC100::tDeviceGUIDStatusDescription description;
  if (guid_ != nullptr && description.setGUID(*guid_)) {
    status.raise(nERTRC100::kStatusReadTimedOut, description);
  } else {
    status.raise(nERTRC100::kStatusReadTimedOut);
  }
}

u32 tSaldorDMM::rejectUnsupported(tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusStreamOperationUnsupported);
  return 0;
}

}  // namespace nACQRT100
