// Change detection of a PCI board: register traces of its edge words, of starting and stopping the
// change interrupt, and of letting go of source 28 while it is still running.
#include <gtest/gtest.h>

#include "platform/ertrc/newObject.h"
#include "source/acqpm/zarvo/tPCIZarvoChangeDetectionPrimitive.h"
#include "tests/acqpm/zarvoBoard.h"

namespace {

using nACQSIM::tAccess;
using nACQTEST::w32;

constexpr u32 kAll = 0xFFFFFFFF;

class tPCIChangeDetectionTest : public nACQTEST::tZarvoBoard {
 protected:
  std::unique_ptr<nACQPM::tPCIZarvoChangeDetectionPrimitive> make() {
    auto primitive = nERTRC100::makeOwned<nACQPM::tPCIZarvoChangeDetectionPrimitive>(
        status_, &map(), &dispatcher(), guid_,
        std::span<const nACQPM::tChangeDetectionPrimitive::tLineEntry>{}, nullptr, status_);
    board_.clearLog();
    return primitive;
  }
  // The writes of the change-detection registers (0x240 to 0x254); the dispatcher's own connect and
  // disconnect writes are not this primitive's.
  std::vector<tAccess> writes() {
    std::vector<tAccess> all = log();
    std::erase_if(all, [](const tAccess& a) {
      return a.direction != nACQSIM::tDirection::write || a.offset < 0x240 || a.offset > 0x254;
    });
    return all;
  }
};

TEST_F(tPCIChangeDetectionTest, EdgeWordsChangeOnlyTheMaskedBitsAndAreWrittenOnlyWhenTheyChange) {
  auto primitive = make();
  primitive->setEdgeLinesA(0xF0, 0xF0, status_);
  primitive->setEdgeLinesA(0x0F, 0x05, status_);
  primitive->setEdgeLinesA(0x0F, 0x05, status_);
  primitive->setEdgeLinesB(0xFF, 0x81, status_);
  primitive->setEdgeLinesB(0x01, 0x00, status_);
  ASSERT_TRUE(status_.isNotFatal());
  EXPECT_EQ(writes(),
            (std::vector<tAccess>{w32(0x240, 0xF0), w32(0x240, 0xF5), w32(0x244, 0x81), w32(0x244, 0x80)}));
}

TEST_F(tPCIChangeDetectionTest, StartAcknowledgesWhatWasLatchedBeforeEnablingAndStopDisables) {
  auto primitive = make();
  primitive->attachEvents(status_);
  EXPECT_TRUE(primitive->isAttached());
  primitive->detachEvents(status_);
  primitive->detachEvents(status_);  // not attached: nothing
  ASSERT_TRUE(status_.isNotFatal());
  EXPECT_EQ(writes(), (std::vector<tAccess>{w32(0x254, kAll)}));
  primitive->configureEdges(0x3, 0x4, status_);
  board_.clearLog();
  primitive->start(status_);
  ASSERT_TRUE(status_.isNotFatal());
  EXPECT_TRUE(primitive->isRunning());
  primitive->stop(status_);
  EXPECT_FALSE(primitive->isRunning());
  EXPECT_EQ(writes(),
            (std::vector<tAccess>{w32(0x250, kAll), w32(0x254, kAll), w32(0x248, 0x7), w32(0x24C, kAll)}));
  board_.clearLog();
  primitive->detachEvents(status_);  // stopped: source 28 is not disabled again
  EXPECT_EQ(writes(), (std::vector<tAccess>{}));
  EXPECT_FALSE(primitive->isAttached());
}

// A primitive let go of while it runs leaves source 28 disabled and no handler of its own behind:
// a later change is not delivered to it, and another primitive can take the source.
TEST_F(tPCIChangeDetectionTest, DetachingOrDestroyingARunningPrimitiveDisablesSource28First) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "detached");
    auto primitive = make();
    primitive->configureEdges(0x1, 0, status_);
    primitive->start(status_);
    ASSERT_TRUE(status_.isNotFatal());
    board_.clearLog();
    if (destroy) {
      primitive.reset();
    } else {
      primitive->detachEvents(status_);
      EXPECT_FALSE(primitive->isRunning());
    }
    ASSERT_TRUE(status_.isNotFatal());
    EXPECT_EQ(writes(), (std::vector<tAccess>{w32(0x24C, kAll)}));
    EXPECT_FALSE(dispatcher().isEnabled(nACQPM::nZarvoInterruptSource::kChangeDetection));
    auto next = make();
    next->configureEdges(0x1, 0, status_);
    EXPECT_TRUE(status_.isNotFatal());
    next->detachEvents(status_);
  }
}

}  // namespace
