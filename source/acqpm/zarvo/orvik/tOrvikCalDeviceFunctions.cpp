/*
 * Builds a board's calibration objects in the order of their dependence: EEPROM device, content
 * map, facade, then calibration PWM. The results go into the caller's tOrvikCalibrationObjects,
 * which owns them, and a failure stops the sequence with the earlier objects still in place. The
 * map and facade step is separate and works on whatever device the caller has stored.
 */
#include "source/acqpm/zarvo/orvik/tOrvikCalDeviceFunctions.h"

#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"
#include "source/acqpm/eeprom/tTarnexCalEEPROMContentMap.h"

namespace nACQPM {

// Needs objects.device to be filled beforehand, as the facade is built over it.
void tOrvikCalDeviceFunctions::createContentMapAndFacade(const nACQRT100::tOrvikBoardDescription& board,
                                                         tOrvikCalibrationObjects& objects,
                                                         tStatus2& status) {
  if (status.isFatal() || board.calibration == nullptr) return;
  switch (board.calibration->contentMapKind) {
    case kMultifunctionMap:
    case kMultifunctionMap5:
      objects.contentMap = nERTRC100::makeOwned<tTarnexCalEEPROMContentMap>(status, &board, status);
      break;
    case kTenLineDigitalMap:
      objects.contentMap = nERTRC100::makeOwned<tOrvik10DIOEEPROMContentMap>(status, &board, status);
      break;
    default:
      return status.raise(nERTRC100::kStatusInvalidRequest);
  }
  if (status.isFatal()) return;
  // The facade gets plain pointers to the map and the device, so both must outlive it.
  objects.facade = nERTRC100::makeOwned<tEEPROM>(status, objects.contentMap.get(), objects.device.get());
  if (objects.facade != nullptr) objects.facade->initialize(status);
}

void tOrvikCalDeviceFunctions::createEEPROM(const nACQRT100::tOrvikBoardDescription* board,
                                            nACQRT100::tZarvo* map, nBUSDV100::tBus* bus,
                                            tOrvikCalibrationObjects& objects, u32 simulated,
                                            tStatus2& status) {
  // A board without a calibration description is no error: the status stays good and the objects
  // stay empty.
  if (status.isFatal() || board == nullptr || board->calibration == nullptr) return;
  // The first status is for makeOwned, the last one for the constructor, which reads the whole
  // part and can fail itself.
  objects.device = nERTRC100::makeOwned<tZarvoEEPROM>(status, map, bus, simulated, status);
  if (status.isFatal()) return;
  // Kind 5 lays the multifunction map out for the USB parts; a PCI or PXI board never has it.
  if (board->calibration->contentMapKind == kMultifunctionMap5)
    return status.raise(nERTRC100::kStatusInvalidRequest);
  createContentMapAndFacade(*board, objects, status);
  if (status.isNotFatal()) objects.calPWM = nERTRC100::makeOwned<tZarvoCalPWMPrimitive>(status, map);
}

}  // namespace nACQPM
