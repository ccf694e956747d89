#pragma once
// How one primitive hears of another's hardware events. The primitive that owns an event source keeps
// a list of listeners per source; its interrupt handlers walk the list at interrupt level (primary)
// and at the deferred level. Lists change only on the configuration path while their source is
// disabled, so they carry no lock, and the walks allocate nothing.
#include <algorithm>
#include <atomic>

#include "platform/ertrc/tStatus2.h"
#include "platform/irqsv/iInterruptHandler.h"
#include "platform/kosva/tVector.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tPrimitive;

// What a list entry points at. `source` is the primitive that raised the event. A nonzero answer of a
// primary notification asks for a deferred pass. The second pair serves only the timing controller's
// list of the USB board's extra events.
class iPrimitiveListener {
 public:
  virtual ~iPrimitiveListener() = default;
  virtual u32 handleInterrupt(tPrimitive* source, tStatus2& status) = 0;
  virtual void handleDeferred(tPrimitive* source, tStatus2& status) = 0;
  virtual u32 handleSecondInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) { return 0; }
  virtual void handleSecondDeferred(tPrimitive* /*source*/, tStatus2& /*status*/) {}
};

struct tListenerEntry {
  tListenerEntry() = default;
  tListenerEntry(const tListenerEntry& other)
      : listener(other.listener),
        answer(other.answer.load(std::memory_order_relaxed)),
        active(other.active) {}
  tListenerEntry& operator=(const tListenerEntry& other) {
    if (this == &other) return *this;
    listener = other.listener;
    answer.store(other.answer.load(std::memory_order_relaxed), std::memory_order_relaxed);
    active = other.active;
    return *this;
  }

  iPrimitiveListener* listener = nullptr;
  // What the listener answered in its last primary notification; a source that fires again during
  // its deferred pass writes it from the interrupt path while the deferred path clears it.
  std::atomic<u32> answer{0};
  u32 active = 0;
};

// The start-trigger list of the timing controller also keeps what each listener asked for.
struct tQualifiedListenerEntry : tListenerEntry {
  u32 qualifier = 0;
};

template <class Entry>
class tListenerListOf {
 public:
  // Makes room for `count` entries; a refused block sets the allocation-failed flag.
  void reserve(u32 count) {
    if (capacity_ >= count) return;
    if (!entries_.reserve(count)) {
      failed_ = 1;
      return;
    }
    capacity_ = count;
  }

  // Reuses the first inactive slot, else appends, doubling the room (from 1) when full. A refused
  // block keeps the failed flag and raises -50352: a lost listener would never hear of the event.
  void add(iPrimitiveListener* listener, tStatus2& status, u32 qualifier = 0) {
    if (status.isFatal()) return;
    Entry entry = make(listener, qualifier);
    for (Entry& slot : entries_) {
      if (slot.active == 0) {
        slot = entry;
        return;
      }
    }
    const u32 used = static_cast<u32>(entries_.size());
    if (used == capacity_) {
      reserve(used + std::max<u32>(used, 1));
      if (used == capacity_) {
        failed_ = 1;
        status.raise(nERTRC100::kStatusAllocationFailed);
        return;
      }
    }
    entries_.pushBack(entry);
  }

  // The first active entry of `listener` becomes inactive; its slot stays for reuse.
  void remove(iPrimitiveListener* listener, tStatus2& status) {
    if (status.isFatal()) return;
    for (Entry& slot : entries_) {
      if (slot.active != 0 && slot.listener == listener) {
        slot.active = 0;
        return;
      }
    }
  }

  bool hasActive() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.active != 0; });
  }
  u32 allocationFailed() const { return failed_; }
  u32 capacity() const { return capacity_; }
  std::span<const Entry> entries() const { return entries_.span(); }

  // The primary walk: every active listener's answer is stored. Answers 2 (handled, run the deferred
  // pass) when one asked for it, else 1; stops at once with 1 when `keepGoing` turns false. Listeners'
  // errors stay in a scratch status.
  template <class KeepGoing>
  u32 notifyPrimary(tPrimitive* source, KeepGoing keepGoing, bool second = false) {
    bool wanted = false;
    tStatus2 scratch;
    for (Entry& slot : entries_) {
      if (slot.active == 0) continue;
      slot.answer = second ? slot.listener->handleSecondInterrupt(source, scratch)
                           : slot.listener->handleInterrupt(source, scratch);
      if (!keepGoing()) return nIRQSV100::kInterruptHandled;
      if (slot.answer != 0) wanted = true;
    }
    return wanted ? nIRQSV100::kInterruptHandledDeferred : nIRQSV100::kInterruptHandled;
  }
  u32 notifyPrimary(tPrimitive* source) {
    return notifyPrimary(source, [] { return true; });
  }

  // The deferred walk: the listeners that asked for it, each once.
  template <class KeepGoing>
  void notifyDeferred(tPrimitive* source, KeepGoing keepGoing, bool second = false) {
    tStatus2 scratch;
    for (Entry& slot : entries_) {
      if (slot.active == 0 || slot.answer == 0) continue;
      if (second) {
        slot.listener->handleSecondDeferred(source, scratch);
      } else {
        slot.listener->handleDeferred(source, scratch);
      }
      slot.answer = 0;
      if (!keepGoing()) return;
    }
  }
  void notifyDeferred(tPrimitive* source) {
    notifyDeferred(source, [] { return true; });
  }

  // Every active listener's primary call, answers not kept; errors land in `status`.
  void callEach(tPrimitive* source, tStatus2& status) {
    for (Entry& slot : entries_) {
      if (slot.active != 0) slot.listener->handleInterrupt(source, status);
    }
  }

 private:
  static Entry make(iPrimitiveListener* listener, u32 qualifier) {
    Entry entry;
    entry.listener = listener;
    entry.active = 1;
    if constexpr (requires { entry.qualifier; }) entry.qualifier = qualifier;
    return entry;
  }

  nKOSVA::tVector<Entry> entries_;
  u32 capacity_ = 0;
  u32 failed_ = 0;
};

using tListenerList = tListenerListOf<tListenerEntry>;
using tQualifiedListenerList = tListenerListOf<tQualifiedListenerEntry>;

}  // namespace nACQPM
