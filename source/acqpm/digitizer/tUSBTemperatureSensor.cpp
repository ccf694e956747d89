#include "source/acqpm/digitizer/tUSBTemperatureSensor.h"

#include "platform/kosva/tTimerTimebase.h"

namespace nDGZRT4ACQRT100 {

using nACQRT100::tHarloDaughtercardRegMap;

void tUSBProbeComp::attach(nACQRT100::tTovanDigitizerRegisterMap* map, tStatus2& status) {
  if (status.isFatal()) return;
  if (map == nullptr) return status.raise(nERTRC100::kStatusParameterBlockTooSmall);
  map_ = map;
}

void tUSBProbeComp::flush(tStatus2& status) {
  if (status.isFatal()) return;
  if (map_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  map_->bus().flushWrites(status);
}

u32 tTemperatureSensor::read(u32 count, u32, void* destination, void*, nSTRMA100::iTimeRecord*,
                             tStatus2& status) {
  if (destination == nullptr || count == 0 || status.isFatal()) return 0;
  *static_cast<u32*>(destination) = readTemperature(status);
  return 1;
}

u32 tUSBTemperatureSensor::readTemperature(tStatus2& status) {
  if (status.isFatal()) return 0;
  if (map_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject);
    return 0;
  }
  map_->setAndFlush(tHarloDaughtercardRegMap::kSensorEnable, 0, 0, &status);
  // The card converts while the sensor bit is clear.
  nKOSVA::tTimerTimeWasterSleep::instance().waste(1);
  const u32 reading = map_->refresh(tHarloDaughtercardRegMap::reg(nACQRT100::kTemperatureRead), &status);
  map_->setAndFlush(tHarloDaughtercardRegMap::kSensorEnable, 1, 0, &status);
  return (reading >> 21) & 0x3FF;
}

void tUSBTemperatureSensor::enableSensor(tStatus2& status) {
  if (status.isFatal()) return;
  if (map_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  map_->setAndFlush(tHarloDaughtercardRegMap::kSensorEnable, 1, 0, &status);
}

}  // namespace nDGZRT4ACQRT100
