#pragma once
// Everything register-level of one PCI or PXI board of the second family, owned from the device's
// start to its stop: the bus and the controller window, the register map with its sequences and its
// interrupt dispatcher, one map per DMA channel of the bus-interface chip, and the chip's one-time
// adjustment. Construction and destruction run on the device's start and stop threads; nothing
// changes in between.
#include "platform/busdv/tDeviceTree.h"
#include "platform/obmod/tGUID.h"
#include "platform/obmod/tObject.h"
#include "source/acqrl/tZarvo.h"
#include "source/acqrl/tZarvoDmaChannelMap.h"
#include "source/acqrl/tZarvoInterruptDispatcher.h"
#include "source/acqrl/zarvo/tZarvoHelper.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

class tZarvoBusResources : public nOBMOD100::tObject {
 public:
  // The identity the chip adjustment looks for (bits 16-19 ignored, revision 1 and up), and the
  // window of DMA channel i at kFirstChannelWindow + kChannelWindowStride * i of the chip's space.
  static constexpr u32 kAdjustedChip = 0x40103140;
  static constexpr u32 kFirstChannelWindow = 0x500;
  static constexpr u32 kChannelWindowStride = 0x100;

  // Builds everything in order and stops at the first error, leaving what was not built null. The
  // board has DMA channels when its description's bus block says so. A
  // device without a bus or without a controller window raises -50004; a failed allocation raises
  // -50352. `parent` is the device object, whose GUID the resources carry.
  tZarvoBusResources(nBUSDV100::tDevice* device, const nACQRT100::tOrvikBoardDescription& description,
                     nOBMOD100::tObject* parent, const nOBMOD100::tGUID& parentGuid, tStatus2& status);
  // Leaves the map reset, then gives everything back in reverse order.
  ~tZarvoBusResources() override;
  tZarvoBusResources(const tZarvoBusResources&) = delete;
  tZarvoBusResources& operator=(const tZarvoBusResources&) = delete;

  // The bus-interface chip's adjustment: on a chip of identity kAdjustedChip, revision 1 or later,
  // under a PCI node of the vendor 0x12D8, waits for register 0x4F0's upper half to clear (at most
  // eleven reads) and writes it back with bit 12 cleared and bit 13 set. The first two arguments are
  // not looked at. No device tree raises -50004.
  static void setDuctoNT(u32 chipId, u32 flag, nBUSDV100::tBus* bus, nBUSDV100::tDevice* device,
                         tStatus2& status);

  u32 deviceValue() const { return deviceValue_; }
  nBUSDV100::tBus* bus() const { return bus_; }
  nACQRT100::tZarvo* map() const { return map_; }
  nACQRT100::tZarvoHelper* helper() const { return helper_; }
  tZarvoInterruptDispatcher* dispatcher() const { return dispatcher_; }
  i32 channelCount() const { return channelCount_; }
  // Null for a channel out of range.
  tZarvoDmaChannelMap* channelMap(i32 channel) const {
    return channel >= 0 && channel < channelCount_ && channelMaps_ != nullptr ? channelMaps_[channel]
                                                                              : nullptr;
  }
  const nOBMOD100::tGUID& guid() const { return guid_; }
  nOBMOD100::tObject* parent() const { return parent_; }

 private:
  void build(const nACQRT100::tOrvikBoardDescription& description, tStatus2& status);
  void createChannels(const nACQRT100::tOrvikBoardDescription& description, tStatus2& status);

  i32 channelCount_ = 0;
  u32 deviceValue_ = 0;
  u32 controllerWindow_ = 0;
  u32* channelWindows_ = nullptr;
  nBUSDV100::tBus* bus_ = nullptr;
  nBUSDV100::tDevice* device_ = nullptr;
  nACQRT100::tZarvo* map_ = nullptr;
  nACQRT100::tZarvoHelper* helper_ = nullptr;
  tZarvoInterruptDispatcher* dispatcher_ = nullptr;
  tZarvoDmaChannelMap** channelMaps_ = nullptr;
  nOBMOD100::tObject* parent_;
  nOBMOD100::tGUID guid_;
};

}  // namespace nACQPM
