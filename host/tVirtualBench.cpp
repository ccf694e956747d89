/*
 * Builds a virtual board from one row of the board table, puts it in a device tree and runs the
 * driver on it, so that the host can control the driver and read from the board what it did. The
 * bench constructor sets up the hardware, the tree nodes, the calibration memory and the clock
 * before it creates the driver by class name, since the driver looks at all of these as it starts.
 * Later calls read either the USB instruments or the PCI board, by which kind the row names. The
 * check methods compare the board's running fault counts with marks kept in the bench, so a fault
 * is reported once. Teardown goes the other way: the driver first, then the clock.
 */
#include "host/tVirtualBench.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "platform/ertrc/statusCodes.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/kosva/moduleServices.h"
#include "platform/obmod/tClass.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"
#include "source/package/windows/moduleEntry.h"

namespace nACQHOST {

namespace {

// The USB boards' controllers: six transaction ids and interrupt events on the second generation, one
// id and polled events on the first. The second generation offers its endpoints as one pool, the
// first each by its number.
constexpr tUsbBoardKind kUsbSecondGeneration{
    nSim::tVirtualUsbBoard::tKind::sixIdsInterrupt, 2, 0x0260C000, 1000, 2, false, 0};
// The first generation asks no reply size: its replies hold a packet. Only the Pyrrin board's firmware
// has the DMA tap, so the Quenna board's correlated input can take the endpoint that tap would use.
constexpr tUsbBoardKind kUsbPyrrin{
    nSim::tVirtualUsbBoard::tKind::oneIdPolled, 1, 0x0160C000, 0, 2, true, 8, true, 6};
constexpr tUsbBoardKind kUsbQuenna{
    nSim::tVirtualUsbBoard::tKind::oneIdPolled, 1, 0x0160C000, 0, 2, false, 8, false, 6, 2, 4};

// The lab stations: the full one with three supply channels and the digitizer, the small one with one
// channel and none.
constexpr tLabStationKind kFullStation{3, true};
constexpr tLabStationKind kSmallStation{1, false};

using namespace nFunction;
// The full set for a data acquisition board. A row with less lists its own bits or masks one out,
// as usb-pyrrin does with kCorrelatedDigital. A task runs on a row only if every bit it needs is
// here, so a bit added to this set opens its tasks on all rows that use the set.
constexpr u32 kBoardFunctions =
    kAnalogInput | kAnalogOutput | kCorrelatedDigital | kStaticLines | kChangeDetection | kFrequencyOutput;
// Both stations share these. The digitizer bit is added in the lab-station row alone, and has to
// agree with the flag in its tLabStationKind, which decides whether the virtual station is built
// with one.
constexpr u32 kStationFunctions = kMultimeter | kFunctionGenerator | kPowerSupply;

// Every row of the module's board table that has a function to run, on the virtual board of its family:
// the PCI boards of the second family, with the bus tag their slot reports and their FIFOs, and the USB
// boards of both generations. A PCI row's static lines are its PFI lines, 16 where its connector has
// PFI 8 to 15 and 8 on a 37-pin connector, which lacks them; the 37-pin row without static-digital
// resources has no port 0 and drives its output-only PFI lines 6 to 9 instead; the PCIe row's line
// configuration makes all its PFI lines outputs when the device starts. The 37-pin boards'
// outputs are PWM DACs, which no task writes. The PCI, PXI and PXIe boards' converters convert only
// once reset after power-up; the others' need no reset. The virtual board's scan list names 64
// channels, so the PXIe row's 16 in the upper bank stay out.
constexpr std::array kBoardKinds{
    tBoardKind{.name = "pci",
               .summary = "PCI board of the second family, 16 analog inputs, 4 analog outputs",
               .productId = 0x7A10,
               .busTag = fourCharTag("PCI "),
               .fifoSamples = 4095,
               .aiChannels = 16,
               .converterReset = true,
               .calibrationRecords = 3,
               .aoFIFOSamples = 8191,
               .aoChannels = 4,
               .functions = kBoardFunctions,
               .staticResource = tBoardKind::kPFIResource,
               .staticLines = 16,
               .port0Lines = 32},
    tBoardKind{.name = "pxi",
               .summary = "PXI board of the second family, 32 analog inputs, 2 analog outputs",
               .productId = 0x7A11,
               .busTag = fourCharTag("PXI "),
               .fifoSamples = 4095,
               .aiChannels = 32,
               .converterReset = true,
               .calibrationRecords = 3,
               .aoFIFOSamples = 2047,
               .aoChannels = 2,
               .functions = kBoardFunctions,
               .staticResource = tBoardKind::kPFIResource,
               .staticLines = 16,
               .port0Lines = 8,
               .variant = true},
    tBoardKind{.name = "pcie",
               .summary = "PCIe board of the second family, 16 analog inputs, no analog output",
               .productId = 0x7A12,
               .busTag = fourCharTag("PCIe"),
               .fifoSamples = 2047,
               .aiChannels = 16,
               .aiRangeVolts = 5,
               .calibrationRecords = 3,
               .functions = kAnalogInput | kStaticLines | kFrequencyOutput,
               .staticResource = tBoardKind::kPFIResource,
               .staticLines = 16,
               .port0Lines = 16,
               .pfiOutputs = true,
               .variant = true},
    tBoardKind{.name = "pxie",
               .summary = "PXIe board of the second family, 64 of its 80 analog inputs, 2 analog outputs",
               .productId = 0x7A13,
               .busTag = fourCharTag("PXIe"),
               .fifoSamples = 4095,
               .aiChannels = 64,
               .converterReset = true,
               .calibrationRecords = 3,
               .aoFIFOSamples = 2047,
               .aoChannels = 2,
               .functions = kBoardFunctions,
               .staticResource = tBoardKind::kPFIResource,
               .staticLines = 16,
               .port0Lines = 8,
               .variant = true},
    tBoardKind{.name = "pci-37pin",
               .summary = "PCI board with a 37-pin connector, 8 analog inputs, 2 PWM outputs",
               .productId = 0x7A14,
               .busTag = fourCharTag("PCI "),
               .fifoSamples = 2047,
               .aiChannels = 8,
               .calibrationRecords = 3,
               .functions = kAnalogInput | kStaticLines | kFrequencyOutput,
               .staticResource = tBoardKind::kPFIResource,
               .staticLines = 8,
               .port0Lines = 2,
               .pfiCount = 8,
               .variant = true},
    tBoardKind{.name = "pci-37pin-lintra",
               .summary = "PCI board with a 37-pin connector and the trigger bus, 8 analog inputs",
               .productId = 0x7A15,
               .busTag = fourCharTag("PCI "),
               .fifoSamples = 2047,
               .aiChannels = 8,
               .calibrationRecords = 3,
               .functions = kAnalogInput | kStaticLines | kFrequencyOutput,
               .staticResource = 1,
               .staticLines = 4,
               .outputOnlyFromPFI = 6,
               .drivenInputs = 0x25,
               .pfiCount = 10,
               .variant = true},
    tBoardKind{.name = "usb",
               .summary = "USB board of the second family, 8 analog inputs, 2 analog outputs",
               .productId = 0x7B20,
               .busTag = fourCharTag("USB "),
               .fifoSamples = 1023,
               .aiChannels = 8,
               .calibrationRecords = 2,
               .aoChannels = 2,
               .usb = &kUsbSecondGeneration,
               .correlatedFIFO = 1023,
               .functions = kBoardFunctions,
               .staticLines = 8,
               .port0Lines = 8},
    tBoardKind{.name = "usb-isolated",
               .summary = "isolated USB board of the second family, 4 analog inputs",
               .productId = 0x7B21,
               .busTag = fourCharTag("USB "),
               .fifoSamples = 1023,
               .aiChannels = 4,
               .switchedInputs = true,
               .calibrationRecords = 2,
               .usb = &kUsbSecondGeneration,
               .functions = kAnalogInput | kStaticLines | kFrequencyOutput,
               .staticLines = 8,
               .port0Lines = 8,
               .variant = true},
    tBoardKind{.name = "usb-pyrrin",
               .summary = "first-generation USB board, 8 analog inputs, 2 analog outputs",
               .productId = 0x7B30,
               .busTag = fourCharTag("USB "),
               .fifoSamples = 1023,
               .aiChannels = 8,
               .calibrationRecords = 2,
               .aoChannels = 2,
               .usb = &kUsbPyrrin,
               .functions = kBoardFunctions & ~kCorrelatedDigital,
               .staticResource = 1,
               .staticLines = 8,
               .port0Lines = 8},
    tBoardKind{.name = "usb-quenna",
               .summary =
                   "first-generation USB board with correlated digital lines, 8 analog inputs, 2 analog "
                   "outputs",
               .productId = 0x7B31,
               .busTag = fourCharTag("USB "),
               .fifoSamples = 1023,
               .aiChannels = 8,
               .calibrationRecords = 2,
               .aoChannels = 2,
               .usb = &kUsbQuenna,
               .correlatedFIFO = 1023,
               .functions = kBoardFunctions,
               .staticLines = 8,
               .port0Lines = 8},
    tBoardKind{.name = "lab-station",
               .summary = "lab station: a cartridge slot with its multimeter, a function generator, 3 supply "
                          "channels and the digitizer",
               .productId = 0x7C40,
               .busTag = fourCharTag("USB "),
               .fifoSamples = 1023,
               .aiChannels = 8,
               .calibrationRecords = 2,
               .aoChannels = 2,
               .usb = &kUsbSecondGeneration,
               .labStation = &kFullStation,
               .functions = kStationFunctions | kDigitizer},
    tBoardKind{.name = "lab-station-lite",
               .summary =
                   "lab station: a cartridge slot with its multimeter, a function generator and 1 supply "
                   "channel",
               .productId = 0x7C41,
               .busTag = fourCharTag("USB "),
               .fifoSamples = 1023,
               .aiChannels = 8,
               .calibrationRecords = 2,
               .aoChannels = 2,
               .usb = &kUsbSecondGeneration,
               .labStation = &kSmallStation,
               .functions = kStationFunctions},
};

// Node attributes: the bus class of the slot's parent, the product id and the bus tag.
constexpr u32 kBusClassAttribute = 1, kVendorAttribute = 1;
constexpr u32 kProductIdAttribute = 2, kBusTagAttribute = 9;
// Tag and numeric attributes are numbered apart, so equal numbers do not clash: the slot node
// carries tag 1 (bus class) beside numeric 1 (vendor), and a simulated USB node carries tag 2
// beside numeric 2 (product id).
constexpr u32 kSimulatedTagAttribute = 2;
constexpr u32 kVendor = 0x12D8;

// The device's number and GUID, as the framework names the device to its driver; the benches on one
// tree take them in turn.
constexpr u32 kFirstDeviceNumber = 5;
// Only the first field changes with the place: place 0 gives 0x2599561A, place 1 gives 0x2599561B.
// Benches on one tree therefore never share a GUID, just as their device numbers run 5, 6 and so
// on.
nOBMOD100::tGUID guidAt(u32 place) {
  return {0x2599561A + place, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2}};
}

const char* spaceName(nACQSIM::tSpaceId space) {
  switch (space) {
    case nACQSIM::tSpaceId::controller:
      return "controller";
    case nACQSIM::tSpaceId::chip:
      return "chip";
    case nACQSIM::tSpaceId::eeprom:
      return "eeprom";
    case nACQSIM::tSpaceId::config:
      return "config";
  }
  // Reached only by a value outside the enumerators above. The switch has no default, so a
  // compiler can warn when a new space is added without a name.
  return "?";
}

// Picks the tree for a bench: the caller's, which stays the caller's to free, or a new one stored
// in `own`. It runs in the bench's initializer list and writes ownTree_ there, so ownTree_ has to
// be declared before tree_; otherwise its own initialization would come later and drop the
// pointer.
tBenchTree& treeOf(std::unique_ptr<tBenchTree>& own, tBenchTree* shared) {
  if (shared != nullptr) return *shared;
  own = std::make_unique<tBenchTree>();
  return *own;
}

}  // namespace

