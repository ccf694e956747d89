// The immediate-digital supervisor of the correlated lines over a recording port and static port in
// pools of their own: what commit, enable and disable hand each of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/digrn/tImmedDigSettings.h"
#include "platform/obmod/tClass.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tResourcePool.h"
#include "source/acqrn/cdio/tCDIOImmedDigSupervisor.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/package/staticConstruction.h"

namespace {

using nERTRC100::tStatus2;

// Both pools are registered under this one GUID, which lets the fixture's destructor withdraw them
// together through a device-only identifier.
const nOBMOD100::tGUID kDevice(0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8});

// Records each call as "name mask value"; reads answer `levels`.
class tRecordingPort
    : public nOBMOD100::tClassHead<tRecordingPort, "test::tRecordingPort", nACQPM::iCDIOStaticPort> {
 public:
  // Both ports append to the same vector, so a test also sees how calls to one port interleave
  // with calls to the other. The vector is held by reference and must outlive the ports.
  explicit tRecordingPort(std::vector<std::string>& calls, const char* name) : calls_(calls), name_(name) {}
  // The whole of `levels` is answered whatever the mask, and the value is logged as 0, so "port
  // read F 0" says nothing about the levels returned.
  u32 read(u32 mask, u32& value, tStatus2&) override {
    record("read", mask, 0);
    value = levels;
    return 1;
  }
  u32 write(u32 mask, u32 value, tStatus2&) override {
    record("write", mask, value);
    return 1;
  }
  void configure(u32 mask, u32 mode, tStatus2&) override { record("configure", mask, mode); }
  void readDirect(u32 mask, u32& value, tStatus2& status) override { read(mask, value, status); }
  void initialize(const nDIGPM100::tLineGroupConfig*, u32, tStatus2&) override {}
  void attach(nDIGPM100::iImmedDigPrim* target) override { attached = target; }

  u32 levels = 0;
  nDIGPM100::iImmedDigPrim* attached = nullptr;

 private:
  void record(const char* what, u32 mask, u32 value) {
    char text[64];
    // Numbers are upper-case hexadecimal without a prefix: mask 0xF with value 5 ends in "F 5".
    // The longest text these two ports can produce has 34 characters, which fits the buffer.
    std::snprintf(text, sizeof text, "%s %s %X %X", name_, what, mask, value);
    calls_.emplace_back(text);
  }
  std::vector<std::string>& calls_;
  const char* name_;
};

class CDIOImmedDigSupervisorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  CDIOImmedDigSupervisorTest() {
    pool_ = nRSLAY100::tResourcePool::instance(status_);
    const nRSLAY100::tGeneralIdentifier lines(kDevice, "ImmedDigPrim", 0, status_);
    pool_->addResource(&lines, &portPool_, status_);
    // The settings built by reserved() do not name this resource: the supervisor looks it up by
    // itself, and reserving fails with -50004 when it is absent.
    const nRSLAY100::tGeneralIdentifier redirector(kDevice, "ImmedDigWriteRedirector", 0, status_);
    pool_->addResource(&redirector, &staticPool_, status_);
  }
  ~CDIOImmedDigSupervisorTest() override {
    // A fresh status, since a test may leave an error in status_. The pools are members of this
    // fixture, so they are withdrawn here, before they are destroyed.
    tStatus2 scratch;
    const nRSLAY100::tGUIDIdentifier device(kDevice);
    pool_->removeResource(&device, scratch, 0);
    for (nOBMOD100::tObject* object : created_) nOBMOD100::deleteObject(object);
  }

  // Initialized over the test's device, and reserved into `status`.
  nACQRT100::tCDIOImmedDigSupervisor* reserved(u32 lineMask, u32 lineMode, u32 presetWriteMask = 0,
                                               u32 leaveLinesUnconfigured = 0) {
    return reserved(lineMask, lineMode, presetWriteMask, leaveLinesUnconfigured, status_);
  }
  // `status` receives the result of the reservation alone, so an expected failure to reserve
  // leaves status_ as it was.
  nACQRT100::tCDIOImmedDigSupervisor* reserved(u32 lineMask, u32 lineMode, u32 presetWriteMask,
                                               u32 leaveLinesUnconfigured, tStatus2& status) {
    i32 code = 0;
    nOBMOD100::tObject* object =
        nOBMOD100::tClass::forName("nACQRT100::tCDIOImmedDigSupervisor", code).newInstance(code);
    created_.push_back(object);
    auto* supervisor = nOBMOD100::cast<nACQRT100::tCDIOImmedDigSupervisor>(object);
    nDIGRN110::tImmedDigSettings settings;
    settings.identifier = nRSLAY100::tGeneralIdentifier(kDevice, "ImmedDigPrim", 0, status_);
    settings.lineMask = lineMask;
    settings.lineMode = lineMode;
    // With levels of 4, replacing bit 0 by the preset 1 gives (4 & ~1) | 1 = 5, the value the
    // commit test expects to be written.
    settings.presetMask = 0x1;
    settings.presetValues = 0x1;
    settings.presetWriteMask = presetWriteMask;
    settings.leaveLinesUnconfigured = leaveLinesUnconfigured;
    supervisor->initialize(&settings, nullptr, status_);
    supervisor->reserveResource(status);
    // Drops whatever initializing and reserving logged, along with the calls of an earlier
    // supervisor, so the log starts with the test's own control codes.
    calls_.clear();
    return supervisor;
  }

  tStatus2 status_;
  nRSLAY100::tResourcePool* pool_ = nullptr;
  std::vector<std::string> calls_;
  // Declaration order matters: the ports bind to calls_, and the pools below refer to the ports,
  // the strategy and the counter, so each must be declared before its user.
  tRecordingPort port_{calls_, "port"};
  tRecordingPort static_{calls_, "static"};
  nDIGRN110::tDigMaskedReservationStrategy lines_;
  nDIGRN110::tImmedDigResource portPool_{&port_, lines_, &lines_};
  nKOSVA::tSyncAtomicU32 outstanding_{0};
  nACQRT100::tUnboundedLeafPool<nOBMOD100::tObject> staticPool_{&static_, outstanding_};
  std::vector<nOBMOD100::tObject*> created_;
};

