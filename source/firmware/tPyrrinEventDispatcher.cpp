#include "source/firmware/tPyrrinEventDispatcher.h"

#include <array>

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusMissingObject;
using nVNTLB100::tEventObserverSpecification;

namespace {

constexpr u32 kLockKind = 1;
constexpr std::size_t kSummarySize = 6;  // a u16 that is skipped, then the event word

constexpr i32 kDMAOverflow = -200361;
constexpr i32 kDMAOverwrite = -200019;
constexpr i32 kTimingFault = -200141;
constexpr std::array<u8, 2> kFIFOHalf{0, 0};
constexpr std::array<u8, 2> kFIFOEmpty{0, 1};
constexpr std::array<u8, 1> kInstance0{0};
constexpr std::array<u8, 1> kInstance1{1};

struct tDecodedEvent {
  u32 bit;
  u16 classKey;
  u16 instance;
  u16 eventId;
  i32 eventStatus;
  std::span<const u8> payload;
};
constexpr std::array<tDecodedEvent, 12> kDecodedEvents{{
    {0, 0x0315, 0, 1, kDMAOverflow, {}},
    {1, 0x0315, 0, 1, kDMAOverwrite, {}},
    {2, 0x0315, 0, 1, 0, {}},
    {5, 0x0321, 0, 1, 0, {}},
    {6, 0x0322, 0, 1, 0, kFIFOHalf},
    {7, 0x0322, 0, 1, 0, kFIFOEmpty},
    {8, 0x032E, 0, 1, kTimingFault, kInstance0},
    {9, 0x032E, 0, 2, 0, kInstance0},
    {10, 0x032E, 0, 3, 0, kInstance0},
    {12, 0x032E, 1, 1, kTimingFault, kInstance1},
    {13, 0x032E, 1, 2, 0, kInstance1},
    {14, 0x032E, 1, 3, 0, kInstance1},
}};

u64 keyOf(u16 classKey, u16 instance, u16 eventId) {
  return (u64(classKey) << 32) | (u64(instance) << 16) | eventId;
}

}  // namespace

tEventObserverSpecification tPyrrinEventDispatcher::summary() {
  tEventObserverSpecification specification;
  specification.setObserver(this);
  specification.setKind(nVNTLB100::kEventKindDevice);
  specification.setClassKey(kSummaryClassKey);
  specification.setInstance(0);
  specification.setEventId(kSummaryEventId);
  specification.setOption(1);
  return specification;
}

