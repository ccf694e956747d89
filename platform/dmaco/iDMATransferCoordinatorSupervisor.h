#pragma once
// The DMA coordination library as a transfer primitive sees it: the channel supervisor, which holds a
// DMA channel of the board; the transfer coordinator supervisor, which moves what the channel brings
// into the task's stream buffer; and the coordinator's completion sink, to which the primitive reports
// once how a transfer ended and from which the coordinator drains what the channel left behind.
#include <span>

#include "platform/dmaco/iAdditiveTransferCountStrategy.h"
#include "platform/dmaco/tDMAChannel.h"
#include "platform/strma/iBufferWriteable.h"

namespace nDMACO100 {

using nERTRC100::tStatus2;
using iSampleSource = nSTRMA100::iSampleSource;

// Told once the coordinator has moved the last data of a transfer.
class iCoordinatorDataMovementCompleteObserver
    : public nOBMOD100::tClassHead<iCoordinatorDataMovementCompleteObserver,
                                   "nDMACO100::iCoordinatorDataMovementCompleteObserver"> {
 public:
  virtual void notifyDataMovementComplete(const tStatus2& outcome, tStatus2& status) = 0;
};

// A USB pipe over which a coordinator moves the data of a bulk endpoint, one whole transfer at a
// time. Reading and writing do nothing when the status is an error.
class iTransferPipe {
 public:
  // Blocks until a transfer has come from the device or the pipe is cancelled; copies at most
  // buffer.size() bytes of it and answers the transfer's whole length. -50150 when cancelled or
  // when the pipe has no stream from the device.
  virtual u32 readTransfer(std::span<u8> buffer, tStatus2& status) = 0;
  // Sends one transfer to the device; -50150 when the pipe has no stream to it.
  virtual void writeTransfer(std::span<const u8> transfer, tStatus2& status) = 0;
  // Ends a read in progress and every later one, until resume.
  virtual void cancel() = 0;
  virtual void resume() = 0;
  // A value the endpoint's user leaves with the pipe for the coordinator; 0 until set.
  virtual void setParameter(u32 value) = 0;
  virtual u32 getParameter() const = 0;
  // Where the coordinator grants the device the transfers it may send: each transfer count asks for
  // one transfer of at most that many bytes, which the device answers with data, or short or empty
  // once its data have ended. Null: the device sends without being asked.
  virtual iAdditiveTransferCountStrategy* getCountStrategy() = 0;

 protected:
  ~iTransferPipe() = default;
};

class iCompletionSink {
 public:
  // The transfer has ended with `outcome`: the coordinator moves what is left and ends the stream.
  // Only the first report after an arm counts.
  virtual void complete(const tStatus2& outcome, tStatus2& status) = 0;
  // The device has said that its data have ended, with `outcome`: after a good one the coordinator
  // takes the device's transfers until they show that end too, since the saying may overtake them or
  // be left over from an earlier run.
  virtual void completeAtDataEnd(const tStatus2& outcome, tStatus2& status) { complete(outcome, status); }
  // Where the coordinator reads what the channel left behind; null for none.
  virtual void setSampleSource(iSampleSource* source, tStatus2& status) = 0;
  virtual void setDataMovementObserver(iCoordinatorDataMovementCompleteObserver* observer,
                                       tStatus2& status) = 0;
  virtual void setPipe(iTransferPipe* pipe, tStatus2& status) = 0;
  virtual void setEndpointIndex(u32 index, tStatus2& status) = 0;

 protected:
  ~iCompletionSink() = default;
};

class iDMAChannelSupervisor
    : public nOBMOD100::tClassHead<iDMAChannelSupervisor, "nDMACO100::iDMAChannelSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  // The reserved channel, or null.
  virtual tDMAChannel* getChannel(tStatus2& status) = 0;
  // Its number; 0xFFFFFFFF while none is reserved.
  virtual u32 getChannelNumber(tStatus2& status) = 0;
};

class iDMATransferCoordinatorSupervisor
    : public nOBMOD100::tClassHead<iDMATransferCoordinatorSupervisor,
                                   "nDMACO100::iDMATransferCoordinatorSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  // The completion sink of the coordinator's transfer, or null when the status holds an error.
  virtual iCompletionSink* getCompletionSink(tStatus2& status) = 0;
};

}  // namespace nDMACO100
