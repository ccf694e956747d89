/*
 * Wires the firmware-side USB classes to a simulated board, so that a test can drive the primitive
 * and then check what arrived at the far end. callsOf shows the traffic as firmware requests,
 * registerWrites as the register writes that came out of it. Members are built in the order they
 * are declared, and later ones take earlier ones by address or as constructor arguments, so that
 * order must be kept. One status runs through the setup and is checked at the end of the
 * constructor.
 */
#pragma once
// The lab station's digitizer on a virtual USB board: its register bus, both register maps and the
// oscilloscope's primitive, with the time on a manual clock.
#include <gtest/gtest.h>

#include "platform/kosva/tClock.h"
#include "simulator/usb/tVirtualDigitizer.h"
#include "source/acqpm/saldor/tDrennicMacroPrimitive.h"
#include "source/firmware/kbusb/tKitbayUSBBus.h"
#include "tests/firmware/usbBoardFixture.h"

namespace nTest {

// Owns a pool of three ids and the reserver attached to it. The destructor destroys the reserver
// first, while its pool still exists.
struct tTransactionIds {
  explicit tTransactionIds(nERTRC100::tStatus2& status) {
    const u8 ids[] = {1, 2, 3};
    pool->initialize(ids, nERTRC100::kStatusReservationCancelled, status);
    reserver->attach(pool, status);
  }
  ~tTransactionIds() {
    nVNTLB100::tVTIDReserverFactory::destroy(reserver);
    nVNTLB100::tVTIDPoolFactory::destroy(pool);
  }
  // A copy would destroy the same pool and reserver a second time.
  tTransactionIds(const tTransactionIds&) = delete;
  tTransactionIds& operator=(const tTransactionIds&) = delete;

  nERTRC100::tStatus2 made;
  nVNTLB100::iVTIDPool* pool = nVNTLB100::tVTIDPoolFactory::create(made);
  nVNTLB100::iVTIDReserver* reserver = nVNTLB100::tVTIDReserverFactory::create(made);
};

class tDigitizerBench {
 public:
  static constexpr u16 kMaxTransfer = 64;

  tDigitizerBench() {
    completion.setup(usb.dispatcher, status);
    bus.initialize(&access, &completion, &node, status);
    EXPECT_EQ(0, status.getCode());
  }

  // The requests of one firmware class, as (method, arguments).
  std::vector<std::pair<u8, std::vector<u8>>> callsOf(u16 classKey) {
    std::vector<std::pair<u8, std::vector<u8>>> found;
    for (const nSim::tUsbRequest& request : usb.board.calls()) {
      if (request.classKey == classKey) found.emplace_back(request.method, request.arguments);
    }
    return found;
  }
  // The register writes the digitizer took, in order.
  std::vector<std::pair<u32, u32>> registerWrites() {
    std::vector<std::pair<u32, u32>> found;
    for (const auto& each : digitizer.registers().log()) {
      if (each.isWrite) found.emplace_back(each.address, each.value);
    }
    return found;
  }

  nKOSVA::tManualClock clock;
  // Declared right after the clock so that the override is in place before the members below are
  // built, and is lifted only after they are destroyed.
  nKOSVA::tClockOverride use{clock};
  nERTRC100::tStatus2 status;
  tUsbBoard usb;
  nSim::tVirtualDigitizer digitizer{usb.board};
  tTransactionIds ids{status};
  kbusb::tUSBRegAccess access{ids.reserver, 0, usb.dispatcher, status};
  kbusb::tUSBBusCompletion completion{status};
  nBUSDV100::tDeviceTreeNode node{1, nullptr};
  // Both maps below are given this bus before the constructor body initializes it.
  kbusb::tKitbayUSBBus bus;
  nACQRT100::tTovanDigitizerRegisterMap map{bus, status};
  nACQRT100::tHarloDaughtercardRegMap daughtercard{bus, status};
  nDGZNC100::tHarloDigitizer digitizerProxy{ids.reserver, 0, usb.dispatcher, status};
  kbusb::tUSBEEAccess eeprom{ids.reserver, 0, usb.dispatcher, status};
  nDGZRT4ACQRT100::tHarloDigitizerLink link{&digitizerProxy, &map};
  nDGZRT4ACQRT100::tDrennicMacroPrimitive primitive{link,         daughtercard,   eeprom,
                                                    ids.reserver, usb.dispatcher, kMaxTransfer};
};

}  // namespace nTest
