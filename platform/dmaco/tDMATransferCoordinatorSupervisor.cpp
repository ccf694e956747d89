#include "platform/dmaco/tDMATransferCoordinatorSupervisor.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/kosva/tClock.h"
#include "platform/kosva/tThreadControllerFactory.h"
#include "platform/rslay/supervisorCodes.h"

namespace nDMACO100 {

namespace {

// A channel key left at this value: the data move over the pipe alone.
constexpr u32 kNoKey = 0xFFFFFFFF;
// A device whose data have ended answers every count at once; a transfer that has not come this long
// after the last one is one it will never send.
constexpr u64 kDrainQuietMs = 2000;
// The head that leads a ring toward the board whose channel has a first-transfer target: one element,
// whose block-done is the first data moving, however much of block 0 the board can take.
constexpr u32 kHeadBytes = 4;
// A ring's descriptors, with room for the head and the tail that stand for block 0 in the first pass.
constexpr u32 kHeadDescriptors = 2;

// Where an output buffer delivers a block: the block's bytes in the ring, from its start.
class tBlockSink final : public nSTRMA100::iByteSink {
 public:
  tBlockSink(u8* block, u32 size) : block_(block), size_(size) {}
  u32 write(const u8* data, u32 count, tStatus2&) override {
    const u32 n = std::min(count, size_ - used_);
    std::memcpy(block_ + used_, data, n);
    used_ += n;
    return n;
  }
  u32 writeOne(const u8* data, tStatus2& status) override { return write(data, 1, status); }
  u32 used() const { return used_; }

 private:
  u8* block_;
  u32 size_;
  u32 used_ = 0;
};

}  // namespace

tDMATransferCoordinatorSupervisor::~tDMATransferCoordinatorSupervisor() {
  tStatus2 scratch;
  disarm(scratch);
  uncommit(scratch);
}

void tDMATransferCoordinatorSupervisor::checkSettings(const tDMATransferCoordinatorSettings& settings,
                                                      tStatus2& status) {
  if (settings.blockBytes == 0 || settings.blockBytes % 4 != 0 || settings.blockCount == 0)
    status.raise(nERTRC100::kStatusValueOutOfRange);
}

void tDMATransferCoordinatorSupervisor::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  if (status.isFatal()) return;
  const bool pipe = settings_.channelSupervisorKey == kNoKey;
  channelSupervisor_ =
      pipe ? nullptr : nOBMOD100::cast<iDMAChannelSupervisor>(map.find(settings_.channelSupervisorKey));
  nRSLAY100::iPrimitiveSupervisor* buffer = map.find(settings_.bufferSupervisorKey);
  bufferSupervisor_ = nOBMOD100::cast<nSTRMA100::iBufferWriteablePrimitiveSupervisor<u8>>(buffer);
  readableSupervisor_ = nOBMOD100::cast<nSTRMA100::iReadablePrimitiveSupervisor<u8>>(buffer);
  bufferReadableSupervisor_ = nOBMOD100::cast<nSTRMA100::iBufferReadablePrimitiveSupervisor<u8>>(buffer);
  const bool output =
      bufferSupervisor_ == nullptr && readableSupervisor_ != nullptr && bufferReadableSupervisor_ != nullptr;
  direction_ = output ? tDMADirection::toBoard : tDMADirection::toHost;
  if ((!pipe && channelSupervisor_ == nullptr) || (bufferSupervisor_ == nullptr && !output)) {
    status.raise(nERTRC100::kStatusWrongClass);
    unlink(status);
  }
}

void tDMATransferCoordinatorSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  const u64 bytes = u64(settings_.blockBytes) * settings_.blockCount;
  if (bytes > 0xFFFFFFFFULL) {
    status.raise(nERTRC100::kStatusCountTooLarge);
    return;
  }
  i32 word = 0;
  ring_.allocate(u32(bytes), nKOSVA::kMemBlockForDMA, 8, &word);
  descriptors_.allocate((settings_.blockCount + kHeadDescriptors) * kDescriptorBytes, nKOSVA::kMemBlockForDMA,
                        8, &word);
  if (word < 0) {
    status.raise(word);
    releaseResource(status);
  }
}

