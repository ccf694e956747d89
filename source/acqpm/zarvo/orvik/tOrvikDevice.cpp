#include "source/acqpm/zarvo/orvik/tOrvikDevice.h"

#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusDeviceNotSupported;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusUnsupported;

namespace {

// Attribute 2 of a device's node: its product id.
constexpr u32 kProductIdAttribute = 2;
// Window offsets 0x064, 0x261 and 0x262; 0x263, which selects the upper channel bank; 0x264 to 0x267,
// the extra DAC controls.
consteval tZarvoMap::tField wholeRegister(u32 index) { return tZarvoMap::whole(tZarvoMap::reg(index)); }
constexpr tZarvoMap::tField kClearedRegisters[] = {wholeRegister(165), wholeRegister(166),
                                                   wholeRegister(167)};
constexpr tZarvoMap::tField kChannelBankRegister = wholeRegister(168);
constexpr tZarvoMap::tField kDACRegisters[] = {wholeRegister(169), wholeRegister(170), wholeRegister(171),
                                               wholeRegister(172)};
constexpr u32 kChannelBankThreshold = 64;
// The analog-output timing controller's context flag: clear, so that its supervisor registers the
// task's done and error events itself.
constexpr u32 kAOEventsByTask = 0;

bool isRegisterLevel(tBusKind kind) {
  return kind == tBusKind::pci || kind == tBusKind::pxi || kind == tBusKind::pcie || kind == tBusKind::pxie;
}

// Sets the softcopy, writes it whatever the dirty flag says, and leaves the register clean.
void writeDefault(tZarvo& map, tZarvoMap::tField field, u32 value, tStatus2& status) {
  map.setAndFlush(field, value, 1, &status);
}

}  // namespace

tOrvikDevice::tOrvikDevice(u32 deviceNumber, const nOBMOD100::tGUID& guid, const u32*,
                           const tDriverDeviceContext* context, tStatus2& status)
    : guid_(guid), context_(context) {
  if (status.isFatal()) return;
  nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
  if (tree == nullptr) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  device_ = tree->findDevice(deviceNumber, status);
  if (device_ == nullptr) return;
  u32 productId = 0;
  device_->node().getNumericAttribute(kProductIdAttribute, productId);
  board_ = findOrvikBoard(productId);
  if (board_ == nullptr) {
    status.raise(kStatusDeviceNotSupported);
    return;
  }
  if (board_->bus == nullptr || !isRegisterLevel(board_->bus->kind)) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  initializeBusDevice(status);
  if (status.isFatal()) return;
  createAnalogTrigger(status);
  syncContext_.busType = static_cast<u32>(board_->bus->kind);
  freqOut_ =
      nERTRC100::makeOwned<nACQPM::tZarvoFreqOutPrimitive>(status, &syncContext_, busResources_->map());
  if (board_->digital != nullptr)
    dio_ =
        nERTRC100::makeOwned<nACQPM::tDIOSubsystem>(status, busResources_->map(), *board_->digital, status);
  if (board_->correlatedDigital != nullptr) {
    changeDetection_ = nERTRC100::makeOwned<nACQPM::tPCIZarvoChangeDetectionPrimitive>(
        status, busResources_->map(), busResources_->dispatcher(), guid_,
        std::span<const nACQPM::tChangeDetectionPrimitive::tLineEntry>{}, &syncContext_, status);
  }
  if (board_->lineFilter != nullptr)
    lineFilter_ = nERTRC100::makeOwned<nACQPM::tZarvoLineFilterPrimitive>(status, busResources_->map(),
                                                                          board_->lineFilter);
  nACQPM::tOrvikCalDeviceFunctions::createEEPROM(board_, busResources_->map(), busResources_->bus(),
                                                 calibration_, context != nullptr ? context->simulated : 0,
                                                 status);
}

