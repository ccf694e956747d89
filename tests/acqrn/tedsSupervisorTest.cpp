// The TEDS supervisor over a communicator that the test supplies, as no board has one: its codes
// reach the primitive with the block's values and data, and blocks that do not fit stop them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tResourcePool.h"
#include "source/acqrn/teds/tTEDSSupervisor.h"

namespace {

using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;

// Stands in for the primitive behind the supervisor. A call is logged as text with its numeric
// arguments, so a single vector comparison checks routing, arguments and order together. The
// statuses are left untouched, so an error that a test sees comes from the supervisor's side.
class tFakeCommunicator final : public nOBMOD100::tClassHead<tFakeCommunicator, "tFakeCommunicator",
                                                             nACQPM::iTEDSCommunicatorPrimitive> {
 public:
  void commit(tStatus2&) override { calls.push_back("commit"); }
  void arm(tStatus2&) override { calls.push_back("arm"); }
  void start(tStatus2&) override { calls.push_back("start"); }
  void stop(tStatus2&) override { calls.push_back("stop"); }
  void disarm(tStatus2&) override { calls.push_back("disarm"); }
  void uncommit(tStatus2&) override { calls.push_back("uncommit"); }
  void cancel(tStatus2&) override { calls.push_back("cancel"); }
  void readMemory(u32 address, u32 count, u32 mode, u8* destination, tStatus2&) override {
    calls.push_back("read " + std::to_string(address) + " " + std::to_string(count) + " " +
                    std::to_string(mode));
    // Byte i is 0xA0 + i, so a shifted or short copy shows: a count of 4 gives A0 A1 A2 A3.
    // `destination` must have room for `count` bytes.
    for (u32 i = 0; i < count; ++i) destination[i] = static_cast<u8>(0xA0 + i);
  }
  void writeMemory(u32 address, u32 count, u32 mode, const u8* source, tStatus2&) override {
    calls.push_back("write " + std::to_string(address) + " " + std::to_string(count) + " " +
                    std::to_string(mode));
    written.assign(source, source + count);
  }
  void readChannelData(u32 channel, u8* destination, tStatus2&) override {
    calls.push_back("data " + std::to_string(channel));
    // The fill differs from the 0xC0 of the configuration read, so mixing up the two record reads
    // would show in the data.
    std::memset(destination, 0xD0, kChannelRecordSize);
  }
  void readChannelConfiguration(u32 channel, u8* destination, tStatus2&) override {
    calls.push_back("configuration " + std::to_string(channel));
    std::memset(destination, 0xC0, kChannelRecordSize);
  }
  void writeChannelConfiguration(u32 channel, const u8* source, tStatus2&) override {
    calls.push_back("set configuration " + std::to_string(channel));
    written.assign(source, source + kChannelRecordSize);
  }
  u32 getChannelState(u32 channel, tStatus2&) override {
    calls.push_back("state " + std::to_string(channel));
    // The channel sits in the low half of the answer: channel 5 gives 0xCAFE0005, which proves
    // that the argument arrived.
    return 0xCAFE0000 + channel;
  }

  std::vector<std::string> calls;
  // Holds the last write alone, since both write methods replace its contents.
  std::vector<u8> written;
};

// Lays the values out low byte first whatever the host's order, then appends the data without
// padding: block({1}, {1, 2, 3}) is the 7 bytes 01 00 00 00 01 02 03.
tControlParameterBlock block(std::vector<u32> values, std::vector<u8> data = {}) {
  std::vector<u8> bytes;
  for (u32 value : values)
    for (u32 i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(value >> (8 * i)));
  bytes.insert(bytes.end(), data.begin(), data.end());
  return tControlParameterBlock(std::span<const u8>(bytes));
}

class TEDSSupervisorTest : public ::testing::Test {
 protected:
  // Registers the pool under the identifier that the supervisor's settings carry. Reserving is
  // left to the tests, so that one of them can try control without a primitive.
  TEDSSupervisorTest() {
    settings_.identifier.setText("TEDSCommunicator", status_);
    nRSLAY100::tResourcePool::instance(status_)->addResource(&settings_.identifier, &pool_, status_);
    supervisor_.initialize(&settings_, nullptr, status_);
  }
  ~TEDSSupervisorTest() override {
    tStatus2 status;
    // The entry was made with the addresses of members of this fixture, so it must go before they
    // are destroyed.
    nRSLAY100::tResourcePool::instance(status)->removeResource(&settings_.identifier, status, 1);
  }

