#pragma once
// A PCI board of the second family with its virtual EEPROM loaded with a valid image of three
// analog-input records, and a clock that moves only when the code under test waits.
#include "platform/ertrc/newObject.h"
#include "platform/kosva/tClock.h"
#include "simulator/pci/tVirtualEEPROM.h"
#include "source/acqpm/zarvo/eeprom/tZarvoEEPROM.h"
#include "tests/acqpm/zarvoBoard.h"

namespace nACQTEST {

inline tAccess configWrite(u32 value) { return {tSpaceId::config, tDirection::write, 32, 48, value}; }
inline tAccess eepromWrite(u32 width, u32 offset, u32 value) {
  return {tSpaceId::eeprom, tDirection::write, static_cast<u8>(width), offset, value};
}

class tEEPROMBoard : public tZarvoBoard {
 protected:
  tEEPROMBoard() { part_.load(image_.bytes()); }

  // The accesses of the chip, configuration and EEPROM spaces, and the board's flushes.
  std::vector<tAccess> eepromLog() {
    std::vector<tAccess> all = board_.accessLog();
    std::erase_if(all, [](const tAccess& a) { return a.space == tSpaceId::controller; });
    return all;
  }
  std::unique_ptr<nACQPM::tZarvoEEPROM> makeDevice(u32 simulated = 0) {
    auto device = nERTRC100::makeOwned<nACQPM::tZarvoEEPROM>(status_, &map(), &bus_, simulated, status_);
    board_.clearLog();
    return device;
  }

  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride clockOverride_{clock_};
  nACQSIM::tVirtualEEPROM part_{board_};
  nACQSIM::tEEPROMImageBuilder image_ =
      nACQSIM::tEEPROMImageBuilder(3, 0).texts("A1234", "B5678", "CARD").formatByte(7);
};

}  // namespace nACQTEST
