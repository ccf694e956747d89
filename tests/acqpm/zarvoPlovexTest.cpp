// The chassis link of the PCI boards on the virtual board: routing with its reservations and register
// trace, the serial engine's byte exchange, software timing and the comm lines.
#include <gtest/gtest.h>

#include "platform/ertrc/statusCodes.h"
#include "simulator/pci/tVirtualDigitalLines.h"
#include "source/acqpm/zarvo/tZarvoDigitalPortPrimitives.h"
#include "source/acqpm/zarvo/tZarvoPlovexPrimitives.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using namespace nACQTEST;
using nACQPM::tZarvoCommRoutingPrimitive;
using nERTRC100::tStatus2;

// Holds lines as the digital runtime does: a line held twice fails.
class tFakeLineReserver final : public nDIGRN100::iDigitalLineReserver {
 public:
  // An overlap refuses the whole mask and leaves the held lines as they were. The counter grows on
  // success alone, so tests can tell a repeated reservation from a skipped one.
  void reserve(u32 mask, tStatus2& status) override {
    if (status.isFatal()) return;
    if (refuse != 0) return status.raise(refuse);
    if ((held & mask) != 0) return status.raise(-200022);
    held |= mask;
    ++reservations;
  }
  // Works whatever the status holds, so lines can be given back on an error path too.
  void release(u32 mask, tStatus2&) override {
    held &= ~mask;
    ++releases;
  }
  u32 held = 0;
  u32 reservations = 0;
  u32 releases = 0;
  // A nonzero code here makes each reservation fail with it.
  i32 refuse = 0;
};

class ZarvoPlovexTest : public tZarvoBoard {
 protected:
  std::vector<tAccess> take() {
    std::vector<tAccess> all = logWithFlushes();
    board_.clearLog();
    return all;
  }

  nACQSIM::tVirtualDigitalLines lines_{board_};
  nACQPM::tZarvoDigitalPort0Primitive port0_{&map(), status_};
  tFakeLineReserver portLines_;
  tFakeLineReserver pfiLines_;
};