std::span<const tBoardKind> boardKinds() { return kBoardKinds; }

// Gives one row for each kind of board that differs enough to be run by itself: pci, usb,
// usb-pyrrin, usb-quenna and the two lab stations. The pointers lead into the constant table, so
// they stay valid for the whole run and can be compared with those of findBoardKind.
std::vector<const tBoardKind*> distinctBoardKinds() {
  std::vector<const tBoardKind*> kinds;
  for (const tBoardKind& kind : kBoardKinds) {
    if (!kind.variant) kinds.push_back(&kind);
  }
  return kinds;
}

// The name must match exactly, including case; null when no row has it.
const tBoardKind* findBoardKind(std::string_view name) {
  for (const tBoardKind& kind : kBoardKinds) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

// Loads the module as the system would: the platform layer comes up first, then the module's entry
// point gets its registry path. The path string lives only as long as this constructor, so the
// module has to copy what it wants to keep.
tLoadedModule::tLoadedModule() {
  nKOSVA::tPlatformControl::initialize();
  std::u16string path = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\acqrtk";
  // Both lengths are in bytes, not characters, and leave out the terminator: the 58 characters of
  // this path give 116.
  const tUnicodeString registryPath{static_cast<u16>(path.size() * 2), static_cast<u16>(path.size() * 2),
                                    path.data()};
  // Any status but zero counts as a failed load, and the destructor then leaves DllUnload alone.
  loaded_ = DllInitialize(&registryPath) == 0;
}

tLoadedModule::~tLoadedModule() {
  if (loaded_) DllUnload();
}

// Brings the board up in stages and then starts the driver on it. Failure is told through `status`
// alone: the object exists either way, but after a fatal status it has no driver, and its virtual
// hardware can still be read. The PCI board in pci_ is built for every kind, but only a row
// without `usb` has its bus put in the tree.
tVirtualBench::tVirtualBench(const tBoardKind& kind, tStatus2& status, bool simulated, tBenchTree* tree,
                             const std::function<void(tVirtualBench&)>& beforeStart)
    : kind_(kind),
      tree_(treeOf(ownTree_, tree)),
      place_(tree_.takePlace()),
      deviceNumber_(kFirstDeviceNumber + place_),
      guid_(guidAt(place_)),
      pci_(kind.fifoSamples, kind.aoFIFOSamples) {
  nBUSDV100::tDeviceTreeNode& root = tree_.tree().addNode(nullptr);
  if (kind.usb != nullptr) {
    const tUsbBoardKind& usb = *kind.usb;
    // The USB board comes first because each instrument below is built on usbBoard_->board() and
    // attaches to it there.
    usbBoard_ = std::make_unique<nSim::tVirtualUsbDevice>(usb.board, usb.packetOutEndpoint,
                                                          usb.firmwareVersion, usb.replySize);
    usbDevice_ = std::make_unique<nBUSDV100::tUSBDevice>(*usbBoard_);
    usbAnalogInput_ = std::make_unique<nSim::tVirtualUsbAnalogInput>(usbBoard_->board(), usb.sampleWidth,
                                                                     &usbBoard_->board().dataIn());
    usbAnalogInput_->setInputs(kind.aiChannels, kind.switchedInputs);
    usbAnalogOutput_ = std::make_unique<nSim::tVirtualUsbAnalogOutput>(usbBoard_->board(), kind.aoChannels);
    usbDigitalLines_ = std::make_unique<nSim::tVirtualUsbDigitalLines>(usbBoard_->board());
    usbFrequencyOutput_ = std::make_unique<nSim::tVirtualUsbFrequencyOutput>(usbBoard_->board());
    // Change detection and correlated digital both work on the lines of usbDigitalLines_, so that
    // object must exist before either of them.
    usbChangeDetection_ = std::make_unique<nSim::tVirtualUsbChangeDetection>(
        usbBoard_->board(), *usbDigitalLines_,
        usb.pyrrinLines ? nSim::tVirtualUsbChangeDetection::tLayout::pyrrin
                        : nSim::tVirtualUsbChangeDetection::tLayout::groups);
    // A zero FIFO size means the board has no correlated digital lines. The pointer then stays
    // null, and correlatedWords, startClock and stalledView test it.
    if (kind.correlatedFIFO != 0) {
      usbCorrelatedDigital_ = std::make_unique<nSim::tVirtualUsbCorrelatedDigital>(
          usbBoard_->board(), *usbDigitalLines_, kind.correlatedFIFO, sizeof(u32));
      // The USB input samples the pattern function of the virtual PCI instrument, so one expected
      // value per sample holds for both families.
      usbCorrelatedDigital_->setInputInstrument(&nACQSIM::tVirtualCorrelatedDigital::inputPattern);
    }
    if (kind.labStation != nullptr)
      labStation_ = std::make_unique<nSim::tVirtualLabStation>(
          usbBoard_->board(), kind.labStation->supplyChannels, kind.labStation->hasDigitizer);
    nBUSDV100::tDeviceTreeNode& node = tree_.tree().addNode(&root);
    node.setNumericAttribute(kProductIdAttribute, kind.productId);
    node.setTagAttribute(kBusTagAttribute, kind.busTag);
    if (simulated) node.setTagAttribute(kSimulatedTagAttribute, fourCharTag(" sim"));
    // There is no bus to pass for a USB device: the driver reaches the board through the
    // tUSBDevice set on the node. The node is kept so that placeBetween can exchange that object
    // before the driver starts.
    usbDeviceNode_ = &tree_.tree().addDevice(node, deviceNumber_, nullptr);
    usbDeviceNode_->setUSBDevice(usbDevice_.get());
  } else {
    // A PCI board sits one level deeper than a USB board. The bus class and vendor belong to the
    // slot, the product id and bus tag to the node below it, and the device is added to the
    // latter.
    nBUSDV100::tDeviceTreeNode& slot = tree_.tree().addNode(&root);
    slot.setTagAttribute(kBusClassAttribute, fourCharTag(" pci"));
    slot.setNumericAttribute(kVendorAttribute, kVendor);
    nBUSDV100::tDeviceTreeNode& node = tree_.tree().addNode(&slot);
    node.setNumericAttribute(kProductIdAttribute, kind.productId);
    node.setTagAttribute(kBusTagAttribute, kind.busTag);
    tree_.tree().addDevice(node, deviceNumber_, &pci_.bus);
  }
  const nACQSIM::tEEPROMBytes calibration =
      nACQSIM::tEEPROMImageBuilder(kind.calibrationRecords, 0)
          .texts(kCalibrationTexts[0], kCalibrationTexts[1], kCalibrationTexts[2])
          .bytes();
  // The same calibration image goes to the PCI board's EEPROM and, on a USB row, to the USB
  // board's flash. It must be in place before the driver starts, as must the lines and the
  // converter's reset setting.
  pci_.eeprom.load(calibration);
  if (kind.usb == nullptr) {
    pci_.digitalLines.setLines(kind.port0Lines, kind.pfiCount);
    pci_.digitalLines.drivePFI(kind.drivenInputs);
  }
  pci_.analogInput.setConverterReset(kind.converterReset);
  if (usbBoard_ != nullptr) usbBoard_->flash().load(calibration);
  // The clock runs before the driver is created, so the board already moves when the driver's
  // start waits on it.
  startClock(tBoardClock::tPace::paced);
  // The hook sees a complete board with no driver yet. This is the one moment of construction at
  // which placeBetween still takes effect, since it does nothing once driver_ is set.
  if (beforeStart) beforeStart(*this);
  if (status.isFatal()) return;

  i32 code = 0;
  nOBMOD100::tObject* object = nOBMOD100::tClass::forName("nACQRT100::tDriver", code).newInstance(code);
  driver_ = nOBMOD100::cast<nRSLAY100::iDriver>(object);
  // One test covers the lookup, the creation and the cast, as `code` is carried through the first
  // two. An object of another class gives a null cast without an error code, and is then reported
  // as kStatusWrongClass.
  if (code < 0 || driver_ == nullptr) {
    if (object != nullptr) nOBMOD100::deleteObject(object);
    // The cast may have succeeded although `code` is negative. The object is gone by now, so the
    // pointer is cleared to keep stopDevice from deleting it a second time.
    driver_ = nullptr;
    status.raise(code < 0 ? code : nERTRC100::kStatusWrongClass);
    return;
  }
  driver_->attach(guid_, deviceNumber_, status);
  driver_->control(nACQRT100::kDriverControlPopulate, nullptr, nullptr, status);
  // Both checks run whatever attach and populate left in `status`, so that accesses the board
  // refused during the start are looked at even when the start failed.
  checkStrayAccesses(status);
  checkRefusedRequests(status);
  // A bench whose start failed keeps no half-started driver: a later control call with a fresh
  // status gets kStatusMissingObject.
  if (status.isFatal()) stopDevice();
}

// Writes the access in one short line. The width is in bits and a hex digit holds four, so the
// value is padded to width / 4 digits: a 32-bit read of 0xAB at chip offset 0x10 gives "r32 chip
// 0x010 0x000000AB".
std::string describeAccess(const nACQSIM::tAccess& access) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%u %s 0x%03X 0x%0*X",
                access.direction == nACQSIM::tDirection::read ? "r" : "w", unsigned{access.width},
                spaceName(access.space), access.offset, int(access.width / 4), access.value);
  return text;
}

