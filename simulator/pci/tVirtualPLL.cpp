/*
 * Keeps the last values written to the two control registers and works out the lock from them at
 * each query. Only status reads move the loop towards lock, so no clock is involved.
 */
#include "simulator/pci/tVirtualPLL.h"

namespace nACQSIM {

void tVirtualPLL::setLockDelay(u32 reads) {
  std::lock_guard guard(lock_);
  lockDelay_ = reads;
}

void tVirtualPLL::setReferencePresent(u32 code, bool present) {
  std::lock_guard guard(lock_);
  if (present) {
    absent_.erase(code);
  } else {
    absent_.insert(code);
  }
}

bool tVirtualPLL::isRunning() {
  std::lock_guard guard(lock_);
  return runningLocked();
}

bool tVirtualPLL::isLocked() {
  std::lock_guard guard(lock_);
  return showsLock();
}

u32 tVirtualPLL::referenceCode() {
  std::lock_guard guard(lock_);
  return reference_ & 0x1F;
}

u32 tVirtualPLL::dividerA() {
  std::lock_guard guard(lock_);
  return control_ & 0xFF;
}

u32 tVirtualPLL::dividerB() {
  std::lock_guard guard(lock_);
  return (control_ >> 8) & 0xF;
}

bool tVirtualPLL::readRegister(tSpaceId space, u32 offset, u32 width, u32& value) {
  if (space != tSpaceId::controller || offset != kStatus || width != 16) return false;
  std::lock_guard guard(lock_);
  // Counted before the answer is formed: with a lock delay of 2, the first two reads answer 0 and
  // the third answers 1. isLocked() looks without counting.
  if (runningLocked()) ++readsSinceStart_;
  value = showsLock() ? 1 : 0;
  return true;
}

void tVirtualPLL::writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) {
  if (space != tSpaceId::controller || width != 16 || (offset != kReference && offset != kControl)) return;
  std::lock_guard guard(lock_);
  // Both old values must be taken before the assignment below, which overwrites one of them.
  const bool wasRunning = runningLocked();
  const u32 oldReference = reference_ & 0x1F;
  (offset == kReference ? reference_ : control_) = value;
  // A new reference or a stopped loop starts the locking over.
  if (!wasRunning || !runningLocked() || oldReference != (reference_ & 0x1F)) readsSinceStart_ = 0;
}

}  // namespace nACQSIM
