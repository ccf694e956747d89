#include "source/records/tOrvikBoardDescription.h"

namespace nACQRT100 {

namespace {

using namespace nProductId;

// Analog input.
constexpr const char* kTriggerTerminals2[] = {"APFI0", "APFI1", nullptr};
constexpr const char* kTriggerTerminals1[] = {"APFI0", nullptr};
constexpr tAnalogTriggerDescription kTriggerTwoInputs{kTriggerTerminals2, 1000, 0};
constexpr tAnalogTriggerDescription kTriggerOneInput{kTriggerTerminals1, 1000, 0};
constexpr tAnalogTriggerDescription kTriggerUSB{kTriggerTerminals1, 0, 1};
constexpr tAnalogTriggerDescription kTriggerUSBUnnamed{nullptr, 0, 2};

constexpr tAITransferFlags kBusTransfers{1, 1, 1, 1, 1};
constexpr tAITransferFlags kUSBTransfers{1, 0, 1, 0, 0};

constexpr tAIFrontEndDescription kFrontEnd16{0, 16, 0, 1, tFrontEndCaps::b, 0};
constexpr tAIFrontEndDescription kFrontEnd32{0, 32, 0, 1, tFrontEndCaps::b, 0};
constexpr tAIFrontEndDescription kFrontEnd16A{0, 16, 0, 0, tFrontEndCaps::a, 0};
constexpr tAIFrontEndDescription kFrontEnd80{0, 80, 0, 1, tFrontEndCaps::d, 0};
constexpr tAIFrontEndDescription kFrontEnd8C{0, 8, 0, 0, tFrontEndCaps::c, 0};
constexpr tAIFrontEndDescription kFrontEndUSB{0, 8, 0, 0, tFrontEndCaps::c, 0};
constexpr tAIFrontEndDescription kFrontEndIsolated{1, 4, 0, 0, tFrontEndCaps::c, 1};

constexpr tAITimingDescription kBusTiming{0x10, 1, {}};
constexpr tAITimingDescription kUSBTiming{0, 0, {1, 0, 0, 0, 2, 0, 0, 0}};
constexpr tAIFIFODescription kFIFO4095{4095, 4, 4};
constexpr tAIFIFODescription kFIFO2047{2047, 4, 4};
constexpr tAIFIFODescription kUSBFIFO{1023, 2, 2};

// The interrupt transfer steps one FIFO sample at a time: it learns only that the FIFO is not empty,
// and a read of an empty FIFO answers no sample.
constexpr tAIDescription kAIPci{
    3, 64, 8, 2, 0, 1, 1, 1, 0, &kTriggerTwoInputs, &kBusTransfers, &kFrontEnd16, &kBusTiming, &kFIFO4095};
constexpr tAIDescription kAIPxi{
    3, 64, 16, 2, 0, 1, 1, 1, 0, &kTriggerTwoInputs, &kBusTransfers, &kFrontEnd32, &kBusTiming, &kFIFO4095};
constexpr tAIDescription kAIPcie{
    1, 64, 8, 2, 1, 1, 0, 1, 0, &kTriggerOneInput, &kBusTransfers, &kFrontEnd16A, &kBusTiming, &kFIFO2047};
constexpr tAIDescription kAI80{
    3, 65, 40, 2, 0, 1, 1, 1, 0, &kTriggerTwoInputs, &kBusTransfers, &kFrontEnd80, &kBusTiming, &kFIFO4095};
constexpr tAIDescription kAI37Pin{
    1, 64, 4, 2, 0, 1, 0, 1, 0, nullptr, &kBusTransfers, &kFrontEnd8C, &kBusTiming, &kFIFO2047};
constexpr tAIDescription kAI37PinTriggered{
    1, 64, 4, 2, 0, 1, 0, 1, 0, &kTriggerOneInput, &kBusTransfers, &kFrontEnd8C, &kBusTiming, &kFIFO2047};
constexpr tAIDescription kAIUSB{
    1, 64, 4, 1, 0, 0, 0, 1, 0, &kTriggerUSB, &kUSBTransfers, &kFrontEndUSB, &kUSBTiming, &kUSBFIFO};
constexpr tAIDescription kAIUSBIsolated{
    1,           64,       0, 1, 0, 0, 0, 1, 1, &kTriggerUSBUnnamed, &kUSBTransfers, &kFrontEndIsolated,
    &kUSBTiming, &kUSBFIFO};
constexpr tAIDescription kAIUSBFirstGeneration{
    1, 64, 4, 1, 0, 0, 0, 1, 0, nullptr, &kUSBTransfers, &kFrontEndUSB, &kUSBTiming, &kUSBFIFO};

// Analog output.
constexpr const char* kAOTerminals4[] = {"ao0", "ao1", "ao2", "ao3", nullptr};
constexpr const char* kAOTerminals2[] = {"APFI0", "APFI1", nullptr};
constexpr tAOTimingOptions kAOTiming{1, 0, 1, 0, 0};
constexpr std::array<u32, 4> kUSBOutputTiming{1000, 100, 10, 1};
// The refill never cuts its chunk to what is left of a generation, so the chunk is one sample.
constexpr tAOFIFODescription kAOFIFO8191{0, 8191, 1, 4};
constexpr tAOFIFODescription kAOFIFO2047{0, 2047, 1, 2};
constexpr tAOFIFODescription kNoAOFIFO{0, 0, 0, 2};

constexpr tAODescription kAO4{2, 4, kAOTerminals4, 1, 0, 1, 1, 0, &kAOTiming, nullptr, 0, &kAOFIFO8191};
constexpr tAODescription kAO2{2, 2, kAOTerminals2, 1, 0, 0, 0, 1, &kAOTiming, nullptr, 0, &kAOFIFO2047};
constexpr tAODescription kAOPWM{2, 2, nullptr, 1, 1, 0, 0, 0, &kAOTiming, nullptr, 0, &kNoAOFIFO};
constexpr tAODescription kAOUSB{2, 2, nullptr, 1, 0, 0, 0, 0, nullptr, &kUSBOutputTiming, 1, &kNoAOFIFO};

// Digital.
constexpr tDigitalDescription kDigital32{{{{0, 32}, {1, 8}}}, 1, kPowerUpPorts, 1, 32, 0, 0};
constexpr tDigitalDescription kDigital8{{{{0, 8}, {1, 8}}}, 1, kPowerUpPacked, 1, 8, 1, 0};
constexpr tDigitalDescription kDigital16{{{{0, 16}, {1, 8}}}, 1, kPowerUpPacked3, 0, 16, 1, 0};
constexpr tDigitalDescription kDigital80{{{{0, 8}, {1, 8}}}, 1, kPowerUpPorts, 1, 8, 0, 0};
constexpr tDigitalDescription kDigital2{{{{0, 2}, {1, 8}}}, 1, kPowerUpNone, 0, 2, 0, 0};
constexpr tDigitalDescription kDigital6{{{{0, 6}, {1, 4}}}, 0, kPowerUpNone, 0, 6, 0, 0};
constexpr tDigitalDescription kDigitalUSB{{{{0, 8}, {1, 8}}}, 1, kPowerUpKind6, 0, 8, 0, 0};
constexpr tDigitalDescription kDigitalUSB4{{{{0, 4}, {1, 4}}}, 1, kPowerUpKind6, 0, 4, 0, 1};

constexpr tCalibrationDescription kCalibrationBus{1, 1024};
// The boards that pack their lines' power-up states keep them where the ten-line digital map has them.
constexpr tCalibrationDescription kCalibrationBusPacked{2, 1024};
constexpr tCalibrationDescription kCalibrationUSB{2, 0xFFFFFFFF};
constexpr tCalibrationDescription kCalibrationPyrrin{5, 2048};

constexpr tRoutingDescription kNoLintra{"nACQRT100::tNoLintraRoutableRegistrar", 0};
constexpr tRoutingDescription kLintra{"nACQRT100::tLintraRoutableRegistrar", 1};
constexpr tRoutingDescription kPXI{"nACQRT100::tPXIRoutableRegistrar", 1};
constexpr tRoutingDescription kNoLintra37Pin{"nACQRT100::tNoLintra37PinRoutableRegistrar", 0};
constexpr tRoutingDescription kLintra37Pin{"nACQRT100::tLintra37PinRoutableRegistrar", 1};
constexpr tRoutingDescription kPXI37Pin{"nACQRT100::tPXI37PinRoutableRegistrar", 1};
constexpr tRoutingDescription kUSBPyrrin{"nACQRT100::tUSBPyrrinRoutableRegistrar", 0};
constexpr tRoutingDescription kUSBPyrrinLintra{"nACQRT100::tUSBPyrrinLintraRoutableRegistrar", 1};
constexpr tRoutingDescription kUSBQuenna{"nACQRT100::tUSBQuennaRoutableRegistrar", 0};
constexpr tRoutingDescription kUSBQuennaLintra{"nACQRT100::tUSBQuennaLintraRoutableRegistrar", 1};
constexpr tRoutingDescription kSaldor2{"nACQRT100::tSaldor2RoutableRegistrar", 0};
constexpr tRoutingDescription kSaldor2Lintra{"nACQRT100::tSaldor2LintraRoutableRegistrar", 1};

constexpr tCorrelatedDigitalDescription kCorrelatedBus{2047, 0, 4};
constexpr tCorrelatedDigitalDescription kCorrelatedUSB{1023, 0, 4};

constexpr tLineFilterDescription kLineFiltersBus{16, 8, 1};
constexpr tLineFilterDescription kLineFiltersUSB{8, 4, 1};
constexpr tLineFilterDescription kLineFiltersPyrrin{4, 0, 2};

constexpr tFirstGenerationUSBDescription kFirstGeneration{};

constexpr tCartridgeSlotDescription kOneSlot{1, 0, 1};
constexpr tCartridgeSlotDescription kOneSlotNoBaseFunctions{1, 0, 0};
constexpr tLabStationDescription kStationWithDigitizer{"lab-station", 3, 1};
constexpr tLabStationDescription kStationWithoutDigitizer{"lab-station", 1, 0};

// Buses.
constexpr tBusDescription kPciBus{tBusKind::pci, nullptr, nullptr, 1, 6};
constexpr tBusDescription kPxiBus{tBusKind::pxi, nullptr, nullptr, 1, 6};
constexpr tBusDescription kPcieBus{tBusKind::pcie, nullptr, nullptr, 1, 4};
constexpr tBusDescription kPxieBus{tBusKind::pxie, nullptr, nullptr, 1, 4};

constexpr u8 kInstances4To7[] = {4, 5, 6, 7};
constexpr u8 kInstance8[] = {8};
constexpr u8 kInstance6[] = {6};
constexpr u8 kInstance2[] = {2};
constexpr u8 kInstance4[] = {4};
constexpr tFirmwareInstanceLists kInstances{kInstances4To7, kInstances4To7, kInstances4To7, kInstances4To7};
constexpr tFirmwareInstanceLists kFirstGenerationInstances{kInstance8, kInstance6, kInstance2, kInstance4};
// The controllers send their samples most significant byte first.
constexpr tUSBEndpointDescription kEndpoints{{0x81, 2}, 0x83, 2, 1000, 0x82};
constexpr tUSBEndpointDescription kFirstGenerationEndpoints{{0x81, 1}, 0xFF, 2, 64, 0x82};
constexpr tBusDescription kUSBBus{tBusKind::usb, &kEndpoints, &kInstances, 0, 0};
constexpr tBusDescription kFirstGenerationUSBBus{tBusKind::usb, &kFirstGenerationEndpoints,
                                                 &kFirstGenerationInstances, 0, 0};
constexpr tBusDescription kLoaderBus{tBusKind::usb, nullptr, nullptr, 0, 0};

// The rows. `pci` and `usb` have every function of their bus.
constexpr tOrvikBoardDescription kRows[] = {
    {"pci", kPci, 0, &kAIPci, &kAO4, &kDigital32, &kCalibrationBus, &kLintra, &kCorrelatedBus,
     &kLineFiltersBus, nullptr, nullptr, nullptr, &kPciBus, 1, 1},
    {"pxi", kPxi, 0, &kAIPxi, &kAO2, &kDigital8, &kCalibrationBusPacked, &kPXI, &kCorrelatedBus,
     &kLineFiltersBus, nullptr, nullptr, nullptr, &kPxiBus, 1, 1},
    {"pcie", kPcie, 0, &kAIPcie, nullptr, &kDigital16, &kCalibrationBusPacked, &kNoLintra, nullptr, nullptr,
     nullptr, nullptr, nullptr, &kPcieBus, 1, 0},
    {"pxie", kPxie, 0, &kAI80, &kAO2, &kDigital80, &kCalibrationBus, &kPXI37Pin, &kCorrelatedBus,
     &kLineFiltersBus, nullptr, nullptr, nullptr, &kPxieBus, 1, 1},
    // PWM outputs share their registers with the analog trigger, so this board has none.
    {"pci-37pin", kPci37Pin, 0, &kAI37Pin, &kAOPWM, &kDigital2, &kCalibrationBus, &kNoLintra37Pin, nullptr,
     nullptr, nullptr, nullptr, nullptr, &kPciBus, 1, 0},
    {"pci-37pin-lintra", kPci37PinLintra, 0, &kAI37PinTriggered, nullptr, &kDigital6, &kCalibrationBus,
     &kLintra37Pin, nullptr, nullptr, nullptr, nullptr, nullptr, &kPciBus, 1, 0},
    {"usb", kUsb, 0, &kAIUSB, &kAOUSB, &kDigitalUSB, &kCalibrationUSB, &kUSBQuennaLintra, &kCorrelatedUSB,
     &kLineFiltersUSB, nullptr, nullptr, nullptr, &kUSBBus, 0, 1},
    {"usb-isolated", kUsbIsolated, 0, &kAIUSBIsolated, nullptr, &kDigitalUSB, &kCalibrationUSB,
     &kUSBPyrrinLintra, nullptr, &kLineFiltersUSB, nullptr, nullptr, nullptr, &kUSBBus, 0, 0},
    {"usb-pyrrin", kUsbPyrrin, kTagPyrrin, &kAIUSBFirstGeneration, &kAOUSB, &kDigitalUSB4,
     &kCalibrationPyrrin, &kUSBPyrrin, nullptr, &kLineFiltersPyrrin, &kFirstGeneration, nullptr, nullptr,
     &kFirstGenerationUSBBus, 0, 0},
    {"usb-quenna", kUsbQuenna, kTagQuenna, &kAIUSBFirstGeneration, &kAOUSB, &kDigitalUSB, &kCalibrationUSB,
     &kUSBQuenna, &kCorrelatedUSB, &kLineFiltersUSB, &kFirstGeneration, nullptr, nullptr,
     &kFirstGenerationUSBBus, 0, 0},
    {"lab-station", kLabStation, 0, &kAIUSB, &kAOUSB, &kDigitalUSB, &kCalibrationUSB, &kSaldor2, nullptr,
     nullptr, nullptr, &kOneSlot, &kStationWithDigitizer, &kUSBBus, 0, 0, &kLabStationDMMCaps},
    // Its slot takes the place of the board's own analog output and static lines.
    {"lab-station-lite", kLabStationLite, 0, &kAIUSB, &kAOUSB, nullptr, &kCalibrationUSB, &kSaldor2Lintra,
     nullptr, nullptr, nullptr, &kOneSlotNoBaseFunctions, &kStationWithoutDigitizer, &kUSBBus, 0, 0,
     &kLabStationDMMCaps},
    {"usb-loader", kUsbLoader, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, &kLoaderBus, 0, 0},
};

constexpr auto rowPointers() {
  std::array<const tOrvikBoardDescription*, std::size(kRows)> rows{};
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = &kRows[i];
  return rows;
}
constexpr auto kRowPointers = rowPointers();

}  // namespace

constinit const std::span<const tOrvikBoardDescription* const> kOrvikBoardTable{kRowPointers};

const tOrvikBoardDescription* findOrvikBoard(u32 productId) {
  for (const tOrvikBoardDescription* row : kOrvikBoardTable) {
    if (row->productId == productId) return row;
  }
  return nullptr;
}

}  // namespace nACQRT100
