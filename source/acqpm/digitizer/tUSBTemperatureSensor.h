#pragma once
// Two small resources of the USB digitizer: the probe-compensation output, which keeps its settings
// (nothing of them reaches the hardware), and the temperature sensor, an input stream that yields the
// 10-bit temperature code of the daughter card.
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/acqrl/tHarloDaughtercardRegMap.h"
#include "source/records/tDigitizerConfig.h"

namespace nDGZRT4ACQRT100 {

using nERTRC100::tStatus2;

class tUSBProbeComp : public nKOSVA::tAllocated {
 public:
  // -223400 without a map.
  void attach(nACQRT100::tTovanDigitizerRegisterMap* map, tStatus2& status);
  void configure(const nACQRT100::tCounterConfig& settings, tStatus2& status) {
    if (status.isNotFatal()) settings_ = settings;
  }
  // Sends the register writes the map's bus holds back; -50004 while not attached.
  void flush(tStatus2& status);
  const nACQRT100::tCounterConfig& settings() const { return settings_; }

 private:
  nACQRT100::tCounterConfig settings_;
  nACQRT100::tTovanDigitizerRegisterMap* map_ = nullptr;
};

// A source of one value per read: `read` with a nonzero count stores the value into `destination`
// (a u32) and answers 1.
class tTemperatureSensor
    : public nOBMOD100::tClassHead<tTemperatureSensor, "nDGZRT4ACQRT100::tTemperatureSensor",
                                   nSTRMA100::iInputStream> {
 public:
  u32 read(u32 count, u32 timeout, void* destination, void* options, nSTRMA100::iTimeRecord* timeRecord,
           tStatus2& status) override;
  u32 isGood(const tStatus2& status) const { return status.isNotFatal() ? 1 : 0; }
  void setSource(void* source, u32 tag) {
    source_ = source;
    sourceTag_ = tag;
  }
  void* source() const { return source_; }
  u32 sourceTag() const { return sourceTag_; }
  virtual u32 readTemperature(tStatus2& status) = 0;

 private:
  void* source_ = nullptr;
  u32 sourceTag_ = 65535;
};

class tUSBTemperatureSensor final
    : public nOBMOD100::tClassHead<tUSBTemperatureSensor, "nDGZRT4ACQRT100::tUSBTemperatureSensor",
                                   tTemperatureSensor> {
 public:
  tUSBTemperatureSensor() = default;
  explicit tUSBTemperatureSensor(nACQRT100::tHarloDaughtercardRegMap& map) : map_(&map) {}

  // The sensor bit cleared, 1 ms for the conversion, the reading, and the bit set again; answers bits
  // 21-30 of the reading (1023 when it could not be read). -50004 without a map.
  u32 readTemperature(tStatus2& status) override;
  void enableSensor(tStatus2& status);

 private:
  nACQRT100::tHarloDaughtercardRegMap* map_ = nullptr;
};

}  // namespace nDGZRT4ACQRT100
