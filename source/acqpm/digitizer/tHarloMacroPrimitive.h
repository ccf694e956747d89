#pragma once
// The whole USB digitizer for one acquisition at a time: it applies the settings to the register
// maps, its channels and its trigger logic, starts and stops an acquisition by the run bit, and reads
// and writes the digitizer's EEPROM, through its cache or directly, and single registers. The lab
// station's primitive derives from it to add the data path; this one makes no data fetcher.
//
// Every operation does nothing when the status passed in is already an error.
#include <memory>

#include "platform/obmod/iExternalizable.h"
#include "source/acqpm/digitizer/iHarloDataFetcher.h"
#include "source/acqpm/digitizer/tCacheEeprom.h"
#include "source/acqpm/digitizer/tHarloChannel.h"
#include "source/firmware/dgznc/tHarloDigitizer.h"
#include "source/firmware/kbusb/tUSBEEAccess.h"

namespace nDGZRT4ACQRT100 {

// The digitizer's firmware object and the register map of the same device.
struct tHarloDigitizerLink {
  nDGZNC100::tHarloDigitizer* digitizer = nullptr;
  tTovanDigitizerRegisterMap* map = nullptr;
};

class tHarloMacroPrimitive : public nKOSVA::tAllocated, public iHarloEEPROMDevice {
 public:
  static constexpr u32 kEEPROMSize = 768;
  static constexpr u32 kChannelCount = 2;
  // Addresses from here on belong to the second EEPROM region.
  static constexpr u32 kSecondRegion = 8192;
  static constexpr u32 kEEPROMChunk = 40;

  // The link's map, the daughter card's map and the proxies are not owned and must outlive the
  // primitive; the link's map must be there. The digitizer's state is asked through the link's proxy
  // (-50004 without one), the EEPROM reached through `eeprom`.
  tHarloMacroPrimitive(const tHarloDigitizerLink& link, tHarloDaughtercardRegMap& daughtercard,
                       kbusb::tUSBEEAccess& eeprom);
  ~tHarloMacroPrimitive() override;
  tHarloMacroPrimitive(const tHarloMacroPrimitive&) = delete;
  tHarloMacroPrimitive& operator=(const tHarloMacroPrimitive&) = delete;

  // The EEPROM's first region on the device, without the cache; values of up to four bytes.
  u32 readEEPROMValue(u32 address, tStatus2& status, u32 count) override;
  // -229009 without a buffer.
  void readEEPROMBlock(u32 address, u32 count, u8* buffer, tStatus2& status) override;
  void writeEEPROMValue(u32 address, u32 value, tStatus2& status, u32 count) override;
  // -229016 when the block runs past the EEPROM's 768 bytes.
  void writeEEPROMBlock(u32 address, u32 count, const u8* data, tStatus2& status) override;
  void prepareWrite(tStatus2& status) override;
  void finishWrite(tStatus2& status) override;

  // Once, by the driver: the EEPROM cache, the channels at their defaults and the trigger objects
  // attached. -50352 when the channels cannot be had.
  virtual void open(tStatus2& status);
  // The clock divider, the triggers, each channel, the timing step, then the bus's held writes; the
  // settings are kept for the fetcher.
  virtual void configure(const tDigitizerConfig& settings, tStatus2& status);
  // Waits out the settling timers, then sets the run bit. -223420 when not open.
  virtual void start(tStatus2& status);
  // -223408: this primitive has no data path.
  virtual void createFetcher(tStatus2& status);
  // Detaches and destroys the fetcher, when the status is good.
  virtual void releaseFetcher(tStatus2& status);
  // -223420 when not open; -50150 for a line other than 2 and 3.
  virtual void pulseRoutingLine(u32 line, tStatus2& status);

  // Asks the digitizer for its state, clears the run bit when it answered, and records an early stop
  // when it was still busy. Nothing unless running.
  void stop(tStatus2& status);
  // Clears running and stopped-early; -223420 when not open.
  void clearRunFlags(tStatus2& status);
  // `count` bytes at `address`: from 8192 on the second region (less 8192), else the first, where
  // `useCache` sends the whole transfer through the cache. Chunks of 40 bytes otherwise. -223420 when
  // not open, -229009 without a buffer, -229016 for a range beyond 16 bits, -50150 for a read reply
  // shorter than its chunk. A direct write to the first region makes the cache load again.
  void accessEEPROM(bool write, u32 address, u32 count, u8* buffer, u32 useCache, tStatus2& status);
  // One 32-bit register at a bus address; -223420 when not open.
  u32 accessRegister(bool write, u32 value, u32 address, tStatus2& status);
  // The driver's EEPROM requests: a u32 address, a u32 count and, for a write, that many bytes; a
  // read answers the bytes. Through the cache. -50004 without a block, -50150 for a block too short
  // for what it must hold; nothing is written to the EEPROM from a short block.
  void readEEPROM(nOBMOD100::iObjectReader* reader, nOBMOD100::iObjectWriter* writer, tStatus2& status);
  void writeEEPROM(nOBMOD100::iObjectReader* reader, tStatus2& status);

  u32 isOpen() const { return isOpen_; }
  iHarloDataFetcher* fetcher() const { return fetcher_.get(); }
  tHarloAcquisitionState& acquisitionState() { return state_; }
  const tDigitizerConfig& settings() const { return settings_; }
  const tHarloTimerList& sleepingTimers() const { return sleepingTimers_; }
  tCacheEeprom* eepromCache() const { return eepromCache_.get(); }

 protected:
  // The digitizer's state: busy, error. False when the call failed.
  bool pollDigitizer(u8& busy, u8& error, tStatus2& status);
  void setFetcher(std::unique_ptr<iHarloDataFetcher> fetcher) { fetcher_ = std::move(fetcher); }

 private:
  bool checkOpen(tStatus2& status) const;
  void transfer(bool write, bool secondRegion, u32 address, u32 count, u8* buffer, tStatus2& status);
  static bool checkRange(u32 address, u32 count, tStatus2& status);

  tHarloDigitizerLink link_;
  tTovanDigitizerRegisterMap& map_;
  tHarloDaughtercardRegMap& daughtercard_;
  kbusb::tUSBEEAccess& eeprom_;
  nKOSVA::tVector<tHarloChannel> channels_;
  tHarloClockDivider clockDivider_;
  tHarloRouting routing_;
  tHarloTrigger triggerA_{tHarloTrigger::tSide::a};
  tHarloTrigger triggerB_{tHarloTrigger::tSide::b};
  tHarloAcquisitionState state_;
  tHarloTimerList sleepingTimers_{tHarloTimerList::tWait::sleeping};
  tHarloTimerList spinningTimers_{tHarloTimerList::tWait::spinning};
  tDigitizerConfig settings_;
  u32 isOpen_ = 0;
  std::unique_ptr<iHarloDataFetcher> fetcher_;
  std::unique_ptr<tCacheEeprom> eepromCache_;
};

}  // namespace nDGZRT4ACQRT100