TEST_F(ZarvoPlovexTest, RoutingReservesTheLinkLinesOnceAndGivesThemBack) {
  tZarvoCommRoutingPrimitive routing(&map(), &port0_, status_);
  tStatus2 noReservers;
  routing.route(2, noReservers);
  // Routing needs both reservers set beforehand.
  EXPECT_EQ(noReservers.getCode(), -50004);
  routing.setLineReserver(&portLines_, status_);
  routing.setPFIReserver(&pfiLines_, status_);
  board_.clearLog();

  routing.route(1, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(portLines_.held, 0x17u);
  EXPECT_EQ(pfiLines_.held, 0x400u);
  EXPECT_EQ(take(), (std::vector<tAccess>{w8(0x013, 0x04), w8(0x21C, 7), w32(0x028, 0x7), kFlush,
                                          w16(0x1D6, 0x0160), w16(0x172, 0x0400), kFlush}));
  routing.route(1, status_);
  // The reserver refuses a line held twice, so routing a path again must not ask for its lines a
  // second time.
  EXPECT_EQ(portLines_.reservations, 1u);
  board_.clearLog();
  routing.unroute(2, status_);
  EXPECT_EQ(portLines_.held, 0x17u);
  // Unrouting a path that is not routed rewrites 0x013 with its present value and keeps the
  // reservations of path 1.
  EXPECT_EQ(take(), (std::vector<tAccess>{w8(0x013, 0x04), kFlush}));

  routing.unroute(1, status_);
  // The port lines stop driving, with a flush, before 0x21C takes the link function away from
  // them.
  EXPECT_EQ(take(), (std::vector<tAccess>{w32(0x028, 0), kFlush, w8(0x013, 0x00), w8(0x21C, 0), w16(0x172, 0),
                                          kFlush}));
  EXPECT_EQ(portLines_.held, 0u);
  EXPECT_EQ(pfiLines_.held, 0u);
  EXPECT_EQ(portLines_.releases, 1u);
  routing.unroute(1, status_);
  EXPECT_EQ(portLines_.releases, 1u);
  ASSERT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoPlovexTest, AFailedReservationGivesBackWhatTheCallTook) {
  tZarvoCommRoutingPrimitive routing(&map(), &port0_, status_);
  routing.setLineReserver(&portLines_, status_);
  routing.setPFIReserver(&pfiLines_, status_);
  pfiLines_.refuse = -200022;
  board_.clearLog();
  tStatus2 refused;
  routing.route(3, refused);
  EXPECT_EQ(refused.getCode(), -200022);
  EXPECT_EQ(portLines_.held, 0u);
  // The port lines are reserved first, so the refusal on the PFI side has something to undo. The
  // lines are reserved before any register is written, which is why the trace stays empty.
  EXPECT_EQ(portLines_.releases, 1u);
  EXPECT_EQ(routing.reservedLines(), 0u);
  EXPECT_TRUE(take().empty());

  // Without port 0 the first path cannot be routed; the second needs no port.
  tZarvoCommRoutingPrimitive portless(&map(), nullptr, status_);
  portless.setLineReserver(&portLines_, status_);
  portless.setPFIReserver(&pfiLines_, status_);
  pfiLines_.refuse = 0;
  tStatus2 noPort;
  portless.route(1, noPort);
  EXPECT_EQ(noPort.getCode(), -50004);
  // The one reservation counted is that of the refused call above; the call without a port fails
  // before it reserves.
  EXPECT_EQ(portLines_.reservations, 1u);
  portless.route(2, status_);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoPlovexTest, TheSerialEngineExchangesAByte) {
  nACQPM::tZarvoHWTimingControllerPrimitive engine(&map(), status_);
  nACQPM::tZarvoSWTimingControllerPrimitive software(&map());
  EXPECT_EQ(take(), (std::vector<tAccess>{w8(0x013, 0x21), kFlush}));
  tStatus2 disabled;
  engine.startTransfer(disabled);
  // A transfer cannot start before the engine is enabled.
  EXPECT_EQ(disabled.getCode(), nERTRC100::kStatusLinkEngineState);
  EXPECT_EQ(engine.isBusy(status_), 0u);

  engine.setLinkOption(5, status_);
  // Option 5 is ignored: no write, and the success check at the end shows no error either.
  EXPECT_TRUE(take().empty());
  engine.setLinkOption(1, status_);
  engine.enable(status_);
  tStatus2 enabled;
  software.setSoftwareTiming(0, enabled);
  // Software timing is refused while the engine is enabled, since both use the same link.
  EXPECT_EQ(enabled.getCode(), nERTRC100::kStatusLinkEngineState);
  engine.writeData(0x5A, status_);
  engine.startTransfer(status_);
  // Option, enable (0x80), data, then start (0x40): the byte must be in place before the start bit
  // goes out.
  EXPECT_EQ(take(),
            (std::vector<tAccess>{w8(0x013, 0x21), w8(0x013, 0xA1), w8(0x011, 0x5A), w8(0x013, 0xE1)}));
  // The first poll sees the transfer running and the second sees it done; reading the data comes
  // after that.
  EXPECT_EQ(engine.isBusy(status_), 1u);
  EXPECT_EQ(engine.isBusy(status_), 0u);
  // The answer differs from the byte sent, so returning the written value would fail here.
  EXPECT_EQ(engine.readData(status_), 0xA5);
  EXPECT_EQ(lines_.linkTransfers(), 1u);

  engine.disable(status_);
  software.setSoftwareTiming(0, status_);
  EXPECT_EQ(map().softcopy(nACQRT100::tZarvoMap::reg(57)), 0x20u);
  ASSERT_TRUE(status_.isSuccess());
}

TEST_F(ZarvoPlovexTest, CommLinesReadAndDriveTheLinkLines) {
  nACQPM::tZarvoPlovexCommLinesPrimitive comm(&map(), status_);
  EXPECT_EQ(take(), (std::vector<tAccess>{w8(0x011, 1), w8(0x013, 0), w8(0x013, 0)}));
  comm.write(0x7, 0x4, status_);
  // Bit 2 of the value appears as 0x08 in 0x013, and 0x011 drops the 1 it had since construction.
  EXPECT_EQ(take(), (std::vector<tAccess>{w8(0x011, 0), w8(0x013, 0x08)}));
  board_.injectReads(tSpaceId::controller, 0x009, 8, {0x01});
  u32 value = 0;
  EXPECT_EQ(comm.read(22, value, status_), 1u);
  // Mask 22 asks for bits 1, 2 and 4. Bits 1 and 2 come back as the write above left them, 0 and
  // 1, and bit 4 is set, so the result is 16 + 4 = 20.
  EXPECT_EQ(value, 20u);
  ASSERT_TRUE(status_.isSuccess());
}

}  // namespace
