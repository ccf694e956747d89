/*
 * Sets the starting contents of a digitizer configuration, computes its packed length and streams
 * its two lists. writeLists puts both counts ahead of all entries, and readLists relies on that
 * order: it takes the counts, checks them against the bytes left, sizes the lists through
 * setListCounts and only then fills them. The header's items reaches the pair through tLists, so
 * the two must change together.
 */
#include "source/acqrn/digitizer/tOspKSettings.h"

namespace nDGZRT4ACQRT100 {

tOspKSettings::tOspKSettings() {
  blockA.fill({0, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 76, 84, 88}, 1);
  blockC.putU32(0, 2);
  blockC.putU32(4, 5);
  blockC.fill({12, 48}, 1);
}

void tOspKSettings::setListCounts(u32 countA, u32 countB, tStatus2& status) {
  if (status.isFatal()) return;
  if (!listA.resize(countA) || !listB.resize(countB)) status.raise(nERTRC100::kStatusAllocationFailed);
}

u32 tOspKSettings::packedSize() const {
  // Two listA entries holding 3 values and none, with everything else empty, give 208 + 36 + 24 =
  // 268.
  u32 size = 16 + 36 * static_cast<u32>(listB.size()) + 192;
  for (const tOspEntry& entry : listA) size += 24 + 4 * static_cast<u32>(entry.values.size());
  return size + 4 * static_cast<u32>(vectorA.size() + vectorB.size() + vectorC.size());
}

void tOspKSettings::writeLists(const tOspKSettings& settings, nOBMOD100::iObjectWriter& writer, i32& status) {
  writer.writeU32(static_cast<u32>(settings.listA.size()), status);
  writer.writeU32(static_cast<u32>(settings.listB.size()), status);
  for (const tOspEntry& entry : settings.listA) nACQRT100::writeItems(entry, writer, status);
  for (const auto& block : settings.listB) block.write(writer, status);
}

void tOspKSettings::readLists(tOspKSettings& settings, nOBMOD100::iObjectReader& reader, i32& status) {
  const u32 countA = reader.readU32(status);
  const u32 countB = reader.readU32(status);
  if (nERTRC100::isFatal(status)) return;
  // Each entry takes at least its block and a count; a count the rest of the stream cannot hold is
  // refused before anything is allocated.
  constexpr u64 kLeastEntry = 4 + 16 + 4;
  // Widened to 64 bits so that huge counts cannot wrap past the check; countA 2 and countB 1 need
  // 48 + 36 = 84 bytes.
  if (u64{countA} * kLeastEntry + u64{countB} * (4 + 32) > reader.getRemaining()) {
    return nERTRC100::mergeCode(status, nERTRC100::kStatusAllocationFailed);
  }
  tStatus2 resized;
  settings.setListCounts(countA, countB, resized);
  if (resized.isFatal()) return nERTRC100::mergeCode(status, resized.getCode());
  for (tOspEntry& entry : settings.listA) nACQRT100::readItems(entry, reader, status);
  for (auto& block : settings.listB) block.read(reader, status);
}

}  // namespace nDGZRT4ACQRT100
