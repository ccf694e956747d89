#pragma once
// A virtual USB board behind a USB message dispatcher, and a firmware class whose call procedure a
// test can drive with any arguments.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vntlb/iMessageDispatcher.h"
#include "simulator/usb/tVirtualUsbBoard.h"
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

}  // namespace nTest
