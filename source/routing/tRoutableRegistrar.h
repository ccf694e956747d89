#pragma once
// The routable registrars: the driver creates the one its board's description names and asks it to
// build and remove the device's routing node. They hold nothing; each is its board kind's builder.
#include "source/routing/deviceNodeBuilder.h"

namespace nACQRT100 {

class iOrvikRoutableRegistrar
    : public nOBMOD100::tClassHead<iOrvikRoutableRegistrar, "nACQRT100::iOrvikRoutableRegistrar"> {
 public:
  virtual void removeDeviceNode(const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status) = 0;
  virtual void reserveAll(const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status) = 0;
  virtual void releaseAll(const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status) = 0;
  // `terminalSetNames` ends with a null entry; the array itself is never null.
  virtual nRTGRF210::tRoutingDeviceNode* createDeviceNode(const nOBMOD100::tGUID& device,
                                                          nBUSDV100::tDevice* interconnectDevice,
                                                          const tDeviceRoutables& routables,
                                                          const char* const* terminalSetNames,
                                                          nERTRC100::tStatus2& status) = 0;
};

// The operations common to every kind; each hands the caller's status on unchanged.
class tKindRoutableRegistrar : public iOrvikRoutableRegistrar {
 public:
  explicit tKindRoutableRegistrar(tBoardKindIndex kind) : kind_(boardKind(kind)) {}

  void removeDeviceNode(const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status) override;
  void reserveAll(const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status) override;
  void releaseAll(const nOBMOD100::tGUID& device, nERTRC100::tStatus2& status) override;
  nRTGRF210::tRoutingDeviceNode* createDeviceNode(const nOBMOD100::tGUID& device,
                                                  nBUSDV100::tDevice* interconnectDevice,
                                                  const tDeviceRoutables& routables,
                                                  const char* const* terminalSetNames,
                                                  nERTRC100::tStatus2& status) override;

 private:
  const tBoardKind& kind_;
};

template <tBoardKindIndex kKind, nOBMOD100::tClassName kName>
class tRoutableRegistrar final
    : public nOBMOD100::tClassHead<tRoutableRegistrar<kKind, kName>, kName, tKindRoutableRegistrar> {
 public:
  tRoutableRegistrar() : nOBMOD100::tClassHead<tRoutableRegistrar, kName, tKindRoutableRegistrar>(kKind) {}
};

using tNoLintra37PinRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kNoLintraOrvik37Pin, "nACQRT100::tNoLintra37PinRoutableRegistrar">;
using tNoLintraRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kNoLintraOrvik, "nACQRT100::tNoLintraRoutableRegistrar">;
using tPXI37PinRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kPXIOrvik37Pin, "nACQRT100::tPXI37PinRoutableRegistrar">;
using tPXIRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kPXIOrvik, "nACQRT100::tPXIRoutableRegistrar">;
using tLintra37PinRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kLintraOrvik37Pin, "nACQRT100::tLintra37PinRoutableRegistrar">;
using tLintraRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kLintraOrvik, "nACQRT100::tLintraRoutableRegistrar">;
using tSaldor2RoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kSaldor2, "nACQRT100::tSaldor2RoutableRegistrar">;
using tSaldor2LintraRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kSaldor2Lintra, "nACQRT100::tSaldor2LintraRoutableRegistrar">;
using tUSBPyrrinRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kUSBPyrrin, "nACQRT100::tUSBPyrrinRoutableRegistrar">;
using tUSBPyrrinLintraRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kUSBPyrrinLintra, "nACQRT100::tUSBPyrrinLintraRoutableRegistrar">;
using tUSBQuennaRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kUSBQuenna, "nACQRT100::tUSBQuennaRoutableRegistrar">;
using tUSBQuennaLintraRoutableRegistrar =
    tRoutableRegistrar<tBoardKindIndex::kUSBQuennaLintra, "nACQRT100::tUSBQuennaLintraRoutableRegistrar">;

}  // namespace nACQRT100
