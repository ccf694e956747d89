#pragma once
// The per-device object of a board of the second family: it finds the board's row, builds the
// register-level resources and the primitive sets, and owns them until the device stops. Population
// takes the primitives out of it and wraps them in leaf pools; they stay owned here.
#include <array>
#include <memory>

#include "platform/kosva/tVector.h"
#include "platform/obmod/tGUID.h"
#include "platform/vntlb/iEventDispatcher.h"
#include "platform/vntlb/tVTIDPool.h"
#include "source/acqpm/morwick/modrak/tCartridgePrimitive.h"
#include "source/acqpm/zarvo/ai/tZarvoAISubsystem.h"
#include "source/acqpm/zarvo/ai/tZarvoAnalogTriggerPrimitive.h"
#include "source/acqpm/zarvo/ao/tZarvoAOSubsystem.h"
#include "source/acqpm/zarvo/cdio/tZarvoCDIOSet.h"
#include "source/acqpm/zarvo/orvik/tDriverDeviceContext.h"
#include "source/acqpm/zarvo/orvik/tOrvikCalDeviceFunctions.h"
#include "source/acqpm/zarvo/tDIOSubsystem.h"
#include "source/acqpm/zarvo/tPCIZarvoChangeDetectionPrimitive.h"
#include "source/acqpm/zarvo/tZarvoFreqOutPrimitive.h"
#include "source/acqpm/zarvo/tZarvoLineFilterPrimitive.h"
#include "source/acqpm/zarvo/tZarvoPLLPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAISubsystem.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAOSubsystem.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAnalogTriggerPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoCDIOSubsystem.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoChangeDetectionPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoDIOSubsystem.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoLineFilterPrimitives.h"
#include "source/acqrl/tZarvoBusResources.h"
#include "source/firmware/tFirmwareVersionCheck.h"
#include "source/firmware/tPyrrinEventDispatcher.h"

namespace nACQRT100 {

// The members of the analog-input primitive set that population makes reservable, each null until
// the set provides it.
struct tOrvikAIPrimitives {
  nOBMOD100::tObject* adc = nullptr;
  nOBMOD100::tObject* deviceFIFO = nullptr;
  nOBMOD100::tObject* dmaTransfer = nullptr;
  nOBMOD100::tObject* immediateTransfer = nullptr;
  nOBMOD100::tObject* immediateDMATransfer = nullptr;
  nOBMOD100::tObject* interruptTransfer = nullptr;
  nOBMOD100::tObject* scanningFrontEnd = nullptr;
  nOBMOD100::tObject* subsystem = nullptr;
  nOBMOD100::tObject* timingController = nullptr;
  nOBMOD100::tObject* waitForNextSampleClock = nullptr;
};

// Whether a register-level device selects the upper bank of its analog inputs (register 0x263) when
// it starts: one of more than 64 inputs does, but for the two variants of one 80-channel model.
bool selectsUpperChannelBank(const tOrvikBoardDescription& board);

class tOrvikDevice final : public nKOSVA::tAllocated {
 public:
  // Finds the device by number and its row by the device's product id (none: -223747) and builds
  // the board. No device tree: -50352; a bus kind that is neither register-level nor USB, and a USB
  // board without message dispatcher: -50150. The primitive sets keep `context` and the USB ones
  // `dispatcher`; both must outlive the object.
  tOrvikDevice(u32 deviceNumber, const nOBMOD100::tGUID& guid, nVNTLB100::iMessageDispatcher* dispatcher,
               const u32* requiredFirmwareVersion, const tDriverDeviceContext* context, tStatus2& status);
  // Destroys what construction built, in reverse: the analog-input set before the bus resources.
  ~tOrvikDevice();
  tOrvikDevice(const tOrvikDevice&) = delete;
  tOrvikDevice& operator=(const tOrvikDevice&) = delete;

