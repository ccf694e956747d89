#pragma once
// The flash EEPROM of a USB board of the second family, which only its firmware reaches. The image
// holds the whole part; a byte not pending holds what the part holds, so reads fetch only the chunks
// that hold a pending byte and writes send only the chunks that differ from the image or hold one.
// A read chunk fits one reply, a write chunk one request. Construction fetches the whole part (a
// simulated one reads as zeros) and leaves the device closed.
#include "source/acqpm/eeprom/tBaseZarvoEEPROM.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoEEPROM final : public tBaseZarvoEEPROM {
 public:
  // What a write request carries besides its bytes (address, count and the array's length), and a
  // read reply besides its bytes (the array's length).
  static constexpr u32 kWriteOverhead = 10;
  static constexpr u32 kReadOverhead = 2;

  // A request limit of 10 or less or a reply limit of 2 or less leaves no room for a byte: -50150.
  tVanticZarvoEEPROM(const tVanticPrimitiveContext& context, u32 size, u32 simulated, u32 requestLimit,
                     u32 replyLimit, tStatus2& status);

  // A range beyond the image touches nothing: -50010. A reply shorter than its chunk keeps what came,
  // leaves the rest of the chunk pending and raises -50150.
  void readDevice(u32 address, u32 count, u8* destination, tStatus2& status, u32 byteOrder) override;
  // A range beyond the image touches nothing: -50013. The caller's bytes are never changed.
  void writeDevice(u32 address, u32 count, const u8* source, tStatus2& status, u32 byteOrder) override;
  // Fetches every chunk that holds a pending byte; only while open for reading, else -50009.
  void discardPending(tStatus2& status) override;
  // Sends every chunk that holds a pending byte; only while open for writing, else -50012.
  void commitPending(tStatus2& status) override;
  // From closed to open for reading; open stays open.
  void openForRead(tStatus2& status) override;
  void openForWrite(tStatus2& status) override;
  void close(tStatus2& status) override;

  u32 readChunk() const { return readChunk_; }
  u32 writeChunk() const { return writeChunk_; }

 private:
  bool chunkIsPending(u32 address, u32 length) const;
  // The device-backed read of Algorithms: clean chunks from the image, the others from the part.
  void fetch(u32 address, u32 count, u8* destination, tStatus2& status);
  // Sends the chunks that differ or are pending, then the write's end (method 10), also for none.
  void writeThrough(u32 address, u32 count, const u8* source, tStatus2& status);

  tVanticCallFrame frame_;
  u32 filling_ = 0;
  u32 writeChunk_;
  u32 readChunk_;
};

}  // namespace nACQPM
