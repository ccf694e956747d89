#pragma once
// Settings for primitives and supervisors that need none, and the empty runtime-data record; both are
// exported for other modules.
#include "platform/ertrc/tStatus2.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tEmptySettings : public tSettings<tEmptySettings, "nACQRT100::tEmptySettings"> {
 public:
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(base(self));
  }
};

// Holds nothing, streams nothing and equals every other one.
class tEmptyRuntimeData {
 public:
  void serialize(iObjectWriter&, i32&) const {}
  void deserialize(iObjectReader&, i32&) {}
  void checkStatus(i32&) const {}
  void checkStatus(nERTRC100::tStatus2&) const {}
  u32 operator==(const tEmptyRuntimeData&) const { return 1; }
  u32 operator!=(const tEmptyRuntimeData&) const { return 0; }
};

}  // namespace nACQRT100
