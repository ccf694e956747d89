/*
 * Checks the static table of board descriptions for inner consistency and for enough variety that
 * the code reading it meets its different cases. One pass over the rows tests rules that tie
 * fields together and collects what occurs, and the totals are checked afterwards. The counter
 * device catalog is searched by the same product ids and must be initialized before a search.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "source/records/tCounterDeviceCatalog.h"
#include "source/records/tOrvikBoardDescription.h"

namespace {

using nACQRT100::findCounterDevice;
using nACQRT100::findOrvikBoard;
using nACQRT100::kOrvikBoardTable;
using nACQRT100::tBusKind;
using nACQRT100::tOrvikBoardDescription;

// Returns the first row after reporting an unknown name, so that the caller still has a valid
// reference and the test can go on.
const tOrvikBoardDescription& model(const char* name) {
  for (const tOrvikBoardDescription* row : kOrvikBoardTable) {
    if (std::strcmp(row->modelName, name) == 0) return *row;
  }
  ADD_FAILURE() << "no model " << name;
  return *kOrvikBoardTable[0];
}

// The flags and sets only gather what occurs in the table; the checks after the loop fail if the
// last row of some sort is removed.
TEST(BoardTable, RowsReachEveryBranchOfTheirReaders) {
  nACQRT100::initializeCounterDeviceCatalog();
  std::set<u32> buses, powerUps, productIds;
  std::set<std::string> registrars;
  bool noAO = false, eightyChannels = false, pyrrin = false, quenna = false, secondGenerationUSB = false;
  bool stationWithDigitizer = false, stationWithoutDigitizer = false;
  for (const tOrvikBoardDescription* row : kOrvikBoardTable) {
    SCOPED_TRACE(row->modelName);
    // insert tells in its second member whether the id was new.
    EXPECT_TRUE(productIds.insert(row->productId).second) << "a product id occurs once";
    ASSERT_NE(row->bus, nullptr);
    buses.insert(static_cast<u32>(row->bus->kind));
    // A row has a PLL exactly when it is not a USB board.
    EXPECT_EQ(row->pllPresent, row->isUSB() ? 0u : 1u);
    if (row->routing != nullptr) {
      const std::string name = row->routing->registrarClass;
      registrars.insert(name);
      const bool triggerBus =
          name.find("Lintra") != std::string::npos && name.find("NoLintra") == std::string::npos;
      // The conditional binds last: either a Lintra name or one with "PXI" in it gives 1.
      EXPECT_EQ(row->routing->triggerBus, triggerBus || name.find("PXI") != std::string::npos ? 1u : 0u);
    }
    if (row->digital != nullptr) powerUps.insert(row->digital->powerUpKind);
    if (row->analogOutput == nullptr) noAO = true;
    if (row->analogOutput != nullptr && row->analogOutput->pwmOutputs != 0) {
      EXPECT_FALSE(row->hasAnalogTrigger()) << "PWM outputs share the analog trigger's registers";
    }
    if (row->analogOutput != nullptr) {
      EXPECT_EQ(row->analogOutput->groundReference, 1u);
    }
    if (row->analogInput != nullptr && row->analogInput->frontEnd->channelCount == 80) eightyChannels = true;
    pyrrin |= row->boardTag == nACQRT100::kTagPyrrin;
    quenna |= row->boardTag == nACQRT100::kTagQuenna;
    // The tag and the first-generation part come together: a nonzero tag without that part, or the
    // reverse, is an error in the row.
    EXPECT_EQ(row->firstGenerationUSB != nullptr, row->boardTag != 0);
    // The routing condition keeps the loader out, which is a USB row without a first-generation
    // part as well.
    if (row->isUSB() && row->firstGenerationUSB == nullptr && row->routing != nullptr)
      secondGenerationUSB = true;
    // A lab station has a cartridge slot and no other board does.
    EXPECT_EQ(row->labStation != nullptr, row->cartridgeSlot != nullptr);
    if (row->labStation != nullptr) {
      (row->labStation->hasDigitizer != 0 ? stationWithDigitizer : stationWithoutDigitizer) = true;
    }
    // The loader is on USB but has no endpoints, so the presence of endpoints is tested too.
    if (row->isUSB() && row->bus->endpoints != nullptr) {
      EXPECT_EQ(row->bus->endpoints->bulkEndpoints[0], 0x81u);
      // First-generation boards use packets of 64, the others 1000.
      EXPECT_EQ(row->bus->endpoints->packetSize, row->firstGenerationUSB != nullptr ? 64 : 1000);
      ASSERT_NE(row->bus->instances, nullptr);
    }
    if (row->analogInput != nullptr && row->analogInput->fifo != nullptr) {
      const nACQRT100::tAIFIFODescription& fifo = *row->analogInput->fifo;
      EXPECT_EQ(fifo.readFallback, fifo.sampleFormat == 4 ? 4u : 2u)
          << "a FIFO read setting left at its default is the bytes of one sample, as a transfer asks";
    }
    if (row->analogInput != nullptr && row->analogInput->transfers != nullptr) {
      EXPECT_EQ(row->analogInput->transfers->interrupt, row->isUSB() ? 0u : 1u);
    }
    // Fresh for each row, since a lookup given a failed status returns null without searching.
    i32 code = 0;
    const bool listed = findCounterDevice(row->productId, &code) != nullptr;
    EXPECT_EQ(listed, row->productId != nACQRT100::nProductId::kUsbLoader)
        << "the catalog lists all but the loader";
  }
  // Exact sets, not minimum ones: a row with a new bus or power-up kind fails here until the
  // expected values are extended.
  EXPECT_EQ(buses, (std::set<u32>{2, 3, 4, 7, 8}));
  EXPECT_EQ(powerUps, (std::set<u32>{0, 1, 2, 3, 6}));
  EXPECT_EQ(registrars.size(), 12u);
  EXPECT_TRUE(noAO && eightyChannels && pyrrin && quenna && secondGenerationUSB);
  EXPECT_TRUE(stationWithDigitizer && stationWithoutDigitizer);
}

TEST(BoardTable, TheLoaderHasNoRoutingCalibrationOrAnalogFunctions) {
  const tOrvikBoardDescription& loader = model("usb-loader");
  EXPECT_EQ(loader.routing, nullptr);
  EXPECT_EQ(loader.calibration, nullptr);
  EXPECT_EQ(loader.analogInput, nullptr);
  EXPECT_EQ(loader.analogOutput, nullptr);
  EXPECT_EQ(loader.bus->kind, tBusKind::usb);
  EXPECT_EQ(loader.bus->endpoints, nullptr);
  EXPECT_EQ(loader.bus->instances, nullptr);
  // The loader is the only row that may lack calibration data.
  for (const tOrvikBoardDescription* row : kOrvikBoardTable) {
    if (row != &loader) {
      EXPECT_NE(row->calibration, nullptr) << row->modelName;
    }
  }
}

TEST(BoardTable, FullBoardsAndFirstGenerationRows) {
  // One PCI and one USB row that must have every optional function filled in.
  for (const char* name : {"pci", "usb"}) {
    const tOrvikBoardDescription& row = model(name);
    SCOPED_TRACE(name);
    EXPECT_NE(row.analogInput, nullptr);
    EXPECT_TRUE(row.hasAnalogTrigger());
    EXPECT_NE(row.analogOutput, nullptr);
    EXPECT_NE(row.digital, nullptr);
    EXPECT_NE(row.correlatedDigital, nullptr);
    EXPECT_NE(row.lineFilter, nullptr);
    EXPECT_NE(row.calibration, nullptr);
  }
  EXPECT_EQ(model("pci").bus->kind, tBusKind::pci);
  EXPECT_EQ(model("usb").requiredFirmwareVersion(), 0x0260C000u);
  EXPECT_EQ(model("usb-pyrrin").requiredFirmwareVersion(), 0x0160C000u);
  EXPECT_EQ(model("usb-quenna").boardTag, 0x51656E6Eu);
  EXPECT_EQ(model("usb-pyrrin").boardTag, 0x5079726Eu);
  const auto& pyrrinLists = *model("usb-pyrrin").bus->instances;
  EXPECT_EQ(pyrrinLists[0][0], 8);
  EXPECT_EQ(pyrrinLists[3][0], 4);
  EXPECT_EQ((*model("usb").bus->instances)[2].size(), 4u);
  // Only the existence of these rows matters; model reports a failure for a name it cannot find.
  for (const char* name : {"pxi", "pcie", "pxie", "pci-37pin", "lab-station"})
    EXPECT_STREQ(model(name).modelName, name);
}

TEST(BoardTable, SearchByProductId) {
  EXPECT_STREQ(findOrvikBoard(nACQRT100::nProductId::kPxie)->modelName, "pxie");
  // An unknown id gives null, and there is no status to look at.
  EXPECT_EQ(findOrvikBoard(0), nullptr);
  EXPECT_EQ(findOrvikBoard(0x12345678), nullptr);
}

TEST(CounterDeviceCatalog, FindsProductsByTheirOwnIdOrTheirRowsList) {
  nACQRT100::initializeCounterDeviceCatalog();
  i32 code = 0;
  const nACQRT100::tCounterDeviceRecord* single = findCounterDevice(nACQRT100::nProductId::kPci, &code);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->productId, nACQRT100::nProductId::kPci);
  // A record for one product carries its id directly and has no list.
  EXPECT_EQ(single->productIds, nullptr);
  const nACQRT100::tCounterDeviceRecord* listed =
      findCounterDevice(nACQRT100::nProductId::kLabStationLite, &code);
  ASSERT_NE(listed, nullptr);
  // A record shared by several products has 0xFFFFFFFF in place of an id of its own, so the lite
  // station is found through the list.
  EXPECT_EQ(listed->productId, 0xFFFFFFFFu);
  EXPECT_EQ(listed->familyTag, 0x50797278u) << "Pyrx";
  EXPECT_STREQ(listed->counterFamily, " ctrfam1");
  EXPECT_NE(findCounterDevice(0x1310, &code), nullptr) << "a first-family counter board";
  EXPECT_EQ(code, 0);

  // The loader is in the board table but not in the catalog, so it ends like an id that does not
  // exist.
  for (u32 absent : {nACQRT100::nProductId::kUsbLoader, 0u}) {
    i32 notFound = 0;
    EXPECT_EQ(findCounterDevice(absent, &notFound), nullptr);
    EXPECT_EQ(notFound, -223747);
  }
  // The id is a listed one, so the null result comes from the earlier error alone, and that error
  // is kept.
  i32 failed = -50004;
  EXPECT_EQ(findCounterDevice(nACQRT100::nProductId::kPci, &failed), nullptr);
  EXPECT_EQ(failed, -50004);
}

}  // namespace
