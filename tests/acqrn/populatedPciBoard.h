#pragma once
// A virtual PCI board of the second family in a device tree, and the driver object that the
// framework creates for it by class name, attaches and populates. The module's static construction
// runs once per suite.
#include <gtest/gtest.h>

#include "platform/kosva/tClock.h"
#include "platform/obmod/tClass.h"
#include "simulator/pci/tVirtualPciBoard.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"
#include "source/package/staticConstruction.h"

class tPopulatedPciBoardTest : public ::testing::Test {
 protected:
  static constexpr u32 kPciProduct = 0x7A10;

  static void SetUpTestSuite() { nACQRT100::callStaticConstructors(); }
  static void TearDownTestSuite() { nACQRT100::callStaticDestructors(); }

  tPopulatedPciBoardTest() {
    nBUSDV100::tDeviceTreeNode& root = tree_.addNode(nullptr);
    nBUSDV100::tDeviceTreeNode& node = tree_.addNode(&root);
    node.setNumericAttribute(2, kPciProduct);
    tree_.addDevice(node, 5, &bus_);
  }
  ~tPopulatedPciBoardTest() override { stop(); }

  void start() {
    i32 code = 0;
    driver_ = nOBMOD100::cast<nACQRT100::tDriver>(
        nOBMOD100::tClass::forName("nACQRT100::tDriver", code).newInstance(code));
    driver_->attach(guid_, 5, status_);
    driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status_);
    EXPECT_TRUE(status_.isSuccess());
  }
  void stop() {
    if (driver_ != nullptr) nOBMOD100::deleteObject(driver_);
    driver_ = nullptr;
  }

  nKOSVA::tManualClock clock_;
  nKOSVA::tClockOverride clockOverride_{clock_};
  nACQSIM::tVirtualPciBoard board_;
  nBUSDV100::tBus bus_{board_};
  nBUSDV100::iDeviceTree tree_;
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
  nOBMOD100::tGUID guid_{0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2}};
  nERTRC100::tStatus2 status_;
  nACQRT100::tDriver* driver_ = nullptr;
};
