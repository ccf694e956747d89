#pragma once
// A stream buffer as its producer sees it, the source a producer can make it pull from, and the
// supervisor that offers such a buffer to its peers. Counts are in buffer elements (bytes for the
// byte buffers, the only kind there is).
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nSTRMA100 {

using nERTRC100::tStatus2;

// Data that a buffer or a transfer coordinator reads on demand, such as what is left in a device FIFO.
class iSampleSource {
 public:
  virtual ~iSampleSource() = default;
  // Reads at most `count` elements into `destination`; answers the elements read.
  virtual u32 read(void* destination, u32 count, tStatus2& status) = 0;
  // Elements the source holds beyond what availableGranule promises; 0 when it cannot tell.
  virtual u32 pendingCount(tStatus2& status) = 0;
  // The elements a read can take now at least, 0 when the source is empty.
  virtual u32 availableGranule(tStatus2& status) = 0;
  // Tells the source that its data have moved on; most sources ignore it.
  virtual void notifyMoved(u32 count, tStatus2& status) = 0;
};

template <class T>
class iBufferWriteable;

template <>
class iBufferWriteable<u8>
    : public nOBMOD100::tClassHead<iBufferWriteable<u8>, "nSTRMA100::iBufferWriteable<unsigned char>"> {
 public:
  // Copies at most `count` elements in; answers those taken (fewer when the buffer is full).
  virtual u32 write(const u8* data, u32 count, tStatus2& status) = 0;
  virtual u32 getFreeCount(tStatus2& status) = 0;
  // The producer is done; `outcome` is what a reader learns after the last element.
  virtual void finish(const tStatus2& outcome, tStatus2& status) = 0;
  // Makes the buffer pull at most `count` elements from `source`; answers those taken.
  virtual u32 writeFromSource(iSampleSource* source, u32 count, tStatus2& status) = 0;
};

template <class T>
class iBufferWriteablePrimitiveSupervisor;

template <>
class iBufferWriteablePrimitiveSupervisor<u8>
    : public nOBMOD100::tClassHead<iBufferWriteablePrimitiveSupervisor<u8>,
                                   "nSTRMA100::iBufferWriteablePrimitiveSupervisor<unsigned char>",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  // The buffer (not owned), or null when the status holds an error or none is reserved.
  virtual iBufferWriteable<u8>* getBuffer(tStatus2& status) = 0;
};

}  // namespace nSTRMA100
