#pragma once
// The device-node builders of the board kinds: they bind each routable of a device to its group of
// the kind's component configurations, which all devices of a kind share, decompressed at the first
// reference and freed at the last.
#include <array>

#include "platform/obmod/tGUID.h"
#include "platform/rtgrf/tRoutingDeviceNode.h"
#include "source/routing/tBoardKind.h"

namespace nACQRT100 {

// A device's routables in the order the driver hands them over: the board's own, the lab station's,
// analog input's, analog output's, the PLL's and the counter pair's. Any may be null.
using tDeviceRoutables = std::array<nRTGRF210::iRoutableResource*, 6>;

// The bits of the names the kind knows, up to the list's null entry; other names add nothing.
u32 getTerminalSetsMask(const tBoardKind& kind, const char* const* names);

// Take and drop one reference on the kind's component configurations. A failed decompression keeps
// no reference. Errors of the lock and of the decompressor, as they come.
void addComponentReference(const tBoardKind& kind, nERTRC100::tStatus2& status);
void removeComponentReference(const tBoardKind& kind, nERTRC100::tStatus2& status);

// The device's node, registered with the pool of routing pools and holding one component reference,
// or null: no storage for the node -50352, and the routing library's errors as it reports them.
// A failed build leaves the reference count as it was.
nRTGRF210::tRoutingDeviceNode* createDeviceNode(const tBoardKind& kind,
                                                nBUSDV100::tDevice* interconnectDevice,
                                                const nOBMOD100::tGUID& device,
                                                const tDeviceRoutables& routables, u32 terminalSetsMask,
                                                nERTRC100::tStatus2& status);
// Takes the device's node out of the pool, destroys it and drops its component reference; a device
// without node reports only what the pool reports.
void removeDeviceNode(const tBoardKind& kind, const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status);

}  // namespace nACQRT100