  const tOrvikBoardDescription* board() const { return board_; }
  nACQPM::tZarvoBusResources* busResources() const { return busResources_.get(); }
  const tOrvikAIPrimitives& aiPrimitives() const { return ai_; }
  nACQPM::tZarvoAISubsystem* aiSubsystem() const { return aiSubsystem_.get(); }
  // USB boards: the analog-input subsystem; null without analog input.
  nACQPM::tVanticZarvoAISubsystem* usbAISubsystem() const { return usbAI_.get(); }
  // Null on a board without analog output.
  nACQPM::tZarvoAOSubsystem* aoSubsystem() const { return ao_.get(); }
  // The analog output of a USB board; null on a register-level board or one without analog output.
  nACQPM::tVanticZarvoAOSubsystem* usbAnalogOutput() const { return usbAO_.get(); }
  const nOBMOD100::tGUID& guid() const { return guid_; }
  // The EEPROM, its map, facade and the calibration PWM; empty on a board without calibration data.
  const nACQPM::tOrvikCalibrationObjects& calibration() const { return calibration_; }
  // Null on a board without an analog trigger.
  nOBMOD100::tObject* analogTrigger() const;
  // USB boards: the transaction-id pool every USB primitive attaches its reserver to, the dispatcher
  // its event observers go to, and the largest request and reply a primitive may build.
  nVNTLB100::iVTIDPool* vtidPool() const { return vtidPool_; }
  nVNTLB100::iEventDispatcher* eventDispatcher() const { return events_; }
  u16 maxRequestSize() const { return maxRequestSize_; }
  u16 maxReplySize() const { return maxReplySize_; }
  // The controller's firmware update (method 9) and its method 12, for the driver's control requests;
  // nothing on a simulated device, which has no firmware check.
  void callControlMethod09(tStatus2& status);
  void callControlMethod12(tStatus2& status);
  nACQPM::iFreqOutPrimitive* freqOut() const { return freqOut_.get(); }
  // Null on a board without a phase-locked loop.
  nACQPM::tZarvoPLLPrimitive* pll() const { return pll_.get(); }
  // Null on a board without static digital lines.
  nACQPM::tDIOSubsystem* digitalSubsystem() const { return dio_.get(); }
  // The static digital lines of a USB board; null on the other boards.
  nACQPM::tVanticZarvoDIOSubsystem* usbDigitalSubsystem() const { return usbDigital_.get(); }
  // Null on a board without correlated digital lines.
  nACQPM::tChangeDetectionPrimitive* changeDetection() const { return changeDetection_.get(); }
  // Null on a board without line filters.
  nACQPM::tLineFilterPrimitive* lineFilter(u32 index = 0) const {
    return index < kLineFilterSlots ? lineFilters_[index].get() : nullptr;
  }
  // The most line-filter primitives a board has.
  static constexpr u32 kLineFilterSlots = 2;
  // Null on a board without correlated digital FIFOs, or when one of the set's members could not be
  // built.
  nACQPM::tZarvoCDIOSet* correlatedDigital() const { return cdio_.get(); }
  nACQPM::tVanticZarvoCDIOSubsystem* usbCorrelatedDigital() const { return usbCDIO_.get(); }
  // A lab station's cartridge primitives, one of each kind per slot, in slot order; empty elsewhere.
  std::span<const std::unique_ptr<nACQPM::tCartridgeMiscPrimitive>> cartridgeMisc() const {
    return cartridgeMisc_.span();
  }
  std::span<const std::unique_ptr<nACQPM::tCartridgeProcessorPrimitive>> cartridgeProcessors() const {
    return cartridgeProcessors_.span();
  }
  std::span<const std::unique_ptr<nACQPM::tCartridgeSPIPrimitive>> cartridgeSPI() const {
    return cartridgeSPI_.span();
  }
  // The factory of sync objects that the board's primitives share.
  const nACQPM::tDeviceSyncContext& syncContext() const { return syncContext_; }

