/*
 * Runs a FIFO primitive from reservation to release and connects it to the source of its samples.
 * settings_ holds what was asked for, and configure copies it into the primitive, both on
 * reservation and on a deploy while the FIFO is held. For a DMA or stream source an adaptor in
 * dataSource_ stands between source and FIFO; the FIFO holds only a plain pointer to it, which has
 * to be cleared before the grant goes back. Two states run side by side: state_ for the framework,
 * and the primitive's own, which control and cancelCommitted consult.
 */
#include "source/acqrn/ao/tBaseAO_FIFOSupervisor.h"

#include "platform/ertrc/newObject.h"

namespace nACQRT100 {

using namespace nERTRC100;
using nACQPM::tBaseAO_FIFOPrimitive;

namespace {
// Values of the primitive's getState, not of state_, which takes the kAO constants.
constexpr u32 kCommitted = 2, kArmed = 3, kRunning = 4;
// The highest channel number accepted: 15 passes and 16 is refused.
constexpr u32 kMaxChannel = 15;
}  // namespace

tBaseAO_FIFOSupervisor::~tBaseAO_FIFOSupervisor() {
  // The FIFO outlives the supervisor; it must not keep the adaptor that goes with it.
  if (reservation_.get() != nullptr && reservation_.get()->sampleSource == dataSource_.get())
    reservation_.get()->sampleSource = nullptr;
  reservation_.giveBack();
}

void tBaseAO_FIFOSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                        nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  runtimeFacade_ = runtimeFacade;
  if (nAOSupervisor::copySettings(settings, settings_, status) == nullptr) return;
  // Taken from the settings here and not in deploy, so a later deploy does not change which FIFO
  // is reserved.
  identifier_ = settings_.identifier;
  state_.store(kAOInitialized);
}

void tBaseAO_FIFOSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (nAOSupervisor::copySettings(settings, settings_, status) == nullptr) return;
  configure(status);
}

void tBaseAO_FIFOSupervisor::configure(tStatus2& status) {
  tBaseAO_FIFOPrimitive* fifo = reservation_.get();
  if (fifo == nullptr || status.isFatal()) return;
  const nKOSVA::tVector<u32>& channels = settings_.channels;
  // Length and numbers are both checked before anything is written, because getChannelOrder has
  // room for getChannelCapacity entries only and a refused list must leave the old one in force.
  if (channels.size() > fifo->getChannelCapacity()) return status.raise(kStatusValueOutOfRange);
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (channels[i] > kMaxChannel) return status.raise(kStatusValueOutOfRange);
  }
  const bool hasFIFO = fifo->getFIFODepth() != 0;
  fifo->dataSourceKind = static_cast<u32>(settings_.dataSourceKind);
  // Mode 1 needs a FIFO with some depth.
  if (settings_.fifoMode == 1 && !hasFIFO) return status.raise(kStatusMissingReference);
  fifo->fifoMode = settings_.fifoMode;
  fifo->fifoOption = settings_.fifoOption;
  // With a depth of 0 the two conditions from the settings are ignored, and the fixed values 2 and
  // 1 are used instead.
  fifo->transferCondition = hasFIFO ? static_cast<u32>(settings_.transferCondition) : 2;
  fifo->secondaryCondition = hasFIFO ? settings_.secondaryCondition : 1;
  fifo->sampleCount = settings_.sampleCount;
  fifo->channelCount = static_cast<u32>(channels.size());
  // Channels {3, 0} give a channelCount of 2 and the order 3, 0. Entries past the count keep their
  // old values.
  for (std::size_t i = 0; i < channels.size(); ++i) fifo->getChannelOrder()[i] = channels[i];
  // Without an adaptor none is left behind from an earlier supervisor.
  fifo->sampleSource = dataSource_.get();
}

void tBaseAO_FIFOSupervisor::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  // With no source both lookups are skipped. A stream needs the source supervisor alone, DMA the
  // channel supervisor as well.
  if (settings_.dataSourceKind != static_cast<i32>(tBaseAO_FIFOPrimitive::kSourceNone))
    sourceSupervisor_ = map.find(settings_.sourceKey);
  if (settings_.dataSourceKind == static_cast<i32>(tBaseAO_FIFOPrimitive::kSourceDMA))
    dmaChannelSupervisor_ = map.find(settings_.dmaChannelKey);
  state_.store(kAOLinked);
}

