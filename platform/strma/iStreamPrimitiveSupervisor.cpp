/*
 * Default bodies for streams that do not override read or write: both answer 0 samples and raise
 * the unsupported status, unless the status is already fatal and keeps its earlier error.
 */
#include "platform/strma/iStreamPrimitiveSupervisor.h"

namespace nSTRMA100 {

u32 iInputStream::read(u32, u32, void*, void*, iTimeRecord*, tStatus2& status) {
  return rejectUnsupported(status);
}

u32 iInputStream::rejectUnsupported(tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
  return 0;
}

u32 iOutputStream::write(u32, u32, const void*, const u16*, tStatus2& status) {
  return rejectUnsupported(status);
}

u32 iOutputStream::rejectUnsupported(tStatus2& status) {
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusUnsupported);
  return 0;
}

}  // namespace nSTRMA100
