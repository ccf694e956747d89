// The module's readers of a board's stored data on an image that is the input, which names first
// where the image goes: "pci", a PCI board whose serial EEPROM holds the rest, or a USB board kind of
// acqhost's ("usb-quenna", say), whose flash holds it (either is padded with erased bytes). The driver
// populates the board, which reads the header and the stored power-up states and mends the fixed
// power-up bytes; then an EEPROM supervisor, made by class name, reads both calibration sections'
// coefficients, scalars and texts, raw bytes and arrays, and the content map's section bounds. "map"
// takes the rest as an EEPROM map in its stream form, an image with the catalogue of its fields, and
// reads every element of every field. Whatever the input holds, each step must end in success or an
// error status; an input that names nothing of these is rejected.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz/fuzzInput.h"
#include "fuzz/taskCases.h"
#include "platform/busdv/tBus.h"
#include "platform/busdv/tDeviceTree.h"
#include "platform/kosva/tClock.h"
#include "platform/obmod/tByteStream.h"
#include "platform/obmod/tClass.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "simulator/pci/tVirtualEEPROM.h"
#include "source/acqrn/eeprom/tEEPROMSupervisor.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"
#include "source/general/tEEPROMMap.h"

namespace {

using nERTRC100::tStatus2;
using nRSLAY100::tControlParameterBlock;
namespace nCode = nACQRT100::nEEPROMControl;

// Where an input's image goes, besides a USB board kind.
constexpr std::string_view kPci = "pci", kMap = "map";

// The PCI board's device, as the framework names it to its driver.
constexpr u32 kDeviceNumber = 5;
const nOBMOD100::tGUID kDeviceGuid{
    0x71B6C0DE, 0x2A4F, 0x4C11, {0x8D, 0x30, 0x5E, 0x61, 0x0B, 0x9A, 0x44, 0x17}};

// Little-endian block items, as the supervisor reads them.
class tItems {
 public:
  tItems& u32s(std::initializer_list<u32> values) {
    for (const u32 value : values) put(value, 4);
    return *this;
  }
  tItems& u16s(std::initializer_list<u16> values) {
    for (const u16 value : values) put(value, 2);
    return *this;
  }
  // An engineering value: mantissa, exponent, unit.
  tItems& value(i32 mantissa, i16 exponent, u16 unit) {
    put(static_cast<u32>(mantissa), 4);
    return u16s({static_cast<u16>(exponent), unit});
  }
  std::span<const u8> bytes() const { return bytes_; }

