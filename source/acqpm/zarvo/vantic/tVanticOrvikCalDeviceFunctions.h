#pragma once
// The calibration objects of a USB board of the second family: its flash EEPROM, the content map its
// calibration description names, the facade over both, and the calibration PWM.
#include "source/acqpm/zarvo/orvik/tOrvikCalDeviceFunctions.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticOrvikCalDeviceFunctions {
 public:
  // The size a description of all ones stands for.
  static constexpr u32 kDefaultEEPROMSize = 1024;

  // Nothing happens unless the status is good and the board has a calibration description. Builds the
  // device (which fetches the part; a simulated board's reads as zeros) with chunks that fit the
  // device's request and reply limits, the map and the facade, then the calibration PWM.
  static void createDeviceFunctions(const nACQRT100::tOrvikBoardDescription* board,
                                    tOrvikCalibrationObjects& objects, u32 simulated,
                                    const tVanticPrimitiveContext& context, u32 requestLimit, u32 replyLimit,
                                    tStatus2& status);
};

}  // namespace nACQPM
