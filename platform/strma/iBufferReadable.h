#pragma once
// A stream buffer as its consumer sees it, when the consumer pulls: an output transfer asks the buffer
// to deliver bytes into a sink of its own, and tells the readable side how the generation ended.
// Counts are in bytes.
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nSTRMA100 {

using nERTRC100::tStatus2;

// Where a buffer delivers what a consumer asked of it.
class iByteSink {
 public:
  // Takes `count` bytes; answers those taken.
  virtual u32 write(const u8* data, u32 count, tStatus2& status) = 0;
  // Takes one byte; answers the bytes it stands for.
  virtual u32 writeOne(const u8* data, tStatus2& status) = 0;

 protected:
  ~iByteSink() = default;
};

template <class T>
class iReadable;
template <class T>
class iBufferReadable;

template <>
class iReadable<u8> : public nOBMOD100::tClassHead<iReadable<u8>, "nSTRMA100::iReadable<unsigned char>"> {
 public:
  // The consumer has ended with `outcome`; a writer waiting on the buffer learns it.
  virtual void finish(const tStatus2& outcome, tStatus2& status) = 0;
};

template <>
class iBufferReadable<u8>
    : public nOBMOD100::tClassHead<iBufferReadable<u8>, "nSTRMA100::iBufferReadable<unsigned char>"> {
 public:
  // Delivers at most `count` bytes into `sink` without waiting; answers the bytes the sink took.
  // Called at interrupt level: it takes no lock that a waiting writer holds while it waits.
  virtual u32 deliver(iByteSink& sink, u32 count, tStatus2& status) = 0;
};

template <class T>
class iReadablePrimitiveSupervisor;
template <class T>
class iBufferReadablePrimitiveSupervisor;

template <>
class iReadablePrimitiveSupervisor<u8>
    : public nOBMOD100::tClassHead<iReadablePrimitiveSupervisor<u8>,
                                   "nSTRMA100::iReadablePrimitiveSupervisor<unsigned char>",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  // The readable side of the supervisor's buffer, or null when none is reserved.
  virtual iReadable<u8>* getReadable(tStatus2& status) = 0;
};

template <>
class iBufferReadablePrimitiveSupervisor<u8>
    : public nOBMOD100::tClassHead<iBufferReadablePrimitiveSupervisor<u8>,
                                   "nSTRMA100::iBufferReadablePrimitiveSupervisor<unsigned char>",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  virtual iBufferReadable<u8>* getBufferReadable(tStatus2& status) = 0;
};

}  // namespace nSTRMA100
