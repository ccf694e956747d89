// The stream layer's classes that are created or looked up by name, registered for the platform's
// lifetime.
#include "platform/strma/tInputBufferSupervisor.h"
#include "platform/strma/tOutputBufferSupervisor.h"

namespace nSTRMA100 {
namespace {

const nOBMOD100::tClassRegistrations<tInputBufferSupervisor, tInputBufferSettings,
                                     iBufferWriteablePrimitiveSupervisor<u8>, tOutputBufferSupervisor,
                                     tOutputBufferSettings, iReadablePrimitiveSupervisor<u8>,
                                     iBufferReadablePrimitiveSupervisor<u8>>
    kRegistrations;

}  // namespace
}  // namespace nSTRMA100
