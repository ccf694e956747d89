#pragma once
// The peer kernel driver that resets a board's USB port on request. It offers its interface on a
// device node, takes internal I/O control requests on its device object, and either completes each
// at once or pends it and completes it from a thread of its own.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/busdv/tDeviceTree.h"
#include "platform/kernel/tIrp.h"

namespace nSim {

struct tPeerRequest {
  u8 majorFunction = 0;
  u32 ioControlCode = 0;
  u32 inputLength = 0;
  u32 outputLength = 0;
  const void* argument1 = nullptr;
};

class tVirtualPortResetPeer {
 public:
  static constexpr u32 kInterfaceTag = 0x6F73736C;
  static constexpr u32 kResetPort = 0x220007;

  tVirtualPortResetPeer();
  // Withdraws the interface and completes a request still pending.
  ~tVirtualPortResetPeer();
  tVirtualPortResetPeer(const tVirtualPortResetPeer&) = delete;
  tVirtualPortResetPeer& operator=(const tVirtualPortResetPeer&) = delete;

  void offerOn(nBUSDV100::tDeviceTreeNode& node);
  // The next request completes with `status`: at once, or pended and completed by the peer's thread.
  void answer(nKERNEL::tNtStatus status, bool pend);

  std::vector<tPeerRequest> requests();
  u32 portResets() const { return resets_.load(); }

 private:
  struct tInterface {
    nKERNEL::tDeviceObject* deviceObject = nullptr;
  };
  static nKERNEL::tNtStatus dispatch(nKERNEL::tDeviceObject* device, nKERNEL::tIrp* irp);
  nKERNEL::tNtStatus handle(nKERNEL::tIrp* irp);
  void joinCompleter();

  nKERNEL::tDriverObject driver_;
  tInterface interface_;
  nBUSDV100::tDeviceTreeNode* node_ = nullptr;
  std::mutex lock_;  // guards everything below
  nKERNEL::tNtStatus status_ = 0;
  bool pend_ = false;
  std::vector<tPeerRequest> requests_;
  std::thread completer_;
  std::atomic<u32> resets_{0};
};

}  // namespace nSim
