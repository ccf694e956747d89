/*
 * Reads and writes the flash through firmware calls, cut into chunks that fit one message, and
 * keeps a copy of the contents in the image. Reads go through fetch and writes through
 * writeThrough; both use the list of pending addresses to tell which image bytes cannot be taken
 * for the part's. A transfer updates the image and clears the pending marks together. The open
 * mode gates only discardPending and commitPending, not readDevice and writeDevice.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoEEPROM.h"

#include <algorithm>
#include <cstring>

#include "platform/ertrc/statusCodes.h"
#include "source/firmware/orvfw/tFlashEEPROM.h"

namespace nACQPM {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusEEPROMReadRange;
using nERTRC100::kStatusEEPROMWriteRange;
using nERTRC100::kStatusInvalidRequest;
using nORVFW::tFlashEEPROM;

namespace {

// The chunks of [address, address + count): each `chunk` long but the last.
template <class Each>
void forEachChunk(u32 address, u32 count, u32 chunk, Each each) {
  // With address 100, count 130 and chunk 62 the calls get (100, 0, 62), (162, 62, 62) and (224,
  // 124, 6). A count of 0 makes no call; a chunk of 0 would never advance.
  for (u32 done = 0; done < count;) {
    const u32 length = std::min(chunk, count - done);
    each(address + done, done, length);
    done += length;
  }
}

}  // namespace

// The limits less their overhead give the chunk sizes: 64 for both gives 54 bytes to write and 62
// to read. The comparison comes before the subtraction because the values are unsigned and a limit
// of 8 would otherwise wrap to a huge chunk.
tVanticZarvoEEPROM::tVanticZarvoEEPROM(const tVanticPrimitiveContext& context, u32 size, u32 simulated,
                                       u32 requestLimit, u32 replyLimit, tStatus2& status)
    : tBaseZarvoEEPROM(size, simulated, status),
      frame_(context.dispatcher, context.pool, status),
      writeChunk_(requestLimit > kWriteOverhead ? requestLimit - kWriteOverhead : 0),
      readChunk_(replyLimit > kReadOverhead ? replyLimit - kReadOverhead : 0) {
  if (status.isFatal()) return;
  mode_ = kOpenForRead;
  if (writeChunk_ == 0 || readChunk_ == 0) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  if (isSimulated()) {
    std::fill(image_.begin(), image_.end(), u8(0));
    return;
  }
  frame_.call<tFlashEEPROM>(status, [](tFlashEEPROM& eeprom, tStatus2& s) { eeprom.callMethod12(s); });
  // Nothing has been read into the image yet, so no chunk may be served from it, whether marked
  // pending or not. The flag makes fetch ask the part for every chunk.
  filling_ = 1;
  fetch(0, static_cast<u32>(image_.size()), image_.data(), status);
  filling_ = 0;
  if (status.isNotFatal()) mode_ = kClosed;
}

bool tVanticZarvoEEPROM::chunkIsPending(u32 address, u32 length) const {
  // The binary search needs the pending addresses in ascending order. With 5 and 40 pending, a
  // chunk of 16 at 8 finds 40, which is not below 24, so the chunk is clean. The sum is taken in
  // 64 bits so that it cannot wrap.
  const auto first = std::lower_bound(pending_.begin(), pending_.end(), address);
  return first != pending_.end() && u64(*first) < u64(address) + length;
}

void tVanticZarvoEEPROM::fetch(u32 address, u32 count, u8* destination, tStatus2& status) {
  if (isSimulated()) {
    std::memset(destination, 0, count);
    return;
  }
  forEachChunk(address, count, readChunk_, [&](u32 at, u32 offset, u32 length) {
    if (status.isFatal()) return;
    if (filling_ == 0 && !chunkIsPending(at, length)) {
      std::memcpy(destination + offset, image_.data() + at, length);
      return;
    }
    nKOSVA::tVector<u8> reply;
    bool sent = false;
    frame_.call<tFlashEEPROM>(status, [&](tFlashEEPROM& eeprom, tStatus2& s) {
      sent = true;
      eeprom.callMethod08(at, length, reply, s);
    });
    if (reply.allocationFailed()) return status.raise(kStatusAllocationFailed);
    // Without an id the chunk is not asked for, and that is no error.
    if (status.isFatal() || !sent) return;
    // A reply longer than asked for is cut to the chunk, so neither the destination nor the image
    // is overrun.
    const u32 got = std::min(length, static_cast<u32>(reply.size()));
    for (u32 i = 0; i < got; ++i) {
      destination[offset + i] = reply[i];
      image_[at + i] = reply[i];
      removePending(at + i);
    }
    // A short reply is no read of the chunk's rest, which stays as it was and pending.
    if (got < length) status.raise(kStatusInvalidRequest);
  });
}

void tVanticZarvoEEPROM::writeThrough(u32 address, u32 count, const u8* source, tStatus2& status) {
  if (isSimulated()) return;
  forEachChunk(address, count, writeChunk_, [&](u32 at, u32 offset, u32 length) {
    if (status.isFatal()) return;
    // Equal bytes are no reason to skip a chunk with a pending byte, since there the image may
    // differ from the part.
    if (!chunkIsPending(at, length) && std::memcmp(source + offset, image_.data() + at, length) == 0) return;
    nKOSVA::tVector<u8> bytes;
    if (!bytes.assign(std::span<const u8>(source + offset, length)))
      return status.raise(kStatusAllocationFailed);
    frame_.call<tFlashEEPROM>(status, [&](tFlashEEPROM& eeprom, tStatus2& s) {
      eeprom.callMethod09(at, length, std::span<const u8>(bytes.data(), bytes.size()), s);
    });
    // After an error the chunk's image bytes and pending marks stay as they were, so the same
    // write sends it again.
    if (status.isFatal()) return;
    for (u32 i = 0; i < length; ++i) {
      image_[at + i] = bytes[i];
      removePending(at + i);
    }
  });
  frame_.call<tFlashEEPROM>(status, [](tFlashEEPROM& eeprom, tStatus2& s) { eeprom.callMethod10(s); });
}

void tVanticZarvoEEPROM::readDevice(u32 address, u32 count, u8* destination, tStatus2& status,
                                    u32 byteOrder) {
  // A count of 0 ends here, before the range check, so an empty read raises nothing at any
  // address.
  if (status.isFatal() || count == 0) return;
  if (!fits(address, count, static_cast<u32>(image_.size()))) return status.raise(kStatusEEPROMReadRange);
  fetch(address, count, destination, status);
  // Only the caller's copy is turned; the image keeps the stored order.
  applyByteOrder(destination, count, byteOrder);
}

void tVanticZarvoEEPROM::writeDevice(u32 address, u32 count, const u8* source, tStatus2& status,
                                     u32 byteOrder) {
  if (status.isFatal()) return;
  if (!fits(address, count, static_cast<u32>(image_.size()))) return status.raise(kStatusEEPROMWriteRange);
  if (!isReversed(count, byteOrder)) return writeThrough(address, count, source, status);
  // The part takes the field in stored order; the caller's bytes stay as they are.
  nKOSVA::tVector<u8> stored;
  if (!stored.assign(std::span<const u8>(source, count))) return status.raise(kStatusAllocationFailed);
  applyByteOrder(stored.data(), count, byteOrder);
  writeThrough(address, count, stored.data(), status);
}

void tVanticZarvoEEPROM::discardPending(tStatus2& status) {
  if (status.isFatal()) return;
  if (mode_ != kOpenForRead) return status.raise(nERTRC100::kStatusNotReadable);
  nKOSVA::tVector<u8> scratch;
  if (!scratch.resize(image_.size(), 0)) return status.raise(kStatusAllocationFailed);
  // The scratch bytes are thrown away. What counts is that fetch overwrites the image with the
  // part's bytes wherever a chunk holds a pending one, and clears the marks.
  fetch(0, static_cast<u32>(image_.size()), scratch.data(), status);
}

void tVanticZarvoEEPROM::commitPending(tStatus2& status) {
  if (status.isFatal()) return;
  if (mode_ != kOpenForWrite) return status.raise(nERTRC100::kStatusNotWritable);
  // The image is its own source: only the chunks with pending bytes differ.
  writeThrough(0, static_cast<u32>(image_.size()), image_.data(), status);
}

void tVanticZarvoEEPROM::openForRead(tStatus2& status) {
  if (status.isNotFatal() && mode_ == kClosed) mode_ = kOpenForRead;
}

void tVanticZarvoEEPROM::openForWrite(tStatus2& status) {
  // Unlike openForRead this takes effect from any mode, so a device open for reading changes over
  // without a close.
  if (status.isNotFatal()) mode_ = kOpenForWrite;
}

void tVanticZarvoEEPROM::close(tStatus2& status) {
  // Pending bytes are neither sent nor dropped here; they wait for a later commit or discard.
  if (status.isNotFatal()) mode_ = kClosed;
}

}  // namespace nACQPM
