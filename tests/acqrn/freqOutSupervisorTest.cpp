// The frequency-output supervisor, created by class name and driven over the primitive that the
// driver object offers as "FREQ OUT" on a virtual PCI board.
#include <gtest/gtest.h>

#include "source/acqpm/zarvo/tZarvoFreqOutPrimitive.h"

#include "platform/rslay/tSoftwareActionStream.h"
#include "platform/rslay/tSupervisorMap.h"
#include "source/acqrn/tEmptySettings.h"
#include "source/acqrn/zarvo/tZarvoFREQOUTSupervisor.h"
#include "tests/acqrn/populatedPciBoard.h"

namespace {

using nACQRT100::tZarvoFREQOUTSupervisor;
using nACQSIM::tAccess;
using nACQSIM::tDirection;
using nACQSIM::tSpaceId;
using nERTRC100::tStatus2;
using nRSLAY110::kEventKindDone;
using nRSLAY110::kEventKindError;
using nRSLAY110::tRecordedAction;

constexpr u32 kFreqOutOffset = 0x170;

class FreqOutSupervisorTest : public tPopulatedPciBoardTest {
 protected:
  FreqOutSupervisorTest() {
    start();
    facade_.add(&stream_, status_);
  }
  ~FreqOutSupervisorTest() override {
    for (nOBMOD100::tObject* object : created_) nOBMOD100::deleteObject(object);
  }

  tZarvoFREQOUTSupervisor* create(nRSLAY100::iRuntimeFacade* facade, tStatus2& status) {
    i32 code = 0;
    nOBMOD100::tObject* object =
        nOBMOD100::tClass::forName("nACQRT100::tZarvoFREQOUTSupervisor", code).newInstance(code);
    created_.push_back(object);
    auto* supervisor = nOBMOD100::cast<tZarvoFREQOUTSupervisor>(object);
    settings_.identifier = nRSLAY100::tGeneralIdentifier(guid_, "FREQ OUT", 0, status);
    supervisor->initialize(&settings_, facade, status);
    return supervisor;
  }
  tZarvoFREQOUTSupervisor* reserved() {
    tZarvoFREQOUTSupervisor* supervisor = create(&facade_, status_);
    supervisor->reserveResource(status_);
    supervisor->linkResource(status_);
    EXPECT_TRUE(status_.isSuccess());
    board_.clearLog();
    return supervisor;
  }
  std::vector<u32> freqOutWrites() {
    std::vector<u32> values;
    for (const tAccess& a : board_.accessLog()) {
      if (a.space == tSpaceId::controller && a.direction == tDirection::write && a.offset == kFreqOutOffset)
        values.push_back(a.value);
    }
    board_.clearLog();
    return values;
  }

