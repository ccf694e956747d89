#include "platform/kernel/unicodeString.h"

#include <algorithm>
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
