#pragma once
// The lab station's part of the driver object: it builds and owns the station's instruments (the
// multimeter, one power supply per channel, the function generator), a leaf pool over each of them and
// over every cartridge primitive of the device's slots, makes the station's routable, registers the
// pools under the device's GUID, takes everything down again and answers the driver-control requests
// that only a lab station knows.
//
// Every operation does nothing when the status passed in is already an error, except shutdown, which
// always takes down what exists. The object takes no locks: the driver calls it on its population,
// registration, stop and control paths; only the pools' counter is touched from other threads.
#include <memory>

#include "platform/kosva/tSync.h"
#include "platform/kosva/tVector.h"
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "platform/rtgrf/iRoutableResource.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "platform/vntlb/tVTIDPool.h"
#include "source/acqpm/saldor/tSaldorDMM.h"
#include "source/acqpm/saldor/tSaldorFGen.h"
#include "source/acqpm/saldor/tSaldorVPS.h"
#include "source/acqpm/zarvo/orvik/tDriverDeviceContext.h"
#include "source/acqpm/zarvo/orvik/tOrvikDevice.h"
#include "source/acqrn/saldor/tDMMSupervisor.h"
#include "source/acqrn/saldor/tLabStationLeafPool.h"
#include "source/acqrn/saldor/tSaldor2Digitizer.h"

namespace nACQRT100 {

// The driver-control requests a lab station answers.
enum tSaldor2DeviceControlCode : u32 {
  kSaldor2VerifyHardware = 34,
  kSaldor2ReadDigitizerEEPROM = 10002,
  kSaldor2WriteDigitizerEEPROM = 10003,
};

class tSaldor2Driver : public nKOSVA::tAllocated {
 public:
  tSaldor2Driver() = default;
  // Frees only its own storage: the objects it built are shutdown's to take down.
  virtual ~tSaldor2Driver();
  tSaldor2Driver(const tSaldor2Driver&) = delete;
  tSaldor2Driver& operator=(const tSaldor2Driver&) = delete;

  // Builds the station over the per-device object, whose board row must carry a lab-station
  // description (-50300 before anything is built otherwise). `counter` is the driver's outstanding
  // counter, which the instruments' pools count their grants in; `context` is handed to the power
  // supplies and the function generator. A failure that a channel's construction or reset, a table or
  // an allocation (-50352) reports returns with what is built, which shutdown takes down; one at the
  // end runs shutdown itself. The device, the dispatcher, the counter and the context outlive it.
  void initialize(const tOrvikDevice& device, nVNTLB100::iMessageDispatcher* dispatcher,
                  nKOSVA::tSyncAtomicU32& counter, const tDriverDeviceContext* context, tStatus2& status);
  // The station's routable for firmware instance 32 over the device's transaction ids, on a station
  // with the digitizer the one that also writes the digitizer's trigger lines; the caller owns it and
  // deletes it before shutdown. Null under an error.
  std::unique_ptr<nRTGRF210::iRoutableResource> createRoutable(const tOrvikDevice& device,
                                                               nVNTLB100::iMessageDispatcher* dispatcher,
                                                               tStatus2& status);
  // Adds the pools to the framework's pool of pools under the device's GUID: "tDMM" 0, "tVPS" by
  // channel and "tFGen" 0 whatever the status on the way, then the digitizer's pools on a station that
  // has it (the oscilloscope's primitive opened first) and the cartridge pools by index
  // ("ModrakCartridgeMiscellaneous", "ModrakCartridgeProcessor", "ModrakCartridgeSPI"), which the first
  // error ends. -50004 without the pool of pools, -50300 without a lab-station description, -50150 for
  // a name that cannot be stored.
  void registerResources(tStatus2& status);
  // Stops the digitizer's acquisition when one runs (its failure merged into `status`), then destroys
  // everything initialize built, the users of an object before it; it may run on a partly built
  // object, and runs whatever the status.
  void shutdown(tStatus2& status);
  // A driver-control request the driver's own switch does not take: 1 when the code was taken
  // (whatever the status), 0 when not or under an error. On a row whose lab-station description names
  // no device type every code is taken and nothing done.
  //   34: the hardware verification's word to `out` (u32). -50004 without a reserver or an output block,
  //       -50150 for an output block of less than 4 bytes (and then 0: not taken).
  //   10002, 10003: the digitizer's EEPROM read and write; -223431 on a station without the digitizer.
  u32 control(u32 code, nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
              tStatus2& status);

