#pragma once
// The names every firmware class header speaks in; each opens them in its own namespace.
#include "source/firmware/tRemoteObject.h"

namespace nACQRT100::nFirmwareNames {

using nACQRT100::in;
using nACQRT100::out;
using nACQRT100::raw;
using nACQRT100::tHeaderFlag;
using nERTRC100::tStatus2;
using nVNTLB100::tRequestContext;
using nVNTLB100::tRequestTransfer;

}  // namespace nACQRT100::nFirmwareNames
