#pragma once
// The supervisor interfaces of the refactored analog output, through which a transfer supervisor
// takes from its peers what its primitive needs: the DACs of a channel group, the timing controller,
// and the bulk endpoint.
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "source/acqpm/aoRefactor/iAO_DACPrimitive.h"
#include "source/acqpm/aoRefactor/iOutputTimingControllerPrimitive.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class tVanticEndpointManager;

class iAO_DACSupervisor : public nOBMOD100::tClassHead<iAO_DACSupervisor, "nACQRT100::iAO_DACSupervisor",
                                                       nRSLAY100::iPrimitiveSupervisor> {
 public:
  // The reserved DACs; null while none are reserved.
  virtual const nACQPM::tAO_DACChannelTable* getChannelTable(tStatus2& status) = 0;
};

class iOutputTimingControllerSupervisor
    : public nOBMOD100::tClassHead<iOutputTimingControllerSupervisor,
                                   "nACQRT100::iOutputTimingControllerSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  // The reserved timing controller; null while none is reserved.
  virtual nACQPM::iOutputTimingControllerPrimitive* getTimingControllerPrimitive(tStatus2& status) = 0;
};

class iBulkTransferSupervisor
    : public nOBMOD100::tClassHead<iBulkTransferSupervisor, "nACQRT100::iBulkTransferSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  // The reserved bulk endpoint; null while none is reserved.
  virtual tVanticEndpointManager* getBulkEndpoint() = 0;
};

}  // namespace nACQRT100
