// The scheduler's classes that are created or looked up by name, registered for the platform's
// lifetime.
#include "platform/schda/tSchedulerActionSupervisor.h"

namespace nSCHDA100 {
namespace {

const nOBMOD100::tClassRegistrations<tSchedulerActionSupervisor, tSchedulerActionSettings,
                                     iSchedulerActionSupervisor>
    kRegistrations;

}  // namespace
}  // namespace nSCHDA100
