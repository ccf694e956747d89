#pragma once
// One virtual USB board of a row, with its lab station where the row has one, behind a fuzzed device
// (see tFuzzedUsbDevice) on a device tree of its own, and the module's driver object made by class
// name as the framework makes it; and what the USB targets and their seeds do with it. Destroying the
// board deletes the driver first, and a driver that left a stream open is a fault.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "fuzz/tFuzzedUsbDevice.h"
#include "fuzz/taskCases.h"
#include "platform/busdv/tDeviceTree.h"
#include "platform/obmod/tByteStream.h"
#include "platform/obmod/tClass.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tTaskRunner.h"
#include "simulator/usb/tVirtualLabStation.h"
#include "source/acqpm/zarvo/orvik/tOrvikDevice.h"
#include "source/acqrn/saldor/tFGenSettings.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"

namespace nFuzz {

using nERTRC100::tStatus2;

inline constexpr u32 kDeviceNumber = 5;
inline const nOBMOD100::tGUID kDeviceGuid{
    0x71B6C0DE, 0x2A4F, 0x4C11, {0x8D, 0x30, 0x5E, 0x61, 0x0B, 0x9A, 0x44, 0x17}};

// A driver object made by class name; the run ends when the class is missing.
inline nACQRT100::tDriver* newDriver() {
  i32 code = 0;
  auto* driver = nOBMOD100::cast<nACQRT100::tDriver>(
      nOBMOD100::tClass::forName("nACQRT100::tDriver", code).newInstance(code));
  if (driver == nullptr) {
    std::fprintf(stderr, "no driver class: %d\n", code);
    std::abort();
  }
  return driver;
}

struct tUsbRow {
  const char* name;
  u32 product;
  nSim::tVirtualUsbBoard::tKind board;
  u32 packetOut;  // the row's second bulk endpoint
  u32 firmwareVersion;
  u16 stationChannels;  // 0: no lab station on the board
};
using tKind = nSim::tVirtualUsbBoard::tKind;
namespace nProduct = nACQRT100::nProductId;
inline constexpr tUsbRow kSecondGeneration{"usb", nProduct::kUsb, tKind::sixIdsInterrupt, 2, 0x0260C000, 0};
inline constexpr tUsbRow kFirstGeneration{
    "usb-pyrrin", nProduct::kUsbPyrrin, tKind::oneIdPolled, 1, 0x0160C000, 0};
inline constexpr tUsbRow kLabStationLite{
    "lab-station-lite", nProduct::kLabStationLite, tKind::sixIdsInterrupt, 2, 0x0260C000, 1};
inline constexpr tUsbRow kLabStation{
    "lab-station", nProduct::kLabStation, tKind::sixIdsInterrupt, 2, 0x0260C000, 3};
// The boards the reply and the event target pick from by their input's first byte, in that order.
inline constexpr const tUsbRow* kReplyRows[] = {&kSecondGeneration, &kFirstGeneration, &kLabStationLite};
inline constexpr const tUsbRow* kEventRows[] = {&kLabStation, &kSecondGeneration, &kFirstGeneration};

class tFuzzedUsbBoard {
 public:
  static constexpr u16 kReplySize = 1000;

  tFuzzedUsbBoard(const tUsbRow& row, std::span<const u8> input, tFuzzedUsbDevice::tMode mode)
      : board(row.board, row.packetOut, row.firmwareVersion, kReplySize),
        station(row.stationChannels != 0
                    ? std::make_unique<nSim::tVirtualLabStation>(board.board(), row.stationChannels, false)
                    : nullptr),
        pieces(input),
        fuzzed(board, pieces, mode),
        usb_(fuzzed) {
    loadModule();
    nBUSDV100::tDeviceTreeNode& node = tree_.addNode(nullptr);
    node.setNumericAttribute(2, row.product);
    tree_.addDevice(node, kDeviceNumber, nullptr).setUSBDevice(&usb_);
  }
  ~tFuzzedUsbBoard() {
    if (driver != nullptr) nOBMOD100::deleteObject(driver);
    if (usb_.streamsOpen() == 0) return;
    std::fprintf(stderr, "the driver left %u USB streams open\n", usb_.streamsOpen());
    std::abort();
  }
  tFuzzedUsbBoard(const tFuzzedUsbBoard&) = delete;
  tFuzzedUsbBoard& operator=(const tFuzzedUsbBoard&) = delete;

