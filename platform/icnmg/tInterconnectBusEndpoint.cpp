#include "platform/icnmg/tInterconnectBusEndpoint.h"

#include "platform/ertrc/statusCodes.h"

namespace nICNMG100 {

bool iInterconnectBusEndpoint::sameEndpoint(const iInterconnectBusEndpoint& other) const {
  if (!(getDevice() == other.getDevice())) return false;
  for (u32 index = 0; index < kTextCount; ++index)
    if (getText(index) != other.getText(index)) return false;
  return true;
}

bool tInterconnectBusEndpoint::set(const nSTDSC100::tSSGUID& device, std::string_view first,
                                   std::string_view second, std::string_view third) {
  device_ = device;
  return texts_[0].set(first) && texts_[1].set(second) && texts_[2].set(third);
}

nOBMOD100::tObject* tInterconnectBusEndpoint::clone(i32& status) const {
  auto* copy = nOBMOD100::newRegisteredInstance<tInterconnectBusEndpoint>(status);
  if (copy == nullptr) return nullptr;
  if (!copy->set(device_, getText(0), getText(1), getText(2))) {
    nOBMOD100::deleteObject(copy);
    nERTRC100::mergeCode(status, nERTRC100::kStatusAllocationFailed);
    return nullptr;
  }
  return copy;
}

iInterconnectBusEndpoint* tInterconnectBusEndpointFactory::createByDevicePointer(
    void* /*devicePointer*/, tStatus2& status, const nSTDSC100::tSSGUID& device, std::string_view first,
    std::string_view second, std::string_view third) {
  if (status.isFatal()) return nullptr;
  auto* endpoint = new (std::nothrow) tInterconnectBusEndpoint;
  if (endpoint == nullptr || !endpoint->set(device, first, second, third)) {
    delete endpoint;
    status.raise(nERTRC100::kStatusAllocationFailed);
    return nullptr;
  }
  return endpoint;
}

void tInterconnectBusEndpointFactory::destroy(iInterconnectBusEndpoint* endpoint) {
  nOBMOD100::deleteObject(endpoint);
}

}  // namespace nICNMG100
