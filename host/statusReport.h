#pragma once
// How acqhost tells the user of a failed status: its code, what the code means, and where it was
// raised, with the report items the raiser attached.
#include <cstdio>

#include "platform/ertrc/tStatus2.h"

namespace nACQHOST {

void printStatus(std::FILE* out, const nERTRC100::tStatus2& status);

}  // namespace nACQHOST
