#pragma once
// The task's event stream: it keeps the event kinds its supervisors registered and the actions written
// to it, in order, for the side that waits on the task. Writers may be on any thread.
#include <mutex>

#include "platform/kosva/tVector.h"
#include "platform/rslay/iSoftwareActionStreamWritable.h"

namespace nRSLAY110 {

struct tRecordedAction {
  tSoftwareEventKind kind;
  i32 reportedCode;  // the status event's reported code; 0 for a done event
  bool operator==(const tRecordedAction&) const = default;
};

class tSoftwareActionStream final
    : public nOBMOD100::tClassHead<tSoftwareActionStream, "nRSLAY110::tSoftwareActionStream",
                                   iSoftwareActionStreamWritable> {
 public:
  // Records the action; -50352 when it cannot be kept, and the action is then counted as lost, so
  // that the side waiting for it learns that it happened. Actions of a refused kind are not recorded
  // and report the refusal's code.
  void write(const iSoftwareAction& action, tStatus2& status) override;
  void registerEvent(u32 kind, tStatus2& status) override;
  // -50004 for a kind that is not registered.
  void unregisterEvent(u32 kind, tStatus2& status) override;

  // Makes every later write of `kind` fail with `code` (0 accepts the kind again).
  void refuse(tSoftwareEventKind kind, i32 code);
  nKOSVA::tVector<tRecordedAction> getActions() const;
  // How many actions were recorded; allocates nothing.
  std::size_t actionCount() const;
  // How many actions were written but could not be kept; allocates nothing.
  std::size_t lostCount() const;
  bool isRegistered(u32 kind) const;

 private:
  mutable std::mutex lock_;  // guards every member below
  nKOSVA::tVector<tRecordedAction> actions_;
  nKOSVA::tVector<u32> registered_;
  i32 refusedCode_[3] = {};
  std::size_t lost_ = 0;
};

}  // namespace nRSLAY110
