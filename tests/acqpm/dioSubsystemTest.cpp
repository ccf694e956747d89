// The static digital primitives that the digital subsystem builds for each kind of board.
#include <gtest/gtest.h>

#include "platform/kosva/memory.h"
#include "simulator/pci/tVirtualDigitalLines.h"
#include "source/acqpm/zarvo/tDIOSubsystem.h"
#include "source/acqpm/zarvo/tImmedDigLatchingPrimitive.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using namespace nACQTEST;
using nERTRC100::tStatus2;

// The virtual lines are built after the board of the base class and destroyed before it, so the
// board they refer to outlives them.
class DIOSubsystemTest : public tZarvoBoard {
 protected:
  nACQSIM::tVirtualDigitalLines lines_{board_};
};

TEST_F(DIOSubsystemTest, AHardwareTimedBoardGetsTheLinkOverPort0) {
  nACQRT100::tDigitalDescription digital;
  // Each entry is a port and its number of lines: 32 on port 0 and 16 on port 1.
  digital.ports = {{{0, 32}, {1, 16}}};
  digital.hardwareTimed = 1;
  nACQPM::tDIOSubsystem dio(&map(), digital, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_NE(nOBMOD100::cast<nACQPM::tZarvoDigitalPort0Primitive>(dio.getPortPrimitive(0)), nullptr);
  EXPECT_NE(nOBMOD100::cast<nACQPM::tZarvoPFIDigitalPortPrimitive>(dio.getPortPrimitive(1)), nullptr);
  ASSERT_NE(dio.getHWTimingController(), nullptr);
  ASSERT_NE(dio.getSWTimingController(), nullptr);
  ASSERT_NE(dio.getTimingEngine(), nullptr);
  ASSERT_NE(dio.getCommRouting(), nullptr);
  // The serial engine comes up enabled (link control bit 7), so software timing is refused until it
  // is disabled.
  EXPECT_EQ(board_.written(nACQSIM::tSpaceId::controller, 0x13, 8), 0xA1u);
  // The refusal gets a status of its own, since `status_` has to stay good for the routing below.
  tStatus2 engineOn;
  dio.getSWTimingController()->setSoftwareTiming(0, engineOn);
  EXPECT_EQ(engineOn.getCode(), -223748);

  // The routing drives the link lines through port 0.
  struct tAll final : nDIGRN100::iDigitalLineReserver {
    void reserve(u32, tStatus2&) override {}
    void release(u32, tStatus2&) override {}
  } reserver;
  // Both reservers are set before route; the stub accepts each request, so no line conflict can
  // stop the routing.
  dio.getCommRouting()->setLineReserver(&reserver, status_);
  dio.getCommRouting()->setPFIReserver(&reserver, status_);
  dio.getCommRouting()->route(1, status_);
  ASSERT_TRUE(status_.isSuccess());
  dio.getPortPrimitive(0)->write(0x7, 0x5, status_);
  EXPECT_EQ(lines_.port0Levels() & 0x17, 0x5u);
  // The latching adaptor answers its latched word, not the lines, and writes through to the port.
  u32 value = 0xFFFFFFFF;
  EXPECT_EQ(dio.getPortWrapper(0)->read(0x3, value, status_), 1u);
  // `value` began as all ones, so the 0 was really written by the read, although the lines stand
  // at 0x5.
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(dio.getPortWrapper(0)->write(0x7, 0x2, status_), 1u);
  EXPECT_EQ(lines_.port0Levels() & 0x17, 0x2u);
  tStatus2 failed;
  failed.raise(-50005);
  EXPECT_EQ(dio.getPortWrapper(0)->read(0x3, value, failed), 0u);
  // A direct read latches the lines; one under an error leaves the latched word alone.
  dio.getPortWrapper(0)->readDirect(0xFFFFFFFF, value, status_);
  EXPECT_EQ(value & 0x7, 0x2u);
  dio.getPortWrapper(0)->readDirect(0xFFFFFFFF, value, failed);
  // The failed direct read answers 0, yet the next read still finds 0x2: the latched word was
  // kept.
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(dio.getPortWrapper(0)->read(0x7, value, status_), 1u);
  EXPECT_EQ(value, 0x2u);
  dio.getCommRouting()->unrouteAll(status_);
  EXPECT_EQ(dio.getCommRouting()->reservedLines(), 0u);

  tStatus2 optional;
  EXPECT_EQ(dio.getOptionalPrimitive(optional), nullptr);
  EXPECT_EQ(optional.getCode(), -50256);
}

// Small ports get separate input and output primitives, and without the hardwareTimed flag no
// timing or routing object is made. The wrappers exist all the same.
TEST_F(DIOSubsystemTest, ABoardWithSixAndFourLinesHasNoPort0) {
  nACQRT100::tDigitalDescription digital;
  digital.ports = {{{0, 6}, {1, 4}}};
  nACQPM::tDIOSubsystem dio(&map(), digital, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_NE(nOBMOD100::cast<nACQPM::tZarvoPFIInputLinesPrimitive>(dio.getPortPrimitive(0)), nullptr);
  EXPECT_NE(nOBMOD100::cast<nACQPM::tZarvoPFIOutputLinesPrimitive>(dio.getPortPrimitive(1)), nullptr);
  EXPECT_EQ(dio.getHWTimingController(), nullptr);
  EXPECT_EQ(dio.getSWTimingController(), nullptr);
  EXPECT_EQ(dio.getTimingEngine(), nullptr);
  EXPECT_EQ(dio.getCommRouting(), nullptr);
  EXPECT_NE(dio.getPortWrapper(1), nullptr);

  tStatus2 failed;
  failed.raise(-50352);
  // Built under an earlier error, the subsystem makes no primitives, and the getters answer null.
  nACQPM::tDIOSubsystem none(&map(), digital, failed);
  EXPECT_EQ(none.getPortPrimitive(0), nullptr);
  EXPECT_EQ(none.getPortWrapper(0), nullptr);
}

TEST(LineStateImage, AnswersEachByteOfItsOwnBufferAndRefusesAFailedAllocation) {
  tStatus2 status;
  nACQPM::tLineStateImage image(6, status);
  ASSERT_TRUE(status.isSuccess());
  EXPECT_EQ(image.size(), 6u);
  for (u32 offset = 0; offset < 6; ++offset) EXPECT_EQ(*image.byteAt(offset), 0u);
  *image.byteAt(4) = 0xA5;
  EXPECT_EQ(image.byteAt(4), image.byteAt(0) + 4);
  EXPECT_EQ(*image.byteAt(4), 0xA5u);

  // Makes the next allocation fail. The reset comes straight after the constructor, before the
  // checks, so that no other allocation is hit.
  nKOSVA::tAllocationControl::failNth(1);
  tStatus2 refused;
  nACQPM::tLineStateImage none(6, refused);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(refused.getCode(), -50352);
  // The size is 0 and not the 6 asked for, so a loop over size() never touches a missing buffer.
  EXPECT_EQ(none.size(), 0u);
}

}  // namespace
