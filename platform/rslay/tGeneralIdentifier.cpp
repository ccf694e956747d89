#include "platform/rslay/tGeneralIdentifier.h"

namespace nRSLAY100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::mergeCode;

u32 tGUIDIdentifier::hash() const {
  const auto& bytes = guid_.getData4();
  const u32 low = u32{bytes[0]} | u32{bytes[1]} << 8 | u32{bytes[2]} << 16 | u32{bytes[3]} << 24;
  const u32 high = u32{bytes[4]} | u32{bytes[5]} << 8 | u32{bytes[6]} << 16 | u32{bytes[7]} << 24;
  return guid_.getData1() ^ (u32{guid_.getData2()} | u32{guid_.getData3()} << 16) ^ low ^ high;
}

u32 tGUIDIdentifier::equalTo(const iResourceIdentifier* other) const {
  if (const auto* general = nOBMOD100::cast<tGeneralIdentifier>(other)) return guid_ == general->getGUID();
  if (const auto* bare = nOBMOD100::cast<tGUIDIdentifier>(other)) return sameValue(*bare);
  return 0;
}

void tGUIDIdentifier::writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const {
  guid_.writeExternal(writer, status);
}

void tGUIDIdentifier::readExternal(nOBMOD100::iObjectReader& reader, i32& status) {
  guid_.readExternal(reader, status);
}

void tStringIdentifier::setText(std::string_view text, tStatus2& status) {
  if (status.isFatal()) return;
  text_.assign(std::span<const u8>(reinterpret_cast<const u8*>(text.data()), text.size()));
  if (text_.allocationFailed()) status.raise(kStatusAllocationFailed);
}

u32 tStringIdentifier::hash() const {
  u32 value = 2166136261u;
  for (u8 byte : text_) value = (value ^ byte) * 16777619u;
  return value;
}

void tStringIdentifier::writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const {
  writer.writeByteVector(text_.span(), status);
}

void tStringIdentifier::readExternal(nOBMOD100::iObjectReader& reader, i32& status) {
  const nKOSVA::tVector<u8> text = reader.readByteVector(status);
  if (status < 0) return;
  if (!text_.assign(text.span())) mergeCode(status, kStatusAllocationFailed);
}

tGeneralIdentifier::tGeneralIdentifier(const nOBMOD100::tGUID& guid, std::string_view name, u32 number,
                                       tStatus2& status)
    : guid_(guid), number_(number) {
  name_.setText(name, status);
}

void tGeneralIdentifier::writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const {
  guid_.writeExternal(writer, status);
  name_.writeExternal(writer, status);
  number_.writeExternal(writer, status);
}

void tGeneralIdentifier::readExternal(nOBMOD100::iObjectReader& reader, i32& status) {
  guid_.readExternal(reader, status);
  name_.readExternal(reader, status);
  number_.readExternal(reader, status);
}

}  // namespace nRSLAY100