void tDMATransferCoordinatorSupervisor::linkResource(tStatus2& status) {
  if (status.isFatal()) return;
  channel_ = channelSupervisor_ == nullptr ? nullptr : channelSupervisor_->getChannel(status);
  bool linked = channel_ != nullptr || usesPipe();
  if (direction_ == tDMADirection::toHost) {
    buffer_ = bufferSupervisor_ == nullptr ? nullptr : bufferSupervisor_->getBuffer(status);
    linked = linked && buffer_ != nullptr;
  } else {
    readable_ = readableSupervisor_ == nullptr ? nullptr : readableSupervisor_->getReadable(status);
    bufferReadable_ =
        bufferReadableSupervisor_ == nullptr ? nullptr : bufferReadableSupervisor_->getBufferReadable(status);
    linked = linked && readable_ != nullptr && bufferReadable_ != nullptr;
    // A refill must not land in the block the channel has already taken up.
    if (!usesPipe() && settings_.blockCount < 2 && status.isNotFatal())
      status.raise(nERTRC100::kStatusValueOutOfRange);
  }
  if (status.isNotFatal() && !linked) status.raise(nERTRC100::kStatusMissingObject);
  tDMAChannel::buildRing(descriptors_, ring_, settings_.blockBytes, settings_.blockCount, status);
  if (status.isFatal()) {
    tStatus2 scratch;
    unlinkResource(scratch);
  }
}

void tDMATransferCoordinatorSupervisor::unlinkResource(tStatus2& status) {
  disarm(status);
  uncommit(status);
  channel_ = nullptr;
  buffer_ = nullptr;
  readable_ = nullptr;
  bufferReadable_ = nullptr;
}

void tDMATransferCoordinatorSupervisor::releaseResource(tStatus2&) {
  ring_.free();
  descriptors_.free();
}

void tDMATransferCoordinatorSupervisor::unlink(tStatus2&) {
  channelSupervisor_ = nullptr;
  bufferSupervisor_ = nullptr;
  readableSupervisor_ = nullptr;
  bufferReadableSupervisor_ = nullptr;
}

void tDMATransferCoordinatorSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock*,
                                                nRSLAY100::iControlParameterBlock*, tStatus2& status) {
  if (status.isFatal()) return;
  switch (code) {
    case nRSLAY100::kCommit:
      commit(status);
      break;
    case nRSLAY100::kArm:
      arm(status);
      break;
    case nRSLAY100::kDisarm:
      disarm(status);
      break;
    case nRSLAY100::kUncommit:
      uncommit(status);
      break;
    default:
      status.raise(nERTRC100::kStatusUnsupported);
      break;
  }
}

void tDMATransferCoordinatorSupervisor::commit(tStatus2& status) {
  const bool mover = usesPipe() ? pipe_ != nullptr : channel_ != nullptr;
  if (!mover || (buffer_ == nullptr && bufferReadable_ == nullptr)) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  if (usesPipe()) return;
  channel_->configureRing(direction_, status);
  if (connection_ == 0) {
    connection_ = channel_->getProvider().connectHandler(*channel_, *this, status);
  }
}

