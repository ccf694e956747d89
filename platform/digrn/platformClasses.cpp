// The digital runtime's classes that are created by name.
#include "platform/digrn/tImmedDigSettings.h"
#include "platform/digrn/tImmedDigSup.h"

namespace nDIGRN110 {
namespace {

const nOBMOD100::tClassRegistrations<tImmedDigSettings, tImmedDigSup> kRegistrations;

}  // namespace
}  // namespace nDIGRN110
