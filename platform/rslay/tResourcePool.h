#pragma once
// The pool of pools: the one resource pool of the framework, holding every device's leaf pools under
// their identifiers and serializing reservations on its own lock.
//
// A request matches a registered identifier when either says it equals the other, so a bare GUID
// identifier, on either side, covers every pool of its device. A request that matches several pools
// reserves all of them or none; pools that share a reservation strategy are reserved and released
// once for the request, through the first of them.
#include <mutex>

#include "platform/kosva/tVector.h"
#include "platform/rslay/iLeafResourcePool.h"

namespace nRSLAY100 {

class tResourcePool final : public iResourcePool {
 public:
  // The pool, or null with an error status.
  static tResourcePool* instance(tStatus2& status);

  // Puts `pool` (not owned) under a copy of `identifier`. An identifier that some registered one
  // equals is refused with -50150; null arguments with -50004.
  void addResource(const iResourceIdentifier* identifier, iLeafResourcePool* pool, tStatus2& status);
  // Takes every matching pool out; `lockFlag` is handed to each pool. Nothing matching is no error.
  void removeResource(const iResourceIdentifier* identifier, tStatus2& status, u32 lockFlag);
  // Reserves for `facade`: hands each matching leaf pool the next identifier of the chain, or the head
  // when it has none. Answers the first pool's grant, or null: -50004 when nothing matches, and null
  // with the status untouched when a strategy refuses without an error.
  iResourcePool* reserveResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade,
                                 tStatus2& status);
  // Releases every matching pool, each with its own status merged into `status`; -50004 when nothing
  // matches.
  void releaseResource(const iResourceIdentifier* identifier, iRuntimeFacade* facade, tStatus2& status);

  // Registered entries, for tests that check that a device left nothing behind.
  std::size_t getEntryCount();
  // The identifier of entry `index`, in the order of registration; null beyond the last.
  const iResourceIdentifier* getEntryIdentifier(std::size_t index);

  tResourcePool(const tResourcePool&) = delete;
  tResourcePool& operator=(const tResourcePool&) = delete;

 private:
  tResourcePool() = default;

  struct tEntry {
    iResourceIdentifier* identifier;  // owned copy
    iLeafResourcePool* pool;
  };
  // Indices of the entries that `identifier` matches; false with -50352 when they cannot be listed.
  bool findMatches(const iResourceIdentifier* identifier, nKOSVA::tVector<std::size_t>& matches,
                   tStatus2& status) const;
  static const iResourceIdentifier* handedIdentifier(const iResourceIdentifier* identifier);
  // Whether an entry before `at` that the request matches has the same strategy, so that the request
  // leaves entry `at` alone; called with the lock held, allocating nothing.
  bool sharesAnEarlierMatch(const iResourceIdentifier& request, std::size_t at) const;

  std::recursive_mutex lock_;  // guards entries_; leaf pools may call back in
  nKOSVA::tVector<tEntry> entries_;
};

}  // namespace nRSLAY100
