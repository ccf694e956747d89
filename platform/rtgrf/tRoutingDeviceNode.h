#pragma once
// What the routing library knows of one device: its topography class, the terminal sets it has, and
// for each component group the routable that carries out that group's configurations. A board's
// builder fills the node and hands it to the pool of routing pools, which owns it from then on.
#include <span>

#include "platform/rtgrf/iRoutableResource.h"
#include "platform/rtgrf/iTopography.h"

namespace nBUSDV100 {
class tDevice;
}

namespace nRTGRF210 {

struct tComponentGroup {
  // May be null: the group's routes are then found but program nothing.
  iRoutableResource* routable = nullptr;
  const tComponentConfigurationNode* first = nullptr;
  u32 count = 0;
};

class tRoutingDeviceNode : public nKOSVA::tAllocated {
 public:
  // Room for the groups of every board kind; -50352 when it is refused.
  explicit tRoutingDeviceNode(tStatus2& status);
  // Drops the node's reference on its topography.
  ~tRoutingDeviceNode();
  tRoutingDeviceNode(const tRoutingDeviceNode&) = delete;
  tRoutingDeviceNode& operator=(const tRoutingDeviceNode&) = delete;

  // Every setter does nothing under an error status.
  void setGeneratorVersion(u32 version, tStatus2& status);
  // The name is the builder's constant, kept as a pointer.
  void setTopographyClassName(const char* name, tStatus2& status);
  void setICNMGDevice(nBUSDV100::tDevice* device, tStatus2& status);
  void setVerticesCount(u32 count, tStatus2& status);
  void setTerminalSetsMask(u32 mask, tStatus2& status);
  // Groups are added in index order: another index is -50003.
  void addRoutable2(u32 index, iRoutableResource* routable, const tComponentConfigurationNode* first,
                    u32 count, u32 reserved1, u32 reserved2, tStatus2& status);

  u32 getGeneratorVersion() const { return generatorVersion_; }
  const char* getTopographyClassName() const { return className_; }
  nBUSDV100::tDevice* getICNMGDevice() const { return device_; }
  u32 getVerticesCount() const { return vertices_; }
  u32 getTerminalSetsMask() const { return terminalSetsMask_; }
  std::span<const tComponentGroup> getGroups() const { return groups_.span(); }

 private:
  friend class tPoolOfRoutingPools;

  u32 generatorVersion_ = 0;
  const char* className_ = "";
  nBUSDV100::tDevice* device_ = nullptr;
  u32 vertices_ = 0;
  u32 terminalSetsMask_ = 0;
  nKOSVA::tVector<tComponentGroup> groups_;
  // Set by the pool while the node is registered; the node holds one reference on it.
  nRTGRF230::iReferenceCountingTopography* topography_ = nullptr;
  const tTopographyInformation* information_ = nullptr;
  bool allReserved_ = false;
};

}  // namespace nRTGRF210
