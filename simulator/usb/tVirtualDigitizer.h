#pragma once
// The lab station's USB digitizer as its requests show it: the register window (where the write and
// read sides of 0x4C and 0x10C differ), the digitizer's state, the two EEPROM regions, the
// temperature reading and the samples of a known waveform.
//
// Each EEPROM region holds a byte of its own at every address from the start (`storedByte`): two
// neighbouring addresses never hold the same byte, nor do the two regions at one address, so that a
// read of the wrong region or from the wrong address reads other bytes.
//
// An acquisition starts when the run bit (bit 0 of 0x04) is written 1 and stays busy for a number of
// state polls; the record it then holds has (0x08 + 1) post-trigger and (0x0C + 1) pre-trigger
// samples. A write of either count makes the timing handshake (bit 0 of 0x4C when read) report busy
// until the request bit (bit 0 of 0x4C when written) has been written a number of times, and only then
// does the digitizer take the counts written: a record has the counts of the last handshake. Reading
// 0x10C while the sensor bit (29 of 0x10C as written) is clear gives the temperature code in bits
// 21-30; while it is set the reading is all ones.
#include <functional>
#include <mutex>

#include "simulator/usb/tUSBRegisterFile.h"

namespace nSim {

class tVirtualDigitizer {
 public:
  static constexpr u16 kDigitizerKey = 0x0600;
  static constexpr u8 kStateMethod = 15;
  static constexpr u16 kEEPROMKey = 0x0A10;
  static constexpr u16 kDataFetchKey = 0x0B03;
  static constexpr u8 kDataFetchMethod = 8;
  static constexpr u32 kFirstRegionSize = 8192;
  static constexpr u32 kSecondRegionSize = 4096;

  explicit tVirtualDigitizer(tVirtualUsbBoard& board);

  // The waveform's sample `index` of a record: two channels of one byte each, channel 0 high.
  static u16 waveform(u32 index) {
    return static_cast<u16>((((index * 3 + 1) & 0xFF) << 8) | ((0xC0 - index) & 0xFF));
  }

  tUSBRegisterFile& registers() { return file_; }
  // State polls an acquisition stays busy for (default 4, so that a fetcher that asks the state only once or
  // twice finds it still busy); `busyForever` holds it busy.
  void setBusyPolls(u32 polls);
  void holdBusy(bool busyForever);
  void setErrorFlag(u8 error);
  // Request writes the timing handshake needs before it reports ready (default 1).
  void setHandshakeWrites(u32 writes);
  void setTemperatureCode(u32 code);
  // The byte the board holds from the start at `address` of region `which` (0: first, 1: second).
  static u8 storedByte(u32 which, u32 address) {
    const u8 first = static_cast<u8>(address * 5 + (address >> 8) * 0x33 + 0x17);
    return which == 0 ? first : static_cast<u8>(first ^ 0xA5);
  }
  // The bytes of a region (0: first, 1: second), to preset or inspect.
  std::vector<u8>& region(u32 which) { return which == 0 ? first_ : second_; }
  // The record is lost: data requests answer no samples until the next acquisition.
  void discardRecord();
  // The next EEPROM write stores its last byte inverted, as a failing cell would.
  void corruptNextWrite();
  // The next EEPROM read answers `fewer` bytes less than it was asked for, in a well-formed reply.
  void shortenNextRead(u32 fewer);
  // The next data reply says it holds this many samples more than it carries.
  void overstateNextReply(u32 extra);
  // Runs on every state poll, outside the digitizer's lock: a test moves its clock here.
  void onStatePoll(std::function<void()> poll);
  u32 statePolls();
  u32 dataRequests();

 private:
  void serveState(tUsbReply& reply);
  void serveEEPROM(const tUsbRequest& request, tUsbReply& reply);
  void serveData(const tUsbRequest& request, tUsbReply& reply);
  std::optional<u32> readSide(u32 address);
  void written(u32 address, u32 value);
  // Under lock_: the handshake is done, the counts written are the record's.
  void takeCounts();

  tUSBRegisterFile file_;
  std::mutex lock_;
  u32 busyPolls_ = 4;
  bool busyForever_ = false;
  u32 pollsLeft_ = 0;
  bool acquired_ = false;
  u8 error_ = 0;
  u32 handshakeWrites_ = 1;
  u32 handshakeLeft_ = 0;
  u32 temperature_ = 0x155;
  u32 sensorWord_ = 0;
  u32 postWord_ = 0;
  u32 preWord_ = 0;
  u32 pendingPost_ = 0;
  u32 pendingPre_ = 0;
  std::vector<u8> first_;
  std::vector<u8> second_;
  bool corrupt_ = false;
  u32 shorten_ = 0;
  u32 overstate_ = 0;
  std::function<void()> poll_;
  u32 statePolls_ = 0;
  u32 dataRequests_ = 0;
};

}  // namespace nSim
