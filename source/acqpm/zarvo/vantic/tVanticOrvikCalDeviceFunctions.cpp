/*
 * Builds a board's calibration objects in the order they depend on each other, passing one status
 * through so that a failure stops the later steps.
 */
#include "source/acqpm/zarvo/vantic/tVanticOrvikCalDeviceFunctions.h"

#include "platform/ertrc/newObject.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoCalPWMPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoEEPROM.h"

namespace nACQPM {

void tVanticOrvikCalDeviceFunctions::createDeviceFunctions(const nACQRT100::tOrvikBoardDescription* board,
                                                           tOrvikCalibrationObjects& objects, u32 simulated,
                                                           const tVanticPrimitiveContext& context,
                                                           u32 requestLimit, u32 replyLimit,
                                                           tStatus2& status) {
  if (status.isFatal() || board == nullptr || board->calibration == nullptr) return;
  const u32 size =
      board->calibration->eepromSize == 0xFFFFFFFF ? kDefaultEEPROMSize : board->calibration->eepromSize;
  // The EEPROM must be in place before the next call, which is handed the same objects to build
  // the map and facade.
  objects.device = nERTRC100::makeOwned<tVanticZarvoEEPROM>(status, context, size, simulated, requestLimit,
                                                            replyLimit, status);
  tOrvikCalDeviceFunctions::createContentMapAndFacade(*board, objects, status);
  // After an error the PWM is not built, and what was stored before stays in objects for its owner
  // to destroy.
  if (status.isNotFatal())
    objects.calPWM = nERTRC100::makeOwned<tVanticZarvoCalPWMPrimitive>(status, context, status);
}

}  // namespace nACQPM