void tDMATransferCoordinatorSupervisor::arm(tStatus2& status) {
  if (usesPipe()) {
    armPipe(status);
    return;
  }
  if (channel_ == nullptr || connection_ == 0) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  std::lock_guard guard(lock_);
  channel_->configureRing(direction_, status);
  copied_ = 0;
  moved_ = 0;
  lost_ = false;
  reported_ = false;
  bool data = true;
  u64 first = descriptors_.getPhysicalAddress();
  if (direction_ == tDMADirection::toBoard) {
    // A ring whose chain an earlier arm ended is whole again before it is filled.
    tDMAChannel::buildRing(descriptors_, ring_, settings_.blockBytes, settings_.blockCount, status);
    // A target waits for the first data to move, which a held FIFO smaller than a block would never
    // let the first block's end tell: the first pass then starts with a head of its own.
    headed_ = channel_->hasFirstTransferTarget() && settings_.blockBytes > kHeadBytes;
    if (headed_) {
      tDMAChannel::buildHead(descriptors_, settings_.blockCount, kHeadBytes, status);
      first += u64(settings_.blockCount) * kDescriptorBytes;
    }
    headPending_ = headed_;
    endsAtHead_ = false;
    sent_ = 0;
    filled_ = 0;
    ended_ = false;
    handedOver_ = false;
    for (u32 block = 0; block < settings_.blockCount && !ended_ && status.isNotFatal(); ++block)
      fillLocked(block, status);
    // An empty buffer leaves nothing to send; the end comes from the primitive as ever.
    data = filled_ != 0;
  }
  if (data) channel_->start(first, true, status);
  armed_ = status.isNotFatal();
  if (!armed_) reported_ = true;
}

void tDMATransferCoordinatorSupervisor::fillLocked(u32 index, tStatus2& status) {
  if (ended_ || status.isFatal()) return;
  const u32 size = settings_.blockBytes;
  u8* block = ring_.getPointer() + std::size_t(index) * size;
  tBlockSink sink(block, size);
  bufferReadable_->deliver(sink, size, status);
  const u32 bytes = sink.used();
  moved_ += bytes;
  if (bytes == size) {
    ++filled_;
    return;
  }
  ended_ = true;
  if (bytes != 0) {
    const u32 padded = (bytes + 3) & ~3u;
    std::memset(block + bytes, 0, padded - bytes);
    ++filled_;
    endChainLocked(index, padded, status);
  } else if (filled_ != 0) {
    // The data ended with the block before: its chain ends there.
    endChainLocked((index + settings_.blockCount - 1) % settings_.blockCount, size, status);
  }
}

void tDMATransferCoordinatorSupervisor::endChainLocked(u32 index, u32 bytes, tStatus2& status) {
  // Until the channel has sent block 0 once, the head and the tail stand for it.
  if (!headed_ || sent_ != 0 || index != 0) {
    tDMAChannel::endChain(descriptors_, index, bytes, status);
    return;
  }
  const u32 head = settings_.blockCount;
  endsAtHead_ = bytes <= kHeadBytes;
  if (endsAtHead_) {
    tDMAChannel::endChain(descriptors_, head, bytes, status);
  } else {
    tDMAChannel::endChain(descriptors_, head + 1, bytes - kHeadBytes, status);
  }
}

void tDMATransferCoordinatorSupervisor::disarm(tStatus2& status) {
  stopPipe(false);
  std::lock_guard guard(lock_);
  if (!armed_) return;
  // A transfer that was not reported ends as a stopped one: with what arrived and no error.
  finishLocked(tStatus2(), status);
  armed_ = false;
}

void tDMATransferCoordinatorSupervisor::uncommit(tStatus2& status) {
  if (connection_ != 0 && channel_ != nullptr) channel_->getProvider().disconnectHandler(connection_, status);
}

