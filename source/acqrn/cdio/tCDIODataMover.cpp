/*
 * Moves bytes between a stream buffer and a FIFO by callback: move asks the buffer for a transfer,
 * and the buffer calls back read for input or write for output. The carry keeps split words
 * between such calls.
 */
#include "source/acqrn/cdio/tCDIODataMover.h"

namespace nACQRT100 {

void tCDIDataMover::link(nSTRMA100::iBufferWriteable<u8>* buffer, nACQPM::tBaseCDI_FIFOPrimitive* fifo) {
  buffer_ = buffer;
  fifo_ = fifo;
  // Leftover bytes belong to the previous pairing and must not enter the next one.
  carry_ = {};
}

u32 tCDIDataMover::move(u32 byteCount, tStatus2& status) {
  // This check also covers read, which uses fifo_ without testing it.
  if (buffer_ == nullptr || fifo_ == nullptr) return 0;
  return buffer_->writeFromSource(this, byteCount, status);
}

void tCDIDataMover::end(const tStatus2& endStatus, tStatus2& status) {
  if (buffer_ != nullptr) buffer_->finish(endStatus, status);
}

u32 tCDIDataMover::read(void* destination, u32 count, tStatus2& status) {
  const u32 bytesPerSample = fifo_->bytesPerSample();
  // Zero would divide by zero below, and a word over four bytes would not fit the carry.
  if (bytesPerSample == 0 || bytesPerSample > 4) return 0;
  u8* out = static_cast<u8*>(destination);
  u32 stored = 0;
  while (stored < count && carry_.next < carry_.count) out[stored++] = carry_.bytes[carry_.next++];
  // Rounds down to whole words: 10 bytes wanted at 4 per word give 8.
  const u32 whole = (count - stored) / bytesPerSample * bytesPerSample;
  if (whole != 0) stored += fifo_->readSamples(out + stored, whole, status);
  if (stored < count && status.isNotFatal()) {
    carry_.count = fifo_->readSamples(carry_.bytes, 1, status);
    carry_.next = 0;
    while (stored < count && carry_.next < carry_.count) out[stored++] = carry_.bytes[carry_.next++];
  }
  return stored;
}

void tCDODataMover::link(nSTRMA100::iBufferReadable<u8>* buffer, nSTRMA100::iReadable<u8>* readable,
                         nACQPM::tBaseCDO_FIFOPrimitive* fifo) {
  buffer_ = buffer;
  readable_ = readable;
  fifo_ = fifo;
  carry_ = {};
}

u32 tCDODataMover::move(u32 byteCount, tStatus2& status) {
  if (buffer_ == nullptr || fifo_ == nullptr) return 0;
  return buffer_->deliver(*this, byteCount, status);
}

void tCDODataMover::end(const tStatus2& endStatus, tStatus2& status) {
  // The output stream is ended through readable_, while the bytes flow through buffer_; link sets
  // both.
  if (readable_ != nullptr) readable_->finish(endStatus, status);
}

u32 tCDODataMover::write(const u8* data, u32 count, tStatus2& status) {
  const u32 bytesPerSample = fifo_->bytesPerSample();
  if (bytesPerSample == 0 || bytesPerSample > 4) return 0;
  u32 taken = 0;
  // A word begun by the last piece first.
  while (carry_.count != 0 && taken < count) {
    carry_.bytes[carry_.count++] = data[taken++];
    if (carry_.count == bytesPerSample) {
      fifo_->writeSamples(carry_.bytes, bytesPerSample, status);
      carry_.count = 0;
    }
  }
  // With 4-byte words, a piece of 10 sends 8 bytes directly and carries 2. A following piece of 6
  // completes that word with its first 2 bytes, then sends the other 4 directly.
  const u32 whole = (count - taken) / bytesPerSample * bytesPerSample;
  if (whole != 0) taken += fifo_->writeSamples(data + taken, whole, status);
  while (taken < count && status.isNotFatal()) carry_.bytes[carry_.count++] = data[taken++];
  return taken;
}

}  // namespace nACQRT100
