#pragma once
// Settings for primitives and supervisors that need none, and the empty runtime-data record; both are
// exported for other modules, so their members are defined in the module.
#include "platform/ertrc/tStatus2.h"
#include "source/acqrn/tSettings.h"

namespace nACQRT100 {

class tEmptySettings : public tSettings<tEmptySettings, "nACQRT100::tEmptySettings"> {
 public:
  tEmptySettings();
  tEmptySettings(const tEmptySettings& other);
  tEmptySettings& operator=(const tEmptySettings& other);
  ~tEmptySettings() override;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(base(self));
  }
};

// Holds nothing, streams nothing and equals every other one.
class tEmptyRuntimeData {
 public:
  tEmptyRuntimeData();
  tEmptyRuntimeData(const tEmptyRuntimeData& other);
  tEmptyRuntimeData& operator=(const tEmptyRuntimeData& other);
  ~tEmptyRuntimeData();

  void serialize(iObjectWriter& writer, i32& status) const;
  void deserialize(iObjectReader& reader, i32& status);
  void checkStatus(i32& status) const;
  void checkStatus(nERTRC100::tStatus2& status) const;
  u32 operator==(const tEmptyRuntimeData& other) const;
  u32 operator!=(const tEmptyRuntimeData& other) const;
};

}  // namespace nACQRT100
