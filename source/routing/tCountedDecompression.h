#pragma once
// The counted lazy holder of decompressed routing data: the first reference decompresses under the
// record's lock, the last frees. A decompression that fails leaves no reference, so the next caller
// tries again rather than reading what was never built.
#include "platform/ertrc/tStatus2.h"
#include "source/routing/tLockRecords.h"

namespace nACQRT100 {

inline nERTRC100::tStatus2 openStatusOf(const tTopographyLockRecord& record) {
  return nERTRC100::tStatus2(record.openStatus);
}
inline const nERTRC100::tStatus2& openStatusOf(const tComponentLockRecord& record) { return record.status; }

// `decompress(status)` fills the record's data; `cleanup(status)` frees it.
template <class Record, class Decompress>
void addCountedReference(Record& record, nERTRC100::tStatus2& status, Decompress&& decompress) {
  status.merge(openStatusOf(record));
  if (status.isFatal()) return;
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*record.lock, &code);
  if (code < 0) return status.raise(code);
  if (++record.references != 1) return;
  decompress(status);
  if (status.isFatal()) record.references = 0;
}

template <class Record, class Cleanup>
void removeCountedReference(Record& record, nERTRC100::tStatus2& status, Cleanup&& cleanup) {
  status.merge(openStatusOf(record));
  if (status.isFatal()) return;
  i32 code = 0;
  nKOSVA::tSyncLockGuard guard(*record.lock, &code);
  if (code < 0) return status.raise(code);
  // A reference never taken is not dropped.
  if (record.references == 0) return;
  if (--record.references == 0) cleanup(status);
}

}  // namespace nACQRT100
