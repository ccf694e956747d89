/*
 * Orders an abort against the thread's wait under one lock, so whichever comes second sees the
 * other.
 */
#include "platform/vntlb/tCallAbort.h"

#include "platform/vntlb/tRequestTransfer.h"

namespace nVNTLB100 {

tCallAbort& tCallAbort::current() {
  // Dies with its thread, so no pointer to it may outlast that.
  thread_local tCallAbort state;
  return state;
}

void tCallAbort::mark(const void* by, i32 code) {
  std::lock_guard guard(lock_);
  by_ = by;
  code_ = code;
  // Still under lock_, so endWait cannot withdraw the reply midway.
  if (waiting_ != nullptr) waiting_->abort(code);
}

void tCallAbort::clear(const void* by) {
  std::lock_guard guard(lock_);
  if (by_ != by) return;
  by_ = nullptr;
  code_ = 0;
}

i32 tCallAbort::code() {
  std::lock_guard guard(lock_);
  return code_;
}

i32 tCallAbort::beginWait(tReplyObject* reply) {
  std::lock_guard guard(lock_);
  if (code_ == 0) waiting_ = reply;
  return code_;
}

void tCallAbort::endWait() {
  std::lock_guard guard(lock_);
  waiting_ = nullptr;
}

}  // namespace nVNTLB100
