// The interconnect manager's classes that are cloned through the class registry, registered for the
// platform's lifetime.
#include "platform/icnmg/tIntent.h"
#include "platform/icnmg/tInterconnectBusEndpoint.h"

namespace nICNMG100 {
namespace {

const nOBMOD100::tClassRegistrations<tInterconnectBusEndpoint, tIntentWriter> kRegistrations;

}  // namespace
}  // namespace nICNMG100
