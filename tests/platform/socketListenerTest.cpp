/*
 * Registers an echoing listener under a name and sends requests to that name. A registration
 * yields a cookie, which is what ends it again; a cookie of 0 means the registration was refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kosva/socketListener.h"

namespace {

using namespace nKOSVA;

// Echoes its input into the output and reports the code it was sent.
class tEchoListener final : public iLibSocketListener, public iLibSocket {
 public:
  iLibSocket* getSocket() override { return this; }
  void getOptions(u32* options) override { *options = options_; }
  void handleRequest(const void* input, u32 inputSize, void* output, u32 outputSize, u32* writtenSize,
                     u32 code, u64 reserved, i32* status) override {
    // Copies no more than the smaller of the two sizes, so neither buffer is overrun.
    const u32 size = inputSize < outputSize ? inputSize : outputSize;
    std::memcpy(output, input, size);
    *writtenSize = size;
    lastCode = code;
    lastReserved = reserved;
    *status = 7;
  }
  u32 options_ = 0;
  u32 lastCode = 0;
  u64 lastReserved = 0;
};

TEST(SocketListener, ARequestReachesTheListenerOfItsNameUntilItUnregisters) {
  tEchoListener listener;
  i32 status = 0;
  const u32 cookie = registerSocketListener(&listener, "0::1::2::tListener", &status);
  ASSERT_NE(cookie, 0u);
  const u32 input = 0x11223344;
  u32 output = 0, written = 0;
  i32 answer = 0;
  EXPECT_TRUE(sendSocketRequest("0::1::2::tListener", &input, 4, &output, 4, &written, 3, 9, &answer));
  EXPECT_EQ(output, 0x11223344u);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(listener.lastCode, 3u);
  EXPECT_EQ(listener.lastReserved, 9u);
  EXPECT_EQ(answer, 7);

  answer = 0;
  // An unknown name, like one that has been unregistered, makes the send return false and leaves
  // the answer as it was.
  EXPECT_FALSE(sendSocketRequest("0::1::2::other", &input, 4, &output, 4, &written, 3, 0, &answer));
  unregisterSocketListener(cookie);
  EXPECT_FALSE(sendSocketRequest("0::1::2::tListener", &input, 4, &output, 4, &written, 3, 0, &answer));
  EXPECT_EQ(answer, 0);
}

TEST(SocketListener, RefusesATakenNameAListenerWithOptionsAndNulls) {
  tEchoListener first, second;
  i32 status = 0;
  const u32 cookie = registerSocketListener(&first, "taken", &status);
  EXPECT_EQ(registerSocketListener(&second, "taken", &status), 0u);
  EXPECT_EQ(status, -50150);
  // Set back to 0 so that each refusal is seen to report its own code.
  status = 0;
  // A listener whose options are not zero is refused, even under a free name.
  second.options_ = 1;
  EXPECT_EQ(registerSocketListener(&second, "free", &status), 0u);
  EXPECT_EQ(status, -50150);
  status = 0;
  EXPECT_EQ(registerSocketListener(nullptr, "free", &status), 0u);
  EXPECT_EQ(status, -50150);
  unregisterSocketListener(cookie);
  // The cookie 0 of a refused registration may be passed here without effect; the count shows that
  // no refused listener stayed registered.
  unregisterSocketListener(0);
  EXPECT_EQ(registeredSocketCount(), 0u);
}

}  // namespace
