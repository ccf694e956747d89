#pragma once
// What a supervisor test needs to reach classes as the framework does: a class registered for the
// test's length, and settings in their stream form.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kosva/memory.h"
#include "platform/obmod/tByteStream.h"
#include "platform/obmod/tClass.h"
#include "platform/rslay/tTaskRunner.h"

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

// Fails each allocation of a task's start in turn and stops the task after each, until a start
// succeeds: `add(runner, status)` adds the task's supervisors, `after(n)` checks what the stop left.
// Each failed start reports -50352, or -50004 where a primitive that could not be made is no error of
// its reserve and a later step finds none; no round leaves a platform block behind.
template <class Add, class After>
void failEachAllocationOfStart(Add add, After after) {
  for (u64 n = 1;; ++n) {
    const u64 blocks = nKOSVA::tAllocationControl::liveBlocks();
    nERTRC100::tStatus2 status;
    {
      nRSLAY100::tTaskRunner runner(status);
      add(runner, status);
      ASSERT_EQ(status.getCode(), 0);
      nKOSVA::tAllocationControl::failNth(n);
      runner.start(status);
      nKOSVA::tAllocationControl::reset();
      nERTRC100::tStatus2 stopped;
      runner.stop(stopped);
    }
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), blocks) << n;
    after(n);
    if (status.isNotFatal()) return;
    EXPECT_TRUE(status.getCode() == -50352 || status.getCode() == -50004) << n << " " << status.getCode();
  }
}

}  // namespace nACQTEST