tOrvikDevice::~tOrvikDevice() {
  ao_.reset();
  changeDetection_.reset();
  lineFilter_.reset();
  dio_.reset();
  freqOut_.reset();
  calibration_.calPWM.reset();
  calibration_.facade.reset();
  calibration_.contentMap.reset();
  calibration_.device.reset();
  analogTrigger_.reset();
  ai_ = {};
  aiSubsystem_.reset();
  busResources_.reset();
}

void tOrvikDevice::createAnalogTrigger(tStatus2& status) {
  if (!board_->hasAnalogTrigger()) return;
  tZarvo* map = busResources_->map();
  analogTrigger_ = nERTRC100::makeOwned<nACQPM::tZarvoAnalogTriggerPrimitive>(
      status, nACQPM::tZarvoLevelRegister(map, 1), nACQPM::tZarvoLevelRegister(map, 0),
      board_->analogInput->analogTrigger->settlingTime, *busResources_, status);
}

void tOrvikDevice::initializeBusDevice(tStatus2& status) {
  busResources_ =
      nERTRC100::makeOwned<nACQPM::tZarvoBusResources>(status, device_, *board_, nullptr, guid_, status);
  if (status.isFatal()) return;
  writeRegisterDefaults(status);
  if (board_->analogInput != nullptr && board_->cartridgeSlot != nullptr) {
    status.raise(kStatusUnsupported);
    return;
  }
  createAnalogInput(status);
  tZarvo& map = *busResources_->map();
  map.set(nZarvo::kR38Bit11, 1, &status).set(nZarvo::kR38Bit12, 1, &status);
  map.flush(nZarvo::kR38, 0, &status);
  if (board_->analogOutput != nullptr && board_->cartridgeSlot != nullptr) {
    status.raise(kStatusUnsupported);
    return;
  }
  if (board_->cartridgeSlot != nullptr) return status.raise(kStatusUnsupported);
  if (board_->analogOutput != nullptr) {
    ao_ = nERTRC100::makeOwned<nACQPM::tZarvoAOSubsystem>(status, board_->analogOutput, *busResources_,
                                                          nullptr, kAOEventsByTask, status);
  }
}

void tOrvikDevice::createAnalogInput(tStatus2& status) {
  if (status.isFatal() || board_->analogInput == nullptr) return;
  aiSubsystem_ = nERTRC100::makeOwned<nACQPM::tZarvoAISubsystem>(status, board_->analogInput, *busResources_,
                                                                 context_, status);
  const nACQPM::tZarvoAISubsystem* set = aiSubsystem_.get();
  if (set == nullptr) return;
  ai_.adc = set->adc();
  ai_.deviceFIFO = set->deviceFIFO();
  ai_.dmaTransfer = set->dmaTransfer();
  ai_.immediateTransfer = set->immediateTransfer();
  ai_.immediateDMATransfer = set->immediateDMATransfer();
  ai_.interruptTransfer = set->interruptTransfer();
  ai_.scanningFrontEnd = set->scanningFrontEnd();
  ai_.subsystem = aiSubsystem_.get();
  ai_.timingController = set->timingController();
  ai_.waitForNextSampleClock = set->waitForNextSampleClock();
}

void tOrvikDevice::writeRegisterDefaults(tStatus2& status) {
  tZarvo& map = *busResources_->map();
  for (const tZarvoMap::tField field : kClearedRegisters) writeDefault(map, field, 0, status);
  if (board_->analogOutput != nullptr && board_->analogOutput->dacKind != 0) {
    for (const tZarvoMap::tField field : kDACRegisters) writeDefault(map, field, 0, status);
  }
  const tAIDescription* ai = board_->analogInput;
  // No row of the table is one of the 80-channel models that keep the lower bank.
  if (ai != nullptr && ai->frontEnd != nullptr && ai->frontEnd->channelCount > kChannelBankThreshold)
    writeDefault(map, kChannelBankRegister, 1, status);
}

}  // namespace nACQRT100