void tBaseAO_FIFOSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  reservation_.reserve(&identifier_, runtimeFacade_, status);
  if (!reservation_.isGranted()) return;
  // The adaptor is made once and kept through later releases. It has to exist before configure,
  // which installs it in the FIFO.
  if (dataSource_ == nullptr &&
      settings_.dataSourceKind != static_cast<i32>(tBaseAO_FIFOPrimitive::kSourceNone))
    dataSource_ = makeOwned<tAO_FIFOSampleAdaptor>(status, identifier_);
  configure(status);
  if (status.isNotFatal()) {
    state_.store(kAOReserved);
    return;
  }
  // configure installs the adaptor as its last step, after its checks, so one that failed has not
  // handed it to the FIFO in this call.
  reservation_.giveBack();
}

void tBaseAO_FIFOSupervisor::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  const auto kind = static_cast<u32>(settings_.dataSourceKind);
  tBaseAO_FIFOPrimitive* fifo = reservation_.get();
  // A DMA source needs two supervisors: the coordinator supplies the completion sink for the
  // adaptor, and the channel supervisor supplies the number and the object for the FIFO.
  if (kind == tBaseAO_FIFOPrimitive::kSourceDMA) {
    if (fifo == nullptr || dataSource_ == nullptr) return status.raise(kStatusMissingObject);
    auto* coordinator = nOBMOD100::cast<nDMACO100::iDMATransferCoordinatorSupervisor>(sourceSupervisor_);
    if (coordinator == nullptr) return status.raise(kStatusWrongClass);
    dataSource_->linkDMA(coordinator->getCompletionSink(status));
    auto* channel = nOBMOD100::cast<nDMACO100::iDMAChannelSupervisor>(dmaChannelSupervisor_);
    if (channel == nullptr) return status.raise(kStatusWrongClass);
    dmaChannelNumber_ = channel->getChannelNumber(status);
    // The FIFO takes the number, and below it the channel object, only if fetching it succeeded;
    // otherwise it keeps what it had.
    if (status.isNotFatal()) fifo->dmaChannelNumber = dmaChannelNumber_;
    nDMACO100::tDMAChannel* object = channel->getChannel(status);
    if (status.isNotFatal()) fifo->dmaChannel = object;
  } else if (kind == tBaseAO_FIFOPrimitive::kSourceStream) {
    if (fifo == nullptr || dataSource_ == nullptr) return status.raise(kStatusMissingObject);
    // The same source supervisor must offer both the plain and the buffer interface, since the
    // adaptor is linked to the two together.
    auto* readable = nOBMOD100::cast<nSTRMA100::iReadablePrimitiveSupervisor<u8>>(sourceSupervisor_);
    auto* bufferReadable =
        nOBMOD100::cast<nSTRMA100::iBufferReadablePrimitiveSupervisor<u8>>(sourceSupervisor_);
    if (readable == nullptr || bufferReadable == nullptr) return status.raise(kStatusWrongClass);
    nSTRMA100::iReadable<u8>* stream = readable->getReadable(status);
    nSTRMA100::iBufferReadable<u8>* buffer = bufferReadable->getBufferReadable(status);
    if (status.isNotFatal()) dataSource_->linkStream(stream, buffer, fifo);
  }
  // Reached directly when there is no source, as nothing needs connecting then.
  if (status.isNotFatal()) state_.store(kAOResourcesLinked);
}

void tBaseAO_FIFOSupervisor::unlinkResource(tStatus2& status) {
  if (status.isNotFatal() && reservation_.get() != nullptr) reservation_.get()->dmaChannel = nullptr;
  state_.store(kAOReserved);
}

void tBaseAO_FIFOSupervisor::releaseResource(tStatus2& status) {
  if (status.isNotFatal()) {
    // Done while the grant still gives access to the FIFO. The comparison leaves alone an adaptor
    // that is not this supervisor's.
    if (reservation_.get() != nullptr && reservation_.get()->sampleSource == dataSource_.get())
      reservation_.get()->sampleSource = nullptr;
    reservation_.release(status);
  }
  state_.store(kAOLinked);
}

void tBaseAO_FIFOSupervisor::query(u32 value, nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  nAOSupervisor::writeU32(outBlock, value, status);
}

