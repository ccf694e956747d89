#pragma once
// An identifier that names a set of lines by a 32-bit mask.
#include "platform/rslay/tGeneralIdentifier.h"

namespace nRSLAY100 {

class tMaskedIdentifier : public tWordIdentifier<tMaskedIdentifier, "nRSLAY100::tMaskedIdentifier"> {
 public:
  tMaskedIdentifier() = default;
  explicit tMaskedIdentifier(u32 mask) : tWordIdentifier(mask) {}

  u32 getMask() const { return word_; }
  void setMask(u32 mask) { word_ = mask; }
};

}  // namespace nRSLAY100
