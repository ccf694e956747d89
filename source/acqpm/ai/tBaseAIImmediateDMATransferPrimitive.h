#pragma once
// Delivers the samples of a running acquisition straight into a small ring of blocks that a client
// outside the module maps into its own address space. One DMA channel of the bus-interface chip runs
// round a ring of chained descriptors for ever; a 44-byte header in front of the ring tells the client
// the geometry, the options and, once the transfer ended, its final status. Each filled block can
// signal an event the client handed over and notify the scheduler action. The client talks to the
// primitive through a socket listener named after the board's GUID; the board's derivation selects
// the channel for analog input.
//
// Header words (u32, little-endian): 0 transfer state (1 ended, 0 running), 1 final status, 2 the drain
// option, 3 and 4 the buffer-mode flags, 5 the late-check option, 6 and 8 the read parameters, 7 zero,
// 9 the block count B, 10 the samples per block S; the ring of B x S samples of 4 bytes follows.
#include <atomic>

#include "platform/dmaco/tDMAChannel.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/socketListener.h"
#include "platform/kosva/tMemBlock.h"
#include "platform/kosva/tSync.h"
#include "platform/obmod/tGUID.h"
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "platform/schda/iSchedulerActionSupervisor.h"
#include "source/acqpm/ai/tBaseAIDeviceFIFOPrimitive.h"
#include "source/acqpm/ai/tBaseAIScanningFrontEndPrimitive.h"
#include "source/acqpm/ai/tBaseAITimingControllerPrimitive.h"
#include "source/acqpm/ai/tBaseAI_ADCPrimitive.h"
#include "source/acqrl/tZarvoDmaChannelMap.h"

