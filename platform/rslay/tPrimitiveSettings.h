#pragma once
// The base of every settings class: cloneable, assignable and externalizable. Its own part is the
// runtime primitive id, written as one u32 after the derived class's items.
#include "platform/obmod/iExternalizable.h"

namespace nRSLAY100 {

class tPrimitiveSettings : public nOBMOD100::tClassHead<tPrimitiveSettings, "nRSLAY100::tPrimitiveSettings",
                                                        nOBMOD100::iCloneableExternalizable> {
 public:
  u32 getRuntimePrimitiveID() const { return runtimePrimitiveID_; }
  void setRuntimePrimitiveID(u32 id) { runtimePrimitiveID_ = id; }

 protected:
  tPrimitiveSettings() = default;
  tPrimitiveSettings(const tPrimitiveSettings&) = default;
  tPrimitiveSettings& operator=(const tPrimitiveSettings&) = default;
  // The base's own part of the external form.
  void writeBase(nOBMOD100::iObjectWriter& writer, i32& status) const {
    writer.writeU32(runtimePrimitiveID_, status);
  }
  void readBase(nOBMOD100::iObjectReader& reader, i32& status) {
    runtimePrimitiveID_ = reader.readU32(status);
  }

 private:
  u32 runtimePrimitiveID_ = 0;
};

}  // namespace nRSLAY100
