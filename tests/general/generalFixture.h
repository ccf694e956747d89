#pragma once
// What the tests of the general-primitive library share: the module's registrations, the allocator
// reset, and writing and reading external forms.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "source/package/staticConstruction.h"
#include "tests/support/byteSequence.h"

namespace nTest {

inline constexpr const char* kMapClass = "nGENPX4ACQRT100::tCloneableExternalizableHashMap";
inline constexpr const char* kFieldClass = "nGENPX4ACQRT100::tEEPROMField";

// An object with an external form that is not cloneable, which the containers refuse; its form is
// one u32.
class tPlainExternal
    : public nOBMOD100::tClassHead<tPlainExternal, "test::tPlainExternal", nOBMOD100::iExternalizable> {
 public:
  void writeExternal(nOBMOD100::iObjectWriter& writer, i32& status) const override {
    writer.writeU32(word, status);
  }
  void readExternal(nOBMOD100::iObjectReader& reader, i32& status) override { word = reader.readU32(status); }
  u32 word = 0;
};

class GeneralTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }
  void TearDown() override { nKOSVA::tAllocationControl::reset(); }

  static tByteSequence seq() { return {}; }
  static tByteSequence plain() { return seq().text(tPlainExternal::className()).word(7); }

  const nOBMOD100::tClassImplementation plainClass_{tPlainExternal::className(), &tPlainExternal::newInstance,
                                                    tPlainExternal::deleter(), tPlainExternal::classID()};

  template <class T>
  static std::vector<u8> written(const T& object, i32& status) {
    nOBMOD100::tByteStreamWriter writer;
    object.writeExternal(writer, status);
    return {writer.getBytes().begin(), writer.getBytes().end()};
  }
  template <class T>
  static std::vector<u8> written(const T& object) {
    i32 status = 0;
    std::vector<u8> bytes = written(object, status);
    EXPECT_EQ(status, 0);
    return bytes;
  }
  template <class T>
  static i32 read(T& object, const tByteSequence& form) {
    nOBMOD100::tByteStreamReader reader(form.span());
    i32 status = 0;
    object.readExternal(reader, status);
    return status;
  }
  // Every form cut short ends in an error, read into a new T.
  template <class T>
  static void expectEveryPrefixFails(const tByteSequence& form) {
    for (std::size_t size = 0; size < form.size(); ++size) {
      T object;
      nOBMOD100::tByteStreamReader reader(form.span().first(size));
      i32 status = 0;
      object.readExternal(reader, status);
      EXPECT_LT(status, 0) << size;
    }
  }
  // A whole object as the writer's object slot lays it out: the class name, then the body.
  static tByteSequence object(const char* className, const tByteSequence& body) {
    return seq().text(className).then(body);
  }
};

}  // namespace nTest
