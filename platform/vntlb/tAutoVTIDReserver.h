#pragma once
// Scope guards over a transaction-id reserver: one holds an id for the length of a call, one aborts
// the call that another thread is waiting in.
#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tVTIDPool.h"

namespace nVNTLB100 {

// Reserves at construction and releases at destruction with a scratch status merged into the owner's,
// so the first error of the call stays. -50004 without a reserver.
class tAutoVTIDReserver {
 public:
  tAutoVTIDReserver(iVTIDReserver* reserver, tStatus2& status)
      : tAutoVTIDReserver(reserver, status, 0, "tAutoVTIDReserver") {}
  ~tAutoVTIDReserver();
  tAutoVTIDReserver(const tAutoVTIDReserver&) = delete;
  tAutoVTIDReserver& operator=(const tAutoVTIDReserver&) = delete;

  // Non-zero when an id is held and a call may be made.
  u32 reserved() const { return reserved_; }

 protected:
  // `source` names the guard in the -50004 for a missing reserver.
  tAutoVTIDReserver(iVTIDReserver* reserver, tStatus2& status, u8 abortable, const char* source);

 private:
  tStatus2& status_;
  iVTIDReserver* reserver_;
  u32 reserved_ = 0;
};

// The same for a call that another thread may abort through tAutoVTIDAborter.
class tAutoAbortableVTIDReserver : public tAutoVTIDReserver {
 public:
  tAutoAbortableVTIDReserver(iVTIDReserver* reserver, tStatus2& status)
      : tAutoVTIDReserver(reserver, status, 1, "tAutoAbortableVTIDReserver") {}
};

// Aborts the call that holds the reserver's id, from a thread other than the one waiting in it.
class tAutoVTIDAborter {
 public:
  tAutoVTIDAborter(iMessageDispatcher* dispatcher, iVTIDReserver* reserver, tStatus2& status)
      : dispatcher_(dispatcher), reserver_(reserver), status_(status) {}
  // Nothing when no id is outstanding; -50004 without a reserver or, with an id out, a dispatcher.
  void abort(tStatus2& status);
  void abort() { abort(status_); }

 private:
  iMessageDispatcher* dispatcher_;
  iVTIDReserver* reserver_;
  tStatus2& status_;
};

}  // namespace nVNTLB100
