#include "source/routing/tLockRecords.h"

namespace nACQRT100 {
namespace {

// A lock of the platform's kind 1; the other words of the parameter block are 0.
constexpr nKOSVA::tSyncParam kLockParam{0, 1, 0};

}  // namespace

void tTopographyLockRecord::open() {
  *this = tTopographyLockRecord();
  lock = nKOSVA::syncOpen(kLockParam, &openStatus);
}

void tTopographyLockRecord::close() {
  if (openStatus >= 0) nKOSVA::syncClose(lock, nullptr);
  lock = nullptr;
  if (references > 0) {
    i32 scratch = 0;
    nRTGRF230::tDecompressor::cleanupTopographyDecompression(information, buffer, scratch);
    references = 0;
  }
}

void tComponentLockRecord::open() {
  *this = tComponentLockRecord();
  i32 code = 0;
  lock = nKOSVA::syncOpen(kLockParam, &code);
  status.setCode(code);
}

void tComponentLockRecord::close() {
  if (status.isNotFatal()) nKOSVA::syncClose(lock, nullptr);
  lock = nullptr;
  if (references > 0) {
    nERTRC100::tStatus2 scratch;
    nRTGRF230::tDecompressor::cleanupComponentDecompression(nodes, buffer, scratch);
    references = 0;
  }
  status = nERTRC100::tStatus2();
}

}  // namespace nACQRT100
