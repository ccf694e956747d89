#include "source/acqrn/zarvo/tZarvoPFIDigSupervisor.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"

namespace nACQRT100 {

const char* const kPFITerminalNames[kPFILineCount] = {"PFI0",  "PFI1",  "PFI2",  "PFI3", "PFI4",  "PFI5",
                                                      "PFI6",  "PFI7",  "PFI8",  "PFI9", "PFI10", "PFI11",
                                                      "PFI12", "PFI13", "PFI14", "PFI15"};

namespace {
// The report item that names the terminal of a failure.
constexpr u32 kTerminalItem = 2;

constexpr u32 k37PinInputs[] = {0, 1, 2, 3, 4, 5};
constexpr u32 k37PinOutputs[] = {6, 7, 8, 9};
constexpr u32 kPyrrinInputs[] = {0, 1, 2, 3, 8, 9, 10, 11};
constexpr u32 kPyrrinOutputs[] = {4, 5, 6, 7, 12, 13, 14, 15};
}  // namespace

void tZarvoPFIDigReserver::reserve(u32 lineMask, tStatus2& status) {
  if (status.isFatal()) return;
  if (lineCount() < kPFILineCount && (lineMask >> lineCount()) != 0)
    return status.raise(nERTRC100::kStatusValueOutOfRange);
  nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
  u32 reserved = 0;
  u32 line = 0;
  for (; line < kPFILineCount && status.isNotFatal(); ++line) {
    if ((lineMask & (1u << line)) == 0) continue;
    pool->reserveTerminal(device_, terminalOf(line), status);
    if (status.isNotFatal()) reserved |= 1u << line;
  }
  if (status.isNotFatal()) return;
  nSTDSC100::tDeviceGUIDStatusDescription description;
  const bool described =
      description.setGUID(device_) && description.addItem(kTerminalItem, terminalOf(line - 1));
  status.clear();
  if (described) {
    status.raise(nERTRC100::kStatusResourceReserved, description);
  } else {
    status.raise(nERTRC100::kStatusResourceReserved);
  }
  tStatus2 scratch;
  release(reserved, scratch);
}

void tZarvoPFIDigReserver::release(u32 lineMask, tStatus2& status) {
  tStatus2 scratch;
  nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(scratch);
  for (u32 line = 0; line < lineCount() && pool != nullptr; ++line) {
    if ((lineMask & (1u << line)) == 0) continue;
    scratch.clear();
    pool->releaseTerminal(device_, terminalOf(line), scratch);
    status.merge(scratch);
  }
}

namespace {
void onPortLines(const nOBMOD100::tGUID& device, u32 lineMask, bool reserve, tStatus2& status) {
  if (status.isFatal()) return;
  nDIGRN100::tPlovexMaskedIdentifier lines(lineMask);
  nRSLAY100::tGeneralIdentifier identifier(device, nDIGRN100::kImmedDigPrimName, 0, status);
  identifier.setNextIdentifier(&lines);
  nRSLAY100::tResourcePool* pool = nRSLAY100::tResourcePool::instance(status);
  if (pool == nullptr || status.isFatal()) return;
  if (reserve) {
    pool->reserveResource(&identifier, nullptr, status);
  } else {
    pool->releaseResource(&identifier, nullptr, status);
  }
}
}  // namespace

void tZarvoFixedDirectionDigReserver::reserve(u32 lineMask, tStatus2& status) {
  onPortLines(device_, lineMask, true, status);
}

void tZarvoFixedDirectionDigReserver::release(u32 lineMask, tStatus2& status) {
  onPortLines(device_, lineMask, false, status);
}

tZarvoPFIDigReserver tZarvoPFIDigSupervisor::reserverOfTask() const {
  if (lineMode_ == nDIGRN110::kLineModeOutput) return {deviceGUID_, outputMap_, outputMapCount_};
  return {deviceGUID_, inputMap_, inputMapCount_};
}

void tZarvoPFIDigSupervisor::setMaps(const u32* input, u32 inputCount, const u32* output, u32 outputCount) {
  inputMap_ = input;
  inputMapCount_ = inputCount;
  outputMap_ = output;
  outputMapCount_ = outputCount;
}

void tZarvoPFIDigSupervisor::reserveResource(tStatus2& status) {
  tImmedDigSup::reserveResource(status);
  if (status.isFatal() || !takesTerminals()) return;
  reserverOfTask().reserve(lineMask_, status);
  if (status.isNotFatal()) {
    reservedTerminals_ = lineMask_;
    return;
  }
  tStatus2 scratch;
  tImmedDigSup::releaseResource(scratch);
}

void tZarvoPFIDigSupervisor::releaseResource(tStatus2& status) {
  tStatus2 scratch;
  tImmedDigSup::releaseResource(scratch);
  status.merge(scratch);
  if (reservedTerminals_ == 0) return;
  scratch.clear();
  reserverOfTask().release(reservedTerminals_, scratch);
  status.merge(scratch);
  reservedTerminals_ = 0;
}

void tZarvoFixedDirectionDigSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                                nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  if (code != nRSLAY100::kCommit) return status.raise(nERTRC100::kStatusUnsupported);
  if (immedDigPrim_ == nullptr) return status.raise(nERTRC100::kStatusRequiredObjectMissing);
  if (lineMode_ == nDIGRN110::kLineModeOutput) {
    immedDigPrim_->configure(enabledLineMask_, nDIGRN110::kLineModeOutput, status);
  } else {
    immedDigPrim_->configure(lineMask_ & ~enabledLineMask_, nDIGRN110::kLineModeInput, status);
  }
  if (status.isNotFatal()) state_ = kCommitted;
}

tZarvo37PinDigSupervisor::tZarvo37PinDigSupervisor() {
  setMaps(k37PinInputs, std::size(k37PinInputs), k37PinOutputs, std::size(k37PinOutputs));
}

tPyrrinDigSupervisor::tPyrrinDigSupervisor() {
  setMaps(kPyrrinInputs, std::size(kPyrrinInputs), kPyrrinOutputs, std::size(kPyrrinOutputs));
}

}  // namespace nACQRT100
