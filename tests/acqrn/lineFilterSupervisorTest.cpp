// Line filters shared between tasks on a virtual PCI board: the supervisor created by class name, the
// strategy in the driver's line-filter pool, and the filter registers.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ertrc/tStatusDescription.h"
#include "platform/obmod/tByteStream.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "simulator/pci/tVirtualDigitalLines.h"
#include "source/acqpm/zarvo/orvik/tOrvikDevice.h"
#include "source/acqrn/zarvo/tZarvoLineFilterSupervisor.h"
#include "tests/acqrn/populatedPciBoard.h"
#include "tests/support/byteSequence.h"

namespace {

using nACQRT100::tLineFilterEntry;
using nACQRT100::tZarvoLineFilterIdentifier;
using nACQRT100::tZarvoLineFilterReservationStrategy;
using nACQRT100::tZarvoLineFilterSupervisor;
using nACQSIM::tAccess;
using nACQSIM::tDirection;
using nACQSIM::tSpaceId;
using nERTRC100::tStatus2;

constexpr u32 kPFIFilterOffset = 0x0B0;
constexpr u32 kLintraFilterOffset = 0x0B4;
// These are the values of an entry's kind; they decide which register and which set of lines the
// entry's line number refers to.
constexpr u32 kPFI = 0;
constexpr u32 kLintra = 1;

// Builds supervisors the way a task would and watches the board's access log for what they write.
// Several supervisors can be alive at once on the same driver, which is what lets the tests set
// one task's filters against another's.
class LineFilterSupervisorTest : public tPopulatedPciBoardTest {
 protected:
  LineFilterSupervisorTest() { start(); }
  ~LineFilterSupervisorTest() override {
    // This body runs before the base class and the members are torn down, so the supervisors are
    // deleted while the board, the driver and map_ still exist.
    for (nOBMOD100::tObject* object : created_) nOBMOD100::deleteObject(object);
  }

  // A task's supervisor, initialized and deployed with these entries and linked.
  tZarvoLineFilterSupervisor* task(std::initializer_list<tLineFilterEntry> entries, tStatus2& status) {
    i32 code = 0;
    nOBMOD100::tObject* object =
        nOBMOD100::tClass::forName("nACQRT100::tZarvoLineFilterSupervisor", code).newInstance(code);
    // The object is recorded before the steps that can fail, so a supervisor whose deploy or
    // reservation is refused is deleted as well. Callers must not delete what task() returns.
    created_.push_back(object);
    auto* supervisor = nOBMOD100::cast<tZarvoLineFilterSupervisor>(object);
    nACQRT100::tZarvoLineFilterSettings settings;
    // The device GUID together with the primitive's name addresses the line-filter pool that the
    // later reserveResource call goes to.
    settings.identifier = nRSLAY100::tGeneralIdentifier(guid_, "tZarvoLineFilterPrimitive", 0, status);
    for (const tLineFilterEntry& entry : entries) settings.filterEntries.pushBack(entry);
    supervisor->initialize(&settings, nullptr, status);
    // The outcome stays in the caller's status and the supervisor is returned even after an error,
    // so a test can examine a refused deploy.
    supervisor->deploy(&settings, status);
    supervisor->link(map_, status);
    return supervisor;
  }
  // The values come back in the order they were written. Access width is not compared, and reads
  // or writes in other spaces are left out.
  std::vector<u32> writesTo(u32 offset) {
    std::vector<u32> values;
    for (const tAccess& a : board_.accessLog()) {
      if (a.space == tSpaceId::controller && a.direction == tDirection::write && a.offset == offset)
        values.push_back(a.value);
    }
    return values;
  }

  // The PFI lines as the board's PFI port reads them.
  u32 pfiRead() {
    // A failed read lands in status_ and value stays 0, so a test that ends by checking status_
    // also covers its reads.
    u32 value = 0;
    driver_->getDevice()->digitalSubsystem()->getPortPrimitive(1)->read(0xFFFF, value, status_);
    return value;
  }

