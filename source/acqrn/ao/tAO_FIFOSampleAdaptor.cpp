/*
 * Moves sample requests from the FIFO to a linked byte stream and back again. fillFIFO asks the
 * stream buffer to deliver into this object, and the buffer's bytes come back through write, which
 * passes them to the FIFO as 16-bit samples. The link calls set the pointers and the mode that
 * reportFinalStatus later uses to pick the receiver.
 */
#include "source/acqrn/ao/tAO_FIFOSampleAdaptor.h"

#include <algorithm>
#include <cstring>

namespace nACQRT100 {

namespace {
// Samples moved through the stack per block write; the stream's bytes need not be aligned.
constexpr u32 kBlock = 64;
}  // namespace

u32 tAO_FIFOSampleAdaptor::fillFIFO(u32 count, tStatus2& status) {
  if (bufferReadable_ == nullptr || fifo_ == nullptr) return 0;
  // A sample is two bytes: a request for 10 samples asks for 20 bytes, and 20 delivered bytes are
  // returned as 10.
  return bufferReadable_->deliver(*this, 2 * count, status) / 2;
}

u32 tAO_FIFOSampleAdaptor::fillOne(tStatus2& status) { return fillFIFO(1, status); }

void tAO_FIFOSampleAdaptor::reportFinalStatus(const tStatus2& finalStatus) {
  tStatus2 scratch;
  if (mode_ == kModeStream) {
    if (readable_ != nullptr) readable_->finish(finalStatus, scratch);
  } else if (transfer_ != nullptr) {
    transfer_->complete(finalStatus, scratch);
  }
}

void tAO_FIFOSampleAdaptor::linkDMA(nDMACO100::iCompletionSink* transfer) {
  transfer_ = transfer;
  mode_ = kModeDMA;
}

void tAO_FIFOSampleAdaptor::linkStream(nSTRMA100::iReadable<u8>* readable,
                                       nSTRMA100::iBufferReadable<u8>* bufferReadable,
                                       nACQPM::tBaseAO_FIFOPrimitive* fifo) {
  readable_ = readable;
  bufferReadable_ = bufferReadable;
  fifo_ = fifo;
  mode_ = kModeStream;
}

u32 tAO_FIFOSampleAdaptor::write(const u8* data, u32 count, tStatus2& status) {
  if (fifo_ == nullptr) return 0;
  u32 written = 0;
  i16 samples[kBlock];
  // An odd last byte is not written: with count 131 the passes take 64 samples, then 1, and byte
  // 130 stays behind.
  for (u32 done = 0; done + 1 < count && status.isNotFatal();) {
    const u32 n = std::min(kBlock, (count - done) / 2);
    std::memcpy(samples, data + done, n * sizeof(i16));
    written += fifo_->writeSamples(samples, n, status);
    done += n * 2;
  }
  return written * 2;
}

u32 tAO_FIFOSampleAdaptor::writeOne(const u8* data, tStatus2& status) {
  if (fifo_ == nullptr) return 0;
  const i16 sample = *data;
  return fifo_->writeSample(&sample, status) * 2;
}

}  // namespace nACQRT100
