#pragma once
// The records that the cartridge primitives send to their cartridge's firmware; the cartridge
// settings begin with one, and the prim-data identifiers carry one.
#include "source/records/itemStream.h"

namespace nACQPM {

using nACQRT100::tRecordForm;

struct tModrakCartridgeMiscPrimData : tRecordForm<tModrakCartridgeMiscPrimData> {
  u32 argument1 = 0;
  i32 argument2 = 0;
  i32 argument3 = 0;
  i32 argument4 = 0;
  // Sent as the code (value - 8) / 2 of the even values 8 to 32.
  u32 width = 10;
  i32 argument6 = 0;

  bool operator==(const tModrakCartridgeMiscPrimData&) const = default;
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.argument1, self.argument2, self.argument3, self.argument4, self.width, self.argument6);
  }
};

struct tModrakCartridgeProcessorPrimData : tRecordForm<tModrakCartridgeProcessorPrimData> {
  static constexpr u32 kNoSingleWord = 0x3FFFF;

  nKOSVA::tVector<u32> program;
  // Below kNoSingleWord: a second request carries this word at singleWordAddress.
  u32 singleWord = kNoSingleWord;
  u32 singleWordAddress = 0;
  // Nonzero: the program is sent at the next commit even when it did not change.
  u32 forceSend = 0;

  bool operator==(const tModrakCartridgeProcessorPrimData&) const = default;
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.program, self.singleWord, self.singleWordAddress, self.forceSend);
  }
};

struct tModrakCartridgeSPIPrimData : tRecordForm<tModrakCartridgeSPIPrimData> {
  i32 clockMode = -1;
  u32 clockDivisor = 0;
  i32 frameMode = -1;
  // Option bits, sent in both requests; also the terminal mask of the routing reservation.
  u32 options = 0;
  i32 item5 = 0;

  bool operator==(const tModrakCartridgeSPIPrimData&) const = default;
  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.clockMode, self.clockDivisor, self.frameMode, self.options, self.item5);
  }
};

}  // namespace nACQPM