  tStatus2 status_;
  // The primitive and the counter stand before pool_, which takes both in its initializer;
  // supervisor_ comes last and is therefore destroyed first.
  tFakeCommunicator primitive_;
  nKOSVA::tSyncAtomicU32 counter_{0};
  nACQRT100::tCountedLeafPool<nOBMOD100::tObject> pool_{&primitive_, counter_};
  nACQRT100::tTEDSSettings settings_;
  nACQRT100::tTEDSSupervisor supervisor_;
};

TEST_F(TEDSSupervisorTest, CodesReachTheCommunicator) {
  tStatus2 early;
  // Nothing is reserved yet, so the commit has no primitive to run on. A separate status keeps
  // this error away from the steps below.
  supervisor_.control(1, nullptr, nullptr, early);
  EXPECT_EQ(early.getCode(), -50004);
  supervisor_.reserveResource(status_);
  supervisor_.linkResource(status_);
  ASSERT_TRUE(status_.isSuccess());

  tControlParameterBlock read = block({100, 4, 2});
  tControlParameterBlock readOut(4);
  supervisor_.control(410, &read, &readOut, status_);
  EXPECT_EQ(readOut.getData()[3], 0xA3);
  // A count of 0 needs no data after the three words. The call still reaches the primitive, as
  // "write 7 0 1" in the final list shows, but stores nothing.
  tControlParameterBlock write = block({7, 0, 1});
  supervisor_.control(411, &write, nullptr, status_);
  EXPECT_TRUE(primitive_.written.empty());
  tControlParameterBlock configuration = block({3}, {1, 2, 3, 4, 5, 6, 7, 8});
  supervisor_.control(414, &configuration, nullptr, status_);
  EXPECT_EQ(primitive_.written, (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8}));
  tControlParameterBlock channel = block({2});
  tControlParameterBlock record(8);
  supervisor_.control(413, &channel, &record, status_);
  EXPECT_EQ(record.getData()[7], 0xC0);
  tControlParameterBlock stateChannel = block({5});
  tControlParameterBlock state(4);
  supervisor_.control(415, &stateChannel, &state, status_);
  u32 answer = 0;
  std::memcpy(&answer, state.getData(), 4);
  EXPECT_EQ(answer, 0xCAFE0005u);
  supervisor_.control(1, nullptr, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(supervisor_.getState(), 50);
  supervisor_.requestCancel(status_);
  // The list begins with the read, so the control refused at the top left no call behind, and
  // requestCancel adds the last entry.
  EXPECT_EQ(primitive_.calls, (std::vector<std::string>{"read 100 4 2", "write 7 0 1", "set configuration 3",
                                                        "configuration 2", "state 5", "commit", "cancel"}));
}

TEST_F(TEDSSupervisorTest, BlocksThatDoNotFitStopBeforeThePrimitive) {
  // Reserving without linking is enough for control to reach the primitive, as the two calls
  // recorded at the end show.
  supervisor_.reserveResource(status_);
  struct tCase {
    u32 code;
    std::vector<u32> in;
    std::vector<u8> data;
    u32 outSize;
    bool hasIn;
    bool hasOut;
    i32 expected;
  };
  // -50150 stands for a wrong size: 16 bytes asked with room for 15, 4 to write with 2 supplied, a
  // record of 8 with room for 7 or with 3 supplied, or a missing mode word. -50004 stands for an
  // absent block, and -50256 for a code that the supervisor does not take.
  const tCase cases[] = {
      {410, {0, 16, 0}, {}, 15, true, true, -50150}, {411, {0, 4, 0}, {1, 2}, 0, true, false, -50150},
      {412, {1}, {}, 7, true, true, -50150},         {414, {1}, {1, 2, 3}, 0, true, false, -50150},
      {410, {0, 16}, {}, 16, true, true, -50150},    {412, {1}, {}, 8, false, true, -50004},
      {413, {1}, {}, 8, true, false, -50004},        {2, {}, {}, 0, false, false, -50256},
      {4101, {}, {}, 0, false, false, -50256},       {416, {}, {}, 0, false, false, -50256},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    tControlParameterBlock in = block(c.in, c.data);
    tControlParameterBlock out(c.outSize);
    supervisor_.control(c.code, c.hasIn ? &in : nullptr, c.hasOut ? &out : nullptr, status);
    EXPECT_EQ(status.getCode(), c.expected) << c.code;
  }
  // The auto-controller runs a life-cycle code before the supervisor refuses it.
  EXPECT_EQ(primitive_.calls, (std::vector<std::string>{"start", "disarm"}));
  supervisor_.releaseResource(status_);
}

}  // namespace
