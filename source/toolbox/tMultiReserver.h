#pragma once
// A group of reservers that the supervisor reserves and releases as one, all or nothing. Members are
// not owned; they are usually other parts of the same supervisor.
#include "source/toolbox/iReserver.h"
#include "source/toolbox/tMemberList.h"

namespace nACQRT100 {

class tMultiReserver final : public iReserver {
 public:
  // Appends with a good status; once the list has failed to grow the status becomes -50352.
  void addReserver(iReserver* member, tStatus2& status);
  // -50352 with a good status once the list has failed to grow.
  void checkAllocation(tStatus2& status) const;
  // Empties the list with a good status; the failure flag stays.
  void clearReservers(tStatus2& status);
  // The member count; -50175, with a good status, for more than 2^32 - 1 members.
  u64 getReserverCount(tStatus2& status) const;

  // First to last; at a failing member, the members before it are released last to first, and the
  // failing member's error stays.
  void reserve(tStatus2& status) override;
  // Last to first, every member, keeping the worst report.
  void release(tStatus2& status) override;

 private:
  tMemberList<iReserver> members_;
};

}  // namespace nACQRT100
