#include "host/tTaskRun.h"

#include <cstdio>
#include <cstring>

#include "host/statusReport.h"
#include "platform/digrn/tImmedDigSup.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "platform/strma/tInputBufferSupervisor.h"
#include "platform/strma/tOutputBufferSupervisor.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace nACQHOST {

tTaskRun::tTaskRun(const tTaskDescription& task, const tTaskOptions& options, tVirtualBench& bench,
                   tStatus2& status)
    : bench_(bench), runner_(std::make_unique<nRSLAY100::tTaskRunner>(status)) {
  task.plan(options, bench.kind(), bench.deviceGUID(), plan_, status);
  for (const tSupervisorSpec& each : plan_.supervisors) {
    if (status.isFatal()) return;
    runner_->addSupervisor(each.className, each.settings, status, each.control);
    if (status.isFatal()) failedClass_ = each.className;
  }
}

tTaskRun::~tTaskRun() {
  requestCancel();
  tStatus2 scratch;
  stop(scratch);
}

std::size_t tTaskRun::endReports() {
  nSTRMA100::tStreamBuffer* buffer = plan_.source == tDataSource::streamBuffer ? streamBuffer() : nullptr;
  const std::size_t finished = buffer != nullptr && buffer->isFinished() ? 1 : 0;
  nRSLAY110::tSoftwareActionStream& events = runner_->getEvents();
  return finished + events.actionCount() - eventsBefore_ + events.lostCount() - lostBefore_;
}

void tTaskRun::start(tStatus2& status) {
  cancelRequested_ = false;
  samplesRead_ = 0;
  readingsSupplied_ = 0;
  changesBeyondDriven_ = false;
  eventsBefore_ = runner_->getEvents().actionCount();
  lostBefore_ = runner_->getEvents().lostCount();
  markOutputsBefore();
  stateBefore_ = stateNow({});
  // Each run's first change is driven from the lines at rest: a run cut short after driving its first
  // levels left them there, and driving them again would be no change at all.
  if (plan_.source == tDataSource::drivenChanges) driveChangeLines(0);
  // The host supplies each reading before it reads it: a cancelled run leaves its last one behind.
  if (plan_.source == tDataSource::measuredReadings && bench_.labStation() != nullptr)
    bench_.labStation()->multimeter().discardReadings();
  if (plan_.source == tDataSource::fetchedRecord) return startRecord(status);
  routeStartTrigger(status);
  bench_.holdOutputAt(nextHold(0));
  if (plan_.source != tDataSource::mappedRing) {
    runner_->start(status);
    return fireStartTrigger(status);
  }
  // The channel runs round the ring without waiting: the board converts nothing until the ring is
  // mapped and then stays a ring ahead of the reader.
  bench_.analogInput().holdAt(0);
  runner_->start(status);
  ring_ = std::make_unique<tMappedRingReader>(bench_.deviceGUID(), plan_.ringTag);
  ring_->open(status);
  holdScansForRing();
  fireStartTrigger(status);
}

void tTaskRun::driveStartTrigger(bool level) {
  bench_.digitalLines().drivePFI(bench_.kind().drivenInputs | u32(level) << u32(plan_.startTriggerPFI));
}

void tTaskRun::routeStartTrigger(tStatus2& status) {
  if (plan_.startTriggerPFI < 0 || status.isFatal()) return;
  driveStartTrigger(plan_.startOnFallingEdge);
  if (startTriggerRouted_) return;
  nRTGRF210::tPoolOfRoutingPools* routing = nRTGRF210::tPoolOfRoutingPools::instance(status);
  nKOSVA::tVector<nRTGRF210::tProgrammedRoute> programmed;
  if (routing != nullptr)
    routing->connect(bench_.deviceGUID(), ("PFI" + std::to_string(plan_.startTriggerPFI)).c_str(),
                     "ai/StartTrigger", programmed, status);
  startTriggerRouted_ = status.isNotFatal();
}