  nRSLAY110::tSoftwareActionStream stream_;
  nRSLAY100::tRuntimeFacade facade_;
  nACQRT100::tZarvoFREQOUTPrimitiveSettings settings_;
  std::vector<nOBMOD100::tObject*> created_;
};

TEST_F(FreqOutSupervisorTest, LifeCycleRegisterTrace) {
  settings_.freqOutDivisor = 0x13;  // only the low four bits reach the register
  settings_.freqOutOption = 7;
  tZarvoFREQOUTSupervisor* supervisor = reserved();
  EXPECT_EQ(supervisor->getState(), 4u);

  // Bits 11 and 12 of the register belong to the analog input and stay as the device left them.
  supervisor->control(1, nullptr, nullptr, status_);
  EXPECT_EQ(supervisor->getState(), 5u);
  supervisor->control(2, nullptr, nullptr, status_);
  EXPECT_EQ(supervisor->getState(), 6u);
  EXPECT_EQ(freqOutWrites(), (std::vector<u32>{0x5803, 0xD803}));
  EXPECT_TRUE(stream_.getActions().empty());
  supervisor->control(3, nullptr, nullptr, status_);
  EXPECT_EQ(supervisor->getState(), 5u);
  EXPECT_EQ(stream_.getActions().size(), 1u);
  EXPECT_EQ(stream_.getActions()[0], (tRecordedAction{kEventKindDone, 0}));
  supervisor->control(4, nullptr, nullptr, status_);
  EXPECT_EQ(supervisor->getState(), 4u);
  EXPECT_EQ(freqOutWrites(), (std::vector<u32>{0x5803, 0x1801}));
  EXPECT_EQ(nOBMOD100::cast<nACQPM::tZarvoFreqOutPrimitive>(supervisor->getPrimitive())->divisor(), 1u);

  // A stop after the uncommit finds the enable bit clear and writes nothing; a commit with option 0
  // clears the option bit.
  supervisor->control(3, nullptr, nullptr, status_);
  settings_.freqOutOption = 0;
  settings_.freqOutDivisor = 9;
  supervisor->deploy(&settings_, status_);
  supervisor->control(1, nullptr, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(freqOutWrites(), (std::vector<u32>{0x1809}));

  for (u32 code : {0u, 5u, 4100u, 4101u}) {
    tStatus2 refused;
    supervisor->control(code, nullptr, nullptr, refused);
    EXPECT_EQ(refused.getCode(), -50256) << code;
  }
  supervisor->unlinkResource(status_);
  supervisor->releaseResource(status_);
  EXPECT_EQ(supervisor->getState(), 2u);
}

TEST_F(FreqOutSupervisorTest, CommitCancelUnwindsFromWhereTheOutputIs) {
  tZarvoFREQOUTSupervisor* supervisor = reserved();
  supervisor->commitCancel(status_);
  EXPECT_TRUE(freqOutWrites().empty());

  settings_.freqOutDivisor = 4;
  supervisor->deploy(&settings_, status_);
  supervisor->control(1, nullptr, nullptr, status_);
  supervisor->control(2, nullptr, nullptr, status_);
  freqOutWrites();
  supervisor->commitCancel(status_);
  EXPECT_EQ(supervisor->getState(), 4u);
  EXPECT_EQ(freqOutWrites(), (std::vector<u32>{0x1804, 0x1801}));
  EXPECT_EQ(stream_.getActions().size(), 1u);

  supervisor->deploy(&settings_, status_);
  supervisor->control(1, nullptr, nullptr, status_);
  freqOutWrites();
  supervisor->commitCancel(status_);
  EXPECT_EQ(supervisor->getState(), 4u);
  EXPECT_EQ(freqOutWrites(), (std::vector<u32>{0x1801}));
  EXPECT_EQ(stream_.getActions().size(), 1u);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(FreqOutSupervisorTest, TheReservationHoldsTheTaskEventsAndThePrimitive) {
  tZarvoFREQOUTSupervisor* first = reserved();
  EXPECT_TRUE(stream_.isRegistered(kEventKindDone));
  EXPECT_TRUE(stream_.isRegistered(kEventKindError));

  tStatus2 busy;
  tZarvoFREQOUTSupervisor* second = create(&facade_, busy);
  second->reserveResource(busy);
  EXPECT_EQ(busy.getCode(), -50103);
  EXPECT_EQ(second->getPrimitive(), nullptr);
  // Nothing held: the release only moves the state.
  tStatus2 none;
  second->releaseResource(none);
  EXPECT_TRUE(none.isSuccess());
  EXPECT_EQ(second->getState(), 2u);

  // A release under an error still gives the primitive back.
  tStatus2 failed;
  failed.raise(-200011);
  first->releaseResource(failed);
  EXPECT_EQ(failed.getCode(), -200011);
  EXPECT_EQ(first->getPrimitive(), nullptr);
  EXPECT_FALSE(stream_.isRegistered(kEventKindDone));
  EXPECT_FALSE(stream_.isRegistered(kEventKindError));
  second->reserveResource(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_NE(second->getPrimitive(), nullptr);
  second->releaseResource(status_);
}

TEST_F(FreqOutSupervisorTest, RefusalsLeaveNothingBehind) {
  nRSLAY100::tRuntimeFacade empty;
  tStatus2 noStream;
  tZarvoFREQOUTSupervisor* orphan = create(&empty, noStream);
  EXPECT_EQ(noStream.getCode(), -89000);
  EXPECT_EQ(orphan->getState(), 0u);

  tZarvoFREQOUTSupervisor* supervisor = create(&facade_, status_);
  tStatus2 unreserved;
  supervisor->control(1, nullptr, nullptr, unreserved);
  EXPECT_EQ(unreserved.getCode(), -50004);
  nACQRT100::tEmptySettings other;
  tStatus2 wrongSettings;
  supervisor->deploy(&other, wrongSettings);
  EXPECT_EQ(wrongSettings.getCode(), -89000);

  // A pool of another kind is given back at once, so that its primitive stays free.
  settings_.identifier = nRSLAY100::tGeneralIdentifier(guid_, "AnalogTrigger", 0, status_);
  supervisor->deploy(&settings_, status_);
  tStatus2 wrongPool;
  supervisor->reserveResource(wrongPool);
  EXPECT_EQ(wrongPool.getCode(), -89000);
  EXPECT_EQ(supervisor->getPrimitive(), nullptr);
  EXPECT_FALSE(stream_.isRegistered(kEventKindDone));
  settings_.identifier = nRSLAY100::tGeneralIdentifier(guid_, "FREQ OUT", 0, status_);
  supervisor->deploy(&settings_, status_);
  supervisor->reserveResource(status_);
  EXPECT_TRUE(status_.isSuccess());
  supervisor->releaseResource(status_);
}

}  // namespace
