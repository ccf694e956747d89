#pragma once
// What a supervisor test needs to reach classes as the framework does: a class registered for the
// test's length, and settings in their stream form.
#include <gtest/gtest.h>

#include <vector>

#include "platform/obmod/tByteStream.h"
#include "platform/obmod/tClass.h"

namespace nACQTEST {

template <class T>
struct tRegistered {
  const nOBMOD100::tClassImplementation implementation{T::className(), &T::newInstance, T::deleter(),
                                                       T::classID()};
};

template <class Settings>
std::vector<u8> written(const Settings& settings) {
  nOBMOD100::tByteStreamWriter writer;
  i32 code = 0;
  writer.writeObject(&settings, code);
  EXPECT_EQ(code, 0);
  return {writer.getBytes().begin(), writer.getBytes().end()};
}

// The settings as the supervisor at `index` of the task's map is given them.
template <class Settings>
std::vector<u8> written(Settings settings, u32 index) {
  settings.setRuntimePrimitiveID(index);
  return written(static_cast<const Settings&>(settings));
}

}  // namespace nACQTEST
