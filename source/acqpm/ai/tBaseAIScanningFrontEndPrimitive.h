#pragma once
// The analog-input channel list of a board and its programming into the front end. The supervisor
// hands the list over and edits single channels; commit programs it, and arm waits out the settling
// time that programming starts. Start and stop belong to the timing controller.
#include "source/acqpm/tPrimitive.h"
#include "source/records/tAIChannelList.h"
#include "source/records/tOrvikBoardDescription.h"
#include "source/toolbox/tPrimitiveState.h"

namespace nACQPM {

class tBaseAIScanningFrontEndPrimitive
    : public nOBMOD100::tClassHead<tBaseAIScanningFrontEndPrimitive,
                                   "nACQPM::tBaseAIScanningFrontEndPrimitive", tPrimitive> {
 public:
  ~tBaseAIScanningFrontEndPrimitive() override = default;

  // Takes a copy of the block; -50352 when either list failed to allocate. The primitive is idle
  // afterwards, so that the next commit programs the list.
  virtual void setChannelList(const nACQRT100::tAIChannelList& block, tStatus2& status);
  virtual void hook() {}
  // Programs the list again unless `suppress`.
  virtual void refreshChannelList(tStatus2& status, u32 suppress) = 0;
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }
  virtual void refusedOperation(u32 /*argument*/, tStatus2& status) { refuse(status); }
  virtual bool isValid() const;

  // Edits of one channel for the supervisor; -50150 for an index beyond the list.
  void setChannelRange(u32 index, const nACQRT100::tEngineeringRange& range, tStatus2& status);
  void setChannelModes(u32 index, i32 inputCode, i32 terminalCode, tStatus2& status);

  const nACQRT100::tAIChannelList& channelList() const { return block_; }
  u32 state() const { return state_.getState(); }

 protected:
  // The class head constructs bases by default; the derived constructor calls initialize.
  tBaseAIScanningFrontEndPrimitive() { state_.setState5(); }
  void initialize(const nACQRT100::tAIFrontEndDescription* descriptor, tStatus2& status);
  bool listFailed() const { return block_.channels.allocationFailed(); }
  // Index check for the channel edits.
  nACQRT100::tAIChannelRecord* channel(u32 index, tStatus2& status);

  const nACQRT100::tAIFrontEndDescription* descriptor_ = nullptr;
  nACQRT100::tAIChannelList block_;
  nACQRT100::tPrimitiveState state_;
  u32 listChanged_ = 1;
};

}  // namespace nACQPM