namespace nACQPM {

class tBaseAIImmediateDMATransferPrimitive
    : public nOBMOD100::tClassHead<tBaseAIImmediateDMATransferPrimitive,
                                   "nACQPM::tBaseAIImmediateDMATransferPrimitive", tPrimitive>,
      public iPrimitiveListener,
      private nKOSVA::iLibSocketListener,
      private nKOSVA::iLibSocket {
 public:
  static constexpr u32 kIdle = 1, kReserved = 2, kAttached = 3, kCommitted = 4, kArmed = 5;
  static constexpr u32 kHeaderBytes = 44, kHeaderWords = 11;
  static constexpr u32 kRequestMap = 1, kRequestUnmap = 2, kRequestEvent = 3;
  static constexpr u32 kRequestInputSize = 24, kRequestOutputSize = 16;
  static constexpr u8 kRingFill = 0xAA;

  ~tBaseAIImmediateDMATransferPrimitive() override;

  // A FIFO error: the transfer ends with -200010.
  u32 handleInterrupt(tPrimitive* source, tStatus2& status) override;
  void handleDeferred(tPrimitive* source, tStatus2& status) override;

  virtual bool isValid() const;
  // The register map of the chip's channel `index`; null when the board has none.
  virtual tZarvoDmaChannelMap* getChannelRegisterMap(u32 index, tStatus2& status) = 0;
  virtual void selectDMAChannel(u32 index, tStatus2& status) = 0;
  virtual void deselectDMAChannel(tStatus2& status) = 0;
  // After the channel programming wrote the configuration registers, and at the start of arm.
  virtual void programmedHook(tStatus2& /*status*/, tZarvoDmaChannelMap& /*map*/) {}
  virtual void armHook(tStatus2& /*status*/) {}

  // The reservation's hooks: a channel of any number from the provider, and giving it back.
  void acquire(tStatus2& status);
  void release(tStatus2& status);
  // Subscribes to the FIFO's errors, the converter and the end of the acquisition, and takes the
  // samples per block from the channel list. -50352 when the channel list could not grow.
  void attach(tStatus2& status);
  // Allocates the shared block and the descriptors, programs the channel, connects the per-block
  // handler when something needs it and registers the socket listener. -50004 for a primitive whose
  // construction failed, -50150 for S = 0 or a channel above 7, -50175 for a block that does not fit
  // 32 bits.
  void commit(tStatus2& status) override;
  void arm(tStatus2& status) override;
  void start(tStatus2& status) override { refuse(status); }
  void stop(tStatus2& status) override { refuse(status); }
  void disarm(tStatus2& status) override;
  void uncommit(tStatus2& status) override;
  void detach(tStatus2& status);
  // Ends the transfer once per arm: halts the acquisition, wakes the client and reports to the action.
  void waitForData(const tStatus2& final, tStatus2& status);
  // Latches and reads back the channel's registers; answers the transfer count register.
  u32 readAvailable(tStatus2& status);

  u32 getState() const { return lifeCycle_; }
  bool hasHeader() const { return header_ != nullptr; }
  // The header word `index`; 0 without a header.
  u32 headerWord(u32 index) const;
  const u8* ring() const { return header_ != nullptr ? header_ + kHeaderBytes : nullptr; }
  u32 samplesPerBlock() const { return samplesPerBlock_; }
  u32 blockCount() const { return blockCount_; }
  u32 bufferSize() const { return bufferSize_; }
  u32 channelIndex() const { return channelIndex_; }
  bool isHandlerConnected() const { return connection_ != 0; }
  u32 isSocketRegistered() const { return cookie_ != 0 ? 1 : 0; }
  const nKOSVA::tMemBlockReferenceBase& dataBlock() const { return data_; }
  const nKOSVA::tMemBlockReferenceBase& descriptorBlock() const { return descriptors_; }

  void setSoftwareAction(nRSLAY110::iSoftwareActionStreamWritable* action, tStatus2& status);
  void setSchedulerAction(nSCHDA100::iSchedulerAction* action) { schedulerAction_ = action; }
  nSCHDA100::iSchedulerAction* getSchedulerAction() const { return schedulerAction_; }

  // Written by the supervisor.
  u64 configuration = 0;
  u32 lateCheck = 1;
  u32 drain = 1;
  u32 readParameterA = 100;
  u32 readParameterB = 0;
  u32 bufferModeEvent = 0;
  u32 bufferModeOther = 0;

 protected:
  // The class head constructs bases by default; the derived constructor calls initialize first.
  tBaseAIImmediateDMATransferPrimitive() = default;
  void initialize(nDMACO100::iDMAChannelProvider* provider, const nOBMOD100::tGUID& guid,
                  tBaseAIScanningFrontEndPrimitive& frontEnd, tBaseAI_ADCPrimitive& adc,
                  tBaseAITimingControllerPrimitive& timing, tBaseAIDeviceFIFOPrimitive& fifo,
                  tStatus2& status);

 private:
  // The converter's events and the end of the acquisition.
  class tFace final : public iPrimitiveListener {
   public:
    tFace(tBaseAIImmediateDMATransferPrimitive& owner, i32 code) : owner_(owner), code_(code) {}
    u32 handleInterrupt(tPrimitive* /*source*/, tStatus2& /*status*/) override { return 1; }
    void handleDeferred(tPrimitive* /*source*/, tStatus2& status) override { owner_.endWith(code_, status); }

   private:
    tBaseAIImmediateDMATransferPrimitive& owner_;
    i32 code_;
  };
  // The per-block interrupt: what it does besides acknowledging the block.
  class tBlockHandler final : public nDMACO100::iDMAChannelInterruptHandler {
   public:
    tBlockHandler(tBaseAIImmediateDMATransferPrimitive& owner, bool event, bool action)
        : owner_(owner), event_(event), action_(action) {}
    u32 handleChannelInterrupt() override { return owner_.handleBlock(event_, action_); }

   private:
    tBaseAIImmediateDMATransferPrimitive& owner_;
    bool event_;
    bool action_;
  };

  void endWith(i32 code, tStatus2& status);
  u32 handleBlock(bool event, bool action);
  void computeSamplesPerBlock(tStatus2& status);
  void allocateShared(tStatus2& status);
  void programChannel(tStatus2& status);
  void connectHandler(tStatus2& status);
  void disconnectHandler(tStatus2& status);
  void stopChannel(tStatus2& status);
  void writeControl(u32 bits, tStatus2& status);
  void write(u32 offset, u32 value, tStatus2& status);
  void setHeader(u32 index, u32 value);
  void unmapClient();
  // Puts `event` (null: none) in the old one's place and closes the old one once nothing can signal it.
  void replaceUserEvent(nKOSVA::tSync* event);
  void signalUserEvent();
  void registerSocket(tStatus2& status);
  void unregisterSocket();
  void uncommitSteps(tStatus2& status);

  nKOSVA::iLibSocket* getSocket() override { return this; }
  void getOptions(u32* options) override { *options = 0; }
  void handleRequest(const void* input, u32 inputSize, void* output, u32 outputSize, u32* writtenSize,
                     u32 requestCode, u64 reserved, i32* status) override;

  tFace adcFace_{*this, nERTRC100::kStatusADCError};
  tFace endFace_{*this, 0};
  tBlockHandler eventAndAction_{*this, true, true};
  tBlockHandler eventOnly_{*this, true, false};
  tBlockHandler actionOnly_{*this, false, true};
  nOBMOD100::tGUID guid_;
  nDMACO100::iDMAChannelProvider* provider_ = nullptr;
  tBaseAIScanningFrontEndPrimitive* frontEnd_ = nullptr;
  tBaseAI_ADCPrimitive* adc_ = nullptr;
  tBaseAITimingControllerPrimitive* timing_ = nullptr;
  tBaseAIDeviceFIFOPrimitive* fifo_ = nullptr;
  u8* header_ = nullptr;
  // Signalled by the block handlers at interrupt level and by waitForData under lock_; replaced (on
  // the configuration path and by a client's request) with both lock_ and the interrupt lock held.
  std::atomic<nKOSVA::tSync*> userEvent_{nullptr};
  tZarvoDmaChannelMap* map_ = nullptr;
  u32 control_ = 0;  // the control register's shadow, masked after each write
  u32 lifeCycle_ = kIdle;
  nDMACO100::tDMAChannel* channel_ = nullptr;
  u32 channelIndex_ = 0;
  nKOSVA::tSync* lock_ = nullptr;
  u32 samplesPerBlock_ = 0;
  u32 blockCount_ = 0;
  nKOSVA::tMemBlockReferenceBase data_;
  nKOSVA::tMemBlockReferenceBase descriptors_;
  u32 bufferSize_ = 0;
  nRSLAY110::iSoftwareActionStreamWritable* action_ = nullptr;
  nSCHDA100::iSchedulerAction* schedulerAction_ = nullptr;
  u64 blockCounter_ = 0;
  u64 connection_ = 0;
  u32 cookie_ = 0;
  u64 clientAddress_ = 0;
};

}  // namespace nACQPM
