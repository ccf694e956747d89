// The DMA coordination library's classes that are created or looked up by name, registered for the
// platform's lifetime.
#include "platform/dmaco/tDMAChannelSupervisor.h"
#include "platform/dmaco/tDMATransferCoordinatorSupervisor.h"

namespace nDMACO100 {
namespace {

const nOBMOD100::tClassRegistrations<tDMAChannelSupervisor, tDMAChannelSettings,
                                     tDMATransferCoordinatorSupervisor, tDMATransferCoordinatorSettings,
                                     iDMAChannelSupervisor, iDMATransferCoordinatorSupervisor>
    kRegistrations;

}  // namespace
}  // namespace nDMACO100
