#pragma once
// One PCI board of the second family on a board of the caller's kind, with its bus resources as the
// device builds them. Tests put it on the virtual board; the benchmarks on plain memory.
#include <optional>

#include "platform/busdv/tBus.h"
#include "platform/busdv/tDeviceTree.h"
#include "source/acqrl/tZarvoBusResources.h"

namespace nACQTEST {

template <class tBoard>
class tZarvoDevice {
 public:
  // With `dmaChannels`, the bus-interface chip has that many DMA channels, with their maps.
  explicit tZarvoDevice(i32 dmaChannels = 0) {
    busDescription_.busInterfaceDMA = dmaChannels != 0 ? 1 : 0;
    busDescription_.dmaChannelCount = dmaChannels;
    if (dmaChannels != 0) description_.bus = &busDescription_;
    nBUSDV100::tDeviceTreeNode& root = tree_.addNode(nullptr);
    nBUSDV100::tDeviceTreeNode& function = tree_.addNode(&root);
    device_ = &tree_.addDevice(function, 5, &bus_);
    resources_.emplace(device_, description_, nullptr, guid_, status_);
  }
  bool ready() const { return status_.isSuccess() && resources_->map() != nullptr; }

  tBoard board_;
  nBUSDV100::tBus bus_{board_};
  nBUSDV100::iDeviceTree tree_;
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
  nBUSDV100::tDevice* device_ = nullptr;
  nOBMOD100::tGUID guid_{0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2}};
  nACQRT100::tBusDescription busDescription_;
  nACQRT100::tOrvikBoardDescription description_;
  nERTRC100::tStatus2 status_;
  std::optional<nACQPM::tZarvoBusResources> resources_;
};

}  // namespace nACQTEST
