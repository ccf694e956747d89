#pragma once
// The framework's driver interface: the object the framework creates by class name for each device
// it starts, attaches to that device, and sends numbered requests with parameter blocks.
#include "platform/obmod/tGUID.h"
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nRSLAY100 {

class iDriver : public nOBMOD100::tClassHead<iDriver, "nRSLAY100::iDriver"> {
 public:
  virtual void attach(const nOBMOD100::tGUID& device, u32 deviceNumber, tStatus2& status) = 0;
  virtual void control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out,
                       tStatus2& status) = 0;
};

}  // namespace nRSLAY100