void tBaseAO_FIFOSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                     nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  if (status.isFatal()) return;
  tBaseAO_FIFOPrimitive* fifo = reservation_.get();
  if (fifo == nullptr) return status.raise(kStatusMissingObject);
  switch (code) {
    case nRSLAY100::kCommit:
      fifo->commit(status);
      // Going up, through commit, arm and start, the state follows only on success. Going down,
      // through stop, disarm and uncommit, it moves whatever the FIFO reports.
      if (status.isNotFatal()) state_.store(kAOCommitted);
      return;
    case nRSLAY100::kArm:
      fifo->arm(status);
      if (status.isNotFatal()) state_.store(kAOArmed);
      return;
    case nRSLAY100::kStart:
      fifo->start(status);
      if (status.isNotFatal()) state_.store(kAORunning);
      return;
    case nRSLAY100::kStop:
      // A FIFO that is no longer running is not stopped again, yet the request still brings the
      // state to armed.
      if (fifo->getState() == kRunning) fifo->stop(status);
      state_.store(kAOArmed);
      return;
    case nRSLAY100::kDisarm:
      if (fifo->getState() == kArmed) fifo->disarm(status);
      state_.store(kAOCommitted);
      return;
    case nRSLAY100::kUncommit:
      fifo->uncommit(status);
      state_.store(kAOResourcesLinked);
      return;
    default:
      break;
  }
  // Only the queries need an out block: an unknown code is refused whatever the caller passes.
  if (code < kIsCommitted || code > kIsHalfFull) return status.raise(kStatusUnsupported);
  tParameterBlockValidateHelper::validate(outBlock, status);
  if (status.isFatal()) return;
  switch (code) {
    case kIsCommitted:
      // The match is exact: an armed FIFO is in state 3, not 2, and so answers 0 here.
      return query(fifo->getState() == kCommitted ? 1 : 0, outBlock, status);
    case kIsArmed:
      return query(fifo->getState() == kArmed ? 1 : 0, outBlock, status);
    case kIsFull:
      return query(fifo->fifoStatusFlagA(status), outBlock, status);
    case kIsEmpty:
      return query(fifo->fifoStatusFlagB(status), outBlock, status);
    case kIsHalfFull:
      return query(fifo->fifoStatusFlagC(status), outBlock, status);
    default:
      status.raise(kStatusUnsupported);
  }
}

void tBaseAO_FIFOSupervisor::cancelCommitted(tStatus2& status) {
  tBaseAO_FIFOPrimitive* fifo = reservation_.get();
  if (fifo == nullptr) return;
  // The state is read again before each step, so a running FIFO can fall through all three: 4 to
  // 3, 3 to 2, then uncommit. If a step leaves the state unchanged, the later ones do not match
  // and are skipped.
  if (fifo->getState() == kRunning) fifo->stop(status);
  if (fifo->getState() == kArmed) fifo->disarm(status);
  if (fifo->getState() == kCommitted) fifo->uncommit(status);
}

nSTRMA100::iOutputStream* tBaseAO_FIFOSupervisor::getOutputStream(tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

u32 tBaseAO_FIFOSupervisor::write(u32 count, u32, const void* data, const u16*, tStatus2& status) {
  // An empty write returns 0 without an error even when no FIFO is held.
  if (status.isFatal() || count == 0) return 0;
  tBaseAO_FIFOPrimitive* fifo = reservation_.get();
  if (fifo == nullptr) {
    status.raise(kStatusMissingObject);
    return 0;
  }
  const auto* samples = static_cast<const i16*>(data);
  // Read from the FIFO and not from settings_, which may already hold a channel list that
  // configure refused.
  const u32 channels = fifo->channelCount;
  // Formed in 64 bits so that the limit below sees the true size: 0x40000000 scans of 4 channels
  // are 0x100000000 samples, one more than a u32 can hold, and are refused.
  const u64 n = u64(count) * channels;
  if (n == 1) return fifo->writeSample(samples, status);
  if (n > 0xFFFFFFFFULL) {
    status.raise(kStatusCountTooLarge);
    return 0;
  }
  const u32 written = fifo->writeSamples(samples, static_cast<u32>(n), status);
  // Turns samples back into whole scans: 100 scans of 4 channels ask for 400 samples, and 390
  // written answer 97. With no channels configured the answer is 0, which also avoids a division
  // by zero.
  return channels == 0 ? 0 : written / channels;
}

u32 tBaseAO_FIFOSupervisor::rejectUnsupported(tStatus2&) { return 0; }

}  // namespace nACQRT100
