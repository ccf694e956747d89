#pragma once
// A settings object in the stream form the task runner reads, under the supervisor-map index `key`.
#include <vector>

#include "platform/obmod/tByteStream.h"

namespace nTest {

template <class Settings>
std::vector<u8> streamed(Settings& settings, u32 key) {
  settings.setRuntimePrimitiveID(key);
  nOBMOD100::tByteStreamWriter writer;
  i32 code = 0;
  writer.writeObject(&settings, code);
  return {writer.getBytes().begin(), writer.getBytes().end()};
}

}  // namespace nTest
