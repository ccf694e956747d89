#pragma once
// A 16-byte GUID object: 32-bit, 16-bit and 16-bit words and eight bytes. Its external form is the
// three words and the eight bytes in that order.
#include <array>

#include "platform/obmod/iExternalizable.h"

namespace nOBMOD100 {

class tGUID : public tClassHead<tGUID, "nOBMOD100::tGUID", iCloneableExternalizable> {
 public:
  tGUID() = default;
  tGUID(u32 data1, u16 data2, u16 data3, std::array<u8, 8> data4)
      : data1_(data1), data2_(data2), data3_(data3), data4_(data4) {}
  tGUID(const tGUID& other) = default;
  tGUID& operator=(const tGUID& other);

  void writeExternal(iObjectWriter& writer, i32& status) const override;
  void readExternal(iObjectReader& reader, i32& status) override;
  tObject* clone(i32& status) const override;

  // "{2599561A-EF61-44A2-9E7C-82046945FCC2}" and its NUL: 39 characters.
  static constexpr std::size_t kTextSize = 39;
  void toString(char (&text)[kTextSize]) const;

  u32 getData1() const { return data1_; }
  u16 getData2() const { return data2_; }
  u16 getData3() const { return data3_; }
  const std::array<u8, 8>& getData4() const { return data4_; }
  bool isNull() const { return *this == tGUID(); }
  bool operator==(const tGUID& other) const {
    return data1_ == other.data1_ && data2_ == other.data2_ && data3_ == other.data3_ &&
           data4_ == other.data4_;
  }

 private:
  u32 data1_ = 0;
  u16 data2_ = 0;
  u16 data3_ = 0;
  std::array<u8, 8> data4_{};
};

}  // namespace nOBMOD100