// An index beyond the faults the engine has kept gives an empty text, and checkStrayAccesses then
// reports the count without describing the first.
std::string tVirtualBench::dmaFault(u64 index) {
  const std::vector<nACQSIM::tDmaFault> faults = pci_.dma.faults();
  return index < faults.size() ? nACQSIM::describeDmaFault(faults[index]) : "";
}

// Reports only what came since the last call. With 3 strays already checked and 5 now recorded,
// the count is 2 and the access described is strays[3]. Stray accesses and descriptor faults have
// a mark each, and new ones of both kinds are raised in the same call.
void tVirtualBench::checkStrayAccesses(tStatus2& status) {
  const std::vector<nACQSIM::tAccess> strays = strayAccesses();
  if (strays.size() > straysChecked_) {
    const std::size_t count = strays.size() - straysChecked_;
    const nACQSIM::tAccess first = strays[straysChecked_];
    // The mark moves before the status is raised, so the next check does not report the same
    // accesses again.
    straysChecked_ = strays.size();
    nERTRC100::tStatusDescription description;
    description.addItem(kStrayAccessItem, std::to_string(count) + (count == 1 ? " access" : " accesses") +
                                              " the board refused, the first " + describeAccess(first));
    status.raise(nERTRC100::kStatusDeviceIoError, description);
  }
  const u64 faults = dmaFaults();
  if (faults <= dmaFaultsChecked_) return;
  // The old mark is also the index of the first new fault, since faults are numbered from zero: a
  // mark of 2 means faults 0 and 1 were reported.
  const u64 first = std::exchange(dmaFaultsChecked_, faults);
  const u64 count = faults - first;
  const std::string fault = dmaFault(first);
  nERTRC100::tStatusDescription description;
  description.addItem(kDescriptorFaultItem, std::to_string(count) +
                                                (count == 1 ? " descriptor fault" : " descriptor faults") +
                                                (fault.empty() ? "" : ", the first " + fault));
  status.raise(nERTRC100::kStatusDeviceIoError, description);
}

