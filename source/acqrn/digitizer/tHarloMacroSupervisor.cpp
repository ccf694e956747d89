#include "source/acqrn/digitizer/tHarloMacroSupervisor.h"

#include <array>

#include "platform/kosva/tSysInfo.h"

namespace nDGZRT4ACQRT100 {

namespace {

using nERTRC100::kStatusFetchBlockTooSmall;
using nERTRC100::kStatusParameterBlockTooSmall;

constexpr std::array<tHarloCodeRow, 18> kCodes{{
    {kHarloCommit, kHarloResourceLinked, 0, 0, 0},
    {kHarloStart, kHarloCommitted, 1, 24, kStatusParameterBlockTooSmall},
    {kHarloStop, kHarloInitialized, 0, 0, 0},
    {kHarloUncommit, kHarloInitialized, 0, 0, 0},
    {kQueryAcquisition, kHarloCommitted, 140, 140, kStatusParameterBlockTooSmall},
    {kClearRunFlags, kHarloReserved, 0, 0, 0},
    {kFetch, kHarloCommitted, 148, 156, kStatusFetchBlockTooSmall},
    {kIsComplete, kHarloInitialized, 4, 8, kStatusFetchBlockTooSmall},
    {kReadEEPROM, kHarloReserved, 20, 1, kStatusParameterBlockTooSmall},
    {kWriteEEPROM, kHarloReserved, 20, 1, kStatusParameterBlockTooSmall},
    {kReadRegister, kHarloReserved, 16, 4, kStatusParameterBlockTooSmall},
    {kWriteRegister, kHarloReserved, 16, 4, kStatusParameterBlockTooSmall},
    {kPulseRoutingLine, kHarloRunning, 4, 1, kStatusParameterBlockTooSmall},
    {kStopAcquisition, kHarloInitialized, 0, 0, 0},
    {kUnsupported271, kHarloInitialized, 0, 0, 0},
    {kUnsupported279, kHarloInitialized, 0, 0, 0},
    {kQueryFetchReady, kHarloCommitted, 140, 4, kStatusFetchBlockTooSmall},
    {0, 0, 0, 0, 0},
}};

constexpr u32 kRecordAt = 4;
constexpr u32 kEEPROMDataAt = 20;

// The platform's absolute time, a signed 64.64 fixed-point value of 16 bytes, little-endian like the
// rest of the block: the fraction of a second first, then the seconds.
void putAbsoluteTime(const tSerializedParameters& blocks, u32 at) {
  const nKOSVA::tAbsoluteTime now = nKOSVA::tKOSVASysInfo::getTime();
  blocks.putOut(at, now.fraction, 8);
  blocks.putOut(at + 8, static_cast<u64>(now.seconds), 8);
}

}  // namespace

const tHarloCodeRow* tHarloMacroSupervisor::codeRow(u32 code) {
  for (const tHarloCodeRow& row : kCodes) {
    if (row.code == code && code != 0) return &row;
  }
  return nullptr;
}

tHarloMacroSupervisor::~tHarloMacroSupervisor() {
  nKOSVA::syncClose(lock_, nullptr);
  forgetSettings();
}

void tHarloMacroSupervisor::forgetSettings() {
  nOBMOD100::deleteObject(settings_);
  settings_ = nullptr;
}

void tHarloMacroSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                       nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  if (lock_ == nullptr) {
    i32 code = 0;
    lock_ = nKOSVA::syncOpen(nKOSVA::tSyncParam{1, nKOSVA::kSyncKindLock, 0}, &code);
    if (lock_ == nullptr) return status.raise(code < 0 ? code : nERTRC100::kStatusAllocationFailed);
  }
  runtimeFacade_ = runtimeFacade;
  reserver_.setRuntimeFacade(runtimeFacade);
  deploy(settings, status);
  cancelRequested_ = 0;
  if (status.isNotFatal()) state_ = kHarloInitialized;
}

void tHarloMacroSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  forgetSettings();
  i32 code = 0;
  nOBMOD100::tObject* clone = settings != nullptr ? settings->clone(code) : nullptr;
  settings_ = nOBMOD100::cast<tGroupedKSettings>(clone);
  if (settings_ != nullptr) return;
  nOBMOD100::deleteObject(clone);
  status.raise(nERTRC100::isFatal(code) ? code : nERTRC100::kStatusWrongClass);
}

void tHarloMacroSupervisor::link(nRSLAY100::iPrimitiveSupervisorMap&, tStatus2&) { state_ = kHarloLinked; }
void tHarloMacroSupervisor::linkResource(tStatus2&) { state_ = kHarloResourceLinked; }
void tHarloMacroSupervisor::unlinkResource(tStatus2&) { state_ = kHarloReserved; }