  nACQSIM::tVirtualDigitalLines lines_{board_};
  // Linking needs a supervisor map; this one finds nobody, so the line-filter supervisor has to
  // link without any partner.
  struct tNoSupervisors final : nRSLAY100::iPrimitiveSupervisorMap {
    nRSLAY100::iPrimitiveSupervisor* find(u32) override { return nullptr; }
  } map_;
  std::vector<nOBMOD100::tObject*> created_;
};

// Follows one line through agreement, conflict, release and reuse. Task A holds Medium on PFI 3
// throughout the first half, so the outcome of each later request depends on its filter value for
// that line.
TEST_F(LineFilterSupervisorTest, TasksThatAgreeShareALineAndAConflictNamesBothFilters) {
  tZarvoLineFilterSupervisor* a = task({{3, 2, kPFI}, {0, 3, kLintra}}, status_);
  // Reserving, then linking, then control code 1 is the order that reaches state 5; the registers
  // are written by that last step.
  a->reserveResource(status_);
  a->linkResource(status_);
  board_.clearLog();
  a->control(1, nullptr, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(a->getState(), 5u);
  EXPECT_EQ(writesTo(kPFIFilterOffset), (std::vector<u32>{0x80}));
  EXPECT_EQ(writesTo(kLintraFilterOffset), (std::vector<u32>{0x3}));

  tStatus2 refused;
  tZarvoLineFilterSupervisor* b = task({{3, 1, kPFI}}, refused);
  b->reserveResource(refused);
  EXPECT_EQ(refused.getCode(), -200645);
  ASSERT_NE(refused.getDescription(), nullptr);
  // Item 1 carries the device, item 2 the line, item 36 the filter asked for and item 227 the
  // filter already held.
  EXPECT_EQ(refused.getDescription()->findItem(1), "{2599561A-EF61-44A2-9E7C-82046945FCC2}");
  EXPECT_EQ(refused.getDescription()->findItem(2), "PFI3");
  EXPECT_EQ(refused.getDescription()->findItem(36), "Small Filter");
  EXPECT_EQ(refused.getDescription()->findItem(227), "Medium Filter");
  // The refused task gives back nothing: A still holds line 3.
  tStatus2 released;
  b->releaseResource(released);
  EXPECT_TRUE(released.isSuccess());
  EXPECT_EQ(b->getState(), 2u);
  tStatus2 again;
  // Filter 0 is a request like the others and conflicts with Medium. A line for which nothing is
  // asked holds the value 4 instead.
  tZarvoLineFilterSupervisor* c = task({{3, 0, kPFI}}, again);
  c->reserveResource(again);
  EXPECT_EQ(again.getCode(), -200645);

  tZarvoLineFilterSupervisor* same = task({{3, 2, kPFI}, {5, 1, kPFI}}, status_);
  same->reserveResource(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(same->getState(), 3u);

  // A deploy while held does not change what the release gives back.
  nACQRT100::tZarvoLineFilterSettings other;
  other.identifier = nRSLAY100::tGeneralIdentifier(guid_, "tZarvoLineFilterPrimitive", 0, status_);
  a->deploy(&other, status_);
  a->releaseResource(status_);
  same->releaseResource(status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(driver_->getOutstandingCount(), 0u);

  // With no user left the recorded Medium filter is overwritten.
  tZarvoLineFilterSupervisor* small = task({{3, 1, kPFI}}, status_);
  small->reserveResource(status_);
  small->linkResource(status_);
  board_.clearLog();
  small->control(1, nullptr, nullptr, status_);
  EXPECT_TRUE(status_.isSuccess());
  // Line 5 keeps the Small filter the second task handed the primitive.
  EXPECT_EQ(writesTo(kPFIFilterOffset), (std::vector<u32>{0x440}));
  small->releaseResource(status_);
}

TEST_F(LineFilterSupervisorTest, DeployRefusesLinesBeyondTheRegistersAndALaterEntryWins) {
  struct tCase {
    tLineFilterEntry entry;
    i32 code = 0;
  };
  for (const tCase& test : {tCase{{16, 1, kPFI}, -50005}, tCase{{8, 1, kLintra}, -50005},
                            tCase{{15, 1, kPFI}, 0}, tCase{{7, 1, kLintra}, 0}, tCase{{99, 1, 2}, 0}}) {
    tStatus2 status;
    task({test.entry}, status);
    EXPECT_EQ(status.getCode(), test.code) << test.entry.line << " kind " << test.entry.kind;
  }
  tZarvoLineFilterSupervisor* twice = task({{2, 1, kPFI}, {2, 3, kPFI}}, status_);
  EXPECT_EQ(twice->getLineFilterIdentifier().pfiFilters[2], 3u);
  EXPECT_EQ(twice->getLineFilterIdentifier().pfiFilters[1], 4u);
  EXPECT_EQ(twice->getLineFilterIdentifier().guid, guid_);
}

// A medium filter on PFI 3, as a task commits it, holds back a pulse of 7 ticks and lets one of 8
// through; PFI 4 has no filter and shows each level at once.
TEST_F(LineFilterSupervisorTest, AFilteredLineDropsAPulseShorterThanItsFilterTime) {
  tZarvoLineFilterSupervisor* supervisor = task({{3, 2, kPFI}}, status_);
  supervisor->reserveResource(status_);
  supervisor->linkResource(status_);
  supervisor->control(1, nullptr, nullptr, status_);
  ASSERT_TRUE(status_.isSuccess());
  lines_.drivePFI(0x18);
  EXPECT_EQ(pfiRead(), 0x10u);
  board_.step(7);
  EXPECT_EQ(pfiRead(), 0x10u);
  lines_.drivePFI(0x00);
  board_.step(40);
  EXPECT_EQ(pfiRead(), 0x00u) << "the glitch never showed";
  lines_.drivePFI(0x08);
  board_.step(7);
  EXPECT_EQ(pfiRead(), 0x00u);
  // The read in between costs no tick, so this step completes 7 + 1 = 8 and the level passes.
  board_.step(1);
  EXPECT_EQ(pfiRead(), 0x08u);
  // The teardown mirrors the setup: control code 4 first, then the link, then the reservation.
  supervisor->control(4, nullptr, nullptr, status_);
  supervisor->unlinkResource(status_);
  supervisor->releaseResource(status_);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(LineFilterSupervisorTest, ControlCodesAndTheirErrors) {
  tZarvoLineFilterSupervisor* supervisor = task({{1, 1, kPFI}}, status_);
  // Expected errors go into a status of their own, so status_ stays free to prove that the regular
  // sequence succeeds.
  tStatus2 status;
  // The supervisor is deployed but has no reserved and linked resource yet, so there is nothing to
  // program and the commit is refused.
  supervisor->control(1, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50004);
  status.clear();
  supervisor->initialize(nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50150);

  supervisor->reserveResource(status_);
  supervisor->linkResource(status_);
  supervisor->control(1, nullptr, nullptr, status_);
  supervisor->control(2, nullptr, nullptr, status_);
  EXPECT_EQ(supervisor->getState(), 6u);
  status.clear();
  // An unknown control code is reported, and the started supervisor can still be cancelled
  // afterwards.
  supervisor->control(4100, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50256);
  board_.clearLog();
  // Cancelling goes from state 6 straight back to 4, where the resource is still linked and can be
  // released.
  supervisor->commitCancel(status_);
  EXPECT_EQ(supervisor->getState(), 4u);
  // The filters stay programmed.
  EXPECT_TRUE(writesTo(kPFIFilterOffset).empty());
  supervisor->releaseResource(status_);
  EXPECT_TRUE(status_.isSuccess());
}

TEST(LineFilterStrategyTest, AdmitsWhatAgreesAndNamesAnIllegalFilter) {
  tZarvoLineFilterReservationStrategy strategy;
  tZarvoLineFilterIdentifier seven;
  // Filter 7 has no name, yet the strategy records it. It matters once a conflict has to describe
  // it, where it appears as "Illegal".
  seven.lintraFilters[6] = 7;
  tStatus2 status;
  EXPECT_EQ(strategy.reserve(&seven, status), 1u);
  // An identifier left at its defaults asks for no line, so it is granted and no use count rises.
  tZarvoLineFilterIdentifier none;
  EXPECT_EQ(strategy.reserve(&none, status), 1u);
  EXPECT_EQ(strategy.lintraUseCount(6), 1u);

  tZarvoLineFilterIdentifier large;
  large.lintraFilters[6] = 3;
  EXPECT_EQ(strategy.reserve(&large, status), 0u);
  EXPECT_EQ(status.getCode(), -200645);
  EXPECT_EQ(status.getDescription()->findItem(2), "Lintra6");
  EXPECT_EQ(status.getDescription()->findItem(36), "Large Filter");
  EXPECT_EQ(status.getDescription()->findItem(227), "Illegal");
  EXPECT_EQ(strategy.lintraUseCount(6), 1u);

  status.clear();
  // An identifier of an unrelated class is refused by both reserve and release with the same code.
  const nRSLAY100::tNumberIdentifier wrong(3);
  EXPECT_EQ(strategy.reserve(&wrong, status), 0u);
  EXPECT_EQ(status.getCode(), -89000);
  status.clear();
  strategy.release(&wrong, status);
  EXPECT_EQ(status.getCode(), -89000);
  status.clear();
  // The device reserved whole asks for no filter.
  const nRSLAY100::tGUIDIdentifier device(nOBMOD100::tGUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}});
  EXPECT_EQ(strategy.reserve(&device, status), 1u);
  strategy.release(&device, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(strategy.lintraUseCount(6), 1u);
  strategy.release(&seven, status);
  // The second release finds the count already at 0 and leaves it there; an unsigned count would
  // otherwise wrap.
  strategy.release(&seven, status);
  EXPECT_EQ(strategy.lintraUseCount(6), 0u);
  EXPECT_EQ(strategy.isReserved(), 0u);
}

TEST(LineFilterIdentifierTest, ExternalFormHashAndEquality) {
  tZarvoLineFilterIdentifier identifier;
  i32 code = 0;
  nOBMOD100::tByteStreamWriter writer;
  identifier.writeExternal(writer, code);
  nTest::tByteSequence form;
  // Four zero words for the empty GUID come first, followed by 16 PFI and 8 Lintra lines, each 4
  // for no request.
  form.words({0, 0, 0, 0});
  for (int line = 0; line < 24; ++line) form.word(4);
  EXPECT_EQ(std::vector<u8>(writer.getBytes().begin(), writer.getBytes().end()), form.vector());
  EXPECT_EQ(identifier.hash(), 0u);

  tZarvoLineFilterIdentifier other;
  other.pfiFilters[0] = 1;
  // The values agree with an exclusive or over the lines: 24 equal words cancel to 0, and a 1 in
  // place of one 4 leaves 4 ^ 1 = 5.
  EXPECT_EQ(other.hash(), 5u);
  EXPECT_EQ(identifier.equalTo(&other), 0u);
  other.pfiFilters[0] = 4;
  EXPECT_EQ(identifier.equalTo(&other), 1u);
  other.guid = nOBMOD100::tGUID(1, 0, 0, {});
  EXPECT_EQ(identifier.equalTo(&other), 0u);
}

}  // namespace
