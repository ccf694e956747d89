#pragma once
// The stream layer's view of a supervisor whose primitive is also a data stream: the layer finds such
// a supervisor by class id and asks it for the stream, which it then reads or writes. A stream that
// does not implement an operation refuses it with -50256.
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nSTRMA100 {

using nERTRC100::tStatus2;

// A signed 128-bit time, low word first.
struct tTime128 {
  u64 low = 0;
  u64 high = 0;
  bool operator==(const tTime128&) const = default;
};

// Where a reader wants the time of the data it reads.
class iTimeRecord {
 public:
  virtual void setTimeStamp(const tTime128& stamp, tStatus2& status) = 0;
  virtual void setTimeIncrement(const tTime128& increment, tStatus2& status) = 0;

 protected:
  ~iTimeRecord() = default;
};

class iInputStream : public nOBMOD100::tClassHead<iInputStream, "nSTRMA100::iInputStream"> {
 public:
  // Reads up to `count` samples into `destination`, waiting at most `timeout`; answers the samples read.
  virtual u32 read(u32 count, u32 timeout, void* destination, void* options, iTimeRecord* timeRecord,
                   tStatus2& status);
  virtual u32 rejectUnsupported(tStatus2& status);
};

class iOutputStream : public nOBMOD100::tClassHead<iOutputStream, "nSTRMA100::iOutputStream"> {
 public:
  // Writes up to `count` samples from `data`, waiting at most `timeout`; `enableMask` holds one entry
  // per channel or is null. Answers the samples written.
  virtual u32 write(u32 count, u32 timeout, const void* data, const u16* enableMask, tStatus2& status);
  virtual u32 rejectUnsupported(tStatus2& status);
};

class iInputStreamPrimitiveSupervisor
    : public nOBMOD100::tClassHead<iInputStreamPrimitiveSupervisor,
                                   "nSTRMA100::iInputStreamPrimitiveSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  // The stream of the held primitive (not owned), or null.
  virtual iInputStream* getInputStream(nERTRC100::tStatus2& status) = 0;
};

class iOutputStreamPrimitiveSupervisor
    : public nOBMOD100::tClassHead<iOutputStreamPrimitiveSupervisor,
                                   "nSTRMA100::iOutputStreamPrimitiveSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  virtual iOutputStream* getOutputStream(nERTRC100::tStatus2& status) = 0;
};

}  // namespace nSTRMA100