// Works like checkStrayAccesses, with a mark of its own for the USB board's refusals. The text is
// taken from usbBoard_, which is null on a PCI bench, so refusedRequests has to stay at zero
// there.
void tVirtualBench::checkRefusedRequests(tStatus2& status) {
  const u32 refused = refusedRequests();
  if (refused <= refusalsChecked_) return;
  const u32 first = std::exchange(refusalsChecked_, refused);
  const u32 count = refused - first;
  nERTRC100::tStatusDescription description;
  description.addItem(kRefusedRequestItem, std::to_string(count) + (count == 1 ? " request" : " requests") +
                                               " refused, the first " + usbBoard_->board().refusal(first));
  status.raise(nERTRC100::kStatusDeviceIoError, description);
}

std::vector<i32> tVirtualBench::outputValues(u32 output) {
  if (usbAnalogOutput_ == nullptr) return pci_.analogOutput.outputs(output);
  std::vector<std::vector<i32>> all = usbAnalogOutput_->outputs();
  // An output the USB board does not have gives an empty list, not an error.
  if (output >= all.size()) return {};
  return std::move(all[output]);
}

void tVirtualBench::holdOutputAt(u64 updates) {
  if (usbAnalogOutput_ == nullptr) return pci_.analogOutput.holdAt(updates);
  // The USB instrument counts in 32 bits. Without the limit a hold at 2^32 + 3 updates would be
  // cut to 3 and stop the output almost at once; with it, such a count becomes kNoHold.
  usbAnalogOutput_->holdAt(u32(std::min<u64>(updates, nSim::tVirtualUsbAnalogOutput::kNoHold)));
}