void tTaskRun::fireStartTrigger(tStatus2& status) {
  if (plan_.startTriggerPFI < 0 || status.isFatal()) return;
  // The board looks at the line each tick: it sees the level before the edge first.
  constexpr u64 kTicksBeforeTheEdge = 10;
  // A clock that stands (a stalled board, or one never started) fails the run rather than hold it.
  constexpr auto kClockWait = std::chrono::seconds(1);
  nACQSIM::tVirtualPciBoard& board = bench_.board();
  const u64 from = board.now();
  const auto deadline = std::chrono::steady_clock::now() + kClockWait;
  while (board.now() < from + kTicksBeforeTheEdge && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  if (const u64 moved = board.now() - from; moved < kTicksBeforeTheEdge) {
    std::string view = "the board's clock moved " + std::to_string(moved) + " of " +
                       counted(kTicksBeforeTheEdge, "tick") + " in 1 s before its start trigger's edge";
    if (const std::string shown = bench_.stalledView(); !shown.empty()) view += "; " + shown;
    nERTRC100::tStatusDescription description;
    description.addItem(kStalledViewItem, view);
    status.raise(nERTRC100::kStatusTimeout, description);
    return;
  }
  if (const u64 early = bench_.analogInput().scansConverted(); early != 0) {
    nERTRC100::tStatusDescription description;
    description.addItem(kEarlyStartItem, "the analog input converted " + std::to_string(early) +
                                             (early == 1 ? " scan" : " scans") + " before its start trigger");
    status.raise(nERTRC100::kStatusDeviceIoError, description);
    return;
  }
  driveStartTrigger(!plan_.startOnFallingEdge);
}

void tTaskRun::markOutputsBefore() {
  outputsBefore_.clear();
  for (const u32 output : plan_.outputs) outputsBefore_.push_back(seenBy(output).size());
  wordsBefore_ = bench_.correlatedWords().size();
}

void tTaskRun::rearm(tStatus2& status) {
  if (status.isFatal()) return;
  if (!runner_->isRunning()) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return;
  }
  runner_->control(nRSLAY100::kStop, true, status);
  runner_->control(nRSLAY100::kDisarm, true, status);
  // The output buffer gives its data again only from a commit: without one the second generation
  // would find it drained, and a DMA transfer would have nothing to start its channel with.
  if (plan_.source == tDataSource::bufferedOutput) {
    runner_->control(nRSLAY100::kUncommit, true, status);
    runner_->control(nRSLAY100::kCommit, false, status);
  }
  // The lines go on changing while the task is stopped, as they did while it ran, and come to rest
  // before it starts again: nothing of that may reach the next pass.
  if (plan_.source == tDataSource::drivenChanges) {
    for (u64 scan = 0; scan < std::min<u64>(plan_.scans, plan_.lineValues.size()); ++scan)
      driveChangeLines(plan_.lineValues[scan]);
    driveChangeLines(0);
  }
  routeStartTrigger(status);
  if (ring_ != nullptr) {
    ring_->restart();
    holdScansForRing();
  }
  samplesRead_ = 0;
  readingsSupplied_ = 0;
  changesBeyondDriven_ = false;
  cancelRequested_ = false;
  markOutputsBefore();
  stateBefore_ = stateNow({});
  eventsBefore_ = runner_->getEvents().actionCount();
  lostBefore_ = runner_->getEvents().lostCount();
  bench_.holdOutputAt(nextHold(0));
  runner_->control(nRSLAY100::kArm, false, status);
  runner_->control(nRSLAY100::kStart, false, status);
  fireStartTrigger(status);
}

namespace {

// The digitizer supervisor's codes and its fetch block: the wait in ms, then the acquisition record,
// of which the host sets the samples it wants, their size, the channel mode and where they start.
enum tScopeCode : u32 { kScopeCommit = 1, kScopeStart = 2, kScopeFetch = 261 };
constexpr u32 kStartReply = 24;
constexpr u32 kFetchBlock = 148, kFetchReply = 156;
constexpr u32 kMaxSamplesAt = 8, kBytesPerSampleAt = 12, kChannelModeAt = 16, kPositionModeAt = 44;
constexpr u32 kAddressAt = 140, kCompleteAt = 148, kCountAt = 152;
// Samples counted back from the record's end by its whole length: from its first sample.
constexpr u32 kFromTheEnd = 3;
constexpr u32 kBothChannels = 2;
constexpr u32 kScopeWaitMs = 10000;

void putWord(std::vector<u8>& bytes, u32 at, u32 value) {
  for (u32 i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(value >> (8 * i));
}
u32 wordAt(const nRSLAY100::tControlParameterBlock& block, u32 at) {
  const u8* data = block.getData();
  return u32{data[at]} | u32{data[at + 1]} << 8 | u32{data[at + 2]} << 16 | u32{data[at + 3]} << 24;
}

}  // namespace

namespace {

std::string bytesText(const u8* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%s%02X", i == 0 ? "" : " ", bytes[i]);
    text += byte;
  }
  return count == 0 ? "nothing" : text;
}

}  // namespace

