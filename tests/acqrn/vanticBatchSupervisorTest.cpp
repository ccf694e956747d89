// The batch supervisor, made by class name, around the requests of a cartridge primitive on a virtual
// USB board.
#include <gtest/gtest.h>

#include "source/acqpm/morwick/modrak/tCartridgePrimitive.h"
#include "source/acqrn/tEmptySettings.h"
#include "source/acqrn/tVanticBatchSupervisor.h"
#include "source/package/staticConstruction.h"
#include "tests/acqpm/usbPrimitiveBoard.h"

namespace {

using nERTRC100::tStatus2;

class VanticBatchSupervisorTest : public ::testing::Test {
 protected:
  // Runs once for the suite and before the first fixture is built, whose constructor looks the
  // supervisor's class up by name.
  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  VanticBatchSupervisorTest() {
    // One code passes through the lookup and the creation and is checked once, after both.
    i32 code = 0;
    object_ = nOBMOD100::tClass::forName("nACQRT100::tVanticBatchSupervisor", code).newInstance(code);
    supervisor = nOBMOD100::cast<nACQRT100::tVanticBatchSupervisor>(object_);
    EXPECT_EQ(code, 0);
    context.simulated = 1;
  }
  // Deletes through the base pointer that creation returned; `supervisor` is a typed view of the
  // same object and owns nothing.
  ~VanticBatchSupervisorTest() override { nOBMOD100::deleteObject(object_); }

  nOBMOD100::tObject* object_ = nullptr;
  nACQRT100::tVanticBatchSupervisor* supervisor = nullptr;
  nTest::tUsbPrimitiveBoard usb;
  nACQRT100::tDriverDeviceContext context;
};

TEST_F(VanticBatchSupervisorTest, GathersTheRequestsBetween490And491) {
  ASSERT_NE(supervisor, nullptr);
  // Without settings there is no batch to begin. Every refusal in this test gets its own status,
  // so that `status` stays at 0 for the successful part.
  tStatus2 early;
  supervisor->control(nACQRT100::kBatchControlBegin, nullptr, nullptr, early);
  EXPECT_EQ(early.getCode(), -50150);
  tStatus2 wrong;
  const nACQRT100::tEmptySettings empty;
  // Settings of a wrong class are refused, and the same object can still be initialized with the
  // right ones below.
  supervisor->initialize(&empty, nullptr, wrong);
  EXPECT_EQ(wrong.getCode(), -89000);

  tStatus2 status;
  const nACQRT100::tVanticBatchSettings settings;
  supervisor->initialize(&settings, nullptr, status);
  nACQPM::tCartridgeMiscPrimitive misc(1, usb.dispatcher, nullptr, usb.pool, &context, status);
  supervisor->control(1, nullptr, nullptr, status);  // not a batch code: nothing
  supervisor->control(nACQRT100::kBatchControlBegin, nullptr, nullptr, status);
  // The commit gets the supervisor's batch and queues its request there: the board has seen no
  // call until the end code sends it.
  misc.commit(supervisor->batch(), status);
  EXPECT_TRUE(usb.board.calls().empty());
  supervisor->control(nACQRT100::kBatchControlEnd, nullptr, nullptr, status);
  EXPECT_EQ(usb.methods(0x0867), "8");
  EXPECT_EQ(status.getCode(), 0);

  supervisor->control(nACQRT100::kBatchControlBegin, nullptr, nullptr, status);
  // This request is queued and not sent. It is the one whose loss the end of the test checks.
  misc.uncommit(supervisor->batch(), status);
  supervisor->control(nACQRT100::kBatchControlBegin, nullptr, nullptr, status);  // passed on as it comes
  EXPECT_EQ(status.getCode(), -50150);

  tStatus2 again;
  supervisor->deploy(&settings, again);  // a new batch: the queued release is dropped
  // Deploying left no batch open, so an end without a begin is refused, and the log still shows
  // the single method 8 of the commit.
  supervisor->control(nACQRT100::kBatchControlEnd, nullptr, nullptr, again);
  EXPECT_EQ(again.getCode(), -50150);
  EXPECT_EQ(usb.methods(0x0867), "8");
}

}  // namespace
