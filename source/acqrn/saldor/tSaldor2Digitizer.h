#pragma once
// The lab station's oscilloscope digitizer as the station's driver object holds it: the firmware
// proxies, the register bus with its request channel, both register maps, the temperature sensor, the
// probe compensation and the oscilloscope's primitive, each with its pool. All of them share the
// station's first transaction-id reserver and the device's message dispatcher; the bus serializes
// their register traffic.
//
// Every operation does nothing when the status passed in is already an error, except shutdown, which
// always takes down what exists.
#include <memory>

#include "platform/busdv/tDeviceTree.h"
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "source/acqpm/saldor/tDrennicMacroPrimitive.h"
#include "source/acqrn/digitizer/tSingleResourcePool.h"
#include "source/firmware/kbusb/tKitbayUSBBus.h"

namespace nACQRT100 {

// Names the identifier `text` and `number` and adds `leaf` under it to `pool`. A text that cannot be
// stored fails with -50150 and adds nothing.
void addStationResource(nRSLAY100::tResourcePool& pool, nRSLAY100::tGeneralIdentifier& identifier,
                        std::string_view text, u32 number, nRSLAY100::iLeafResourcePool* leaf,
                        tStatus2& status);

class tSaldor2Digitizer : public nKOSVA::tAllocated {
 public:
  static constexpr u16 kInstance = 0;

  tSaldor2Digitizer() = default;
  ~tSaldor2Digitizer();
  tSaldor2Digitizer(const tSaldor2Digitizer&) = delete;
  tSaldor2Digitizer& operator=(const tSaldor2Digitizer&) = delete;

  // Builds the objects in the order they depend on each other; `reserver`, `dispatcher` and `node`
  // are not owned and must outlive the objects. The proxies without a dispatcher fail with -50004, a
  // refused allocation with -50352; at the first failure of a step the others need, it returns with
  // what it built, which `shutdown` takes down. `maxTransfer` is the device's largest reply.
  void initialize(nVNTLB100::iVTIDReserver* reserver, nVNTLB100::iMessageDispatcher* dispatcher,
                  nBUSDV100::tDeviceTreeNode* node, u16 maxTransfer, tStatus2& status);
  // Adds the sensor's, the probe compensation's and, once the primitive is open, the primitive's pool
  // under the identifier, whose text and number are set for each; the first error ends the rows. A
  // pool that was not built is left out. A text that cannot be stored fails with -50150.
  void registerResources(nRSLAY100::tResourcePool& pool, nRSLAY100::tGeneralIdentifier& identifier,
                         tStatus2& status);
  // Ends an acquisition that runs, then destroys everything, the users of an object before it. The
  // stop's failure is merged into `status`; the objects go whatever it was.
  void shutdown(tStatus2& status);
  // The driver's EEPROM requests, read (10002) and write (10003), through the primitive's cache:
  // a u32 address, a u32 count and, to write, that many bytes; a read answers the bytes, one 8-bit
  // write each. -223431 when the primitive was not built, as on a station without the digitizer.
  void readEEPROM(nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                  tStatus2& status);
  void writeEEPROM(nRSLAY100::iControlParameterBlock* in, tStatus2& status);

  // Null before initialize has made them and after shutdown.
  tTovanDigitizerRegisterMap* registerMap() const { return map_.get(); }
  nDGZRT4ACQRT100::tDrennicMacroPrimitive* macroPrimitive() const { return primitive_.get(); }
  nDGZRT4ACQRT100::tUSBTemperatureSensor* temperatureSensor() const { return sensor_.get(); }
  nDGZRT4ACQRT100::tUSBProbeComp* probeCompensation() const { return probe_.get(); }
  nDGZRT4ACQRT100::tTemperatureSensorPool* temperatureSensorPool() const { return sensorPool_.get(); }
  nDGZRT4ACQRT100::tProbeCompPool* probeCompensationPool() const { return probePool_.get(); }
  nDGZRT4ACQRT100::tMacroPool* macroPrimitivePool() const { return primitivePool_.get(); }

 private:
  // -223431 without the primitive.
  bool hasPrimitive(tStatus2& status) const;
  void destroy();

  std::unique_ptr<nDGZNC100::tHarloDigitizer> digitizer_;
  std::unique_ptr<kbusb::tUSBRegAccess> registerAccess_;
  std::unique_ptr<kbusb::tUSBEEAccess> eepromAccess_;
  std::unique_ptr<kbusb::tUSBBusCompletion> requestChannel_;
  std::unique_ptr<kbusb::tKitbayUSBBus> bus_;
  std::unique_ptr<tTovanDigitizerRegisterMap> map_;
  std::unique_ptr<tHarloDaughtercardRegMap> daughtercard_;
  nDGZRT4ACQRT100::tHarloDigitizerLink link_;
  std::unique_ptr<nDGZRT4ACQRT100::tUSBTemperatureSensor> sensor_;
  std::unique_ptr<nDGZRT4ACQRT100::tTemperatureSensorPool> sensorPool_;
  std::unique_ptr<nDGZRT4ACQRT100::tUSBProbeComp> probe_;
  std::unique_ptr<nDGZRT4ACQRT100::tProbeCompPool> probePool_;
  std::unique_ptr<nDGZRT4ACQRT100::tDrennicMacroPrimitive> primitive_;
  std::unique_ptr<nDGZRT4ACQRT100::tMacroPool> primitivePool_;
};

}  // namespace nACQRT100