tPyrrinEventDispatcher::tPyrrinEventDispatcher(nVNTLB100::iEventDispatcher* source, tStatus2& status)
    : source_(source) {
  if (status.isFatal()) return;
  if (source_ == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  // The lock comes first: the source may deliver as soon as it has the subscription.
  i32 code = 0;
  lock_ = nKOSVA::syncOpen(nKOSVA::tSyncParam{1, kLockKind, 0}, &code);
  if (lock_ == nullptr) {
    status.raise(code != 0 ? code : kStatusAllocationFailed);
    return;
  }
  const tEventObserverSpecification specification = summary();
  source_->addObserver(specification, status);
  // Once the source holds the subscription it must be taken back, even when arming it fails.
  if (status.isNotFatal()) registered_ = 1;
  source_->armObserver(specification, status);
}

tPyrrinEventDispatcher::~tPyrrinEventDispatcher() {
  if (registered_ != 0) {
    tStatus2 scratch;
    source_->removeObserver(summary(), scratch);
  }
  nKOSVA::syncClose(lock_, nullptr);
  for (const tEntry& entry : observers_) delete entry.record;
  observers_.clear();
}

std::size_t tPyrrinEventDispatcher::find(u64 key) const {
  std::size_t index = 0;
  while (index < observers_.size() && observers_[index].key != key) ++index;
  return index;
}

void tPyrrinEventDispatcher::addObserver(const tEventObserverSpecification& specification, tStatus2& status) {
  if (status.isFatal()) return;
  if (specification.observer() == nullptr) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  auto* record = new (std::nothrow) tRecord(specification.observer());
  if (record == nullptr) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  if (lock_ == nullptr) {
    delete record;
    status.raise(kStatusMissingObject);
    return;
  }
  const u64 key = specification.key();
  bool kept = false;
  bool failed = false;
  {
    nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
    if (find(key) == observers_.size()) kept = observers_.pushBack(tEntry{key, record});
    // The table's flag stays set after a failed growth. An add that reports it must not leave its
    // observer registered: the caller takes the observer for unregistered and never removes it.
    failed = observers_.allocationFailed();
    if (failed && kept) {
      observers_.erase(observers_.size() - 1);
      kept = false;
    }
  }
  if (!kept) delete record;
  if (failed) status.raise(kStatusAllocationFailed);
}

void tPyrrinEventDispatcher::removeObserver(const tEventObserverSpecification& specification,
                                            tStatus2& status) {
  if (status.isFatal()) return;
  if (lock_ == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  tRecord* removed = nullptr;
  {
    nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
    const std::size_t index = find(specification.key());
    if (index < observers_.size()) {
      removed = observers_[index].record;
      observers_.erase(index);
    }
  }
  delete removed;
}

void tPyrrinEventDispatcher::setArmed(const tEventObserverSpecification& specification, u32 armed,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  if (source_ == nullptr || lock_ == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
  const std::size_t index = find(specification.key());
  if (index == observers_.size()) return;
  if (observers_[index].record == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  observers_[index].record->armed.set(armed);
}

void tPyrrinEventDispatcher::armObserver(const tEventObserverSpecification& specification, tStatus2& status) {
  setArmed(specification, 1, status);
}

void tPyrrinEventDispatcher::disarmObserver(const tEventObserverSpecification& specification,
                                            tStatus2& status) {
  setArmed(specification, 0, status);
}

void tPyrrinEventDispatcher::enableEvent(u16 classKey, u16 instance, u16 eventId, tStatus2& status) {
  if (status.isFatal()) return;
  if (source_ == nullptr) return status.raise(kStatusMissingObject);
  source_->enableEvent(classKey, instance, eventId, status);
}

void tPyrrinEventDispatcher::disableEvent(u16 classKey, u16 instance, u16 eventId, tStatus2& status) {
  if (status.isFatal()) return;
  if (source_ == nullptr) return status.raise(kStatusMissingObject);
  source_->disableEvent(classKey, instance, eventId, status);
}

void tPyrrinEventDispatcher::awaitDelivery(u32 timeoutMs) {
  if (source_ != nullptr) source_->awaitDelivery(timeoutMs);
}

void tPyrrinEventDispatcher::deliver(u16 classKey, u16 instance, u16 eventId, i32 eventStatus,
                                     std::span<const u8> payload, tStatus2& status) {
  if (lock_ == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  nKOSVA::tSyncLockGuard guard(*lock_, nullptr);
  const std::size_t index = find(keyOf(classKey, instance, eventId));
  if (index == observers_.size()) return;
  tRecord* record = observers_[index].record;
  if (record == nullptr || record->armed.get() == 0 || record->observer == nullptr) return;
  tStatus2 scratch;
  const u32 stays = record->observer->onEvent(classKey, instance, eventId, eventStatus, payload, scratch);
  if (status.isNotFatal()) record->armed.set(stays != 0 ? 1 : 0);
}

u32 tPyrrinEventDispatcher::onEvent(u16, u16, u16, i32, std::span<const u8> payload, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (payload.size() < kSummarySize) return 1;
  const u32 word =
      (u32(payload[2]) << 24) | (u32(payload[3]) << 16) | (u32(payload[4]) << 8) | u32(payload[5]);
  for (const tDecodedEvent& event : kDecodedEvents) {
    if ((word & (1U << event.bit)) != 0)
      deliver(event.classKey, event.instance, event.eventId, event.eventStatus, event.payload, status);
  }
  return 1;
}

}  // namespace nACQRT100