void tTaskRun::runControls(bool afterData, tStatus2& status, u64 atUpdate) {
  for (const tControlStep& step : plan_.controls) {
    if (status.isFatal()) return;
    if (step.afterData != afterData || step.atUpdate != atUpdate) continue;
    nRSLAY100::iPrimitiveSupervisor* supervisor = runner_->getMap().find(step.key);
    if (supervisor == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
    nRSLAY100::tControlParameterBlock in(step.in);
    nRSLAY100::tControlParameterBlock out(step.out.size());
    if (in.allocationFailed() || out.allocationFailed())
      return status.raise(nERTRC100::kStatusAllocationFailed);
    supervisor->control(step.code, step.in.empty() ? nullptr : &in, step.out.empty() ? nullptr : &out,
                        status);
    if (status.isFatal() || std::equal(step.out.begin(), step.out.end(), out.getData())) continue;
    nERTRC100::tStatusDescription description;
    description.addItem(kControlReadItem,
                        step.mismatch != nullptr
                            ? step.mismatch(step, std::span<const u8>(out.getData(), step.out.size()))
                            : "code " + std::to_string(step.code) + " of supervisor " +
                                  std::to_string(step.key) + " read " +
                                  bytesText(out.getData(), step.out.size()) + ", not " +
                                  bytesText(step.out.data(), step.out.size()));
    status.raise(nERTRC100::kStatusDeviceIoError, description);
  }
}

u64 tTaskRun::nextHold(u64 after) const {
  u64 next = tVirtualBench::kNoHold;
  for (const tControlStep& step : plan_.controls) {
    if (step.atUpdate > after) next = std::min(next, step.atUpdate);
  }
  return next;
}

bool tTaskRun::runHeldControls(nRSLAY100::iPrimitiveSupervisor* source, const std::atomic<bool>& cancel,
                               tStatus2& status) {
  constexpr u32 kStallMs = 10000;
  auto* buffer = nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(source);
  bool ended = buffer == nullptr;
  for (u64 at = nextHold(0); !ended && at != tVirtualBench::kNoHold && status.isNotFatal();
       at = nextHold(at)) {
    bench_.holdOutputAt(at);
    for (u32 waited = 0; !bench_.outputReached(at) && status.isNotFatal(); ++waited) {
      // A generation that ended short of the hold, as a cancelled one does, is reported by its wait.
      tStatus2 outcome;
      if ((ended = buffer->waitFinished(1, outcome))) break;
      if (cancel) status.raise(nERTRC100::kStatusRequestCancelled);
      if (waited >= kStallMs) status.raise(nERTRC100::kStatusTimeout);
    }
    if (!ended) runControls(false, status, at);
  }
  bench_.holdOutputAt(tVirtualBench::kNoHold);
  return status.isNotFatal();
}

void tTaskRun::startRecord(tStatus2& status) {
  runner_->start(status);
  nRSLAY100::iPrimitiveSupervisor* scope = runner_->getMap().find(plan_.sourceKey);
  if (status.isFatal()) return;
  if (scope == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  nRSLAY100::tControlParameterBlock none(std::size_t{0});
  scope->control(kScopeCommit, &none, &none, status);
  nRSLAY100::tControlParameterBlock in(std::size_t{1});
  nRSLAY100::tControlParameterBlock out(std::size_t{kStartReply});
  scope->control(kScopeStart, &in, &out, status);
}

u64 tTaskRun::fetchRecord(const std::function<void(std::span<const u32> scans)>& sink, tStatus2& status) {
  nRSLAY100::iPrimitiveSupervisor* scope = runner_->getMap().find(plan_.sourceKey);
  if (status.isFatal()) return 0;
  if (scope == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  std::vector<u8> request(kFetchBlock, 0);
  putWord(request, 0, kScopeWaitMs);
  putWord(request, kMaxSamplesAt, static_cast<u32>(plan_.scans));
  putWord(request, kBytesPerSampleAt, plan_.sampleBytes);
  putWord(request, kChannelModeAt, kBothChannels);
  putWord(request, kPositionModeAt, kFromTheEnd);
  nRSLAY100::tControlParameterBlock in(request);
  nRSLAY100::tControlParameterBlock out(std::size_t{kFetchReply});
  scope->control(kScopeFetch, &in, &out, status);
  if (status.isFatal() || wordAt(out, kCompleteAt) == 0) return 0;
  const u64 address = u64{wordAt(out, kAddressAt)} | u64{wordAt(out, kAddressAt + 4)} << 32;
  const u32 count = wordAt(out, kCountAt);
  if (address == 0 && count != 0) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  // The module mapped the record into this process; each scan holds a sample of each channel.
  const auto* bytes = reinterpret_cast<const u8*>(static_cast<std::uintptr_t>(address));
  const u32 width = plan_.samplesPerScan;
  std::vector<u32> samples(std::size_t{count} * width);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = widened(bytes + i * plan_.sampleBytes);
  if (!samples.empty()) sink(samples);
  return count;
}

// A sample narrower than a word, in the host's byte order or most significant byte first, as its value.
u32 tTaskRun::widened(const u8* sample) const {
  if (plan_.mostSignificantFirst) {
    u32 value = 0;
    for (u32 i = 0; i < plan_.sampleBytes; ++i) value = (value << 8) | sample[i];
    return value;
  }
  if (plan_.sampleBytes == sizeof(u16)) {
    u16 value = 0;
    std::memcpy(&value, sample, sizeof value);
    return value;
  }
  u8 value = 0;
  std::memcpy(&value, sample, sizeof value);
  return value;
}

nSTRMA100::tStreamBuffer* tTaskRun::streamBuffer() {
  auto* supervisor =
      nOBMOD100::cast<nSTRMA100::tInputBufferSupervisor>(runner_->getMap().find(plan_.sourceKey));
  return supervisor != nullptr ? supervisor->getStreamBuffer() : nullptr;
}

nSTRMA100::iInputStream* tTaskRun::inputStream(tStatus2& status) {
  auto* supervisor =
      nOBMOD100::cast<nSTRMA100::iInputStreamPrimitiveSupervisor>(runner_->getMap().find(plan_.sourceKey));
  return supervisor != nullptr ? supervisor->getInputStream(status) : nullptr;
}

u32 tTaskRun::read(std::span<u32> samples, u32 timeoutMs, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!runner_->isRunning()) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return 0;
  }
  u32 got = 0;
  if (plan_.source == tDataSource::mappedRing) {
    got = readRing(samples, timeoutMs, status);
  } else if (plan_.source == tDataSource::streamBuffer) {
    // The stream's producer finishes it, and a finished stream answers its outcome.
    nSTRMA100::tStreamBuffer* buffer = streamBuffer();
    if (buffer == nullptr) {
      status.raise(nERTRC100::kStatusMissingObject);
      return 0;
    }
    std::size_t wanted = samples.size();
    if (plan_.countedByHost) {
      wanted = std::size_t(
          std::min<u64>(wanted, plan_.scans * std::max<u32>(plan_.samplesPerScan, 1) - samplesRead_));
      if (wanted == 0) return 0;
    }
    if (plan_.sampleBytes < sizeof(u32)) {
      // The stream holds whole samples, as the transfers that fill it do.
      narrow_.resize(wanted * plan_.sampleBytes);
      got = buffer->read(narrow_.data(), u32(narrow_.size()), timeoutMs, status) / plan_.sampleBytes;
      for (u32 i = 0; i < got; ++i) samples[i] = widened(&narrow_[std::size_t{i} * plan_.sampleBytes]);
    } else {
      got =
          buffer->read(reinterpret_cast<u8*>(samples.data()), u32(wanted * sizeof(u32)), timeoutMs, status) /
          u32(sizeof(u32));
    }
  } else {
    // Immediate reads count scans and have no end of their own: the run ends when the scans asked
    // for are in, and a read beyond them is refused.
    const u32 width = std::max<u32>(plan_.samplesPerScan, 1);
    const u64 left = (plan_.scans * width - samplesRead_) / width;
    const u32 wanted = u32(std::min<u64>(samples.size() / width, left));
    const bool beyondCount = left == 0 && samples.size() >= width && !changesBeyondDriven_ &&
                             plan_.lineValues.size() > plan_.scans &&
                             plan_.source == tDataSource::drivenChanges;
    if (wanted == 0 && !beyondCount) return 0;
    nSTRMA100::iInputStream* stream = inputStream(status);
    if (stream == nullptr) {
      if (status.isNotFatal()) status.raise(nERTRC100::kStatusMissingObject);
      return 0;
    }
    if (beyondCount) {
      got = readBeyondCount(*stream, samples, timeoutMs, status) * width;
    } else if (plan_.source == tDataSource::drivenChanges) {
      if (samplesRead_ == 0) awaitServedInterrupt();
      // One change a sample, driven once the previous one was read.
      driveChangeLines(plan_.lineValues[samplesRead_ / width]);
      got = stream->read(1, timeoutMs, samples.data(), nullptr, nullptr, status) * width;
    } else if (plan_.source == tDataSource::measuredReadings) {
      nSim::tVirtualLabStation* station = bench_.labStation();
      if (station == nullptr) {
        status.raise(nERTRC100::kStatusMissingObject);
        return 0;
      }
      // A read that ran out of time leaves its reading with the multimeter for the next.
      const u64 scan = samplesRead_ / width;
      if (readingsSupplied_ <= scan) {
        station->multimeter().supply({plan_.readings[scan]});
        readingsSupplied_ = scan + 1;
      }
      got = stream->read(1, timeoutMs, samples.data(), nullptr, nullptr, status) * width;
    } else if (plan_.sampleBytes < sizeof(u32)) {
      narrow_.resize(std::size_t{wanted} * width * plan_.sampleBytes);
      got = stream->read(wanted, timeoutMs, narrow_.data(), nullptr, nullptr, status) * width;
      for (u32 i = 0; i < got; ++i) samples[i] = widened(&narrow_[std::size_t{i} * plan_.sampleBytes]);
    } else {
      got = stream->read(wanted, timeoutMs, samples.data(), nullptr, nullptr, status) * width;
    }
  }
  samplesRead_ += got;
  return got;
}

u32 tTaskRun::readBeyondCount(nSTRMA100::iInputStream& stream, std::span<u32> samples, u32 timeoutMs,
                              tStatus2& status) {
  changesBeyondDriven_ = true;
  for (u64 scan = plan_.scans; scan < plan_.lineValues.size(); ++scan)
    driveChangeLines(plan_.lineValues[scan]);
  // A task that ended at its count refuses the read; one that did not hands over a change beyond it.
  tStatus2 ended;
  const u32 got = stream.read(1, timeoutMs, samples.data(), nullptr, nullptr, ended);
  if (ended.getCode() != nERTRC100::kStatusAcquisitionFinished) status.merge(ended);
  // A board that counts the changes of a finite run itself stops reporting at the count.
  nSim::tVirtualUsbChangeDetection* usb = bench_.usbChangeDetection();
  if (usb != nullptr && usb->reported() > plan_.scans) raiseBeyondPlan(status);
  return got;
}

void tTaskRun::raiseBeyondPlan(tStatus2& status) const {
  nERTRC100::tStatusDescription description;
  description.addItem(kBeyondPlanItem,
                      "the board delivered more than the " + counted(plan_.scans, "scan") + " of the run");
  status.raise(nERTRC100::kStatusDeviceIoError, description);
}

void tTaskRun::nameStalledView(tStatus2& status) {
  const std::string view = bench_.stalledView();
  if (view.empty()) return;
  nERTRC100::tStatusDescription description =
      status.getDescription() != nullptr ? *status.getDescription() : nERTRC100::tStatusDescription();
  description.addItem(kStalledViewItem, view);
  tStatus2 named;
  named.raise(status.getCode(), description, status.getComponent(), status.getFile(), status.getLine());
  status = named;
}

u64 tTaskRun::runLines(const std::function<void(std::span<const u32> scans)>& sink,
                       const std::atomic<bool>& cancel, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!runner_->isRunning()) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return 0;
  }
  if (plan_.source == tDataSource::boardState) {
    if (plan_.boardState == nullptr) {
      status.raise(nERTRC100::kStatusMissingObject);
      return 0;
    }
    sink(stateNow(stateBefore_));
    return 1;
  }
  nRSLAY100::iPrimitiveSupervisor* lines = runner_->getMap().find(plan_.sourceKey);
  if (lines == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  u64 scan = 0;
  std::vector<u32> samples;
  for (; scan < plan_.scans && status.isNotFatal(); ++scan) {
    if (cancel) {
      status.raise(nERTRC100::kStatusRequestCancelled);
      break;
    }
    const u32 value = plan_.lineValues[scan];
    const u8 word[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    nRSLAY100::tControlParameterBlock in(word);
    lines->control(nDIGRN110::kControlWriteLines, &in, nullptr, status);
    nRSLAY100::tControlParameterBlock out(sizeof(u32));
    lines->control(nDIGRN110::kControlReadLines, nullptr, &out, status);
    if (status.isFatal()) break;
    const u8* read = out.getData();
    const u32 readBack = u32(read[0]) | u32(read[1]) << 8 | u32(read[2]) << 16 | u32(read[3]) << 24;
    const u32 levels = plan_.lineLevels != nullptr ? plan_.lineLevels(bench_) : readBack;
    samples.clear();
    // Bit 1 of a sample: the module's read of the line differs from the board's.
    for (const u32 line : plan_.lines)
      samples.push_back(((levels >> line) & 1) | ((((levels ^ readBack) >> line) & 1) << 1));
    sink(samples);
  }
  return scan;
}

void tTaskRun::driveChangeLines(u32 levels) {
  if (nSim::tVirtualUsbChangeDetection* usb = bench_.usbChangeDetection()) {
    usb->drive(levels);
  } else {
    bench_.digitalLines().drivePort0(levels);
  }
}

void tTaskRun::awaitServedInterrupt() {
  constexpr u32 kWaitMs = 1000;
  if (bench_.usbChangeDetection() != nullptr) return;
  for (u32 waited = 0; waited < kWaitMs && bench_.board().isInterruptRaised(); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void tTaskRun::holdScansForRing() {
  const u32 width = std::max<u32>(plan_.samplesPerScan, 1);
  const u64 ahead = ring_->isOpen() ? ring_->consumed() + ring_->capacity() : 0;
  bench_.analogInput().holdAt(ahead / width);
}

u32 tTaskRun::readRing(std::span<u32> samples, u32 timeoutMs, tStatus2& status) {
  if (ring_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  const u64 wanted = std::min<u64>(samples.size(), plan_.scans * plan_.samplesPerScan - samplesRead_);
  // With every scan in, the run is over once the transfer has reported its end.
  if (wanted == 0) {
    ring_->waitEnded(timeoutMs, status);
    return 0;
  }
  // A cancel ends the transfer early with a good status: once the ring says it ended, what it holds
  // is all there is.
  const bool over = cancelRequested_ && ring_->hasEnded();
  tStatus2 wait;
  const u32 got = ring_->read(samples.first(wanted), over ? 0 : timeoutMs, wait);
  holdScansForRing();
  if (!over || got != 0 || wait.getCode() != nERTRC100::kStatusTimeout) status.merge(wait);
  return got;
}

u64 tTaskRun::runOutput(const std::function<void(std::span<const u32> scans)>& sink,
                        const std::atomic<bool>& cancel, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!runner_->isRunning()) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return 0;
  }
  nRSLAY100::iPrimitiveSupervisor* source = runner_->getMap().find(plan_.sourceKey);
  const bool written =
      plan_.source == tDataSource::onDemandOutput || plan_.source == tDataSource::supplyLevels;
  if (!(written ? writeScans(source, cancel, status)
                : runHeldControls(source, cancel, status) && awaitGeneration(source, cancel, status)))
    return 0;
  return deliverOutputs(sink);
}

bool tTaskRun::writeScans(nRSLAY100::iPrimitiveSupervisor* source, const std::atomic<bool>& cancel,
                          tStatus2& status) {
  constexpr u32 kScansAtOnce = 256;
  constexpr u32 kWordTimeoutMs = 10000;
  auto* supervisor = nOBMOD100::cast<nSTRMA100::iOutputStreamPrimitiveSupervisor>(source);
  nSTRMA100::iOutputStream* stream = supervisor != nullptr ? supervisor->getOutputStream(status) : nullptr;
  if (stream == nullptr) {
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusMissingObject);
    return false;
  }
  const u32 width = plan_.samplesPerScan;
  for (u64 scan = 0; scan < plan_.scans && status.isNotFatal(); scan += kScansAtOnce) {
    if (cancel) {
      status.raise(nERTRC100::kStatusRequestCancelled);
      break;
    }
    const u32 scans = u32(std::min<u64>(kScansAtOnce, plan_.scans - scan));
    if (!plan_.words.empty()) {
      // Each word waits to leave the port's FIFO before the next goes in.
      stream->write(scans, kWordTimeoutMs, plan_.words.data() + scan, nullptr, status);
    } else if (plan_.source == tDataSource::supplyLevels) {
      // Each level waits for its supply to settle.
      stream->write(scans, kWordTimeoutMs, plan_.waveform.data() + scan * width, nullptr, status);
    } else {
      stream->write(scans, 0, plan_.waveform.data() + scan * width, nullptr, status);
    }
  }
  return true;
}

bool tTaskRun::awaitGeneration(nRSLAY100::iPrimitiveSupervisor* source, const std::atomic<bool>& cancel,
                               tStatus2& status) {
  constexpr u32 kWaitMs = 100;
  constexpr u32 kStallMs = 10000;
  auto* buffer = nOBMOD100::cast<nSTRMA100::tOutputBufferSupervisor>(source);
  if (buffer == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return false;
  }
  tStatus2 outcome;
  for (u32 waited = 0; !buffer->waitFinished(kWaitMs, outcome); waited += kWaitMs) {
    if (cancel) {
      status.raise(nERTRC100::kStatusRequestCancelled);
      return false;
    }
    // A generation that never ends gives up, rather than hang its host.
    if (waited >= kStallMs) {
      status.raise(nERTRC100::kStatusTimeout);
      return false;
    }
  }
  status.merge(outcome);
  return true;
}

u64 tTaskRun::deliverOutputs(const std::function<void(std::span<const u32> scans)>& sink) {
  if (!plan_.words.empty()) {
    std::vector<u32> driven = bench_.correlatedWords();
    driven.erase(driven.begin(), driven.begin() + std::ptrdiff_t(std::min(wordsBefore_, driven.size())));
    if (driven.size() > plan_.scans) driven.resize(plan_.scans);
    if (!driven.empty()) sink(driven);
    return driven.size();
  }
  // The outputs, a scan after the other, as far as every one of them went.
  std::vector<std::vector<i32>> seen;
  std::size_t scans = plan_.scans;
  for (std::size_t i = 0; i < plan_.outputs.size(); ++i) {
    std::vector<i32> values = seenBy(plan_.outputs[i]);
    values.erase(values.begin(), values.begin() + std::ptrdiff_t(std::min(outputsBefore_[i], values.size())));
    scans = std::min(scans, values.size());
    seen.push_back(std::move(values));
  }
  std::vector<u32> samples;
  for (std::size_t scan = 0; scan < scans; ++scan) {
    for (const std::vector<i32>& values : seen) samples.push_back(u32(values[scan]));
  }
  if (!samples.empty()) sink(samples);
  return scans;
}

std::string tTaskRun::shortOutputs() {
  std::string text;
  const auto note = [&](std::size_t column, std::size_t seen, std::size_t before) {
    const u64 count = seen - std::min(before, seen);
    if (count >= plan_.scans || column >= plan_.columns.size()) return;
    text += (text.empty() ? "" : ", ") + plan_.columns[column] + " saw " + counted(count, "scan");
  };
  if (!plan_.words.empty()) {
    note(0, bench_.correlatedWords().size(), wordsBefore_);
    return text;
  }
  for (std::size_t i = 0; i < plan_.outputs.size() && i < outputsBefore_.size(); ++i)
    note(i, seenBy(plan_.outputs[i]).size(), outputsBefore_[i]);
  return text;
}

std::vector<u32> tTaskRun::stateNow(std::span<const u32> atStart) {
  if (plan_.source != tDataSource::boardState || plan_.boardState == nullptr) return {};
  return plan_.boardState(bench_, atStart);
}

std::vector<i32> tTaskRun::seenBy(u32 output) {
  if (plan_.source != tDataSource::supplyLevels) return bench_.outputValues(output);
  std::vector<i32> levels;
  if (nSim::tVirtualLabStation* station = bench_.labStation()) {
    for (const u16 level : station->powerSupply().channel(u16(output)).levels) levels.push_back(level);
  }
  return levels;
}

u64 tTaskRun::readAll(const std::function<void(std::span<const u32> scans)>& sink,
                      const std::atomic<bool>& cancel, tStatus2& status) {
  runControls(false, status);
  const u64 scans = status.isNotFatal() ? transferAll(sink, cancel, status) : 0;
  if (status.getCode() == nERTRC100::kStatusTimeout) nameStalledView(status);
  if (scans == plan_.scans) runControls(true, status);
  // A cancelled immediate read or write gives back what it moved, without an error of its own.
  if (status.isNotFatal() && cancelRequested_ && scans < plan_.scans)
    status.raise(nERTRC100::kStatusRequestCancelled);
  return scans;
}

u64 tTaskRun::transferAll(const std::function<void(std::span<const u32> scans)>& sink,
                          const std::atomic<bool>& cancel, tStatus2& status) {
  if (plan_.source == tDataSource::onDemandOutput || plan_.source == tDataSource::bufferedOutput ||
      plan_.source == tDataSource::supplyLevels)
    return runOutput(sink, cancel, status);
  if (plan_.source == tDataSource::staticLines || plan_.source == tDataSource::boardState)
    return runLines(sink, cancel, status);
  if (plan_.source == tDataSource::fetchedRecord) return fetchRecord(sink, status);
  constexpr u32 kChunk = 4096;
  constexpr u32 kWaitMs = 100;
  constexpr u32 kStallMs = 10000;
  // An immediate read that runs out of time leaves its scan begun, and a driven change may come late on
  // a loaded machine: both wait as long as a stall.
  const bool programmed = plan_.source == tDataSource::inputStream ||
                          plan_.source == tDataSource::drivenChanges ||
                          plan_.source == tDataSource::measuredReadings;
  const u32 waitMs = programmed ? kStallMs : kWaitMs;
  u32 waited = 0;
  const u32 width = std::max<u32>(plan_.samplesPerScan, 1);
  std::vector<u32> samples(kChunk - kChunk % width + width);
  std::size_t held = 0;  // samples of an incomplete scan at the front of `samples`
  u64 scans = 0;
  while (status.isNotFatal()) {
    if (cancel) {
      status.raise(nERTRC100::kStatusRequestCancelled);
      break;
    }
    // The read that follows a cancel request takes what the transfer still hands over and is the last:
    // a board that fills its FIFO faster than a slow reader empties it would otherwise keep it reading.
    const bool last = cancelRequested_;
    tStatus2 wait;
    // A finite run's reading stops one scan beyond its plan: a board that delivers it never ended the
    // acquisition it was counted for, and would otherwise keep its reader forever.
    const u64 room = (plan_.scans - scans) * width - held + width;
    const u32 got =
        read(std::span(samples).subspan(held, std::min<u64>(samples.size() - held, room)), waitMs, wait);
    // A programmed read times out as its primitive does, and keeps what it read before.
    const bool timedOut = wait.getCode() == nERTRC100::kStatusTimeout ||
                          (programmed && wait.getCode() == nERTRC100::kStatusNoSampleClock);
    if (timedOut && got == 0) {
      // A run that neither moves nor ends gives up, rather than hang its reader.
      if ((waited += waitMs) >= kStallMs) status.raise(nERTRC100::kStatusTimeout);
      continue;
    }
    waited = 0;
    if (!timedOut) status.merge(wait);
    held += got;
    const bool beyond = scans * width + held > plan_.scans * width;
    const std::size_t whole = beyond ? std::size_t((plan_.scans - scans) * width) : held - held % width;
    if (whole != 0) sink(std::span<const u32>(samples.data(), whole));
    scans += whole / width;
    std::copy(samples.begin() + std::ptrdiff_t(whole), samples.begin() + std::ptrdiff_t(held),
              samples.begin());
    held -= whole;
    if (beyond) raiseBeyondPlan(status);
    if (got == 0 || last) break;
  }
  // An immediate run has ended when the board's end of acquisition was reported, which may come
  // after its last scan was read; a cancelled one ends without it.
  for (waited = 0; plan_.source == tDataSource::inputStream && !plan_.endReportedAtStop &&
                   status.isNotFatal() && !cancelRequested_ && endReports() == 0;
       ++waited) {
    if (cancel) status.raise(nERTRC100::kStatusRequestCancelled);
    if (waited >= kStallMs) status.raise(nERTRC100::kStatusTimeout);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // An end the event stream could not keep still ended the run, but the task's report of it is lost.
  if (runner_->getEvents().lostCount() != lostBefore_) status.raise(nERTRC100::kStatusAllocationFailed);
  return scans;
}

void tTaskRun::requestCancel() {
  cancelRequested_ = true;
  runner_->requestCancel();
}

void tTaskRun::stop(tStatus2& status) {
  // The transfer takes the client's mapping back only while it is committed.
  if (ring_ != nullptr) {
    ring_->close(status);
    ring_.reset();
    bench_.analogInput().holdAt(nACQSIM::tVirtualAnalogInput::kNoHold);
  }
  const bool ran = runner_->isRunning();
  bench_.holdOutputAt(tVirtualBench::kNoHold);
  runner_->stop(status);
  if (std::exchange(startTriggerRouted_, false)) {
    tStatus2 unrouted;
    nRTGRF210::tPoolOfRoutingPools* routing = nRTGRF210::tPoolOfRoutingPools::instance(unrouted);
    if (routing != nullptr) routing->disconnect(bench_.deviceGUID(), "ai/StartTrigger", unrouted);
    status.merge(unrouted);
    bench_.digitalLines().drivePFI(bench_.kind().drivenInputs);
  }
  // An access or a request the board refused comes first: it is why a function may have been left.
  bench_.checkStrayAccesses(status);
  bench_.checkRefusedRequests(status);
  if (const std::string left = ran && plan_.leftOnBoard != nullptr ? plan_.leftOnBoard(bench_) : "";
      !left.empty()) {
    nERTRC100::tStatusDescription description;
    description.addItem(kLeftOnBoardItem, left + " after its task ended");
    status.raise(nERTRC100::kStatusDeviceIoError, description);
  }
}

}  // namespace nACQHOST
