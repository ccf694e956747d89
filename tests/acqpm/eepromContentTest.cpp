// The content maps' layout, the facade over the virtual part (header, fields by meaning, texts, the
// section copy) and the power-up primitives on it.
#include <gtest/gtest.h>

#include <cstring>

#include "source/acqpm/eeprom/tEEPROM.h"
#include "source/acqpm/eeprom/tEEPROMPowerupPrimitives.h"
#include "source/acqpm/eeprom/tTarnexCalEEPROMContentMap.h"
#include "source/acqpm/zarvo/orvik/tOrvikCalDeviceFunctions.h"
#include "tests/acqpm/eepromBoard.h"

namespace {

using namespace nACQTEST;
using nACQPM::tCoefficientSelector;
using nACQPM::tEEPROMTransfer;
using nACQRT100::tEngineeringRange;
using nERTRC100::tStatus2;
using nSHDGR000::tPowerupEntry;

// The exponent is a power of ten applied to both ends: volts(-500, 500, -3) is -0.5 to 0.5.
tEngineeringRange volts(i32 low, i32 high, i16 exponent = 0) {
  return {{low, exponent, 1}, {high, exponent, 1}};
}

nACQRT100::tAIDescription kThreeRecords{3};
// Holds a pointer to kThreeRecords, so that object must live as long as the board description.
nACQRT100::tOrvikBoardDescription kBoard{"board", 1, 0, &kThreeRecords};

TEST(EEPROMContentMapTest, LocatesCoefficientsScalarsTextsAndEntries) {
  tStatus2 status;
  nACQPM::tTarnexCalEEPROMContentMap map(&kBoard, status);
  nACQPM::tEEPROMHeader header;
  header.calibrationBase = 1000;
  header.factoryCalibrationBase = 2000;
  header.textBase = 800;
  header.text14690Address = 850;
  header.text14690Size = 12;
  map.setHeader(header, status);
  const tEngineeringRange halfVolt = volts(-500, 500, -3);
  const tEngineeringRange tenVolts = volts(-10, 10);
  struct tCase {
    u32 coefficient, kind, record;
    const tEngineeringRange* range;
    u32 mode, address, size;
    i32 code;
  };
  // Addresses are the section base 1000, plus 16, plus 124 for each record of kind 1, plus the
  // coefficient's offset. Record 5 with offset 13 gives 1000 + 16 + 620 + 13 = 1649. Records of
  // kind 2 follow the three of kind 1, at 16 + 372, and are 49 bytes apart.
  const tCase cases[] = {
      {2, 1, 1, nullptr, 3, 1183, 4, 0},
      {4, 1, 0, &halfVolt, 0, 1120, 4, 0},
      {5, 1, 0, nullptr, 1, 1016, 1, 0},
      // The record is not checked against the three records of the board.
      {1, 1, 5, nullptr, 1, 1649, 4, 0},
      {3, 2, 1, &tenVolts, 0, 1000 + 16 + 372 + 49 + 17, 4, 0},
      {1, 2, 0, nullptr, 1, 1000 + 16 + 372 + 13, 4, 0},
      {1, 1, 0, &halfVolt, 0, 0, 0, -50003},
      {3, 1, 0, nullptr, 5, 0, 0, -50003},
      {3, 2, 0, &halfVolt, 0, 0, 0, -50003},
      {1, 2, 0, nullptr, 2, 0, 0, -50003},
      {1, 3, 0, nullptr, 1, 0, 0, -50003},
  };
  for (const tCase& c : cases) {
    tStatus2 query;
    // Preset to 77 so that the refused cases prove that both outputs are set to 0.
    u32 address = 77;
    u32 size = 77;
    map.getCoefficientLocation(c.coefficient, c.kind, c.record, c.range, c.mode, &address, &size, query);
    EXPECT_EQ(query.getCode(), c.code) << c.coefficient << " " << c.kind << " " << c.mode;
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(size, c.size);
  }
  // The ends are not symmetric, so the range matches no known one and is refused, not rounded to a
  // neighbour.
  const tEngineeringRange lopsided = volts(-5, 10);
  u32 address = 0;
  u32 size = 0;
  tStatus2 query;
  map.getCoefficientLocation(3, 1, 0, &lopsided, 0, &address, &size, query);
  EXPECT_EQ(query.getCode(), -50003);

  map.getScalarLocation(nACQPM::kScalarField15914, &address, &size, status);
  EXPECT_EQ(address, 1000u + 16 + 372);
  EXPECT_EQ(size, 12u);
  // From here on fields are counted from the factory base: 2000 + 8 = 2008. Mind that
  // getSectionBase below takes 1 for this same section, so the two arguments do not share one
  // numbering.
  map.selectSection(0, status);
  map.getScalarLocation(nACQPM::kScalarField14688, &address, &size, status);
  EXPECT_EQ(address, 2008u);
  // Without the section base only the field's own offset is left, 12.
  map.setSectionRelative(0, status);
  map.getScalarLocation(nACQPM::kScalarField14689, &address, &size, status);
  EXPECT_EQ(address, 12u);
  // Texts do not follow the chosen section: this one is 10 bytes after textBase, and the next
  // takes its address and size directly from the header.
  map.getTextLocation(nACQPM::kTextField14691, &address, &size, status);
  EXPECT_EQ(address, 810u);
  map.getTextLocation(nACQPM::kTextField14690, &address, &size, status);
  EXPECT_EQ(address, 850u);
  EXPECT_EQ(size, 12u);
  map.getBoardEntryLocation(0, 0, &address, &size, status);
  EXPECT_EQ(address, 916u);
  EXPECT_EQ(size, 4u);
  map.getBoardEntryLocation(2, 2, &address, &size, status);
  EXPECT_EQ(address, 930u);
  EXPECT_EQ(size, 1u);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(map.getSectionBase(1, status), 2000u);
  // Which entry kinds exist depends on the map: this one refuses kind 1, while the ten-line map
  // accepts it at 964 and refuses kind 0.
  map.getBoardEntryLocation(1, 0, &address, &size, status);
  EXPECT_EQ(status.getCode(), -50003);

  tStatus2 tenLine;
  nACQPM::tOrvik10DIOEEPROMContentMap digital(&kBoard, tenLine);
  digital.getBoardEntryLocation(1, 0, &address, &size, tenLine);
  EXPECT_EQ(address, 964u);
  EXPECT_EQ(size, 4u);
  digital.getBoardEntryLocation(0, 0, &address, &size, tenLine);
  EXPECT_EQ(tenLine.getCode(), -50003);
  tStatus2 auxiliary;
  // The failure value is all ones, because 0 could be taken for an address.
  EXPECT_EQ(digital.getAuxiliarySectionBase(0, auxiliary), 0xFFFFFFFF);
  EXPECT_EQ(auxiliary.getCode(), -50256);
}

class EEPROMFacadeTest : public tEEPROMBoard {
 protected:
  EEPROMFacadeTest() { facade_.initialize(status_); }

