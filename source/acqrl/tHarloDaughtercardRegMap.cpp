/*
 * Binds the daughter card's registers to a bus kept by pointer, which must outlive the map.
 */
#include "source/acqrl/tHarloDaughtercardRegMap.h"

namespace nACQRT100 {

tHarloDaughtercardRegMap::tHarloDaughtercardRegMap(iDigitizerBus& bus, tStatus2& status) : bus_(&bus) {
  if (status.isFatal()) return;
  attachPort(&bus, 0);
  initializeRecords(nullptr);
  resetRegisters(&status);
}

}  // namespace nACQRT100
