#pragma once
// A group of linkers that the supervisor links and unlinks as one, all or nothing. Members are not
// owned; they are usually other parts of the same supervisor.
#include "source/toolbox/iLinker.h"
#include "source/toolbox/tMemberList.h"

namespace nACQRT100 {

class tMultiLinker final : public iLinker {
 public:
  // Appends with a good status; once the list has failed to grow the status becomes -50352.
  void addLinker(iLinker* member, tStatus2& status);
  // The status becomes -50352, with a good status, once the list has failed to grow.
  void checkAllocation(tStatus2& status) const;
  // Empties the list with a good status; the failure flag stays.
  void clearLinkers(tStatus2& status);

  // link and linkResource run first to last; at a failing member, the members before it are undone
  // (unlink, unlinkResource) last to first, and the failing member's error stays.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  void linkResource(tStatus2& status) override;
  // Last to first, every member, keeping the worst report.
  void unlinkResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;

 private:
  tMemberList<iLinker> members_;
};

}  // namespace nACQRT100
