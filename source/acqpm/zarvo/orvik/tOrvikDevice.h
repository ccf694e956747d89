#pragma once
// The per-device object of a board of the second family: it finds the board's row, builds the
// register-level resources and the primitive sets, and owns them until the device stops. Population
// takes the primitives out of it and wraps them in leaf pools; they stay owned here.
#include <memory>

#include "platform/obmod/tGUID.h"
#include "source/acqpm/zarvo/ai/tZarvoAISubsystem.h"
#include "source/acqpm/zarvo/ai/tZarvoAnalogTriggerPrimitive.h"
#include "source/acqpm/zarvo/ao/tZarvoAOSubsystem.h"
#include "source/acqpm/zarvo/orvik/tDriverDeviceContext.h"
#include "source/acqpm/zarvo/orvik/tOrvikCalDeviceFunctions.h"
#include "source/acqpm/zarvo/tDIOSubsystem.h"
#include "source/acqpm/zarvo/tPCIZarvoChangeDetectionPrimitive.h"
#include "source/acqpm/zarvo/tZarvoFreqOutPrimitive.h"
#include "source/acqpm/zarvo/tZarvoLineFilterPrimitive.h"
#include "source/acqrl/tZarvoBusResources.h"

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

class tOrvikDevice final : public nKOSVA::tAllocated {
 public:
  // Finds the device by number and its row by the device's product id (none: -223747) and builds
  // the board. No device tree: -50352; a bus kind that is neither register-level nor USB, and a USB
  // board, whose packet path is built elsewhere: -50150. The primitive sets keep `context`, which must
  // outlive the object.
  tOrvikDevice(u32 deviceNumber, const nOBMOD100::tGUID& guid, const u32* requiredFirmwareVersion,
               const tDriverDeviceContext* context, tStatus2& status);
  // Destroys what construction built, in reverse: the analog-input set before the bus resources.
  ~tOrvikDevice();
  tOrvikDevice(const tOrvikDevice&) = delete;
  tOrvikDevice& operator=(const tOrvikDevice&) = delete;

  const tOrvikBoardDescription* board() const { return board_; }
  nACQPM::tZarvoBusResources* busResources() const { return busResources_.get(); }
  const tOrvikAIPrimitives& aiPrimitives() const { return ai_; }
  nACQPM::tZarvoAISubsystem* aiSubsystem() const { return aiSubsystem_.get(); }
  // Null on a board without analog output.
  nACQPM::tZarvoAOSubsystem* aoSubsystem() const { return ao_.get(); }
  const nOBMOD100::tGUID& guid() const { return guid_; }
  // The EEPROM, its map, facade and the calibration PWM; empty on a board without calibration data.
  const nACQPM::tOrvikCalibrationObjects& calibration() const { return calibration_; }
  // Null on a board without an analog trigger.
  nACQPM::tZarvoAnalogTriggerPrimitive* analogTrigger() const { return analogTrigger_.get(); }
  nACQPM::tZarvoFreqOutPrimitive* freqOut() const { return freqOut_.get(); }
  // Null on a board without static digital lines.
  nACQPM::tDIOSubsystem* digitalSubsystem() const { return dio_.get(); }
  // Null on a board without correlated digital lines.
  nACQPM::tPCIZarvoChangeDetectionPrimitive* changeDetection() const { return changeDetection_.get(); }
  // Null on a board without line filters.
  nACQPM::tZarvoLineFilterPrimitive* lineFilter() const { return lineFilter_.get(); }
  // The factory of sync objects that the board's primitives share.
  const nACQPM::tDeviceSyncContext& syncContext() const { return syncContext_; }

 private:
  void initializeBusDevice(tStatus2& status);
  void writeRegisterDefaults(tStatus2& status);
  void createAnalogInput(tStatus2& status);
  void createAnalogTrigger(tStatus2& status);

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
  std::unique_ptr<nACQPM::tZarvoFreqOutPrimitive> freqOut_;
  std::unique_ptr<nACQPM::tDIOSubsystem> dio_;
  std::unique_ptr<nACQPM::tZarvoLineFilterPrimitive> lineFilter_;
  std::unique_ptr<nACQPM::tPCIZarvoChangeDetectionPrimitive> changeDetection_;
  std::unique_ptr<nACQPM::tZarvoAOSubsystem> ao_;
};

}  // namespace nACQRT100
