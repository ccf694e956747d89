#include "platform/kernel/unicodeString.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace nKERNEL {

void RtlCopyUnicodeString(tUnicodeString* destination, const tUnicodeString* source) {
  if (source == nullptr || source->buffer == nullptr) {
    destination->length = 0;
    return;
  }
  const u16 room = static_cast<u16>(destination->maximumLength & ~1u);
  const u16 length = std::min<u16>(static_cast<u16>(source->length & ~1u), room);
  std::memmove(destination->buffer, source->buffer, length);
  destination->length = length;
}

}  // namespace nKERNEL

namespace nKERNEL {

int snwprintf(char16_t* buffer, std::size_t count, const char* format, ...) {
  char narrow[512];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(narrow, sizeof narrow, format, arguments);
  va_end(arguments);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof narrow) return -1;
  const auto written = std::min(static_cast<std::size_t>(length), count);
  for (std::size_t index = 0; index < written; ++index) buffer[index] = static_cast<u8>(narrow[index]);
  if (written == static_cast<std::size_t>(length) && written < count) {
    buffer[written] = 0;
    return length;
  }
  return -1;
}

}  // namespace nKERNEL
