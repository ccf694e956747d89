#pragma once
// The bytes in which a board's change detection leaves the states of its static lines, a byte for each
// eight lines; the static-digital primitives read their groups from it.
#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/memory.h"
#include "platform/kosva/tVector.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tLineStateImage final : public nKOSVA::tAllocated {
 public:
  // `size` bytes, all 0; -50352 when they cannot be allocated, and the image is then empty.
  tLineStateImage(u32 size, tStatus2& status);

  // Byte `offset` of the image; callers keep the offset below the size.
  u8* address(u32 offset) { return bytes_.data() + offset; }
  u32 size() const { return u32(bytes_.size()); }

 private:
  nKOSVA::tVector<u8> bytes_;
};

}  // namespace nACQPM
