// The cartridge packers, written into a batch of the packet library and sent to a virtual USB board.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "source/firmware/crtfw/tCartridgeController.h"
#include "source/firmware/crtfw/tCartridgeMisc.h"
#include "source/firmware/crtfw/tCartridgeProcessor.h"
#include "tests/firmware/usbBoardFixture.h"

namespace {

using nERTRC100::tStatus2;
using tBytes = std::vector<u8>;
using namespace nCRTFW;  // NOLINT(google-build-using-namespace): the table names its packers bare

// The vector is filled value by value. An empty list leaves it empty, which the case without words
// relies on.
nKOSVA::tVector<u32> words(std::initializer_list<u32> values) {
  nKOSVA::tVector<u32> vector;
  for (u32 value : values) vector.pushBack(value);
  return vector;
}

// The members are built in their order of declaration, and the constructor body then fills the
// pool before it attaches the reserver to it. A test therefore starts with a reserver that can
// already hand out an id.
class CartridgePackers : public ::testing::Test {
 protected:
  CartridgePackers() {
    // The pool holds a single id, so whatever a packer sends through this reserver must arrive
    // under id 3. The batch test checks that for each of its requests.
    const u8 ids[] = {3};
    pool->initialize(ids, nERTRC100::kStatusReservationCancelled, status);
    reserver->attach(pool, status);
  }
  // The reserver goes first because it is attached to the pool; the other order would leave it
  // attached to a destroyed object.
  ~CartridgePackers() override {
    nVNTLB100::tVTIDReserverFactory::destroy(reserver);
    nVNTLB100::tVTIDPoolFactory::destroy(pool);
  }