// True only while the generation still runs. One that passed the count and then ended gives false,
// so a caller that waits for a hold needs its own way to notice that the output has stopped.
bool tVirtualBench::outputReached(u64 updates) {
  if (usbAnalogOutput_ == nullptr)
    return pci_.analogOutput.generated() >= updates && pci_.analogOutput.isRunning();
  return usbAnalogOutput_->updates() >= updates && usbAnalogOutput_->running();
}

std::vector<u32> tVirtualBench::correlatedWords() {
  return usbCorrelatedDigital_ != nullptr ? usbCorrelatedDigital_->driven()
                                          : pci_.correlatedDigital.outputWords();
}

void tVirtualBench::startClock(tBoardClock::tPace pace) {
  // The old clock must be gone before the new one is built. Assigning alone would construct the
  // new one first, and for a moment two clocks would step the same board.
  clock_.reset();
  // Stays empty on a board without USB correlated digital. Otherwise that instrument is ticked
  // along with the PCI board's clock; the callback captures `this`, so the clock may not outlive
  // the bench's members.
  std::function<void(u32)> alongside;
  if (usbCorrelatedDigital_ != nullptr)
    alongside = [this](u32 ticks) { usbCorrelatedDigital_->tickPaced(ticks); };
  clock_ = std::make_unique<tBoardClock>(pci_.board, pci_.bus.interruptLine(), std::move(alongside), pace);
}

