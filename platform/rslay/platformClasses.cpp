// The framework's classes that are created or looked up by name. They belong to the platform, which is
// loaded before any module and stays loaded, so they are registered for the platform's lifetime.
#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tMaskedIdentifier.h"

namespace nRSLAY100 {
namespace {

// The event writable is abstract: it is registered so that supervisors can ask a facade for it by class.
const nOBMOD100::tClassRegistrations<tGUIDIdentifier, tStringIdentifier, tNumberIdentifier,
                                     tGeneralIdentifier, tMaskedIdentifier,
                                     nRSLAY110::iSoftwareActionStreamWritable>
    kRegistrations;

}  // namespace
}  // namespace nRSLAY100
