// The constructor table: the lifetime counter first, then every registration, name constant and
// topography lock of the module. Later entries are added here, and nowhere else: loading again after
// the last unload rebuilds all of it.
#include "source/package/tClassRegistration.h"
#include "source/package/tNameConstants.h"
#include "source/package/tTopographyLocks.h"
#include "source/toolbox/tMutableNumberIdentifier.h"

namespace nACQRT100 {
namespace {

using tRegisteredClasses = tClassList<tMutableNumberIdentifier>;

// In this order: each topography's lock record is opened right before its registration, and the
// component lock records follow all topographies.
using tTopographies = tClassList<>;

constexpr auto kConstructorTable =
    joinTables(std::array<tStaticFunction, 1>{&initializeLifetimeCounter},
               registrationsOf(tRegisteredClasses{}), tCounterRuntimeClassNames::initializers(),
               tPrimitiveNames::initializers(), topographiesOf(tTopographies{}));

}  // namespace

std::span<const tStaticFunction> getConstructorTable() { return kConstructorTable; }

}  // namespace nACQRT100
