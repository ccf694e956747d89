/*
 * Counts requests under a lock and fails the one whose ordinal was armed. failNth restarts the
 * count, and count, called once per request, reports the strike.
 */
#include "simulator/usb/tUsbRequestFault.h"

namespace nSim {

void tUsbRequestFault::failNth(u64 ordinal, tForm form, i32 code) {
  std::lock_guard guard(lock_);
  requests_ = 0;
  armedAt_ = ordinal;
  form_ = form;
  code_ = code;
  struck_ = false;
}

void tUsbRequestFault::lift() {
  std::lock_guard guard(lock_);
  armedAt_.reset();
}

u64 tUsbRequestFault::requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

bool tUsbRequestFault::struck() const {
  std::lock_guard guard(lock_);
  return struck_;
}

std::optional<tUsbRequestFault::tStrike> tUsbRequestFault::count(tRequest request) {
  // counted_ is const, so this needs no lock.
  if ((request == tRequest::poll) != (counted_ == tCounted::polls)) return std::nullopt;
  std::lock_guard guard(lock_);
  const u64 ordinal = requests_++;
  // An empty armedAt_ equals no ordinal, so an unarmed fault only counts.
  if (armedAt_ != ordinal) return std::nullopt;
  armedAt_.reset();
  struck_ = true;
  if (form_ == tForm::stall || request == tRequest::control) return tStrike{tForm::stall, kStallCode};
  return tStrike{form_, code_};
}

}  // namespace nSim