void tHarloMacroSupervisor::unlink(tStatus2& status) {
  if (state_ < kHarloInitialized) return status.raise(nERTRC100::kStatusDigitizerWrongState);
  state_ = kHarloInitialized;
}

void tHarloMacroSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  if (state_ < kHarloInitialized || state_ >= kHarloReserved) {
    return status.raise(nERTRC100::kStatusDigitizerWrongState);
  }
  if (settings_ == nullptr || settings_->identifier.get() == nullptr) {
    return status.raise(nERTRC100::kStatusMissingObject);
  }
  reservedIdentifier_ = settings_->identifier;
  reserver_.setIdentifier(reservedIdentifier_.get());
  reserver_.reserve(status);
  tHarloMacroPrimitive* held = reserver_.getPrimitive();
  if (status.isFatal()) return;
  if (held == nullptr) return status.raise(nERTRC100::kStatusAlreadyReserved);
  held->createFetcher(status);
  if (status.isFatal() || held->fetcher() == nullptr) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusMissingObject);
    tStatus2 scratch;
    reserver_.release(scratch);
    return;
  }
  fetcher_ = held->fetcher();
  fetcher_->setCancelFlag(&cancelRequested_);
  state_ = kHarloReserved;
}

tStatus2 tHarloMacroSupervisor::stopAcquisition() {
  tStatus2 scratch;
  if (primitive() != nullptr) primitive()->stop(scratch);
  return scratch;
}

void tHarloMacroSupervisor::releaseResource(tStatus2& status) {
  if (state_ < kHarloInitialized) return status.raise(nERTRC100::kStatusDigitizerWrongState);
  tHarloMacroPrimitive* held = primitive();
  if (held != nullptr) {
    stopAcquisition();
    tStatus2 scratch;
    held->releaseFetcher(scratch);
    status.merge(scratch);
    tStatus2 released;
    reserver_.release(released);
    status.merge(released);
  }
  fetcher_ = nullptr;
  state_ = kHarloLinked;
}

void tHarloMacroSupervisor::requestCancel(tStatus2&) { cancelRequested_ = 1; }

void tHarloMacroSupervisor::commitCancel(tStatus2& status) {
  if (primitive() != nullptr) {
    const tStatus2 stopped = stopAcquisition();
    state_ = kHarloCommitted;
    status.merge(stopped);
  }
  cancelRequested_ = 0;
}

