#pragma once
// Where the interrupt transfer puts the samples it pulls from the device FIFO: the task's stream
// buffer, through the writer its supervisor links in.
#include "platform/ertrc/tStatus2.h"

namespace nACQPM {

class iSampleSourceWriter {
 public:
  // Moves up to `count` elements of the stream (bytes) from the FIFO into it; answers those it took.
  virtual u32 writeFromSource(u32 count, nERTRC100::tStatus2& status) = 0;
  // The transfer has ended with `outcome`; the stream hears of it.
  virtual void complete(const nERTRC100::tStatus2& outcome, nERTRC100::tStatus2& status) = 0;

 protected:
  ~iSampleSourceWriter() = default;
};

}  // namespace nACQPM
