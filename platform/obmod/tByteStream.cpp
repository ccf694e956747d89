#include "platform/obmod/tByteStream.h"

#include <limits>
#include <string_view>

#include "platform/ertrc/statusCodes.h"

namespace nOBMOD100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusCountTooLarge;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusWrongClass;
using nERTRC100::mergeCode;

void deleteObject(tObject* object) {
  if (object == nullptr) return;
  i32 scratch = 0;
  const tClass type = object->getClass(scratch);
  type.deleteInstance(object, scratch);
  // An object whose class is not registered, or whose class refused, still owns its storage.
  if (!type.isValid() || scratch < 0) {
    scratch = 0;
    nOBMOD100::deleteInstance(object, scratch);
  }
}

void tByteStreamWriter::put(u64 value, u32 width, i32& status) {
  if (status < 0) return;
  for (u32 i = 0; i < width; ++i) {
    if (!bytes_.pushBack(static_cast<u8>(value >> (8 * i)))) {
      mergeCode(status, kStatusAllocationFailed);
      return;
    }
  }
}

void tByteStreamWriter::putCount(std::size_t count, i32& status) {
  if (count > std::numeric_limits<u32>::max()) {
    mergeCode(status, kStatusCountTooLarge);
    return;
  }
  put(count, 4, status);
}

void tByteStreamWriter::writeByteVector(std::span<const u8> bytes, i32& status) {
  putCount(bytes.size(), status);
  for (u8 byte : bytes) put(byte, 1, status);
}

void tByteStreamWriter::writeU16Vector(std::span<const u16> values, i32& status) {
  putCount(values.size(), status);
  for (u16 value : values) put(value, 2, status);
}

void writeNamedObject(iObjectWriter& writer, const iExternalizable* object, i32& status) {
  if (status < 0) return;
  if (object == nullptr) {
    writer.writeByteVector({}, status);
    return;
  }
  const std::string_view name = const_cast<iExternalizable*>(object)->getClass(status).getName();
  if (status < 0) return;
  writer.writeByteVector({reinterpret_cast<const u8*>(name.data()), name.size()}, status);
  object->writeExternal(writer, status);
}

u64 tByteStreamReader::take(u32 width, i32& status) {
  if (status < 0) return 0;
  if (getRemaining() < width) {
    mergeCode(status, pastEndCode_);
    return 0;
  }
  u64 value = 0;
  for (u32 i = 0; i < width; ++i) value |= u64{bytes_[position_ + i]} << (8 * i);
  position_ += width;
  return value;
}

u32 tByteStreamReader::takeCount(u32 width, i32& status) {
  const u32 count = static_cast<u32>(take(4, status));
  if (status < 0) return 0;
  if (u64{count} * width > getRemaining()) {
    mergeCode(status, pastEndCode_);
    return 0;
  }
  return count;
}

nKOSVA::tVector<u8> tByteStreamReader::readByteVector(i32& status) {
  nKOSVA::tVector<u8> bytes;
  const u32 count = takeCount(1, status);
  if (status < 0) return bytes;
  if (!bytes.assign(bytes_.subspan(position_, count))) {
    mergeCode(status, kStatusAllocationFailed);
    return bytes;
  }
  position_ += count;
  return bytes;
}

nKOSVA::tVector<u16> tByteStreamReader::readU16Vector(i32& status) {
  nKOSVA::tVector<u16> values;
  const u32 count = takeCount(2, status);
  if (status < 0) return values;
  if (!values.reserve(count)) {
    mergeCode(status, kStatusAllocationFailed);
    return values;
  }
  for (u32 i = 0; i < count; ++i) values.pushBack(readU16(status));
  return values;
}

tObject* tByteStreamReader::readObject(i32& status) {
  const nKOSVA::tVector<u8> name = readByteVector(status);
  if (status < 0 || name.empty()) return nullptr;
  if (depth_ >= kMaxDepth) {
    mergeCode(status, kStatusInvalidRequest);
    return nullptr;
  }
  const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
  tClass type = tClass::forName(text, status);
  tObject* object = type.newInstance(status);
  if (object == nullptr) return nullptr;
  auto* externalizable = cast<iExternalizable>(object);
  if (externalizable == nullptr) {
    mergeCode(status, kStatusWrongClass);
  } else {
    ++depth_;
    externalizable->readExternal(*this, status);
    --depth_;
  }
  if (status < 0) {
    i32 scratch = 0;
    type.deleteInstance(object, scratch);
    return nullptr;
  }
  return object;
}

}  // namespace nOBMOD100
