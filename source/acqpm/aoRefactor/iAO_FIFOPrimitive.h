#pragma once
// The analog-output sample FIFO as the output transfers drive it, and the two parties it calls: the
// owner told when the output stops, and the listener asked for data.
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tObject.h"

namespace nACQPM {

using nERTRC100::tStatus2;

// The FIFO's owner, a transfer primitive.
class iOutputStopListener {
 public:
  // The output stopped; `aborted` is nonzero when it was broken off. Answers 2 when the deferred
  // call reportFinalStatus is wanted.
  virtual u32 outputStopped(u32 aborted) = 0;
  virtual void reportFinalStatus() = 0;

 protected:
  ~iOutputStopListener() = default;
};

// Called at the FIFO's data request.
class iDataRequestListener {
 public:
  virtual u32 fillFIFO() = 0;

 protected:
  ~iDataRequestListener() = default;
};

class iAO_FIFOPrimitive : public nOBMOD100::tClassHead<iAO_FIFOPrimitive, "nACQPM::iAO_FIFOPrimitive"> {
 public:
  ~iAO_FIFOPrimitive() override = default;
  // Every operation that takes a status does nothing when it holds an error.
  // Loads `count` bytes of samples; true when they reached the FIFO.
  virtual bool write(const u8* data, i32 count, tStatus2& status) = 0;
  // What the FIFO reported with its last stop: nonzero when it ran out of data.
  virtual u32 outputStateFlag() = 0;
  virtual u32 needsData(tStatus2& status) = 0;
  virtual u32 queryFlagA(tStatus2& status) = 0;
  virtual u32 queryFlagB(tStatus2& status) = 0;
  // Nonzero holds the output back until the data path is ready.
  virtual void setHold(u8 hold, tStatus2& status) = 0;
  virtual void setChannelIndex(u32 index, tStatus2& status) = 0;
  virtual void clearChannelIndex(tStatus2& status) = 0;
  virtual void setDataRequestListener(iDataRequestListener* listener, tStatus2& status) = 0;
  virtual void enableDataRequests(tStatus2& status) = 0;
  virtual void disableDataRequests(tStatus2& status) = 0;
  virtual void clearDataRequestListener(tStatus2& status) = 0;
  virtual void setOwner(iOutputStopListener* owner, tStatus2& status) = 0;
  virtual void clearOwner(tStatus2& status) = 0;
};

}  // namespace nACQPM