iCompletionSink* tDMATransferCoordinatorSupervisor::getCompletionSink(tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

u64 tDMATransferCoordinatorSupervisor::getMovedBytes() {
  std::lock_guard guard(lock_);
  return moved_;
}

void tDMATransferCoordinatorSupervisor::complete(const tStatus2& outcome, tStatus2& status) {
  end(outcome, false, status);
}

void tDMATransferCoordinatorSupervisor::completeAtDataEnd(const tStatus2& outcome, tStatus2& status) {
  end(outcome, true, status);
}

void tDMATransferCoordinatorSupervisor::end(const tStatus2& outcome, bool readOn, tStatus2& status) {
  // What the device sent before a good end is still to come in; after an error nothing is waited for.
  // A good end after a refused count ends the stream with the refusal, and one whose transfers
  // stopped coming before the data ended with a time-out.
  tStatus2 failed;
  stopPipe(outcome.isNotFatal(), &failed, readOn);
  // A reporter often hands its own failure in `status` too: the stream ends all the same.
  tStatus2 local;
  {
    std::lock_guard guard(lock_);
    finishLocked(failed.isFatal() ? failed : outcome, local);
  }
  status.merge(local);
}

void tDMATransferCoordinatorSupervisor::finishLocked(const tStatus2& outcome, tStatus2& status) {
  if (reported_ || (channel_ == nullptr && !usesPipe())) return;
  if (direction_ == tDMADirection::toBoard) {
    if (readable_ == nullptr) return;
    reported_ = true;
    tStatus2 local;
    if (channel_ != nullptr) channel_->stop(local);
    readable_->finish(outcome, status);
    if (observer_ != nullptr && !handedOver_) observer_->notifyDataMovementComplete(outcome, status);
    handedOver_ = true;
    return;
  }
  if (buffer_ == nullptr) return;
  reported_ = true;
  tStatus2 local;
  if (channel_ != nullptr) {
    channel_->stop(local);
    moveLocked();
  }
  while (source_ != nullptr && local.isNotFatal()) {
    const u32 granule = source_->availableGranule(local);
    if (granule == 0) break;
    const u32 taken = buffer_->writeFromSource(source_, granule, local);
    moved_ += taken;
    if (taken < granule) {
      lost_ = true;
      break;
    }
  }
  tStatus2 final = outcome;
  if (lost_ && final.isNotFatal()) final.raise(nERTRC100::kStatusStreamBufferFull);
  buffer_->finish(final, status);
  if (observer_ != nullptr) observer_->notifyDataMovementComplete(final, status);
}

void tDMATransferCoordinatorSupervisor::armPipe(tStatus2& status) {
  if (pipe_ == nullptr || (buffer_ == nullptr && bufferReadable_ == nullptr)) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  stopPipe(false);
  std::lock_guard pipeGuard(pipeLock_);
  {
    std::lock_guard guard(lock_);
    moved_ = 0;
    lost_ = false;
    handedOver_ = false;
    reported_ = false;
    armed_ = true;
    granted_ = 0;
    received_ = 0;
    dataEnded_ = false;
    readOn_ = false;
    stopping_ = false;
    draining_ = false;
    workerLeft_ = false;
  }
  pipe_->resume();
  try {
    worker_ = std::thread([this] {
      if (direction_ == tDMADirection::toHost) {
        readPipe();
      } else {
        writePipe();
      }
      std::lock_guard guard(lock_);
      workerLeft_ = true;
      arrived_.notify_all();
    });
  } catch (const std::system_error&) {
    std::lock_guard guard(lock_);
    workerLeft_ = true;
    armed_ = false;
    reported_ = true;
    status.raise(nERTRC100::kStatusAllocationFailed);
  }
}

bool tDMATransferCoordinatorSupervisor::grant(iAdditiveTransferCountStrategy& counts) {
  for (;;) {
    {
      // The count goes out under the lock, so that an end that drains knows every transfer granted.
      std::lock_guard guard(lock_);
      if (stopping_ || (draining_ && !readOn_) || granted_ >= received_ + settings_.blockCount) return true;
      tStatus2 local;
      if (counts.addTransferCount(settings_.blockBytes, local) != 0) {
        ++granted_;
        continue;
      }
      if (local.isFatal()) {
        tStatus2 scratch;
        finishLocked(local, scratch);
        return false;
      }
    }
    // The device has not yet answered the last count; its answer comes without our asking.
    nKOSVA::tThreadUtility::yield();
  }
}

void tDMATransferCoordinatorSupervisor::readPipe() {
  const u32 size = settings_.blockBytes;
  u8* block = ring_.getPointer();
  iAdditiveTransferCountStrategy* counts = pipe_->getCountStrategy();
  for (;;) {
    bool ended = false;
    {
      std::lock_guard guard(lock_);
      ended = dataEnded_;
    }
    if (counts != nullptr && !ended && !grant(*counts)) return;
    tStatus2 local;
    const u32 length = pipe_->readTransfer(std::span<u8>(block, size), local);
    std::lock_guard guard(lock_);
    if (local.isFatal()) {
      // Our own cancel ends the worker quietly; a pipe that fails by itself ends the stream.
      const bool cancelled = stopping_ || drainedLocked();
      tStatus2 scratch;
      if (!cancelled) finishLocked(local, scratch);
      return;
    }
    ++received_;
    // A transfer shorter than a block says that the device's data have ended: it is asked for no more.
    dataEnded_ = dataEnded_ || length < size;
    arrived_.notify_all();
    if (!reported_) {
      const u32 piece = std::min(length, size);
      tStatus2 written;
      const u32 taken = buffer_->write(block, piece, written);
      moved_ += taken;
      // A transfer longer than a block loses its tail, as a full stream loses what it cannot take.
      if (taken < length) lost_ = true;
    }
    if (stopping_ || drainedLocked()) return;
  }
}

bool tDMATransferCoordinatorSupervisor::drainedLocked() const {
  return draining_ && (dataEnded_ || !readOn_) && received_ >= granted_;
}

void tDMATransferCoordinatorSupervisor::writePipe() {
  const u32 size = settings_.blockBytes;
  u8* block = ring_.getPointer();
  iCoordinatorDataMovementCompleteObserver* drainedObserver = nullptr;
  for (;;) {
    u32 bytes = 0;
    {
      std::lock_guard guard(lock_);
      if (stopping_ || reported_) return;
      tStatus2 local;
      tBlockSink sink(block, size);
      bufferReadable_->deliver(sink, size, local);
      bytes = sink.used();
      moved_ += bytes;
      if (local.isFatal()) {
        tStatus2 scratch;
        finishLocked(local, scratch);
        return;
      }
    }
    tStatus2 sent;
    if (bytes != 0) pipe_->writeTransfer(std::span<const u8>(block, bytes), sent);
    std::lock_guard guard(lock_);
    if (stopping_ || reported_) return;
    if (sent.isFatal()) {
      tStatus2 scratch;
      finishLocked(sent, scratch);
      return;
    }
    // A short block held the buffer's last bytes: the device has all the data.
    if (bytes < size) {
      handedOver_ = true;
      drainedObserver = observer_;
      break;
    }
  }
  if (drainedObserver != nullptr) {
    tStatus2 local;
    drainedObserver->notifyDataMovementComplete(tStatus2(), local);
  }
}

void tDMATransferCoordinatorSupervisor::stopPipe(bool drain, tStatus2* failure, bool readOn) {
  if (pipe_ == nullptr) return;
  bool cancel = true;
  {
    std::unique_lock guard(lock_);
    if (drain && direction_ == tDMADirection::toHost) {
      draining_ = true;
      readOn_ = readOn;
      // Once the drain is done the worker waits for nothing more; the cancel wakes it. The worker
      // sends counts under the lock only, so none goes out while the strategy is asked; reading on, it
      // sends none once the data have ended, and the answer to its last count says whether the device
      // refused one of those it sent while the end read on.
      tStatus2 refusal;
      iAdditiveTransferCountStrategy* counts = pipe_->getCountStrategy();
      if (counts != nullptr) counts->takeRefusal(refusal);
      cancel = counts == nullptr || drainedLocked() || refusal.isFatal();
      bool quiet = false;
      if (!cancel && readOn && !dataEnded_) quiet = !waitDrainedLocked(guard, true);
      if (!cancel && !quiet && !workerLeft_) {
        if (readOn) counts->takeRefusal(refusal);
        cancel = drainedLocked() || refusal.isFatal();
        if (!cancel) quiet = !waitDrainedLocked(guard, false);
      }
      if (failure != nullptr) failure->merge(refusal);
      // Transfers the device owes never came: what the stream holds may not be all of its data.
      if (quiet && !dataEnded_ && failure != nullptr) failure->raise(nERTRC100::kStatusTimeout);
      // The worker our cancel wakes leaves quietly: the end gives the stream its outcome.
      cancel = cancel || quiet;
      if (cancel) stopping_ = true;
    } else {
      stopping_ = true;
    }
  }
  if (cancel) pipe_->cancel();
  // A second caller waits here until the first has joined the worker, and joins nothing.
  std::lock_guard pipeGuard(pipeLock_);
  if (worker_.joinable()) worker_.join();
  if (cancel) pipe_->resume();
}

bool tDMATransferCoordinatorSupervisor::waitDrainedLocked(std::unique_lock<std::mutex>& guard,
                                                          bool untilDataEnd) {
  struct tSeen {
    const tDMATransferCoordinatorSupervisor* self;
    u64 received;
  };
  const auto changed = [](const void* context) {
    const auto* seen = static_cast<const tSeen*>(context);
    return seen->self->workerLeft_ || seen->self->received_ != seen->received;
  };
  while (!workerLeft_ && !(untilDataEnd && dataEnded_)) {
    const tSeen seen{this, received_};
    if (!nKOSVA::clock().waitFor(arrived_, guard, kDrainQuietMs * 1000000, changed, &seen)) return false;
  }
  return true;
}

void tDMATransferCoordinatorSupervisor::moveLocked() {
  const u32 ringBytes = ring_.getSize();
  const u32 count = channel_->getTransferCount();
  u32 pending = count - copied_;
  if (pending > ringBytes) {
    // The channel went round the ring before the data were moved: the oldest are gone.
    lost_ = true;
    copied_ = count - ringBytes;
    pending = ringBytes;
  }
  while (pending != 0) {
    const u32 at = copied_ % ringBytes;
    const u32 piece = std::min(pending, ringBytes - at);
    tStatus2 local;
    const u32 taken = buffer_->write(ring_.getPointer() + at, piece, local);
    moved_ += taken;
    if (taken < piece) lost_ = true;
    copied_ += piece;
    pending -= piece;
  }
}

u32 tDMATransferCoordinatorSupervisor::handleChannelInterrupt() {
  tDMAChannel* channel = channel_;
  if (channel == nullptr || !channel->isBlockDone()) return 0;
  if (direction_ == tDMADirection::toBoard) {
    // The channel waits for the acknowledge before it takes the next block, so the block it sent is
    // refilled before the channel can come round to it again.
    iCoordinatorDataMovementCompleteObserver* drainedObserver = nullptr;
    {
      std::lock_guard guard(lock_);
      // The head's end is the first data moving, not a block sent, unless the data end there.
      const bool head = headPending_ && !endsAtHead_;
      headPending_ = false;
      if (!reported_ && !head) {
        tStatus2 local;
        fillLocked(u32(sent_++ % settings_.blockCount), local);
        // The block that ends the chain has gone: the board holds the last of the data.
        if (ended_ && sent_ >= filled_ && !handedOver_) {
          handedOver_ = true;
          drainedObserver = observer_;
        }
      }
    }
    channel->acknowledgeBlock();
    if (drainedObserver != nullptr) {
      tStatus2 local;
      drainedObserver->notifyDataMovementComplete(tStatus2(), local);
    }
    return 2;
  }
  channel->acknowledgeBlock();
  std::lock_guard guard(lock_);
  if (!reported_) moveLocked();
  return 2;
}

void tDMATransferCoordinatorSupervisor::setSampleSource(iSampleSource* source, tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard guard(lock_);
  source_ = source;
}

void tDMATransferCoordinatorSupervisor::setDataMovementObserver(
    iCoordinatorDataMovementCompleteObserver* observer, tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard guard(lock_);
  observer_ = observer;
}

void tDMATransferCoordinatorSupervisor::setPipe(iTransferPipe* pipe, tStatus2& status) {
  if (status.isFatal()) return;
  // The worker lets the pipe go before it is forgotten.
  if (pipe != pipe_) stopPipe(false);
  pipe_ = pipe;
}

void tDMATransferCoordinatorSupervisor::setEndpointIndex(u32 index, tStatus2& status) {
  if (status.isNotFatal()) endpointIndex_ = index;
}

}  // namespace nDMACO100
