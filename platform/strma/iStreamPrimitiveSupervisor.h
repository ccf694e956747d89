#pragma once
// The stream layer's view of a supervisor whose primitive is also a data stream: the layer finds such
// a supervisor by class id and asks it for the stream. The streams' own operations are the stream
// layer's and are not needed by the supervisors.
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nSTRMA100 {

class iInputStream : public nOBMOD100::tClassHead<iInputStream, "nSTRMA100::iInputStream"> {};
class iOutputStream : public nOBMOD100::tClassHead<iOutputStream, "nSTRMA100::iOutputStream"> {};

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
