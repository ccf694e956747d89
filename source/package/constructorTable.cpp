// The constructor table: the lifetime counter first, then every registration of the module. Later
// entries are added here, and nowhere else: loading again after the last unload rebuilds all of it.
#include "source/package/tClassRegistration.h"
#include "source/toolbox/tMutableNumberIdentifier.h"

namespace nACQRT100 {
namespace {

using tRegisteredClasses = tClassList<tMutableNumberIdentifier>;

constexpr auto kConstructorTable = joinTables(std::array<tStaticFunction, 1>{&initializeLifetimeCounter},
                                              registrationsOf(tRegisteredClasses{}));

}  // namespace

std::span<const tStaticFunction> getConstructorTable() { return kConstructorTable; }

}  // namespace nACQRT100
