#include "source/acqpm/saldor/tDrennicMacroPrimitive.h"

#include <algorithm>

#include "platform/ertrc/newObject.h"
#include "source/firmware/salfw/tDrennicDataFetch.h"

namespace nDGZRT4ACQRT100 {

namespace {

using tRecord = tHarloAcquisitionRecord;
constexpr u32 kNoLimit = 0xFFFFFFFF;
constexpr u32 kLeastBlock = 4096;
constexpr u32 kBlockAlignment = 8;
// A reply's payload holds the sample count and the array's length besides the samples.
constexpr u32 kReplyOverhead = 4;
// Offsets and referencePositions this far out lie outside every record, whose size is 32 bits.
constexpr u64 kFarOutside = u64{1} << 40;

void yieldThread() { nKOSVA::tTimerTimeWasterSleep::instance().waste(0); }

}  // namespace

tSaldor2DrennicUSBFetcher::tSaldor2DrennicUSBFetcher(tHarloAcquisitionState* state,
                                                     nVNTLB100::iVTIDReserver* reserver,
                                                     nVNTLB100::iMessageDispatcher* dispatcher,
                                                     u16 maxTransfer)
    : state_(state), reserver_(reserver), dispatcher_(dispatcher), maxTransfer_(maxTransfer) {}

tSaldor2DrennicUSBFetcher::~tSaldor2DrennicUSBFetcher() { releaseBlock(); }

void tSaldor2DrennicUSBFetcher::releaseBlock() {
  if (userAddress_ != 0) dataBlock_.unmapMemoryFromUserMode(userAddress_, nullptr);
  userAddress_ = 0;
  dataBlock_.free();
}

void tSaldor2DrennicUSBFetcher::detach() {
  state_ = nullptr;
  clearCancelFlag();
}

u32 tSaldor2DrennicUSBFetcher::fetchPosition(u32 post, u32 pre, const tRecord& record, tStatus2& status) {
  if (status.isFatal()) return 0;
  const u64 sampleBytes = record.bytesPerSample;
  if (sampleBytes == 0) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return 0;
  }
  const u64 width = sampleBytes * (record.channelMode == 1 ? 1 : 2);
  const u64 total = (u64{post} + pre) * width;
  if (total > 0xFFFFFFFF) {
    status.raise(nERTRC100::kStatusCountTooLarge);
    return 0;
  }
  if (record.positionMode == 0) return 0;
  if (record.positionMode > 3 || record.offset >= kFarOutside || record.referencePosition >= kFarOutside) {
    status.raise(nERTRC100::kStatusFetchPositionOutOfRange);
    return 0;
  }
  const i64 offset =
      record.offsetNegative != 0 ? -static_cast<i64>(record.offset) : static_cast<i64>(record.offset);
  const i64 distance =
      record.positionMode == 1 ? static_cast<i64>(record.referencePosition) + offset : offset;
  const i64 base = static_cast<i64>(record.positionMode == 2 ? total - u64{post} * width : total);
  const i64 result = base - distance * static_cast<i64>(width);
  if (result < 0 || result > static_cast<i64>(total)) {
    status.raise(nERTRC100::kStatusFetchPositionOutOfRange);
    return 0;
  }
  return static_cast<u32>(result);
}