 private:
  void put(u32 value, u32 width) {
    for (u32 i = 0; i < width; ++i) bytes_.push_back(static_cast<u8>(value >> (8 * i)));
  }
  std::vector<u8> bytes_;
};

constexpr u16 kVolts = 1;
constexpr u32 kModes = 4;
// Coefficient selectors: (coefficient, kind, record, range in volts, mode, size).
struct tCoefficient {
  u32 coefficient;
  u32 kind;
  u32 record;
  i32 volts;
  i16 exponent;
  u32 mode;
  u32 size;
};
constexpr tCoefficient kCoefficients[] = {
    {2, 1, 0, 10, 0, 3, 4},      {5, 1, 1, 10, 0, 0, 1}, {3, 1, 2, 5, 0, 1, 4}, {4, 1, 0, 100, -3, 2, 4},
    {1, 1, 3, 10, 0, kModes, 4}, {3, 2, 0, 10, 0, 0, 4}, {4, 2, 1, 1, 0, 1, 4}, {1, 2, 0, 5, 0, 0, 4},
};
constexpr u32 kScalars[] = {14687, 14688, 14689, 15914};
constexpr u32 kTexts[] = {14690, 14691, 14692};
constexpr u32 kSections[] = {14693, 14694};

// A block is read once, so each request gets its own.
void control(nACQRT100::tEEPROMSupervisor& supervisor, u32 code, const tItems* items, u32 outSize) {
  std::optional<tControlParameterBlock> in;
  if (items != nullptr) in.emplace(items->bytes());
  tControlParameterBlock out(outSize);
  tStatus2 status;
  supervisor.control(code, in ? &*in : nullptr, outSize != 0 ? &out : nullptr, status);
}

void readAll(nACQRT100::tEEPROMSupervisor& supervisor) {
  tStatus2 status;
  supervisor.control(nCode::kOpenForRead, nullptr, nullptr, status);
  for (const u32 section : kSections) {
    const tItems select = tItems().u32s({section});
    control(supervisor, nCode::kSelectSection, &select, 0);
    control(supervisor, nCode::kGetSection, &select, 8);
    for (const tCoefficient& c : kCoefficients) {
      const tItems in = tItems()
                            .u32s({c.coefficient, c.kind, c.record})
                            .value(-c.volts, c.exponent, kVolts)
                            .value(c.volts, c.exponent, kVolts)
                            .u32s({c.mode, c.size});
      control(supervisor, nCode::kFirstFieldCode + 2, &in, c.size);
      control(supervisor, nCode::kFirstFieldCode + 3, &in, c.size);
    }
    for (const u32 id : kScalars) {
      const tItems in = tItems().u32s({id, 4});
      control(supervisor, nCode::kFirstFieldCode + 6, &in, 4);
      control(supervisor, nCode::kFirstFieldCode + 7, &in, 4);
    }
    for (const u32 id : kTexts) {
      const tItems in = tItems().u32s({id, 10});
      control(supervisor, nCode::kFirstFieldCode + 10, &in, 10);
      control(supervisor, nCode::kFirstFieldCode + 11, &in, 10);
    }
  }
  // Raw bytes across the part's end, and arrays of the cached image.
  for (const u32 address : {0u, 896u, 1000u, 2040u}) {
    const tItems bytes = tItems().u32s({address, 32});
    control(supervisor, nCode::kReadDevice, &bytes, 32);
    control(supervisor, nCode::kReadCached, &bytes, 32);
    const tItems array = tItems().u32s({address, 4, 8});
    control(supervisor, nCode::kReadCachedArray, &array, 32);
  }
  tStatus2 closed;
  supervisor.control(nCode::kClose, nullptr, nullptr, closed);
  const tItems count = tItems().u32s({64});
  control(supervisor, nCode::kCopyMapDescription, &count, 64);
  control(supervisor, nCode::kGetMapInfo, nullptr, 4);
  tStatus2 again;
  supervisor.control(nCode::kReinitialize, nullptr, nullptr, again);
}

// Reads the started board's EEPROM through an EEPROM supervisor made by class name.
void readThroughSupervisor(const nOBMOD100::tGUID& device) {
  i32 code = 0;
  nOBMOD100::tObject* object =
      nOBMOD100::tClass::forName("nACQRT100::tEEPROMSupervisor", code).newInstance(code);
  auto* supervisor = nOBMOD100::cast<nACQRT100::tEEPROMSupervisor>(object);
  if (supervisor == nullptr) {
    std::fprintf(stderr, "no EEPROM supervisor class: %d\n", code);
    std::abort();
  }
  nACQRT100::tEEPROMSettings settings;
  tStatus2 reserved;
  settings.identifier = nRSLAY100::tGeneralIdentifier(device, "tEEPROM", 0, reserved);
  supervisor->initialize(&settings, nullptr, reserved);
  supervisor->reserveResource(reserved);
  if (reserved.isNotFatal()) {
    readAll(*supervisor);
    supervisor->releaseResource(reserved);
  }
  nOBMOD100::deleteObject(supervisor);
}

void onMap(std::span<const u8> form) {
  nGENPX4ACQRT100::tEEPROMMap map;
  nOBMOD100::tByteStreamReader reader(form);
  i32 code = 0;
  map.readExternal(reader, code);
  tStatus2 status;
  const u32 imageSize = map.getImageSize(status);
  nKOSVA::tVector<u32> ids;
  map.getFieldIds(ids, status);
  for (const u32 id : ids) {
    tStatus2 each;
    const nGENPX4ACQRT100::tEEPROMField* field = map.getField(id, each);
    if (field == nullptr) continue;
    // A buffer of the element's size, or of the image's when the element cannot fit in it: the map
    // must refuse that element before it copies anything. A caller's buffer is never null.
    std::vector<u8> element(std::max<u32>(1, std::min(field->getSize(), imageSize)));
    for (u32 index = 0; index <= std::min<u32>(field->getLastIndex(), 64) + 1; ++index) {
      tStatus2 read;
      map.readField(id, element.data(), read, index);
      map.getAbsoluteAddress(id, read, index);
      if (read.isNotFatal()) map.writeField(id, element.data(), read, index);
    }
  }
  map.getDirtyFieldIds(ids, status);
  nOBMOD100::tObject* copy = map.clone(code);
  if (copy != nullptr) nOBMOD100::deleteObject(copy);
  nOBMOD100::tByteStreamWriter writer;
  map.writeExternal(writer, code);
}

void onPciBoard(std::span<const u8> image) {
  nACQSIM::tVirtualPciBoard board;
  nBUSDV100::tBus bus{board};
  nACQSIM::tVirtualEEPROM part{board};
  nACQSIM::tEEPROMBytes bytes = nACQSIM::tEEPROMImageBuilder::erased();
  std::copy_n(image.begin(), std::min(image.size(), bytes.size()), bytes.begin());
  part.load(bytes);
  nBUSDV100::iDeviceTree tree;
  nBUSDV100::tDeviceTreeInstall install{&tree};
  nBUSDV100::tDeviceTreeNode& root = tree.addNode(nullptr);
  nBUSDV100::tDeviceTreeNode& node = tree.addNode(&root);
  node.setNumericAttribute(2, nACQRT100::nProductId::kPci);
  tree.addDevice(node, kDeviceNumber, &bus);
  i32 code = 0;
  auto* driver = nOBMOD100::cast<nACQRT100::tDriver>(
      nOBMOD100::tClass::forName("nACQRT100::tDriver", code).newInstance(code));
  nFuzz::require(driver != nullptr, "no driver class", {});
  tStatus2 status;
  driver->attach(kDeviceGuid, kDeviceNumber, status);
  driver->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  readThroughSupervisor(kDeviceGuid);
  nOBMOD100::deleteObject(driver);
}

void onUsbBoard(const nACQHOST::tBoardKind& kind, std::span<const u8> image) {
  tStatus2 status;
  const nACQHOST::tVirtualBench bench(kind, status, false, nullptr, [image](nACQHOST::tVirtualBench& made) {
    nSim::tVirtualUsbFlashEEPROM& flash = made.usbBoard()->flash();
    std::vector<u8> bytes = flash.bytes();
    std::copy_n(image.begin(), std::min(image.size(), bytes.size()), bytes.begin());
    flash.load(bytes);
  });
  readThroughSupervisor(bench.deviceGUID());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  nFuzz::tFuzzInput input({data, size});
  const std::string_view name = input.takeName();
  const nACQHOST::tBoardKind* usb = nACQHOST::findBoardKind(name);
  if (usb != nullptr && usb->usb == nullptr) usb = nullptr;
  if (name != kPci && name != kMap && usb == nullptr) return nFuzz::kNoCase;
  nFuzz::loadModule();
  // The PCI board's EEPROM waits on the clock between bytes it takes.
  nKOSVA::tManualClock clock;
  nKOSVA::tClockOverride override{clock};
  const std::span<const u8> image = input.rest();
  if (name == kPci) {
    onPciBoard(image);
  } else if (usb != nullptr) {
    onUsbBoard(*usb, image);
  } else {
    onMap(image);
  }
  return 0;
}
