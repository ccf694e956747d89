#pragma once
// A status description that names the device an error concerns by its GUID.
#include "platform/ertrc/tStatus2.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/obmod/tGUID.h"

namespace nSTDSC100 {

// The report item that holds the device GUID as text.
inline constexpr u32 kDeviceGUIDItem = 1;

class tDeviceGUIDStatusDescription : public nERTRC100::tStatusDescription {
 public:
  // Adds the GUID item; false when its storage is refused, and the description has none.
  bool setGUID(const nOBMOD100::tGUID& guid) {
    char text[nOBMOD100::tGUID::kTextSize];
    guid.toString(text);
    return addItem(kDeviceGUIDItem, {text, nOBMOD100::tGUID::kTextSize - 1});
  }
};

// Raises `code` naming the device by `guid`; bare when there is no GUID or its item is refused.
inline void raiseForDevice(nERTRC100::tStatus2& status, i32 code, const nOBMOD100::tGUID* guid) {
  tDeviceGUIDStatusDescription description;
  if (guid != nullptr && description.setGUID(*guid)) {
    status.raise(code, description);
  } else {
    status.raise(code);
  }
}

}  // namespace nSTDSC100
