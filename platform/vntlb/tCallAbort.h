#pragma once
// What the abort of a call leaves for the thread that holds the call's id. An abort can arrive before
// the call has reached the dispatcher, where the dispatcher's own abort finds nothing to end; the mark
// waits for the call instead: it ends a wait in progress, or the next sending or wait of the thread,
// until the thread gives the aborted id back. It belongs to one thread, so a later call of another
// thread under the same id is not touched.
#include <mutex>

#include "platform/kosva/kosvaTypes.h"

namespace nVNTLB100 {

class tReplyObject;

class tCallAbort {
 public:
  // The calling thread's.
  static tCallAbort& current();

  // Marks the thread with the cancellation code on behalf of `by`, the reserver whose call was
  // aborted, and ends the wait the thread is in.
  void mark(const void* by, i32 code);
  // Clears the mark that `by` set; another's stays.
  void clear(const void* by);
  // The code of the mark; 0 when there is none.
  i32 code();

  // Bracket the thread's wait on `reply`. beginWait answers the mark's code instead of taking the
  // wait on when the thread is marked already.
  i32 beginWait(tReplyObject* reply);
  void endWait();

 private:
  std::mutex lock_;  // guards every member; taken before a reply object's lock
  const void* by_ = nullptr;
  i32 code_ = 0;
  tReplyObject* waiting_ = nullptr;
};

}  // namespace nVNTLB100