  // Makes the driver, attaches it to the device and populates the board, as the device's start does.
  void start(tStatus2& status) {
    driver = newDriver();
    driver->attach(kDeviceGuid, kDeviceNumber, status);
    driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  }

  nSim::tVirtualUsbDevice board;
  std::unique_ptr<nSim::tVirtualLabStation> station;
  tFuzzedPieces pieces;
  tFuzzedUsbDevice fuzzed;
  nACQRT100::tDriver* driver = nullptr;

 private:
  nBUSDV100::tUSBDevice usb_;
  nBUSDV100::iDeviceTree tree_;
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
};

// What the driver asks of a started board on behalf of the user-mode side, whatever became of the start:
// a raw firmware call (the controller's reply size of endpoint 0x81 under id 1, with room for four
// bytes back), a vendor control transfer towards the host (request 0xB5, eight bytes) and the hardware
// verification. The blocks' fields are little-endian.
inline void callThroughDriver(nACQRT100::tDriver& driver) {
  const u8 call[] = {1, 0xFE, 0x02, 0, 0, 13, 0, 1, 0, 4, 0, 0x81};
  nRSLAY100::tControlParameterBlock callIn{std::span<const u8>(call)};
  nRSLAY100::tControlParameterBlock callOut(4);
  tStatus2 raw;
  driver.control(nACQRT100::kDriverControlRemoteCall, &callIn, &callOut, raw);
  const u8 transfer[] = {0, 0xB5, 0x02, 0x01, 0x04, 0x03, 0, 0, 8, 0};
  nRSLAY100::tControlParameterBlock transferIn{std::span<const u8>(transfer)};
  nRSLAY100::tControlParameterBlock transferOut(8);
  tStatus2 control;
  driver.control(nACQRT100::kDriverControlUSBControlTransfer, &transferIn, &transferOut, control);
  tStatus2 verify;
  driver.control(nACQRT100::kDriverControlVerifyHardware, nullptr, nullptr, verify);
}

// The function generator's task, which holds it alone, in the settings' stream form.
inline std::vector<u8> generatorSettings() {
  nACQRT100::tFGenSettings settings;
  tStatus2 status;
  settings.identifier = nRSLAY100::tGeneralIdentifier(kDeviceGuid, "tFGen", 0, status);
  settings.config = {0x0102, 50, 3, 4, 0x1B, 0x2C, 7};
  settings.reservationNumber = 1;
  settings.setRuntimePrimitiveID(0);
  nOBMOD100::tByteStreamWriter writer;
  i32 code = 0;
  writer.writeObject(&settings, code);
  return {writer.getBytes().begin(), writer.getBytes().end()};
}

// Runs `whileArmed` on a started board while its observers hear the device's events: on a lab station
// while the function generator's task runs, whose instruments subscribed when the station was built;
// elsewhere while change detection takes its change and error events, as it does while a task runs.
inline void whileObserversListen(tFuzzedUsbBoard& board, const std::function<void()>& whileArmed) {
  if (board.station != nullptr) {
    tStatus2 task;
    nRSLAY100::tTaskRunner runner(task);
    runner.addSupervisor("nACQRT100::tFGenSupervisor", generatorSettings(), task);
    runner.start(task);
    whileArmed();
    tStatus2 stopped;
    runner.stop(stopped);
    return;
  }
  const nACQRT100::tOrvikDevice* device = board.driver->getDevice();
  nACQPM::tChangeDetectionPrimitive* detection = device != nullptr ? device->changeDetection() : nullptr;
  tStatus2 attached;
  if (detection != nullptr) detection->attachEvents(attached);
  whileArmed();
  if (detection != nullptr) detection->detachEvents(attached);
}

}  // namespace nFuzz
