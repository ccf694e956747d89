#pragma once
// How acqhost tells the user of a failed status: its code, what the code means, and where it was
// raised, with the report items the raiser attached.
#include <cstdio>
#include <string>

#include "platform/ertrc/tStatus2.h"

namespace nACQHOST {

void printStatus(std::FILE* out, const nERTRC100::tStatus2& status);

// "1 scan", "2 scans"; a noun whose plural is not its singular and an s gives both.
std::string counted(u64 count, const char* noun, const char* plural = nullptr);

}  // namespace nACQHOST
