#pragma once
// The kernel's counted-string services.
#include "platform/kosva/kosvaTypes.h"

namespace nKERNEL {

// Copies `source` into `destination`'s buffer, cut to its maximum length (bytes, rounded down to
// whole characters); a null source leaves an empty destination.
void RtlCopyUnicodeString(tUnicodeString* destination, const tUnicodeString* source);

}  // namespace nKERNEL
