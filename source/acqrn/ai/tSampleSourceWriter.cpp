/*
 * Forwards writes and the transfer's end to the linked buffer; while none is linked they do
 * nothing and raise no error, so a caller notices only the count of 0.
 */
#include "source/acqrn/ai/tSampleSourceWriter.h"

namespace nACQRT100 {

u32 tSampleSourceWriter::writeFromSource(u32 count, tStatus2& status) {
  if (buffer_ == nullptr) return 0;
  return buffer_->writeFromSource(&source_, count, status);
}

u32 tSampleSourceWriter::write(const u8* data, u32 count, tStatus2& status) {
  if (buffer_ == nullptr) return 0;
  return buffer_->write(data, count, status);
}

void tSampleSourceWriter::complete(const tStatus2& outcome, tStatus2& status) {
  if (buffer_ != nullptr) buffer_->finish(outcome, status);
}

}  // namespace nACQRT100
