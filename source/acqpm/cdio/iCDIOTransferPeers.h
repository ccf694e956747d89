#pragma once
// What the correlated digital transfer primitives report to and move through, supplied by their
// supervisors.
#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/memory.h"

namespace nDMACO100 {
class tDMAChannel;
}

namespace nACQPM {

using nERTRC100::tStatus2;

class tPrimitive;

// Hears how a DMA transfer ended (a success, warning or error), once per arm.
class iCDIOEndObserver {
 public:
  virtual void transferEnded(const tStatus2& endStatus, tStatus2& status) = 0;
  // A finite transfer's primitive, when it is linked: the observer asks the coordinator to tell it when
  // all data have moved.
  virtual void attach(tPrimitive* primitive, tStatus2& status) = 0;

 protected:
  ~iCDIOEndObserver() = default;
};

// Moves bytes between the FIFO and the task's buffer for an interrupt transfer.
class iCDIODataMover {
 public:
  // Moves `byteCount` bytes; answers the bytes moved.
  virtual u32 move(u32 byteCount, tStatus2& status) = 0;
  // The transfer has ended with `endStatus`; the stream hears of it.
  virtual void end(const tStatus2& endStatus, tStatus2& status) = 0;

 protected:
  ~iCDIODataMover() = default;
};

// Told once per transfer that an immediate transfer is done.
class iCDIODoneNotifier {
 public:
  virtual void notifyDone(const tStatus2& status) = 0;

 protected:
  ~iCDIODoneNotifier() = default;
};

}  // namespace nACQPM