void tSaldor2DrennicUSBFetcher::updateStatus(tRecord& record, tStatus2& status) {
  if (status.isFatal()) return;
  if (state_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  auto clearCounts = [&record] {
    record.totalSamples = 0;
    record.postTriggerTicks = 0;
    record.samplesAvailable = 0;
    record.remainingTicks = 0;
    record.pollStatus = 0;
  };
  if (state_->stoppedEarly != 0) {
    record.finishedWhileRunning = 0;
    record.finishedFlag = 0;
    record.acquisitionState = tRecord::kComplete;
    return clearCounts();
  }
  const bool running = state_->running != 0;
  u8 busy = 0;
  if (running) {
    tStatus2 made;
    nDGZNC100::tHarloDigitizer digitizer(reserver_, 0, dispatcher_, made);
    u8 error = 0;
    u32 word = 0;
    digitizer.callMethod15(busy, error, word, status);
    if (status.isFatal()) return;
  }
  record.finishedFlag = running && busy == 0 ? 1 : 0;
  record.finishedWhileRunning = record.finishedFlag;
  if (busy != 0) {
    record.acquisitionState = tRecord::kAcquiring;
    return clearCounts();
  }
  const tHarloTimingState& timing = state_->timing;
  const u32 position = fetchPosition(timing.postCount, timing.preCount, record, status);
  const u64 sampleWidth = u64{record.channelMode} * record.bytesPerSample;
  if (status.isNotFatal() && sampleWidth == 0) status.raise(nERTRC100::kStatusValueOutOfRange);
  if (status.isFatal()) return;
  const u64 total = u64{timing.preCount} + timing.postCount;
  record.acquisitionState = tRecord::kComplete;
  record.totalSamples = total;
  record.postTriggerTicks = (u64{timing.delaySamples} + timing.postCount) * timing.divider;
  record.samplesAvailable = total - position / sampleWidth;
  record.pollStatus = 0;
}

void tSaldor2DrennicUSBFetcher::fetch(const tDigitizerConfig& settings, u32 waitLimit, tRecord& record, u32,
                                      u64& userAddressCache, u64& userAddressOut, u32& completeOut,
                                      u32& countOut, tStatus2& status) {
  if (status.isFatal()) return;
  updateStatus(record, status);
  nACQRT100::tDeadlineTimer deadline;
  const bool bounded = waitLimit != 0 && waitLimit != kNoLimit;
  i32 timing = 0;
  if (bounded) {
    deadline.setTimeout(waitLimit, nKOSVA::kTimeUnitMilliseconds, &timing);
    deadline.start(&timing);
  }
  auto expired = [&] {
    i32 ignored = 0;
    return bounded && deadline.getElapsedTime(nKOSVA::kTimeUnitMilliseconds, &ignored) >= waitLimit;
  };
  // Each turn asks the digitizer once; a cancel or the deadline ends the wait.
  while (record.acquisitionState == tRecord::kAcquiring && status.isNotFatal()) {
    if (waitLimit == 0 || expired() || cancelFlag_->load() != 0) break;
    yieldThread();
    updateStatus(record, status);
  }
  updateStatus(record, status);
  if (status.isFatal()) return;
  if (cancelFlag_->load() != 0) {
    completeOut = 1;
    return status.raise(nERTRC100::kStatusFetchCancelled);
  }
  if (record.acquisitionState == tRecord::kAcquiring && (waitLimit == 0 || expired())) {
    completeOut = 0;
    return status.raise(nERTRC100::kStatusFetchTimeout);
  }
  countOut = 0;
  completeOut = 1;
  const u32 post = settings.postTriggerSamples();
  const u32 pre = settings.preTriggerSamples();
  const u32 position = fetchPosition(post, pre, record, status);
  if (status.isFatal()) return;
  const u32 bytesPer = 2 * record.bytesPerSample;
  const u32 offsetSamples = position / bytesPer;
  const u32 count = std::min(record.maxSamples, static_cast<u32>(record.totalSamples));
  const u64 bytes = u64{count} * bytesPer;
  if (bytes > 0xFFFFFFFF) return status.raise(nERTRC100::kStatusCountTooLarge);

  if (!dataBlock_.isAllocated() || dataBlock_.getSize() < bytes) {
    releaseBlock();
    i32 code = 0;
    dataBlock_.allocate(std::max(static_cast<u32>(bytes), kLeastBlock), 0, kBlockAlignment, &code);
    if (code < 0) return status.raise(code);
  }
  if (userAddress_ == 0 || userAddress_ != userAddressCache) {
    if (userAddress_ != 0) dataBlock_.unmapMemoryFromUserMode(userAddress_, nullptr);
    i32 code = 0;
    userAddress_ = dataBlock_.mapMemoryToUserMode(&code);
    userAddressCache = userAddress_;
    if (code < 0) return status.raise(code);
  }
  userAddressOut = userAddress_;
  countOut = readSamples(count, offsetSamples, bytesPer, dataBlock_.getPointer(), status);
  record.postTriggerTicks = u64{post} * settings.clockDivider();
  record.remainingTicks =
      static_cast<u64>(static_cast<i64>(u64{pre} + post) - offsetSamples) * settings.clockDivider();
  record.fetchPending = 0;
}

u32 tSaldor2DrennicUSBFetcher::readSamples(u32 count, u32 offset, u32 bytesPer, u8* destination,
                                           tStatus2& status) {
  const bool cached =
      cache_.valid != 0 && cache_.count == count && cache_.offset == offset && cache_.bytesPer == bytesPer;
  if (!cached) {
    cache_.valid = 0;
    cache_.count = count;
    cache_.offset = offset;
    cache_.bytesPer = bytesPer;
    cache_.cachedCount = 0;
    cache_.bytes.clear();
    if (!cache_.bytes.resize(std::size_t{count} * bytesPer)) {
      status.raise(nERTRC100::kStatusAllocationFailed);
      return 0;
    }
    fillCache(count, offset, bytesPer, status);
    if (status.isFatal()) return 0;
    cache_.valid = 1;
  }
  std::copy_n(cache_.bytes.begin(), std::size_t{cache_.cachedCount} * bytesPer, destination);
  return cache_.cachedCount;
}

void tSaldor2DrennicUSBFetcher::fillCache(u32 count, u32 offset, u32 bytesPer, tStatus2& status) {
  nVNTLB100::tAutoVTIDReserver hold(reserver_, status);
  if (hold.reserved() == 0) return;
  tStatus2 made;
  nSALFW::tDrennicDataFetch fetcher(reserver_->id(status), 0, dispatcher_, made);
  const u32 perCall = maxTransfer_ > kReplyOverhead ? (maxTransfer_ - kReplyOverhead) / bytesPer : 0;
  u32 fetched = 0;
  while (fetched < count && status.isNotFatal()) {
    const auto request = static_cast<u16>(std::min({count - fetched, perCall, u32{0xFFFF}}));
    if (request == 0) return status.raise(nERTRC100::kStatusInvalidRequest);
    u16 returned = 0;
    nKOSVA::tVector<u8> samples;
    fetcher.callMethod08(request, static_cast<u16>(offset - fetched), returned, samples, status);
    if (status.isFatal()) return;
    // A reply that delivers nothing, or more than asked or than it carries, cannot be placed.
    if (returned == 0 || returned > request || returned > samples.size() / 2) {
      return status.raise(nERTRC100::kStatusInvalidRequest);
    }
    const std::size_t at = std::size_t{fetched} * bytesPer;
    const std::size_t length = std::min<std::size_t>(std::size_t{returned} * 2, cache_.bytes.size() - at);
    std::copy_n(samples.begin(), length, cache_.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    fetched += returned;
    cache_.cachedCount = fetched;
  }
}

void tDrennicMacroPrimitive::start(tStatus2& status) {
  tHarloMacroPrimitive::start(status);
  if (status.isNotFatal() && fetcher() != nullptr) fetcher()->invalidateCache();
}

void tDrennicMacroPrimitive::createFetcher(tStatus2& status) {
  if (status.isFatal()) return;
  setFetcher(nERTRC100::makeOwned<tSaldor2DrennicUSBFetcher>(status, &acquisitionState(), reserver_,
                                                             dispatcher_, maxTransfer_));
}

void tDrennicMacroPrimitive::pulseRoutingLine(u32 line, tStatus2& status) {
  tHarloMacroPrimitive::pulseRoutingLine(line, status);
  u8 busy = 0;
  u8 error = 0;
  if (pollDigitizer(busy, error, status) && error != 0) status.raise(nERTRC100::kStatusDigitizerError);
}

}  // namespace nDGZRT4ACQRT100