TEST_F(CDIOImmedDigSupervisorTest, CommitPresetsAndConfiguresByLineMode) {
  // A preset write mask of 0 skips both the read and the write of the line port.
  struct tCase {
    u32 lineMode;
    u32 presetWriteMask;
    std::vector<std::string> calls;
  };
  const tCase cases[] = {
      // The lines that are not enabled (none yet) first, then the enabled ones; mode 6 writes nothing.
      {6, 0x3, {"static configure 0 6"}},
      {1, 0, {"static configure 0 0", "static configure F 1"}},
      {1, 0x3, {"static configure 0 0", "port read F 0", "port write 3 5", "static configure F 1"}},
      // Mode 7 writes every task line through the static port.
      {7, 0x3, {"static configure 0 0", "port read F 0", "static write F 5", "static configure F 7"}},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.lineMode);
    port_.levels = 0x4;
    nACQRT100::tCDIOImmedDigSupervisor* supervisor = reserved(0xF, test.lineMode, test.presetWriteMask);
    ASSERT_TRUE(status_.isSuccess());
    EXPECT_EQ(static_.attached, &port_);
    supervisor->control(1, nullptr, nullptr, status_);
    EXPECT_EQ(supervisor->getState(), 3u);
    EXPECT_EQ(calls_, test.calls);
    // Code 4 after a commit must reach neither port: the number of logged calls stays as it was.
    supervisor->control(4, nullptr, nullptr, status_);
    EXPECT_EQ(calls_.size(), test.calls.size());
    supervisor->releaseResource(status_);
    EXPECT_TRUE(status_.isSuccess());
  }
  EXPECT_EQ(outstanding_.get(), 0u);
}

TEST_F(CDIOImmedDigSupervisorTest, EnableAndDisableTouchOnlyTheTaskLines) {
  nACQRT100::tCDIOImmedDigSupervisor* supervisor = reserved(0x0F, 1);
  const u8 word[4] = {0xF3, 0, 0, 0};
  nRSLAY100::tControlParameterBlock disable(word);
  supervisor->control(256, &disable, nullptr, status_);
  nRSLAY100::tControlParameterBlock enable(word);
  supervisor->control(257, &enable, nullptr, status_);
  EXPECT_EQ(calls_, (std::vector<std::string>{"static configure 3 0", "static configure 3 1"}));
  tStatus2 noBlock;
  supervisor->control(257, nullptr, nullptr, noBlock);
  EXPECT_EQ(noBlock.getCode(), -50004);
  // Two bytes cannot hold the 32-bit line mask, which is reported with a different code from that
  // of an absent block.
  const u8 two[2] = {1, 0};
  nRSLAY100::tControlParameterBlock small(two);
  tStatus2 tooSmall;
  supervisor->control(256, &small, nullptr, tooSmall);
  EXPECT_EQ(tooSmall.getCode(), -50150);
  // Another code reaches the base.
  nRSLAY100::tControlParameterBlock out(4);
  supervisor->control(513, nullptr, &out, status_);
  EXPECT_EQ(calls_.back(), "port read F 0");
  supervisor->releaseResource(status_);
  EXPECT_TRUE(status_.isSuccess());
}

TEST_F(CDIOImmedDigSupervisorTest, CommitNeedsTheStaticPortUnlessTheLinesAreLeftAlone) {
  const nRSLAY100::tGeneralIdentifier redirector(kDevice, "ImmedDigWriteRedirector", 0, status_);
  pool_->removeResource(&redirector, status_, 0);
  tStatus2 missing;
  nACQRT100::tCDIOImmedDigSupervisor* supervisor = reserved(0x3, 1, 0, 0, missing);
  EXPECT_EQ(missing.getCode(), -50004);
  tStatus2 refused;
  supervisor->control(1, nullptr, nullptr, refused);
  EXPECT_EQ(refused.getCode(), -50150);
  EXPECT_NE(supervisor->getState(), 3u);

  nACQRT100::tCDIOImmedDigSupervisor* alone = reserved(0x30, 0, 0, 1);
  EXPECT_EQ(status_.getCode(), -50004);
  tStatus2 committed;
  alone->control(1, nullptr, nullptr, committed);
  EXPECT_TRUE(committed.isSuccess());
  EXPECT_EQ(alone->getState(), 3u);
  // status_ holds -50004 by now, so the releases get a status without an error.
  tStatus2 released;
  supervisor->releaseResource(released);
  alone->releaseResource(released);
}

}  // namespace
