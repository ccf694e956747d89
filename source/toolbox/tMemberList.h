#pragma once
// The members of a reserver or linker group, in the order added (not owned), and the two ways a
// group calls them: forward with all-or-nothing undo, and in reverse with every status merged.
#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tVector.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

template <class Member>
class tMemberList {
 public:
  // A member that cannot be appended is dropped, and the list reports -50352 from then on.
  void add(Member* member) { members_.pushBack(member); }
  bool allocationFailed() const { return members_.allocationFailed(); }
  void clear() { members_.clear(); }
  u64 size() const { return members_.size(); }

  // Calls each member first to last, stopping at the first that leaves an error; the members before
  // it are then undone last to first with scratch statuses that are dropped.
  template <class Step, class Undo>
  void forward(Step step, Undo undo, tStatus2& status) {
    if (status.isFatal()) return;
    std::size_t done = 0;
    for (; done < members_.size(); ++done) {
      step(*members_[done], status);
      if (status.isFatal()) break;
    }
    if (status.isNotFatal()) return;
    while (done-- > 0) {
      tStatus2 scratch;
      undo(*members_[done], scratch);
    }
  }

  // Calls every member last to first, each with a fresh scratch status merged into `status`.
  template <class Step>
  void reverse(Step step, tStatus2& status) {
    if (status.isFatal()) return;
    for (std::size_t index = members_.size(); index-- > 0;) {
      tStatus2 scratch;
      step(*members_[index], scratch);
      status.merge(scratch);
    }
  }

 private:
  nKOSVA::tVector<Member*> members_;
};

}  // namespace nACQRT100
