#pragma once
// A device tree holding one USB board: the virtual controller behind the board's USB device object.
#include <gtest/gtest.h>

#include "platform/busdv/tDeviceTree.h"
#include "simulator/usb/tVirtualUsbController.h"

namespace nTest {

class tUsbDeviceTree {
 public:
  static constexpr u32 kDeviceId = 7;

  tUsbDeviceTree() : usb(controller), install(&tree) {
    nBUSDV100::tDeviceTreeNode& node = tree.addNode(nullptr);
    tree.addDevice(node, kDeviceId, nullptr).setUSBDevice(&usb);
  }
  ~tUsbDeviceTree() { EXPECT_EQ(usb.streamsOpen(), 0U); }
  tUsbDeviceTree(const tUsbDeviceTree&) = delete;
  tUsbDeviceTree& operator=(const tUsbDeviceTree&) = delete;

  nBUSDV100::tDeviceTreeNode& node() { return *tree.getNode(1); }

  nSim::tVirtualUsbController controller;
  nBUSDV100::tUSBDevice usb;
  nBUSDV100::iDeviceTree tree;
  nBUSDV100::tDeviceTreeInstall install;
};

}  // namespace nTest