  // The order of these members matters. The facade keeps plain pointers to the map and the device,
  // so both are built before it and destroyed after it, and all are ready when the constructor
  // body calls initialize.
  std::unique_ptr<nACQPM::tZarvoEEPROM> device_ = makeDevice();
  tStatus2 mapStatus_;
  nACQPM::tTarnexCalEEPROMContentMap map_{&kBoard, mapStatus_};
  nACQPM::tEEPROM facade_{&map_, device_.get()};
};

TEST_F(EEPROMFacadeTest, ReadsTheHeaderAndFieldsByMeaning) {
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_TRUE(facade_.isInitialized());
  EXPECT_EQ(map_.getSectionBase(nACQPM::kFactoryCalibrationSection, status_), image_.factoryBase());
  EXPECT_EQ(map_.getFormatByte(status_), 7u);
  EXPECT_EQ(device_->mode(), 2u);

  // Section byte k is k: analog-input coefficient 2 of mode 3, record 1 lies at 183.
  u32 coefficient = 0;
  tCoefficientSelector selector{2, 1, 1, {}, 3};
  facade_.accessCoefficient(tEEPROMTransfer::readCached, selector, reinterpret_cast<u8*>(&coefficient), 4,
                            status_);
  // 183 is 0xB7, and the bytes 0xB7 to 0xBA come back as one number with the first byte highest.
  // The facade turns the stored order into the host's.
  EXPECT_EQ(coefficient, 0xB7B8B9BAu);
  u64 scalar = 0;
  facade_.accessScalar(tEEPROMTransfer::readCached, nACQPM::kScalarField14687, reinterpret_cast<u8*>(&scalar),
                       8, status_);
  EXPECT_EQ(scalar, 0x0001020304050607u);
  ASSERT_TRUE(status_.isSuccess());

  u32 untouched = 0x11111111;
  // The field is 8 bytes long; a buffer of 4 is refused outright and not filled with half a value.
  facade_.accessScalar(tEEPROMTransfer::readCached, nACQPM::kScalarField14687,
                       reinterpret_cast<u8*>(&untouched), 4, status_);
  EXPECT_EQ(status_.getCode(), -50005);
  EXPECT_EQ(untouched, 0x11111111u);
}

TEST_F(EEPROMFacadeTest, TextsMoveInSwappedUnits) {
  char16_t text[5] = {};
  facade_.openForRead(status_);
  board_.clearLog();
  facade_.accessText(tEEPROMTransfer::readDevice, nACQPM::kTextField14692, reinterpret_cast<u8*>(text), 6,
                     status_);
  EXPECT_TRUE(status_.isSuccess());
  EXPECT_EQ(std::u16string(text, 3), u"A12");
  // Once openForRead is done, even a readDevice transfer causes no board access here.
  EXPECT_TRUE(board_.accessLog().empty());
  const char16_t written[5] = {u'Z', u'9', u'8', u'7', u'6'};
  facade_.accessText(tEEPROMTransfer::writeCached, nACQPM::kTextField14691,
                     const_cast<u8*>(reinterpret_cast<const u8*>(written)), 10, status_);
  // The 10 bytes are only waiting in the device object; nothing has been committed to the part.
  EXPECT_EQ(device_->pendingCount(), 10u);
  u8 stored[2] = {};
  device_->readCached(image_.textBase() + 10, 2, stored, status_, 1);
  // Each unit is stored with its high byte first, so the 'Z' is in the second byte.
  EXPECT_EQ(stored[1], 'Z');

  // 12 bytes exceed the five units of the text, and 3 bytes cut a unit in half. The guard has 14
  // bytes, so even a wrongly accepted 12 would stay inside it.
  for (u32 length : {12u, 3u}) {
    tStatus2 status;
    char16_t guard[7] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    facade_.accessText(tEEPROMTransfer::readCached, nACQPM::kTextField14692, reinterpret_cast<u8*>(guard),
                       length, status);
    EXPECT_EQ(status.getCode(), -50005) << length;
    EXPECT_EQ(guard[0], u'x');
  }
}

TEST_F(EEPROMFacadeTest, CopiesTheFactorySectionAndCommits) {
  tStatus2 unopened;
  facade_.copySection(unopened);
  EXPECT_EQ(unopened.getCode(), -50012);
  // The copy reports that the part is not open for writing, but its bytes are already staged, the
  // whole section of them. The second copy, after openForWrite, stages the same range and close
  // commits it.
  EXPECT_EQ(device_->pendingCount(), image_.sectionSize() - 0u);
  facade_.openForWrite(status_);
  facade_.copySection(status_);
  facade_.close(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(part_.byte(image_.calibrationBase()), 0x40);
  EXPECT_EQ(part_.byte(image_.calibrationBase() + 100), 100 + 0x40);
  EXPECT_EQ(map_.getCurrentSection(), nACQPM::kCalibrationSection);
}

TEST_F(EEPROMFacadeTest, AnErasedPartGivesStatusesNotOverruns) {
  part_.load(nACQSIM::tEEPROMImageBuilder::erased());
  // A new device and facade are needed to take up the new contents. They share `map_`, whose
  // header is replaced by the erased one.
  auto device = makeDevice();
  nACQPM::tEEPROM facade(&map_, device.get());
  facade.initialize(status_);
  ASSERT_TRUE(status_.isSuccess());
  u32 value = 0;
  facade.accessScalar(tEEPROMTransfer::readCached, nACQPM::kScalarField14688, reinterpret_cast<u8*>(&value),
                      4, status_);
  // Initialising on erased contents succeeds; the refusal comes when a field is looked up, before
  // an address made of erased bytes is used.
  EXPECT_EQ(status_.getCode(), -50010);
  char16_t text[5] = {};
  tStatus2 textStatus;
  facade.accessText(tEEPROMTransfer::readCached, nACQPM::kTextField14692, reinterpret_cast<u8*>(text), 10,
                    textStatus);
  EXPECT_EQ(textStatus.getCode(), -50010);
  tStatus2 copy;
  facade.openForWrite(copy);
  facade.copySection(copy);
  EXPECT_EQ(copy.getCode(), -50010);
  tStatus2 scratch;
  facade.close(scratch);
}

TEST_F(EEPROMFacadeTest, PortsPowerupStatesAreStoredAndReadBack) {
  nACQPM::tEEPROMPortsPowerupPrimitive ports(&facade_, 3, 16);
  // Members are enabled, mask and value. The third entry is disabled.
  const tPowerupEntry entries[] = {{1, 0x00FF, 0x1234}, {1, 0x0F, 0x05}, {0, 0xFF, 0xFF}};
  ports.setPowerupStates(entries, 3, status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(device_->mode(), 2u);
  // The mask is also stored inverted: 0x00FF leaves 0xFF, 0x00 at 918 and 919, and 0x0F leaves
  // 0xF0 at 959. Values are stored high byte first, 0x12 then 0x34. Byte 958 keeps what the image
  // had.
  EXPECT_EQ(part_.byte(916), 0x00);
  EXPECT_EQ(part_.byte(918), 0xFF);
  EXPECT_EQ(part_.byte(919), 0x00);
  EXPECT_EQ(part_.byte(910), 0x12);
  EXPECT_EQ(part_.byte(911), 0x34);
  EXPECT_EQ(part_.byte(959), 0xF0);
  EXPECT_EQ(part_.byte(931), 0x05);
  EXPECT_EQ(part_.byte(958), image_.bytes()[958]);
  u32 count = 0;
  const tPowerupEntry* back = ports.getPowerupStates(&count, status_);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(back[0].mask, 0x00FFu);
  EXPECT_EQ(back[0].value, 0x1234u);
  EXPECT_EQ(back[1].mask, 0x0Fu);
  EXPECT_EQ(back[1].value, 0x05u);
  EXPECT_EQ(back[1].enabled, 1u);

  const u32 taken = part_.takenCount();
  tStatus2 tooMany;
  // One entry more than the three ports is refused before the part is opened or written.
  const tPowerupEntry four[4] = {};
  ports.setPowerupStates(four, 4, tooMany);
  EXPECT_EQ(tooMany.getCode(), -50005);
  EXPECT_EQ(device_->mode(), 2u);
  EXPECT_EQ(part_.takenCount(), taken);
}

TEST_F(EEPROMFacadeTest, ADamagedFixedByteIsMendedOnce) {
  nACQPM::tEEPROMPortsPowerupPrimitive ports(&facade_, 3, 8);
  ports.ensureFixedPowerupBytes(status_);
  EXPECT_EQ(part_.takenCount(), 0u);
  // Damages byte 957 in the image; the new device then starts from the damaged part.
  part_.load(image_.byteAt(957, 0x00).bytes());
  auto device = makeDevice();
  nACQPM::tEEPROM facade(&map_, device.get());
  facade.initialize(status_);
  nACQPM::tEEPROMPortsPowerupPrimitive mended(&facade, 3, 8);
  mended.ensureFixedPowerupBytes(status_);
  ASSERT_TRUE(status_.isSuccess());
  EXPECT_EQ(part_.byte(957), 0x72);
  EXPECT_EQ(part_.takenCount(), 4u);
  // The byte is right again, so a second call writes nothing and the part is spared the wear.
  mended.ensureFixedPowerupBytes(status_);
  EXPECT_EQ(part_.takenCount(), 4u);
}

TEST_F(EEPROMFacadeTest, PackedPowerupStatesOnTheTenLineMap) {
  tStatus2 status;
  nACQPM::tOrvik10DIOEEPROMContentMap tenLine(&kBoard, status);
  nACQPM::tEEPROM facade(&tenLine, device_.get());
  facade.initialize(status);
  nACQPM::tEEPROMPackedPowerupPrimitive packed(&facade, 8, 0, 4, false);
  const tPowerupEntry entry{1, 0, 0xA5};
  packed.setPowerupStates(&entry, 1, status);
  ASSERT_TRUE(status.isSuccess());
  EXPECT_EQ(part_.byte(964), 0x01);
  EXPECT_EQ(part_.byte(967), 0x01);
  // The value is split into half bytes, each in the upper half of its own byte: 0xA5 becomes 0xA0
  // and 0x50.
  EXPECT_EQ(part_.byte(902), 0xA0);
  EXPECT_EQ(part_.byte(903), 0x50);
  u32 count = 0;
  const tPowerupEntry* back = packed.getPowerupStates(&count, status);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(back->value, 0xA5u);
  EXPECT_EQ(back->mask, 0u);
  const u32 taken = part_.takenCount();
  // No entries is a valid request that writes nothing, so the null pointer is never followed.
  packed.setPowerupStates(nullptr, 0, status);
  EXPECT_TRUE(status.isSuccess());
  EXPECT_EQ(part_.takenCount(), taken);
}

TEST_F(EEPROMFacadeTest, TheCalibrationDescriptionChoosesTheMap) {
  const struct {
    u32 kind;
    i32 code;
  } cases[] = {{1, 0}, {2, 0}, {3, -50150}, {5, -50150}};
  for (const auto& c : cases) {
    // The board copy points at this description, so both are declared before the objects built
    // from them and outlive them.
    const nACQRT100::tCalibrationDescription calibration{c.kind, 1024};
    nACQRT100::tOrvikBoardDescription board = kBoard;
    board.calibration = &calibration;
    nACQPM::tOrvikCalibrationObjects objects;
    tStatus2 status;
    nACQPM::tOrvikCalDeviceFunctions::createEEPROM(&board, &map(), &bus_, objects, 0, status);
    EXPECT_EQ(status.getCode(), c.code) << c.kind;
    // The device is made before the kind is examined, so it exists even for a refused kind, while
    // the facade and calPWM do not.
    EXPECT_NE(objects.device, nullptr);
    EXPECT_EQ(objects.facade != nullptr, c.code == 0);
    EXPECT_EQ(objects.calPWM != nullptr, c.code == 0);
    if (c.kind == 2) {
      EXPECT_NE(dynamic_cast<nACQPM::tOrvik10DIOEEPROMContentMap*>(objects.contentMap.get()), nullptr);
    }
    if (c.code == 0) {
      EXPECT_TRUE(objects.facade->isInitialized());
    }
  }
}

}  // namespace
