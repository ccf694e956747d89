#include "platform/obmod/tGUID.h"

#include <cstdio>

namespace nOBMOD100 {

tGUID& tGUID::operator=(const tGUID& other) {
  data1_ = other.data1_;
  data2_ = other.data2_;
  data3_ = other.data3_;
  data4_ = other.data4_;
  return *this;
}

void tGUID::writeExternal(iObjectWriter& writer, i32& status) const {
  writer.writeU32(data1_, status);
  writer.writeU16(data2_, status);
  writer.writeU16(data3_, status);
  for (u8 byte : data4_) writer.writeU8(byte, status);
}

void tGUID::readExternal(iObjectReader& reader, i32& status) {
  data1_ = reader.readU32(status);
  data2_ = reader.readU16(status);
  data3_ = reader.readU16(status);
  for (u8& byte : data4_) byte = reader.readU8(status);
}

tObject* tGUID::clone(i32& status) const {
  tGUID* copy = newRegisteredInstance<tGUID>(status);
  if (copy != nullptr) *copy = *this;
  return copy;
}

void tGUID::toString(char (&text)[kTextSize]) const {
  std::snprintf(text, kTextSize, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1_, data2_, data3_,
                data4_[0], data4_[1], data4_[2], data4_[3], data4_[4], data4_[5], data4_[6], data4_[7]);
}

}  // namespace nOBMOD100
