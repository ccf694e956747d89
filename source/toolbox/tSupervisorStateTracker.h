#pragma once
// The life-cycle state of a supervisor and the control codes it takes part in. Every operation of
// the supervisor (but deploy and requestCancel) opens a tSupervisorEventGuard; when the guard closes,
// the tracker moves the state from the operation's code and final status. The tracker refuses
// nothing: a supervisor asks getState and isControlCodeFlagged itself. It takes no lock, since the
// framework calls one supervisor's operations one at a time.
#include "platform/ertrc/tStatus2.h"
#include "platform/rslay/supervisorCodes.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class iSupervisorStateTracker {
 public:
  virtual ~iSupervisorStateTracker() = default;
  virtual void beginEvent(u32 code, tStatus2& status) = 0;
  // Moves the state for an operation that ended with `status` (see the tracker for the table).
  virtual void handleEvent(u32 code, const tStatus2& status) = 0;
  // Each answers its flag as 0 or 1; the status is not looked at.
  virtual u32 getCommitFlag(tStatus2& status) = 0;
  virtual u32 getArmFlag(tStatus2& status) = 0;
  virtual u32 getStartFlag(tStatus2& status) = 0;
  virtual u32 getStopFlag(tStatus2& status) = 0;
  virtual u32 getDisarmFlag(tStatus2& status) = 0;
  virtual u32 getUncommitFlag(tStatus2& status) = 0;
  // The flag of a life-cycle control code, asked through the getters; 0 for every other code.
  virtual u32 isControlCodeFlagged(u32 code, tStatus2& status) = 0;
  virtual i32 getState() = 0;
};

class tSupervisorStateTracker : public iSupervisorStateTracker {
 public:
  void beginEvent(u32 code, tStatus2& status) override;
  // Forward steps (initialize to start) move only on a status that is not an error; the unwinding
  // steps move whatever the status, so a failed stop or release still leaves the lower state.
  void handleEvent(u32 code, const tStatus2& status) override;
  u32 getCommitFlag(tStatus2& status) override;
  u32 getArmFlag(tStatus2& status) override;
  u32 getStartFlag(tStatus2& status) override;
  u32 getStopFlag(tStatus2& status) override;
  u32 getDisarmFlag(tStatus2& status) override;
  u32 getUncommitFlag(tStatus2& status) override;
  u32 isControlCodeFlagged(u32 code, tStatus2& status) override;
  i32 getState() override { return state_; }

  // Each sets its flag for a nonzero value and clears it for 0; nothing with an error status.
  virtual void setCommitFlag(u32 value, tStatus2& status);
  virtual void setArmFlag(u32 value, tStatus2& status);
  virtual void setStartFlag(u32 value, tStatus2& status);
  virtual void setStopFlag(u32 value, tStatus2& status);
  virtual void setDisarmFlag(u32 value, tStatus2& status);
  virtual void setUncommitFlag(u32 value, tStatus2& status);

 private:
  enum tFlag : u32 {
    kCommitBit = 1u << 0,
    kArmBit = 1u << 1,
    kStartBit = 1u << 2,
    kStopBit = 1u << 3,
    kDisarmBit = 1u << 4,
    kUncommitBit = 1u << 5,
  };
  u32 flag(tFlag bit) const { return (flags_ & bit) != 0 ? 1 : 0; }
  void setFlag(tFlag bit, u32 value, const tStatus2& status);

  i32 state_ = nRSLAY100::kStateNone;
  u32 flags_ = 0;
};

// Opened at the top of a supervisor operation with the operation's code; hands the code and the
// operation's final status to the tracker when it closes, also when the status was already an error
// when it opened.
class tSupervisorEventGuard {
 public:
  tSupervisorEventGuard(iSupervisorStateTracker* tracker, u32 code, tStatus2& status);
  ~tSupervisorEventGuard();
  tSupervisorEventGuard(const tSupervisorEventGuard&) = delete;
  tSupervisorEventGuard& operator=(const tSupervisorEventGuard&) = delete;

 private:
  iSupervisorStateTracker* tracker_;
  u32 code_;
  tStatus2& status_;
};

// The code of a control call that moves no state.
inline constexpr u32 kEventParameterControl = 0;

// The code with which control opens its guard. Only the six life-cycle codes move the state from
// control: the parameter codes share their values with event codes (4102 to 4104 are parameter codes
// of some supervisors), and a parameter operation must not unwind a committed supervisor.
u32 controlEventOf(u32 controlCode);

}  // namespace nACQRT100
