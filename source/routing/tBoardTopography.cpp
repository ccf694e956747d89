#include "source/routing/tBoardTopography.h"

#include "source/routing/tCountedDecompression.h"

namespace nACQRT100 {

void addTopographyReference(const tBoardKind& kind, i32& status) {
  tTopographyLockRecord& record = *kind.topographyLocks;
  nERTRC100::tStatus2 full(status);
  addCountedReference(record, full, [&](nERTRC100::tStatus2& decompressing) {
    const tRouteGraphBlock& block = kind.topography;
    i32 code = 0;
    record.information = nRTGRF230::tDecompressor::decompressTopography(
        nRTGRF230::kGeneratorVersion, block.sizeWord, reinterpret_cast<const u8*>(block.text.data()),
        static_cast<u32>(block.text.size()), block.words.data(), static_cast<u32>(block.words.size()),
        kind.terminalSetNames.data(), record.buffer, code);
    if (code != 0) decompressing.raise(code);
  });
  status = full.getCode();
}

void removeTopographyReference(const tBoardKind& kind, i32& status) {
  tTopographyLockRecord& record = *kind.topographyLocks;
  nERTRC100::tStatus2 full(status);
  removeCountedReference(record, full, [&](nERTRC100::tStatus2&) {
    i32 code = 0;
    nRTGRF230::tDecompressor::cleanupTopographyDecompression(record.information, record.buffer, code);
  });
  status = full.getCode();
}

}  // namespace nACQRT100
