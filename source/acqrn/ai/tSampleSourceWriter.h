#pragma once
// The interrupt transfer's way into the task's stream buffer: it makes the buffer pull samples from
// the device FIFO through the FIFO sample source it owns, and passes the transfer's end on to the
// buffer. Its counts are the buffer's elements, bytes of the byte stream.
#include "platform/kosva/memory.h"
#include "source/acqpm/ai/iSampleSourceWriter.h"
#include "source/acqrn/ai/tFIFOSampleSource.h"

namespace nACQRT100 {

class tSampleSourceWriter final : public nKOSVA::tAllocated, public nACQPM::iSampleSourceWriter {
 public:
  // Null while unlinked.
  void setBuffer(nSTRMA100::iBufferWriteable<u8>* buffer) { buffer_ = buffer; }
  nSTRMA100::iBufferWriteable<u8>* getBuffer() const { return buffer_; }
  tFIFOSampleSource& getSource() { return source_; }

  // Makes the buffer pull at most `count` elements from the source; answers those it took. Nothing
  // reaches a buffer while unlinked; the writes then answer 0.
  u32 writeFromSource(u32 count, tStatus2& status) override;
  // Copies `count` elements of `data` into the buffer, not through the source.
  u32 write(const u8* data, u32 count, tStatus2& status);
  void complete(const tStatus2& outcome, tStatus2& status) override;

 private:
  nSTRMA100::iBufferWriteable<u8>* buffer_ = nullptr;
  tFIFOSampleSource source_;
};

}  // namespace nACQRT100