  bool isInitialized() const { return initialized_ != 0; }
  tSaldorDMM* multimeter() const { return dmm_.get(); }
  std::size_t powerSupplyCount() const { return supplies_.size(); }
  tSaldorVPS* powerSupply(std::size_t channel) const {
    return channel < supplies_.size() ? supplies_[channel].get() : nullptr;
  }
  tSaldorFGen* functionGenerator() const { return generator_.get(); }
  const tSaldor2Digitizer& digitizer() const { return digitizer_; }

 private:
  template <class Primitive>
  using tCartridgePools = nKOSVA::tVector<std::unique_ptr<tCartridgePrimitivePool<Primitive>>>;
  using tSupplyPool = tLabStationInstrumentPool<tSaldorVPS>;
  using tGeneratorPool = tLabStationInstrumentPool<tSaldorFGen>;

  struct tReserverDeleter {
    void operator()(nVNTLB100::iVTIDReserver* reserver) const;
  };
  using tOwnedReserver = std::unique_ptr<nVNTLB100::iVTIDReserver, tReserverDeleter>;

  static tOwnedReserver createReserver(nVNTLB100::iVTIDPool* pool, tStatus2& status);
  void buildMultimeter(const tOrvikDevice& device, nKOSVA::tSyncAtomicU32& counter, tStatus2& status);
  void buildPowerSupplies(const tOrvikDevice& device, nKOSVA::tSyncAtomicU32& counter,
                          const tDriverDeviceContext* context, tStatus2& status);
  template <class Primitive>
  static void buildCartridgePools(std::span<const std::unique_ptr<Primitive>> primitives,
                                  tCartridgePools<Primitive>& pools, tStatus2& status);
  u32 verifyHardware(nRSLAY100::iControlParameterBlock* out, tStatus2& status);

  const tOrvikBoardDescription* board_ = nullptr;
  nOBMOD100::tGUID guid_;
  // The first is the one the digitizer's objects share; the second serves only the hardware
  // verification.
  tOwnedReserver firstReserver_;
  tOwnedReserver verificationReserver_;
  nVNTLB100::iMessageDispatcher* dispatcher_ = nullptr;
  // Each pool owns the identical-settings strategy it grants by.
  tCartridgePools<nACQPM::tCartridgeMiscPrimitive> miscPools_;
  tCartridgePools<nACQPM::tCartridgeProcessorPrimitive> processorPools_;
  tCartridgePools<nACQPM::tCartridgeSPIPrimitive> spiPools_;
  std::unique_ptr<tSaldorDMM> dmm_;
  std::unique_ptr<tDMMPool> dmmPool_;
  // In channel order; the pools own their strategies.
  nKOSVA::tVector<std::unique_ptr<tSaldorVPS>> supplies_;
  nKOSVA::tVector<std::unique_ptr<tSupplyPool>> supplyPools_;
  std::unique_ptr<tSaldorFGen> generator_;
  std::unique_ptr<tGeneratorPool> generatorPool_;
  // The digitizer's objects, on a station that has it: built last by initialize, registered after the
  // generator, stopped and destroyed first by shutdown, and answering 10002 and 10003. Empty on a
  // station without the digitizer.
  tSaldor2Digitizer digitizer_;
  u32 initialized_ = 0;
};

}  // namespace nACQRT100
