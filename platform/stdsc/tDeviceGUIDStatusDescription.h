#pragma once
// A status description that names the device an error concerns by its GUID.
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

}  // namespace nSTDSC100
