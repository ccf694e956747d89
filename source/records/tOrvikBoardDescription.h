#pragma once
// The board models of the second family: one constant row per product, searched by product id. A row
// points to shared sub-descriptions, so that boards of one analog-input, digital or bus design point
// to the same description; a null pointer means the board lacks that function. Constant data, read
// from any thread.
#include <array>
#include <span>

#include "platform/kosva/kosvaTypes.h"
#include "source/records/tDMMCaps.h"

namespace nACQRT100 {

// Product ids: the devices' numeric attribute 2.
namespace nProductId {
inline constexpr u32 kPci = 0x7A10;
inline constexpr u32 kPxi = 0x7A11;
inline constexpr u32 kPcie = 0x7A12;
inline constexpr u32 kPxie = 0x7A13;
inline constexpr u32 kPci37Pin = 0x7A14;
inline constexpr u32 kPci37PinLintra = 0x7A15;
inline constexpr u32 kUsb = 0x7B20;
inline constexpr u32 kUsbIsolated = 0x7B21;
inline constexpr u32 kUsbPyrrin = 0x7B30;
inline constexpr u32 kUsbQuenna = 0x7B31;
inline constexpr u32 kLabStation = 0x7C40;
inline constexpr u32 kLabStationLite = 0x7C41;
inline constexpr u32 kUsbLoader = 0x7BFF;
}  // namespace nProductId

enum class tBusKind : u32 { pci = 2, pxi = 3, usb = 4, pcie = 7, pxie = 8 };

// The capability table of the scanning front end: its ranges and gain codes. D has the ranges of C
// but tells the front end to pack its words in the second generation.
enum class tFrontEndCaps : u32 { none, a, b, c, d };

inline constexpr u32 kTagPyrrin = fourCharTag("Pyrn");
inline constexpr u32 kTagQuenna = fourCharTag("Qenn");

// Firmware the USB boards must run: the first generation's, and everyone else's.
inline constexpr u32 kFirstGenerationFirmwareVersion = 0x0160C000;
inline constexpr u32 kFirmwareVersion = 0x0260C000;

// Names lists end with a null entry.
using tTerminalList = const char* const*;

struct tAnalogTriggerDescription {
  tTerminalList terminals = nullptr;  // "APFI0" (and "APFI1"); null: the firmware names them
  u32 settlingTime = 0;               // microseconds after the trigger is committed
  u32 deviceTriggerValue = 0;         // USB: the firmware's trigger kind
};

// Which analog-input transfers the board offers.
struct tAITransferFlags {
  u32 dma = 0;
  u32 interrupt = 0;
  u32 immediate = 0;
  u32 bulk = 0;  // carried, not read
  u32 immediateDma = 0;
};

struct tAIFrontEndDescription {
  u32 flags = 0;
  u32 channelCount = 0;
  u32 channelOffset = 0;
  u32 rangeSelect = 0;  // nonzero: the range-select register at window 0x261 exists
  tFrontEndCaps caps = tFrontEndCaps::none;
  u32 digitalPotentiometer = 0;  // nonzero on the isolated USB boards
};

struct tAITimingDescription {
  u32 fifoModeArgument = 0;
  u32 fifoOption = 0;  // bit 0 goes to the FIFO option register
  std::array<u8, 8> capabilities{};
};

struct tAIFIFODescription {
  u32 size = 0;          // samples
  u32 sampleFormat = 0;  // 4: 32-bit samples
  u32 readFallback = 0;  // bytes of one sample: what a FIFO read setting of all ones becomes
};

struct tAIDescription {
  u32 calibrationRecordCount = 0;
  u32 interfaceVersion = 0;  // 65 or more: the front end packs its words by generation
  u32 pairingOffset = 0;
  u32 countingThreshold = 0;  // of the timing controller's sample-clock and start-trigger counters
  u32 fifoModeSelector = 0;   // 0: FIFO mode 2, 1: mode 3, else mode 0
  u32 fifoFlag = 0;
  u32 resetConverterAtStart = 0;
  u32 transferGranule = 0;  // FIFO samples per interrupt transfer step
  u32 frontEndVariant = 0;  // USB front ends
  const tAnalogTriggerDescription* analogTrigger = nullptr;
  const tAITransferFlags* transfers = nullptr;
  const tAIFrontEndDescription* frontEnd = nullptr;
  const tAITimingDescription* timing = nullptr;
  const tAIFIFODescription* fifo = nullptr;
};

// Five board options the analog-output timing controller reads.
using tAOTimingOptions = std::array<u32, 5>;

struct tAOFIFODescription {
  u32 word1 = 0;  // carried only
  u32 depth = 0;  // samples; 0: no FIFO
  u32 refillChunk = 0;
  u32 channelCapacity = 0;
};

struct tAODescription {
  u32 codeBytes = 0;  // bytes of one output code
  u32 channelCount = 0;
  tTerminalList terminals = nullptr;
  u32 groundReference = 0;
  u32 pwmOutputs = 0;  // the outputs are PWM DACs, which share registers with the analog trigger
  u32 configWord2Default = 0;
  u32 sourceExtension = 0;
  u32 dacKind = 0;  // nonzero: four more register defaults
  const tAOTimingOptions* timing = nullptr;
  // USB boards: the update-interval table of the firmware and its flag.
  const std::array<u32, 4>* outputTiming = nullptr;
  u32 outputTimingFlag = 0;
  const tAOFIFODescription* fifo = nullptr;
};

struct tPortDescription {
  u32 index = 0;
  u32 lineCount = 0;
};

// Power-up kinds: how the ports' power-up states are stored; 1 has a primitive per port, 2 and 3 a
// packed one.
inline constexpr u32 kPowerUpNone = 0;
inline constexpr u32 kPowerUpPorts = 1;
inline constexpr u32 kPowerUpPacked = 2;
inline constexpr u32 kPowerUpPacked3 = 3;
inline constexpr u32 kPowerUpKind6 = 6;

struct tDigitalDescription {
  std::array<tPortDescription, 2> ports{};
  u32 staticDigital = 0;  // timing controller, immediate digital, comm routing and digital reservers
  u32 powerUpKind = kPowerUpNone;
  u32 hardwareTimed = 0;
  u32 port0Width = 0;
  u32 packed = 0;
  u32 signalConditioning = 0;
};

struct tCalibrationDescription {
  u32 contentMapKind = 0;  // 1, 2 or 5
  u32 eepromSize = 0;      // bytes; all ones means 1024
};

struct tRoutingDescription {
  const char* registrarClass = nullptr;
  u32 triggerBus = 0;  // adds "TRIGBUS" to the terminal sets
};

struct tCorrelatedDigitalDescription {
  u32 fifoDepth = 0;  // samples
  u32 word1 = 0;
  u32 bytesPerSample = 0;
};

struct tLineFilterDescription {
  u32 pfiLines = 0;
  u32 lintraLines = 0;
  u32 filterCount = 0;
};

struct tFirstGenerationUSBDescription {
  u32 firmwareVersion = kFirstGenerationFirmwareVersion;
};

struct tCartridgeSlotDescription {
  u32 slotCount = 0;
  u32 word1 = 0;
  u32 baseFunctions = 0;  // 0: the board's own analog output and static digital I/O are not offered
};

struct tLabStationDescription {
  const char* deviceType = nullptr;  // driver control needs a non-empty one
  u32 powerSupplyChannels = 0;
  u32 hasDigitizer = 0;
};

struct tUSBEndpointDescription {
  std::array<u32, 2> bulkEndpoints{};  // 0x81, then 1 or 2
  u32 interruptEndpoint = 0xFF;        // 0xFF: no interrupt events
  u32 byteOrder = 0;                   // 0 and 1: as they come; 2: most significant byte first
  u16 packetSize = 0;
  // The bulk IN endpoint the firmware's DMA tap feeds with samples; the packet replies keep the first
  // bulk endpoint to themselves.
  u32 sampleEndpoint = 0;
};

// The firmware instance ids of the four firmware object lists.
using tFirmwareInstanceLists = std::array<std::span<const u8>, 4>;

struct tBusDescription {
  tBusKind kind = tBusKind::pci;
  const tUSBEndpointDescription* endpoints = nullptr;
  const tFirmwareInstanceLists* instances = nullptr;
  u32 busInterfaceDMA = 0;  // nonzero: the bus-interface chip has DMA channels
  i32 dmaChannelCount = 0;
};

struct tOrvikBoardDescription {
  const char* modelName = nullptr;
  u32 productId = 0;
  u32 boardTag = 0;  // kTagPyrrin or kTagQuenna on the first-generation USB boards
  const tAIDescription* analogInput = nullptr;
  const tAODescription* analogOutput = nullptr;
  const tDigitalDescription* digital = nullptr;
  const tCalibrationDescription* calibration = nullptr;
  const tRoutingDescription* routing = nullptr;
  const tCorrelatedDigitalDescription* correlatedDigital = nullptr;
  const tLineFilterDescription* lineFilter = nullptr;
  const tFirstGenerationUSBDescription* firstGenerationUSB = nullptr;
  const tCartridgeSlotDescription* cartridgeSlot = nullptr;
  const tLabStationDescription* labStation = nullptr;
  const tBusDescription* bus = nullptr;
  u32 pllPresent = 0;
  u32 pairing = 0;                    // nonzero: the inputs pair up differentially
  const tDMMCaps* dmmCaps = nullptr;  // lab stations only

  bool isUSB() const { return bus != nullptr && bus->kind == tBusKind::usb; }
  // The boards of the first USB generation, whichever their family tag: one transaction id, and
  // device events that the host enables and polls for.
  bool isFirstGenerationUSB() const { return firstGenerationUSB != nullptr; }
  bool hasAnalogTrigger() const { return analogInput != nullptr && analogInput->analogTrigger != nullptr; }
  u32 requiredFirmwareVersion() const {
    return firstGenerationUSB != nullptr ? firstGenerationUSB->firmwareVersion : kFirmwareVersion;
  }
};

extern const std::span<const tOrvikBoardDescription* const> kOrvikBoardTable;

// The first row with the product id, or null.
const tOrvikBoardDescription* findOrvikBoard(u32 productId);

}  // namespace nACQRT100
