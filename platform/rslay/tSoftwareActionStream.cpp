/*
 * Records the kind and reported code of each action under one lock, so that the waiting side can
 * read counts or take a copy of the list. A refused kind is turned away with its code before
 * anything is stored, while a failure to store adds to the lost count. Registered kinds are a
 * separate list that write does not consult.
 */
#include "platform/rslay/tSoftwareActionStream.h"

#include <algorithm>

namespace nRSLAY110 {

using nERTRC100::kStatusAllocationFailed;

void tSoftwareActionStream::write(const iSoftwareAction& action, tStatus2& status) {
  if (status.isFatal()) return;
  const tSoftwareEventKind kind = action.getKind();
  std::scoped_lock guard(lock_);
  // The table has three slots, so only kinds 0 to 2 can be refused; the bound also keeps a larger
  // kind from indexing past it.
  if (kind < std::size(refusedCode_) && refusedCode_[kind] != 0) {
    status.raise(refusedCode_[kind]);
    return;
  }
  // The static cast relies on the kind alone: an action that reports kEventKindError must be a
  // tSoftwareActionForStatusEvent.
  const i32 reported = kind == kEventKindError
                           ? static_cast<const tSoftwareActionForStatusEvent&>(action).getReported().getCode()
                           : 0;
  if (!actions_.pushBack({kind, reported})) {
    ++lost_;
    status.raise(kStatusAllocationFailed);
  }
}

void tSoftwareActionStream::registerEvent(u32 kind, tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  if (!registered_.pushBack(kind)) status.raise(kStatusAllocationFailed);
}

void tSoftwareActionStream::unregisterEvent(u32 kind, tStatus2& status) {
  if (status.isFatal()) return;
  std::scoped_lock guard(lock_);
  const auto found = std::find(registered_.begin(), registered_.end(), kind);
  if (found == registered_.end()) {
    status.raise(nERTRC100::kStatusMissingObject);
    return;
  }
  // Takes out one entry only, so a kind registered twice stays registered until it is unregistered
  // twice.
  registered_.erase(static_cast<std::size_t>(found - registered_.begin()));
}

void tSoftwareActionStream::refuse(tSoftwareEventKind kind, i32 code) {
  std::scoped_lock guard(lock_);
  if (kind < std::size(refusedCode_)) refusedCode_[kind] = code;
}

nKOSVA::tVector<tRecordedAction> tSoftwareActionStream::getActions() const {
  std::scoped_lock guard(lock_);
  return actions_;
}

std::size_t tSoftwareActionStream::actionCount() const {
  std::scoped_lock guard(lock_);
  return actions_.size();
}

std::size_t tSoftwareActionStream::lostCount() const {
  std::scoped_lock guard(lock_);
  return lost_;
}

bool tSoftwareActionStream::isRegistered(u32 kind) const {
  std::scoped_lock guard(lock_);
  return std::find(registered_.begin(), registered_.end(), kind) != registered_.end();
}

}  // namespace nRSLAY110
