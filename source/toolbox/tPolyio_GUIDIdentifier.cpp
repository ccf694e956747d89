#include "source/toolbox/tPolyio_GUIDIdentifier.h"

#include "platform/rslay/tGeneralIdentifier.h"

namespace nACQRT100 {

u32 tPolyio_GUIDIdentifier::hash() const { return nRSLAY100::tGUIDIdentifier(guid_).hash(); }

u32 tPolyio_GUIDIdentifier::equalTo(const nRSLAY100::iResourceIdentifier* other) const {
  if (const auto* general = nOBMOD100::cast<nRSLAY100::tGeneralIdentifier>(other)) {
    return guid_ == general->getGUID() ? 1 : 0;
  }
  if (const auto* same = nOBMOD100::cast<tPolyio_GUIDIdentifier>(other)) return sameValue(*same) ? 1 : 0;
  if (const auto* bare = nOBMOD100::cast<nRSLAY100::tGUIDIdentifier>(other)) {
    return guid_ == bare->getGUID() ? 1 : 0;
  }
  return 0;
}

void tPolyio_GUIDIdentifier::writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const {
  writer.writeU32(0, status);
  guid_.writeExternal(writer, status);
}

void tPolyio_GUIDIdentifier::readExternal(nOBMOD100::iObjectReader& reader, i32& status) {
  const u32 skipped = reader.readU32(status);
  for (u32 i = 0; i < skipped && status >= 0; ++i) reader.readU8(status);
  if (status >= 0) guid_.readExternal(reader, status);
}

}  // namespace nACQRT100
