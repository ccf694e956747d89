#include "platform/rtgrf/tRoutingDeviceNode.h"

#include "platform/ertrc/statusCodes.h"

namespace nRTGRF210 {
namespace {

constexpr std::size_t kMostGroups = 8;

}  // namespace

tRoutingDeviceNode::tRoutingDeviceNode(tStatus2& status) {
  if (status.isNotFatal() && !groups_.reserve(kMostGroups)) status.raise(nERTRC100::kStatusAllocationFailed);
}

tRoutingDeviceNode::~tRoutingDeviceNode() {
  if (topography_ == nullptr) return;
  i32 scratch = 0;
  topography_->removeReference(scratch);
  nOBMOD100::deleteInstance(topography_->getTObject(), scratch);
}

void tRoutingDeviceNode::setGeneratorVersion(u32 version, tStatus2& status) {
  if (status.isNotFatal()) generatorVersion_ = version;
}

void tRoutingDeviceNode::setTopographyClassName(const char* name, tStatus2& status) {
  if (status.isNotFatal()) className_ = name;
}

void tRoutingDeviceNode::setICNMGDevice(nBUSDV100::tDevice* device, tStatus2& status) {
  if (status.isNotFatal()) device_ = device;
}

void tRoutingDeviceNode::setVerticesCount(u32 count, tStatus2& status) {
  if (status.isNotFatal()) vertices_ = count;
}

void tRoutingDeviceNode::setTerminalSetsMask(u32 mask, tStatus2& status) {
  if (status.isNotFatal()) terminalSetsMask_ = mask;
}

void tRoutingDeviceNode::addRoutable2(u32 index, iRoutableResource* routable,
                                      const tComponentConfigurationNode* first, u32 count, u32, u32,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  if (index != groups_.size()) return status.raise(nERTRC100::kStatusOutOfRange);
  if (!groups_.pushBack({routable, first, count})) status.raise(nERTRC100::kStatusAllocationFailed);
}

}  // namespace nRTGRF210