void tHarloMacroSupervisor::queryAcquisition(tHarloAcquisitionRecord& record, tStatus2& status) {
  if (status.isFatal()) return;
  if (state_ < kHarloInitialized) return status.raise(nERTRC100::kStatusDigitizerNotOpen);
  if (fetcher_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  fetcher_->updateStatus(record, status);
}

void tHarloMacroSupervisor::fetchAcquisition(u32 waitLimit, tHarloAcquisitionRecord& record, u32 reserved,
                                             u64& userAddressCache, u64& userAddressOut, u32& completeOut,
                                             u32& countOut, tStatus2& status) {
  queryAcquisition(record, status);
  if (status.isFatal()) return;
  if (settings_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  fetcher_->fetch(settings_->config, waitLimit, record, reserved, userAddressCache, userAddressOut,
                  completeOut, countOut, status);
}

void tHarloMacroSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                    nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  if (status.isFatal()) return;
  if (state_ < kHarloInitialized) return status.raise(nERTRC100::kStatusDigitizerWrongState);
  const tHarloCodeRow* row = codeRow(code);
  if (row == nullptr) return status.raise(nERTRC100::kStatusDigitizerUnknownCode);
  // A fetch and the readiness query wait for each other; a lock that cannot be had lets them run.
  const bool locked = (code == kFetch || code == kQueryFetchReady) && lock_ != nullptr;
  i32 lockCode = 0;
  const bool held = locked && lock_->acquire(nKOSVA::kSyncForever, &lockCode) == 1;
  if (state_ < row->leastState) {
    status.raise(nERTRC100::kStatusDigitizerWrongState);
  } else if (row->inRecord == 0) {
    runCode(*row, tSerializedParameters(), status);
  } else {
    const tSerializedParameters blocks(inBlock, outBlock, row->inRecord, row->outRecord, row->tooSmall,
                                       status);
    if (blocks.valid()) runCode(*row, blocks, status);
  }
  if (held) lock_->release(nullptr);
}

void tHarloMacroSupervisor::fetch(const tSerializedParameters& blocks, tStatus2& status) {
  tHarloAcquisitionRecord record;
  record.load(blocks.in().subspan<kRecordAt, tHarloAcquisitionRecord::kSize>());
  blocks.putOut(140, 0, 8);
  u64 userAddress = 0;
  u32 complete = 0;
  u32 count = 0;
  fetchAcquisition(blocks.inU32(0), record, blocks.inU32(144), dataBlockUserAddress_, userAddress, complete,
                   count, status);
  blocks.putOut(140, userAddress, 8);
  blocks.putOut(148, complete, 4);
  blocks.putOut(152, count, 4);
  record.store(blocks.out().subspan<0, tHarloAcquisitionRecord::kSize>());
}

void tHarloMacroSupervisor::runCode(const tHarloCodeRow& row, const tSerializedParameters& blocks,
                                    tStatus2& status) {
  if (status.isFatal()) return;
  const u32 code = row.code;
  switch (code) {
    case kHarloStop:
      return control(kStopAcquisition, nullptr, nullptr, status);
    case kHarloUncommit:
      // Without a reservation, the state it would enter lets commit reach for a primitive.
      if (primitive() == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
      state_ = kHarloResourceLinked;
      return;
    case kUnsupported271:
    case kUnsupported279:
      return status.raise(nERTRC100::kStatusDigitizerCodeUnsupported);
    case kQueryFetchReady:
      return blocks.putOut(0, 1, 4);
    case kIsComplete: {
      tHarloAcquisitionRecord record = tHarloAcquisitionRecord::fresh();
      if (fetcher_ != nullptr) queryAcquisition(record, status);
      const bool complete = fetcher_ != nullptr && status.isNotFatal() &&
                            record.acquisitionState == tHarloAcquisitionRecord::kComplete;
      blocks.putOut(0, complete ? 1 : 0, 4);
      blocks.putOut(4, complete ? static_cast<u32>(record.totalSamples) : 0, 4);
      return;
    }
    case kQueryAcquisition: {
      tHarloAcquisitionRecord record;
      record.load(blocks.in().subspan<0, tHarloAcquisitionRecord::kSize>());
      queryAcquisition(record, status);
      record.store(blocks.out().subspan<0, tHarloAcquisitionRecord::kSize>());
      return;
    }
    case kFetch:
      return fetch(blocks, status);
    default:
      return runPrimitiveCode(code, blocks, status);
  }
}

void tHarloMacroSupervisor::runPrimitiveCode(u32 code, const tSerializedParameters& blocks,
                                             tStatus2& status) {
  tHarloMacroPrimitive* held = primitive();
  if (held == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  switch (code) {
    case kHarloCommit:
      if (settings_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
      if (settings_->groupCount() < tHarloMacroPrimitive::kChannelCount) {
        return status.raise(nERTRC100::kStatusDigitizerSetupRefused);
      }
      held->configure(settings_->config, status);
      if (status.isNotFatal()) state_ = kHarloCommitted;
      return;
    case kHarloStart:
      blocks.putOut(0, 0, 8);
      putAbsoluteTime(blocks, 8);
      held->start(status);
      if (status.isNotFatal()) state_ = kHarloRunning;
      return;
    case kClearRunFlags:
      return held->clearRunFlags(status);
    case kReadEEPROM: {
      const u32 count = blocks.inU32(12);
      if (blocks.out().size() - 1 < count) return status.raise(kStatusParameterBlockTooSmall);
      return held->accessEEPROM(false, blocks.inU32(8), count, blocks.out().data() + 1, blocks.inU32(16),
                                status);
    }
    case kWriteEEPROM: {
      const u32 count = blocks.inU32(12);
      if (blocks.in().size() - kEEPROMDataAt < count) return status.raise(kStatusParameterBlockTooSmall);
      nKOSVA::tVector<u8> data;
      if (!data.assign(blocks.in().subspan(kEEPROMDataAt, count))) {
        return status.raise(nERTRC100::kStatusAllocationFailed);
      }
      return held->accessEEPROM(true, blocks.inU32(8), count, data.data(), blocks.inU32(16), status);
    }
    case kReadRegister:
      return blocks.putOut(0, held->accessRegister(false, 0, blocks.inU32(8), status), 4);
    case kWriteRegister:
      held->accessRegister(true, blocks.inU32(12), blocks.inU32(8), status);
      return;
    case kPulseRoutingLine:
      return held->pulseRoutingLine(blocks.inU32(0), status);
    case kStopAcquisition:
      stopAcquisition();
      state_ = kHarloCommitted;
      return;
    default:
      return;
  }
}

}  // namespace nDGZRT4ACQRT100