 private:
  void initializeBusDevice(tStatus2& status);
  void writeRegisterDefaults(tStatus2& status);
  void createAnalogInput(tStatus2& status);
  void createAnalogTrigger(tStatus2& status);
  void initializeUSBDevice(u32 requiredFirmwareVersion, tStatus2& status);
  void createEventDispatcher(tStatus2& status);
  void resetUSBBoard(tStatus2& status);
  void createVTIDPool(tStatus2& status);
  void createUSBAnalogInput(tStatus2& status);
  void readPacketSizes(tStatus2& status);
  // All misc primitives of the slots, then all processors, then all SPI controllers; the first error
  // ends it. -50352 when a list cannot hold the slots.
  void createCartridgePrimitives(tStatus2& status);
  bool isFirstGeneration() const { return board_->firstGenerationUSB != nullptr; }

  std::unique_ptr<nACQPM::tZarvoBusResources> busResources_;
  const tOrvikBoardDescription* board_ = nullptr;
  nBUSDV100::tDevice* device_ = nullptr;
  nOBMOD100::tGUID guid_;
  const tDriverDeviceContext* context_;
  std::unique_ptr<nACQPM::tZarvoAISubsystem> aiSubsystem_;
  tOrvikAIPrimitives ai_;
  nACQPM::tOrvikCalibrationObjects calibration_;
  std::unique_ptr<nACQPM::tZarvoAnalogTriggerPrimitive> analogTrigger_;
  nACQPM::tDeviceSyncContext syncContext_;
  std::unique_ptr<nACQPM::iFreqOutPrimitive> freqOut_;
  std::unique_ptr<nACQPM::tZarvoPLLPrimitive> pll_;
  std::unique_ptr<nACQPM::tDIOSubsystem> dio_;
  std::array<std::unique_ptr<nACQPM::tLineFilterPrimitive>, kLineFilterSlots> lineFilters_;
  std::unique_ptr<nACQPM::tChangeDetectionPrimitive> changeDetection_;
  std::unique_ptr<nACQPM::tZarvoAOSubsystem> ao_;
  nVNTLB100::iMessageDispatcher* dispatcher_ = nullptr;  // not owned
  // Events of a board with an interrupt endpoint arrive on this stream.
  nBUSDV100::tUSBStream* interruptStream_ = nullptr;
  // The dispatcher the primitives use: the packet library's, or the summary decoder over the polled one.
  nVNTLB100::iEventDispatcher* events_ = nullptr;
  nVNTLB100::iEventDispatcher* polledEvents_ = nullptr;
  std::unique_ptr<nACQRT100::tPyrrinEventDispatcher> summaryEvents_;
  std::unique_ptr<tFirmwareVersionCheck> firmwareCheck_;
  nVNTLB100::iVTIDPool* vtidPool_ = nullptr;
  u16 maxRequestSize_ = 0;
  u16 maxReplySize_ = 0;
  std::unique_ptr<nACQPM::tVanticZarvoAnalogTriggerPrimitive> usbAnalogTrigger_;
  std::unique_ptr<nACQPM::tVanticZarvoAOSubsystem> usbAO_;
  std::unique_ptr<nACQPM::tVanticZarvoAISubsystem> usbAI_;
  std::unique_ptr<nACQPM::tVanticZarvoDIOSubsystem> usbDigital_;
  nACQPM::tCDIOFIFOConfig cdioConfig_;
  std::unique_ptr<nACQPM::tZarvoCDIOSet> cdio_;
  std::unique_ptr<nACQPM::tVanticZarvoCDIOSubsystem> usbCDIO_;
  nKOSVA::tVector<std::unique_ptr<nACQPM::tCartridgeMiscPrimitive>> cartridgeMisc_;
  nKOSVA::tVector<std::unique_ptr<nACQPM::tCartridgeProcessorPrimitive>> cartridgeProcessors_;
  nKOSVA::tVector<std::unique_ptr<nACQPM::tCartridgeSPIPrimitive>> cartridgeSPI_;
};

}  // namespace nACQRT100