// The driver is deleted while the clock still runs, so that its teardown finds a board that
// responds. The clock goes next, before the members its callback uses are destroyed.
tVirtualBench::~tVirtualBench() {
  stopDevice();
  clock_.reset();
}

void tVirtualBench::control(u32 code, nRSLAY100::iControlParameterBlock* in,
                            nRSLAY100::iControlParameterBlock* out, tStatus2& status) {
  // An earlier error is kept: the driver is not called and `status` is left as it came.
  if (status.isFatal()) return;
  if (driver_ == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  driver_->control(code, in, out, status);
}

// Makes the driver talk to `between` in place of the bench's own USB board. It does nothing on a
// PCI bench or once the driver exists, because the driver may by then hold the object that is
// replaced here. `between` is taken by reference and must live as long as the driver uses it.
void tVirtualBench::placeBetween(nBUSDV100::iUSBDeviceHardware& between) {
  if (usbDeviceNode_ == nullptr || driver_ != nullptr) return;
  usbDevice_ = std::make_unique<nBUSDV100::tUSBDevice>(between);
  usbDeviceNode_->setUSBDevice(usbDevice_.get());
}

// Names the first function found running, in the order of the tests, or gives an empty text. A USB
// board gives an empty text without being looked at.
std::string tVirtualBench::runningFunction() {
  if (kind_.usb != nullptr) return {};
  if (pci_.analogInput.isArmed()) return "the analog input";
  if (pci_.analogOutput.isRunning()) return "the analog output";
  if (pci_.correlatedDigital.isInputRunning()) return "the correlated-digital input";
  if (pci_.correlatedDigital.isOutputRunning()) return "the correlated-digital output";
  if (pci_.frequencyOutput.isRunning()) return "the frequency output";
  // All channels are tested for running before any is tested for its interrupt, so a running
  // channel 3 is named ahead of an interrupt left enabled on channel 0.
  for (u32 channel = 0; channel < nACQSIM::tVirtualDmaEngine::kChannelCount; ++channel) {
    if (pci_.dma.isRunning(channel)) return "DMA channel " + std::to_string(channel);
  }
  // An interrupt left enabled raises the line at the next block of whoever starts the channel next.
  for (u32 channel = 0; channel < nACQSIM::tVirtualDmaEngine::kChannelCount; ++channel) {
    if (pci_.dma.isInterruptEnabled(channel))
      return "the interrupt of DMA channel " + std::to_string(channel);
  }
  return {};
}

namespace {

// "the analog output made 3 updates and still runs", with "holding N samples" where the function's FIFO
// is named; empty for a function that neither moved, runs nor holds samples, unless `named` (the run
// set it up). An input "took" its samples.
std::string outputView(const char* output, u64 moved, const char* noun, bool running,
                       const u32* held = nullptr, const char* verb = "made", bool named = false) {
  if (!named && moved == 0 && !running && (held == nullptr || *held == 0)) return {};
  // One word moved, two held and stopped reads "the correlated-digital output made 1 word, holding
  // 2 samples, and is stopped". The comma that closes the holding part belongs to it, so it is
  // absent when `held` is null.
  return std::string(output) + " " + verb + " " + std::to_string(moved) + " " + noun +
         (moved == 1 ? "" : "s") +
         (held != nullptr ? ", holding " + std::to_string(*held) + (*held == 1 ? " sample," : " samples,")
                          : "") +
         (running ? " and still runs" : " and is stopped");
}

// "the analog input converted 0 scans and is started without a sample clock": how far the engine got
// and what it stands in; empty for an input that neither converted nor is armed.
std::string analogInputView(nACQSIM::tVirtualAnalogInput& input) {
  const u64 scans = input.scansConverted();
  const bool armed = input.isArmed();
  if (scans == 0 && !armed) return {};
  // The first test that holds wins, so the order matters: each later state assumes the earlier
  // ones were passed, and a missing sample clock is mentioned only for an input that is started.
  const char* state = !armed                        ? "is not armed"
                      : input.isWaitingForTrigger() ? "waits for its start trigger"
                      : !input.isRunning()          ? "is armed and not started"
                      : !input.hasSampleClock()     ? "is started without a sample clock"
                                                    : "still runs";
  return "the analog input converted " + std::to_string(scans) + (scans == 1 ? " scan" : " scans") + " and " +
         state;
}

// "the analog input streamed 2000 of 2000 scans and sent its end": how far a USB board's DMA tap got;
// empty while the tap is not connected.
std::string streamedView(const nSim::tVirtualUsbAnalogInput::tStreamed& streamed) {
  if (!streamed.connected) return {};
  // A `counted` of zero means no count was set, and the "of" part is left out. The singular is
  // used only then: "streamed 1 scan", but "streamed 1 of 1 scans". A sent end outranks the
  // running flag.
  return "the analog input streamed " + std::to_string(streamed.scans) +
         (streamed.counted > 0 ? " of " + std::to_string(streamed.counted) : std::string()) +
         (streamed.scans == 1 && streamed.counted == 0 ? " scan" : " scans") +
         (streamed.endSent   ? " and sent its end"
          : streamed.running ? " and still runs"
                             : " and sent no end");
}

// Joins the parts with "; " and drops empty ones, so callers can pass each view without testing
// it.
void addView(std::string& view, const std::string& part) {
  if (!part.empty()) view += (view.empty() ? "" : "; ") + part;
}

}  // namespace

// Describes how far each function got, for a run that no longer moves. Functions that did nothing
// leave no trace in the text, so an empty result means none had anything to tell.
std::string tVirtualBench::stalledView() {
  std::string view;
  if (usbBoard_ != nullptr) {
    addView(view, usbBoard_->unstartedReads());
    if (usbAnalogOutput_ != nullptr)
      addView(view, outputView("the analog output", usbAnalogOutput_->updates(), "update",
                               usbAnalogOutput_->running()));
    addView(view, streamedView(usbAnalogInput_->streamed()));
    if (nSim::tVirtualUsbCorrelatedDigital* digital = usbCorrelatedDigital_.get()) {
      const u32 taken = digital->inputHeld();
      // A clock number of zero or more means the run set the function up. It is then shown even if
      // nothing moved, as "took 0 samples, holding 0 samples, and is stopped"; the PCI views below
      // show no such idle function.
      addView(view, outputView("the correlated-digital input", digital->inputSampled(), "sample",
                               digital->isInputRunning(), &taken, "took", digital->inputClock() >= 0));
      const u32 held = digital->outputHeld();
      addView(view, outputView("the correlated-digital output", digital->driven().size(), "word",
                               digital->isOutputRunning(), &held, "made", digital->outputClock() >= 0));
    }
    return view;
  }
  addView(view, outputView("the analog output", pci_.analogOutput.updates(), "update",
                           pci_.analogOutput.isRunning()));
  // The analog output's part is the only one added so far, so a view that is not empty means that
  // output moved or runs. This test has to stay ahead of the other views.
  if (!view.empty() && pci_.board.isCauseStanding(nACQSIM::tCause::b7))
    addView(view, "the end of its generation stands unacknowledged");
  addView(view, analogInputView(pci_.analogInput));
  nACQSIM::tVirtualCorrelatedDigital& digital = pci_.correlatedDigital;
  const u32 taken = digital.inputCount();
  addView(view, outputView("the correlated-digital input", digital.inputSamples(), "sample",
                           digital.isInputRunning(), &taken, "took"));
  const u32 held = digital.outputCount();
  addView(view, outputView("the correlated-digital output", digital.outputWords().size(), "word",
                           digital.isOutputRunning(), &held));
  return view;
}

// Can be called more than once: the pointer is cleared after the delete, so the destructor does
// nothing here when the constructor has already stopped a failed device.
void tVirtualBench::stopDevice() {
  if (driver_ != nullptr) nOBMOD100::deleteObject(driver_);
  driver_ = nullptr;
}

}  // namespace nACQHOST
