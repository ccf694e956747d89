#pragma once
// Runs a change-detection task: reserves the board's change-detection primitive, connects it to the
// peers the settings name (the digital readable supervisor whose lines are sampled, the correlated
// input DMA transfer whose sample clock the changes are, the scheduler supervisor that follows the
// changes), programs the edges, provides the sample buffers, starts and stops it and lets the stream
// layer read its samples; with a transfer, the end of the acquisition goes to that transfer. Codes: 1 commit,
// 2 start, 3 stop, 4 uncommit, 256 reads and clears the lost-sample flag into the output block. It keeps its
// own state word, as the analog-output supervisors do, with no arm step.

#include "platform/digrn/iDigReadablePrim.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/schda/iSchedulerActionSupervisor.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqpm/cdio/tChangeDetectionPrimitive.h"
#include "source/acqrn/cdio/iCDI_DMATransferSupervisor.h"
#include "source/acqrn/cdio/tChangeDetectionSettings.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class tChangeDetectionSupervisor final
    : public nOBMOD100::tClassHead<tChangeDetectionSupervisor, "nACQRT100::tChangeDetectionSupervisor",
                                   nSTRMA100::iInputStreamPrimitiveSupervisor> {
 public:
  static constexpr u32 kNoKey = 0xFFFFFFFF;
  static constexpr u32 kControlTakeLostSamples = 256;

  ~tChangeDetectionSupervisor() override;

  // A facade without the task's event stream: -89000.
  void initialize(const nRSLAY100::tPrimitiveSettings* settings, nRSLAY100::iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Settings of another class: -89000.
  void deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) override;
  // A peer of another class: -89000, and no peer is kept.
  void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // A pool of another class: -89000; one without a primitive: -224629; both hand the grant back. A
  // pool that grants nothing leaves the supervisor reserved without a primitive.
  void reserveResource(tStatus2& status) override;
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  // Without a primitive: -50004; code 256 without an output block: -50004; others: -50256. A buffer
  // that cannot be had at commit: -50352.
  void control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
               nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) override;
  // Running: ends a waiting read.
  void requestCancel(tStatus2& status) override;
  void commitCancel(tStatus2& status) override;
  nSTRMA100::iInputStream* getInputStream(tStatus2& status) override;

  u32 getState() const { return state_; }

 private:
  void release(tStatus2& status);
  void unlinkPrimitive(tStatus2& status);
  void stopSequence(tStatus2& status);
  void freeBuffers(tStatus2& status);
  bool drivesPrimitive() const { return readableSupervisorKey_ != kNoKey || schedulerAction_ != nullptr; }

  u32 state_ = 0;
  nDIGRN100::iDigReadablePrimSup* readableSupervisor_ = nullptr;
  u32 readableSupervisorKey_ = kNoKey;
  iCDI_DMATransferSupervisor* transferSupervisor_ = nullptr;
  u32 transferSupervisorKey_ = kNoKey;
  u32 schedulerSupervisorKey_ = kNoKey;
  nACQPM::tChangeDetectionPrimitive* primitive_ = nullptr;
  nRSLAY100::tGeneralIdentifier identifier_;
  u32 edgeLinesB_ = 0;
  u32 edgeLinesA_ = 0;
  u32 streamDisabled_ = 0;
  u32 sampleBytes_ = 0;
  u32 finite_ = 0;
  u64 sampleLimit_ = 0;
  nRSLAY100::iRuntimeFacade* runtimeFacade_ = nullptr;
  nSCHDA100::iSchedulerAction* schedulerAction_ = nullptr;
  nRSLAY110::iSoftwareActionStreamWritable* softwareAction_ = nullptr;
  u32 doneEventEnabled_ = 0;
  u8* buffers_ = nullptr;  // owned: two samples
};

}  // namespace nACQRT100
