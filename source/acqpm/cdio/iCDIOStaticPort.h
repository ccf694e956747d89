#pragma once
// The correlated lines' static port: an immediate-digital port whose reads and line configuration go
// to the port it is attached to and whose writes go out through the correlated output FIFO, so that
// static writes and buffered output share the lines.
#include "platform/digpm/iImmedDigPrim.h"

namespace nACQPM {

class iCDIOStaticPort
    : public nOBMOD100::tClassHead<iCDIOStaticPort, "nACQPM::iCDIOStaticPort", nDIGPM100::iImmedDigPrim> {
 public:
  // The port (not owned) that reads and configures; it stays attached until the next attach.
  virtual void attach(nDIGPM100::iImmedDigPrim* target) = 0;
};

}  // namespace nACQPM
