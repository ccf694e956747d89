#pragma once
// Settings of the framework's own supervisors: plain words and GUIDs, listed once by the class,
//
//   template <class Self, class Stream>
//   static void items(Self& self, Stream& stream) { stream(self.capacity, self.key); }
//
// written in that order and followed by the base's part; reading and cloning follow.
#include "platform/obmod/tGUID.h"
#include "platform/rslay/tPrimitiveSettings.h"

namespace nRSLAY100 {

template <class Self, nOBMOD100::tClassName kName>
class tPlainSettings : public nOBMOD100::tClassHead<Self, kName, tPrimitiveSettings> {
 public:
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override {
    tWriter out{writer, status};
    Self::items(static_cast<const Self&>(*this), out);
    this->writeBase(writer, status);
  }
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override {
    tReader in{reader, status};
    Self::items(static_cast<Self&>(*this), in);
    this->readBase(reader, status);
  }
  nOBMOD100::tObject* clone(i32& status) const override {
    Self* copy = nOBMOD100::newRegisteredInstance<Self>(status);
    if (copy != nullptr) *copy = static_cast<const Self&>(*this);
    return copy;
  }

 private:
  struct tWriter {
    nOBMOD100::iObjectWriter& writer;
    i32& status;
    template <class... T>
    void operator()(const T&... values) {
      (put(values), ...);
    }
    void put(u32 value) { writer.writeU32(value, status); }
    void put(u64 value) { writer.writeU64(value, status); }
    void put(const nOBMOD100::tGUID& guid) { guid.writeExternal(writer, status); }
    void put(const nOBMOD100::iExternalizable& object) { object.writeExternal(writer, status); }
    void put(const nKOSVA::tVector<u8>& bytes) {
      writer.writeByteVector(std::span<const u8>(bytes.data(), bytes.size()), status);
    }
  };
  struct tReader {
    nOBMOD100::iObjectReader& reader;
    i32& status;
    template <class... T>
    void operator()(T&... values) {
      (get(values), ...);
    }
    void get(u32& value) { value = reader.readU32(status); }
    void get(u64& value) { value = reader.readU64(status); }
    void get(nOBMOD100::tGUID& guid) { guid.readExternal(reader, status); }
    void get(nOBMOD100::iExternalizable& object) { object.readExternal(reader, status); }
    void get(nKOSVA::tVector<u8>& bytes) { bytes = reader.readByteVector(status); }
  };
};

}  // namespace nRSLAY100
