#pragma once
// A device at one end of a chassis interconnect, named by its GUID and three texts. Two endpoints are
// the same endpoint when the GUID and all three texts agree.
#include <string_view>

#include "platform/ertrc/tStatus2.h"
#include "platform/kosva/tVector.h"
#include "platform/obmod/iExternalizable.h"
#include "platform/stdsc/ssGUID.h"

namespace nICNMG100 {

using nERTRC100::tStatus2;

class iInterconnectBusEndpoint
    : public nOBMOD100::tClassHead<iInterconnectBusEndpoint, "nICNMG100::iInterconnectBusEndpoint",
                                   nOBMOD100::iCloneable> {
 public:
  virtual const nSTDSC100::tSSGUID& getDevice() const = 0;
  virtual std::string_view getText(u32 index) const = 0;
  bool sameEndpoint(const iInterconnectBusEndpoint& other) const;

  static constexpr u32 kTextCount = 3;
};

class tInterconnectBusEndpoint final
    : public nOBMOD100::tClassHead<tInterconnectBusEndpoint, "nICNMG100::tInterconnectBusEndpoint",
                                   iInterconnectBusEndpoint> {
 public:
  const nSTDSC100::tSSGUID& getDevice() const override { return device_; }
  std::string_view getText(u32 index) const override {
    return index < kTextCount ? texts_[index].view() : std::string_view{};
  }
  // Null with -50352 when the copy cannot hold the texts.
  nOBMOD100::tObject* clone(i32& status) const override;

  // False when a text cannot be stored.
  bool set(const nSTDSC100::tSSGUID& device, std::string_view first, std::string_view second,
           std::string_view third);

 private:
  nSTDSC100::tSSGUID device_;
  nKOSVA::tString texts_[kTextCount];
};

class tInterconnectBusEndpointFactory {
 public:
  // An endpoint for `device`; `devicePointer`, the device object when the caller has one, is not kept.
  // Null with -50352 when it cannot be made; the caller destroys it.
  static iInterconnectBusEndpoint* createByDevicePointer(void* devicePointer, tStatus2& status,
                                                         const nSTDSC100::tSSGUID& device,
                                                         std::string_view first, std::string_view second,
                                                         std::string_view third);
  static void destroy(iInterconnectBusEndpoint* endpoint);
};

}  // namespace nICNMG100
