#pragma once
// The kernel's counted-string services and wide formatting.
#include <cstddef>

#include "platform/kosva/kosvaTypes.h"

namespace nKERNEL {

// Copies `source` into `destination`'s buffer, cut to its maximum length (bytes, rounded down to
// whole characters); a null source leaves an empty destination.
void RtlCopyUnicodeString(tUnicodeString* destination, const tUnicodeString* source);

// Formats into at most `count` characters of `buffer`. Answers the characters written, terminated,
// when they fit with their NUL; -1 when the text is cut (`count` characters written, no NUL) or the
// format fails. The format is narrow and its text plain ASCII.
int snwprintf(char16_t* buffer, std::size_t count, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace nKERNEL
