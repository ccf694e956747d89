/*
 * Hashes a line-filter request and carries it to and from its external form.
 */
#include "source/acqrn/zarvo/tZarvoLineFilterIdentifier.h"

namespace nACQRT100 {

// Equal values on two lines cancel out: 24 unset lines give 0, and setting one of them to 1 gives
// 4 ^ 1 = 5.
u32 tZarvoLineFilterIdentifier::hash() const {
  u32 value = 0;
  for (const u32 filter : pfiFilters) value ^= filter;
  for (const u32 filter : lintraFilters) value ^= filter;
  return value;
}

void tZarvoLineFilterIdentifier::writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const {
  guid.writeExternal(writer, status);
  for (const u32 filter : pfiFilters) writer.writeU32(filter, status);
  for (const u32 filter : lintraFilters) writer.writeU32(filter, status);
}

// Must read in exactly the order writeExternal writes.
void tZarvoLineFilterIdentifier::readExternal(nOBMOD100::iObjectReader& reader, i32& status) {
  guid.readExternal(reader, status);
  for (u32& filter : pfiFilters) filter = reader.readU32(status);
  for (u32& filter : lintraFilters) filter = reader.readU32(status);
}

}  // namespace nACQRT100
