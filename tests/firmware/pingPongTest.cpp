// The peer request exchange: the status record's merge rule and layout, the NT status table, and
// the port reset sent to a virtual peer found on the device node.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simulator/usb/tVirtualPortResetPeer.h"
#include "source/firmware/pingPong.h"

namespace {

using nPingPong::tStatusRecord;

TEST(PingPongRecordTest, TextsAreCutToTheirFields) {
  const std::string longPath = std::string(60, 'a') + std::string(40, 'b') + std::string(50, 'c');
  tStatusRecord record;
  EXPECT_TRUE(nPingPong::setStatusRecord(record, -50400, "abcdefghijkl", longPath.c_str(), 77));
  EXPECT_EQ(record.code, -50400);
  EXPECT_STREQ(record.component, "abcdefghi");
  EXPECT_EQ(std::string(record.path), std::string(49, 'a') + ".." + std::string(49, 'c'));
  EXPECT_EQ(record.line, 77U);

  const std::string exact(100, 'x');
  tStatusRecord whole;
  nPingPong::setStatusRecord(whole, 3, "t", exact.c_str(), 1);
  EXPECT_EQ(std::string(whole.path), exact);
}

TEST(PingPongRecordTest, AShortRecordTakesOnlyTheCode) {
  tStatusRecord record;
  std::memset(static_cast<void*>(&record), 0xEE, sizeof record);
  record.size = 8;
  record.code = 0;
  EXPECT_TRUE(nPingPong::setStatusRecord(record, -50150, "acqrtk", "file", 5));
  EXPECT_EQ(record.code, -50150);
  const auto* bytes = reinterpret_cast<const u8*>(&record);
  for (std::size_t i = 8; i < sizeof record; ++i) ASSERT_EQ(bytes[i], 0xEE) << i;
}

TEST(PingPongRecordTest, TheMergeRuleKeepsAnErrorAndGivesAWarningUpOnlyToAnError) {
  struct tCase {
    i32 held;
    i32 incoming;
    bool changed;
    i32 after;
  };
  for (const tCase& c :
       {tCase{0, 50202, true, 50202}, tCase{50202, -50400, true, -50400},
        tCase{-50150, -50400, false, -50150}, tCase{50202, 7, false, 50202}, tCase{0, 0, false, 0}}) {
    tStatusRecord record;
    record.code = c.held;
    EXPECT_EQ(nPingPong::setStatusRecord(record, c.incoming, "t", "p", 1), c.changed);
    EXPECT_EQ(record.code, c.after);
  }
}

TEST(PingPongRecordTest, NtStatusesTranslateByTheTable) {
  struct tCase {
    u32 nt;
    i32 code;
  };
  for (const tCase& c : {tCase{0x0, 0}, tCase{0x103, 0}, tCase{0xC00000B5, -50400}, tCase{0x102, -50400},
                         tCase{0xC000000D, -50000}, tCase{0xC0000017, -50352}, tCase{0xC0000120, -50405},
                         tCase{0xC00002B6, -50300}, tCase{0xC0128090, -50800}, tCase{0xC0000207, -50806},
                         tCase{0x80, -50551}, tCase{0x101, -50700}, tCase{0xC000009A, -50101},
                         tCase{0xC00000E5, -50202}, tCase{0xC0001234, -50150}}) {
    tStatusRecord record;
    nPingPong::setStatusFromNtStatus(c.nt, record, "acqrtk", "p", 2);
    EXPECT_EQ(record.code, c.code) << std::hex << c.nt;
  }
}

TEST(PingPongRecordTest, CopyingMergesAndCarriesTheExtension) {
  tStatusRecord source;
  nPingPong::setStatusRecord(source, -50401, "peer", "peer.c", 12);
  source.extension[0] = 5;
  source.extension[1] = 6;
  tStatusRecord destination;
  destination.extension[2] = 9;
  EXPECT_TRUE(copyPingPongRecord(destination, source));
  EXPECT_EQ(destination.code, -50401);
  EXPECT_STREQ(destination.component, "peer");
  EXPECT_EQ(destination.line, 12U);
  EXPECT_EQ(destination.extension[1], 6U);
  EXPECT_EQ(destination.extension[2], 0U);
  EXPECT_FALSE(copyPingPongRecord(destination, tStatusRecord{}));
}

class PortResetTest : public ::testing::Test {
 protected:
  PortResetTest() : node_(1, nullptr) { peer_.offerOn(node_); }

  nBUSDV100::tDeviceTreeNode node_;
  nSim::tVirtualPortResetPeer peer_;
};

TEST_F(PortResetTest, TheRequestIsOneInternalControlWithoutBuffers) {
  tStatusRecord record;
  nPingPong::sendToPeer(node_, record);
  EXPECT_EQ(record.code, 0);
  ASSERT_EQ(peer_.requests().size(), 1U);
  const nSim::tPeerRequest request = peer_.requests()[0];
  EXPECT_EQ(request.majorFunction, 15);
  EXPECT_EQ(request.ioControlCode, 0x220007U);
  EXPECT_EQ(request.inputLength, 0U);
  EXPECT_EQ(request.outputLength, 0U);
  EXPECT_EQ(request.argument1, nullptr);
  EXPECT_EQ(peer_.portResets(), 1U);
}

TEST_F(PortResetTest, TheOutcomeIsTranslatedAtOnceOrAfterThePendingWait) {
  struct tCase {
    u32 nt;
    bool pend;
    i32 held;
    i32 after;
  };
  // A pending failure is recorded over a warning the record held as well.
  for (const tCase& c : {tCase{0xC00000B5, false, 0, -50400}, tCase{0xC00000B5, true, 0, -50400},
                         tCase{0xC0000185, true, 50202, -50401}, tCase{0, true, 50202, 50202},
                         tCase{0xC0009999, true, 0, -50150}}) {
    peer_.answer(static_cast<nKERNEL::tNtStatus>(c.nt), c.pend);
    tStatusRecord record;
    record.code = c.held;
    nPingPong::sendToPeer(node_, record);
    EXPECT_EQ(record.code, c.after) << std::hex << c.nt;
  }
}

TEST_F(PortResetTest, NoPeerOrAnErrorSendsNothing) {
  tStatusRecord failed;
  failed.code = -50150;
  nPingPong::sendToPeer(node_, failed);
  EXPECT_EQ(failed.code, -50150);
  const nBUSDV100::tDeviceTreeNode bare(2, nullptr);
  tStatusRecord record;
  nPingPong::sendToPeer(bare, record);
  EXPECT_EQ(record.code, -50004);
  EXPECT_TRUE(peer_.requests().empty());
}

}  // namespace
