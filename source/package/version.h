#pragma once
// Which version of this module is loaded, and whether it lies in a caller's range of acceptable
// versions.
#include "platform/kosva/moduleServices.h"

namespace nACQRT100 {

inline constexpr nKOSVA::tSSVersion kCurrentVersion = 0x02C0C000;
inline constexpr nKOSVA::tSSVersion kOldestCompatibleVersion = 0x02004000;

// The status is not looked at.
nKOSVA::tSSVersion getCurrentVersion(i32& status);
nKOSVA::tSSVersion getOldestCompatibleVersion(i32& status);

// Merges into `status` whether this module satisfies a caller that accepts the versions from `oldest` to
// `newest`, both inclusive: -50000 for an empty range, -50253 when `newest` is older than the oldest
// compatible version, -50252 when `oldest` is newer than the current one. A failure is traced, naming
// `component` when it is not null. Nothing happens when `status` holds an error on entry.
void compareVersion(const nKOSVA::tSSVersion& newest, const nKOSVA::tSSVersion& oldest, i32& status,
                    const char* component);

}  // namespace nACQRT100
