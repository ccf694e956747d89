#pragma once
// A virtual USB board behind a USB message dispatcher, and a firmware class whose call procedure a
// test can drive with any arguments.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vntlb/iMessageDispatcher.h"
#include "simulator/usb/tVirtualUsbBoard.h"
#include "source/firmware/orvfw/tAIDeviceFIFO.h"
#include "source/firmware/orvfw/tAISubsystem.h"
#include "source/firmware/orvfw/tAI_ADC.h"
#include "source/firmware/tRemoteObject.h"

namespace nTest {

using nERTRC100::tStatus2;

// API 3, class 21: the ids of a class the board answers like any other.
struct tProbe : nACQRT100::tRemoteObject<tProbe> {
  static constexpr u8 kApiId = 3;
  static constexpr u8 kClassId = 21;
  static constexpr const char* kSourceFile = __FILE__;
  static constexpr u16 kKey = 0x0315;
  using tRemoteObject::call;
  using tRemoteObject::tRemoteObject;
};

class tUsbBoard {
 public:
  explicit tUsbBoard(nSim::tVirtualUsbBoard::tKind kind = nSim::tVirtualUsbBoard::tKind::sixIdsInterrupt)
      : board(kind) {
    // What the module sends is what these tests look at: the board answers every method, as a firmware
    // that knows them all would.
    board.answerAnyOther([](const nSim::tUsbRequest&, nSim::tUsbReply&) {});
    tStatus2 status;
    dispatcher = nVNTLB100::tMessageDispatcherFactory::createMessageDispatcher(
        nVNTLB100::tMessageDispatcherParameterUSB{&board.bulkOut(), &board.bulkIn()}, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  ~tUsbBoard() {
    tStatus2 status;
    nVNTLB100::tMessageDispatcherFactory::destroyMessageDispatcher(dispatcher, status);
  }
  tUsbBoard(const tUsbBoard&) = delete;
  tUsbBoard& operator=(const tUsbBoard&) = delete;

  // Request bytes 2 onward of the n-th logged request: flag, method, class key, instance, arguments.
  std::vector<u8> sent(std::size_t index = 0) {
    const auto log = board.calls();
    if (index >= log.size()) return {};
    const nSim::tUsbRequest& request = log[index];
    std::vector<u8> bytes{request.flag,
                          request.method,
                          static_cast<u8>(request.classKey >> 8),
                          static_cast<u8>(request.classKey),
                          static_cast<u8>(request.instance >> 8),
                          static_cast<u8>(request.instance)};
    bytes.insert(bytes.end(), request.arguments.begin(), request.arguments.end());
    return bytes;
  }

  nSim::tVirtualUsbBoard board;
  nVNTLB100::iMessageDispatcher* dispatcher = nullptr;
};

// Programs the analog input's converter and its FIFO for samples of `sampleWidth` bytes and arms both,
// as the analog-input primitives do before a tap may hand out a sample.
inline void armConverter(tUsbBoard& usb, u32 sampleWidth, tStatus2& status) {
  nORVFW::tAISubsystem subsystem(1, 0, usb.dispatcher, status);
  subsystem.callMethod08(2, 0, 1, 2, status);
  nORVFW::tAI_ADC converter(1, 0, usb.dispatcher, status);
  converter.callMethod08(status);
  converter.callMethod09(status);
  nORVFW::tAIDeviceFIFO fifo(1, 0, usb.dispatcher, status);
  fifo.callMethod09(sampleWidth, status);
  fifo.callMethod10(status);
}

}  // namespace nTest