  // Declared before the pool and the reserver because their initializers pass it to the factories.
  // Moved below them, it would be used before its construction.
  tStatus2 status;
  nTest::tUsbBoard usb;
  nVNTLB100::iVTIDPool* pool = nVNTLB100::tVTIDPoolFactory::create(status);
  nVNTLB100::iVTIDReserver* reserver = nVNTLB100::tVTIDReserverFactory::create(status);
};

// The size counts two leading bytes that the request leaves out, so it is the request's length
// plus two: "controller 9" lists 14 bytes and declares 16. A new case has to keep the two in step.
struct tPackerCase {
  const char* name;
  std::function<nVNTLB100::tVanticPacker*(nVNTLB100::iMessageDispatcher*, nVNTLB100::iVTIDReserver*)> make;
  u32 size;
  tBytes request;  // from byte 2, as a batch with flag 0 writes it
};

// In each request come the flag, the method, two bytes of class, two bytes of index, then the
// arguments with the high byte first. The table is static, so the test can walk it twice and find
// the same entries at the same positions, while each call of `make` creates a new packer.
const std::vector<tPackerCase>& packerCases() {
  using D = nVNTLB100::iMessageDispatcher*;
  using R = nVNTLB100::iVTIDReserver*;
  static const std::vector<tPackerCase> cases = {
      {"controller 9",
       [](D d, R r) {
         // The first argument takes four bytes and the other four take one each: 6 bytes of header
         // and 8 of arguments, plus the 2 not listed, make 16.
         return new (std::nothrow) tCartridgeControllerMethod09Packer(d, r, 2, 0x01020304, 5, 6, 7, 8);
       },
       16,
       {0x00, 0x09, 0x08, 0x60, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
      {"controller 12",
       [](D d, R r) { return new (std::nothrow) tCartridgeControllerMethod12Packer(d, r, 2, 1, 2, 3, 4); },
       21,
       {0x00, 0x0C, 0x08, 0x60, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x03, 0x04}},
      {"controller 13",
       [](D d, R r) { return new (std::nothrow) tCartridgeControllerMethod13Packer(d, r, 2, 0xFFFF0000); },
       12,
       {0x00, 0x0D, 0x08, 0x60, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0x00}},
      {"misc 8",
       [](D d, R r) { return new (std::nothrow) tCartridgeMiscMethod08Packer(d, r, 2, 1, 2, 3, 4, 5, 6); },
       32,
       {0x00, 0x08, 0x08, 0x67, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,
        0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06}},
      {"misc 9",
       [](D d, R r) { return new (std::nothrow) tCartridgeMiscMethod09Packer(d, r, 2); },
       8,
       {0x00, 0x09, 0x08, 0x67, 0x00, 0x02}},
      {"processor 8",
       [](D d, R r) {
         // The four bytes after the 9 hold a length, not the number of words: four per word plus
         // two. Three words give 14 (0x0E), and the case without words gives 2.
         return new (std::nothrow) tCartridgeProcessorMethod08Packer(d, r, 2, 9, words({0xA, 0xB, 0xC}));
       },
       28,
       {0x00, 0x08, 0x08, 0x68, 0x00, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00,
        0x0E, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x0C}},
      {"processor 8, no words",
       [](D d, R r) { return new (std::nothrow) tCartridgeProcessorMethod08Packer(d, r, 2, 9, words({})); },
       16,
       {0x00, 0x08, 0x08, 0x68, 0x00, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02}},
      {"processor 9",
       [](D d, R r) { return new (std::nothrow) tCartridgeProcessorMethod09Packer(d, r, 2); },
       8,
       {0x00, 0x09, 0x08, 0x68, 0x00, 0x02}},
      {"processor 10",
       [](D d, R r) { return new (std::nothrow) tCartridgeProcessorMethod10Packer(d, r, 2); },
       8,
       {0x00, 0x0A, 0x08, 0x68, 0x00, 0x02}},
      {"processor 11",
       [](D d, R r) { return new (std::nothrow) tCartridgeProcessorMethod11Packer(d, r, 2); },
       8,
       {0x00, 0x0B, 0x08, 0x68, 0x00, 0x02}},
  };
  return cases;
}

TEST_F(CartridgePackers, DeclareTheirSizesAndGoOutTogetherWithTheBatchsFlag) {
  nVNTLB100::tAutoDeletingVanticBatch batch(status, 0);
  batch.begin(status);
  for (const tPackerCase& each : packerCases()) {
    SCOPED_TRACE(each.name);
    // The packer is handed to the batch as a raw pointer and the test does not delete it. It must
    // not be used again after `sendMessage`.
    nVNTLB100::tVanticPacker* packer = each.make(usb.dispatcher, reserver);
    EXPECT_EQ(each.size, packer->size(status));
    tStatus2 failed(-50150);
    // Under a failed status a packer declares 8 whatever its arguments are, which is what a packer
    // without arguments declares under a good one. The separate status keeps this error from
    // stopping the batch.
    EXPECT_EQ(8u, packer->size(failed));
    batch.sendMessage(packer, status);
  }
  // Between `begin` and `end` the batch only gathers the messages. The board sees them when `end`
  // runs.
  EXPECT_TRUE(usb.board.calls().empty());
  batch.end(status);
  EXPECT_EQ(0, status.getCode());
  // This has to be an ASSERT, since the loop below indexes the calls by the position of the case.
  ASSERT_EQ(packerCases().size(), usb.board.calls().size());
  for (std::size_t i = 0; i < packerCases().size(); ++i) {
    SCOPED_TRACE(packerCases()[i].name);
    EXPECT_EQ(packerCases()[i].request, usb.sent(i));
    EXPECT_EQ(3, usb.board.calls()[i].vtid);
  }
}

TEST_F(CartridgePackers, AnyNonZeroBatchFlagIsWrittenAsOne) {
  // There is no `begin` here, so the message goes out within `sendMessage` and can be checked
  // without an `end`. The flag 5 arrives as 0x01 in the first byte, and the index 4 fills the last
  // two.
  nVNTLB100::tAutoDeletingVanticBatch batch(status, 5);
  batch.sendMessage(new (std::nothrow) tCartridgeMiscMethod09Packer(usb.dispatcher, reserver, 4), status);
  EXPECT_EQ((tBytes{0x01, 0x09, 0x08, 0x67, 0x00, 0x04}), usb.sent());
}

TEST_F(CartridgePackers, TheFirmwaresErrorReachesTheBatchAndAFailedBatchWritesNothing) {
  usb.board.answerNext(0x0867, 8, nSim::tUsbAnswer::error, -50150);
  nVNTLB100::tAutoDeletingVanticBatch batch(status, 1);
  batch.sendMessage(
      new (std::nothrow) tCartridgeMiscMethod08Packer(usb.dispatcher, reserver, 0, 1, 2, 3, 4, 5, 6), status);
  EXPECT_EQ(-50150, status.getCode());
  // The status still carries the refusal of the first message, and that alone keeps the second
  // from being written. The count of calls stays at 1.
  batch.sendMessage(new (std::nothrow) tCartridgeMiscMethod09Packer(usb.dispatcher, reserver, 0), status);
  EXPECT_EQ(1u, usb.board.calls().size());
}

}  // namespace
