#pragma once
// The calibration objects of a PCI or PXI board of the second family: its EEPROM device, the content
// map its calibration description names, the facade over both, and the calibration PWM.
#include <memory>

#include "source/acqpm/eeprom/tEEPROM.h"
#include "source/acqpm/zarvo/eeprom/tZarvoEEPROM.h"
#include "source/acqpm/zarvo/tZarvoCalPWMPrimitive.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQPM {

struct tOrvikCalibrationObjects {
  std::unique_ptr<iEEPROMDevice> device;
  std::unique_ptr<iEEPROMContentMap> contentMap;
  std::unique_ptr<tEEPROM> facade;
  std::unique_ptr<iCalPWMPrimitive> calPWM;
};

class tOrvikCalDeviceFunctions {
 public:
  // Content-map kinds of the calibration description.
  static constexpr u32 kMultifunctionMap = 1;
  static constexpr u32 kTenLineDigitalMap = 2;
  static constexpr u32 kMultifunctionMap5 = 5;

  // Nothing happens unless the status is good and the board has a calibration description. Builds the
  // device (which reads the part; a simulated board's reads as zeros), the map (kind 1 or 2; another
  // kind: -50150, and nothing further is built), then the facade, initialized at once, and the
  // calibration PWM.
  // Over `objects.device`: the map its kind names (1 and 5 the multifunction map, 2 the ten-line
  // digital one; another kind -50150, and no facade), then the facade, initialized at once.
  static void createContentMapAndFacade(const nACQRT100::tOrvikBoardDescription& board,
                                        tOrvikCalibrationObjects& objects, tStatus2& status);
  static void createEEPROM(const nACQRT100::tOrvikBoardDescription* board, nACQRT100::tZarvo* map,
                           nBUSDV100::tBus* bus, tOrvikCalibrationObjects& objects, u32 simulated,
                           tStatus2& status);
};

}  // namespace nACQPM
