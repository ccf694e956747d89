#pragma once
// Name constants: texts that the module hands the framework as class and primitive names. Each is
// copied into platform storage by its constructor-table entry and freed at the last unload; one whose
// storage was refused stays empty with its allocation flag set.
#include <array>
#include <iterator>
#include <utility>

#include "platform/kosva/moduleServices.h"
#include "platform/kosva/tVector.h"
#include "source/package/staticConstruction.h"

namespace nACQRT100 {

template <const auto& kTexts>
class tNameConstants {
 public:
  static constexpr std::size_t kCount = std::size(kTexts);

  // Empty while the module is not loaded.
  static const nKOSVA::tString& get(std::size_t index) { return names_[index]; }

  // The constructor-table entries, one a name, in the order of the texts.
  static constexpr std::array<tStaticFunction, kCount> initializers() {
    return initializersOf(std::make_index_sequence<kCount>{});
  }

 private:
  template <std::size_t I>
  static void construct() {
    names_[I].set(kTexts[I]);
    registerStaticDestructor(&destroy<I>);
  }
  template <std::size_t I>
  static void destroy() {
    names_[I] = nKOSVA::tString();
  }
  template <std::size_t... I>
  static constexpr std::array<tStaticFunction, kCount> initializersOf(std::index_sequence<I...>) {
    return {&construct<I>...};
  }

  static inline nKOSVA::tString names_[kCount];
};

// Class names of the counter runtime library.
enum class tCounterRuntimeClass : u32 {
  kCounterResource,
  kCounterSupervisor,
  kCounterSplittingWriterSupervisor,
  kDigControllerResource,
  kDigSupervisor,
  kUtilCounterResource,
  kUtilCounterSupervisor,
  kPFIFilterLineResource,
  kPFIFilterLineSupervisor,
  kGPSResource,
  kGPSSupervisor,
};
inline constexpr const char* kCounterRuntimeClassTexts[] = {
    "nCTRRN100::tQuentCounterResource",
    "nCTRRN100::tQuentCounterSupervisor",
    "nCTRRN100::tQuentCounterSplittingWriterSupervisor",
    "nCTRRN100::tQuent32BitDigControllerResource",
    "nCTRRN100::tQuentDigSupervisor",
    "nCTRRN100::tQuentUtilCounterResource",
    "nCTRRN100::tQuentUtilCounterSupervisor",
    "nCTRRN100::tQuentPFIFilterLineResource",
    "nCTRRN100::tQuentPFIFilterLineSupervisor",
    "nCTRRN100::tQuentGPSResource",
    "nCTRRN100::tQuentGPSSupervisor",
};
using tCounterRuntimeClassNames = tNameConstants<kCounterRuntimeClassTexts>;

// Names under which primitives are known in the framework's resource pool.
enum class tPrimitiveName : u32 {
  kAnalogTrigger,
  kCalibrationPWM,
  kAIScanningFrontEnd,
  kAITimingController,
  kAI_ADC,
  kAIDeviceFIFO,
  kAIImmediateTransfer,
  kAIImmediateDMATransfer,
  kAIInterruptTransfer,
  kAISubsystem,
  kAI_DMATransfer,
  kAI_WFNSCPrimitive,
  kAO_DAC,
  kAOGroundRef,
  kAO_FIFO,
  kAOTiming,
  kModrakCartridgeMiscellaneous,
  kModrakCartridgeProcessor,
  kModrakCartridgeSPI,
  kCDI_DMATransfer,
  kCDI_FIFO,
  kCDIInterruptTransfer,
  kCDIImmediateTransfer,
  kCDO_DMATransfer,
  kCDO_FIFO,
  kCDOInterruptTransfer,
  kCDOImmediateTransfer,
  kImmedDigWriteRedirector,
  kImmedDigLatchingPrim,
  kChangeDetectionPrim,
  kFrequencyOutput,
  kSimpleEventCounterPrimitive,
  kZarvoLineFilterPrimitive,
  kDMM,
  kFGen,
  kVPS,
  kEEPROM,
  kVanticEndpointManager,
  kTEDSCommunicator,
  kNetworkConnectionHandler,
  kFennicRouteHandler,
};
inline constexpr const char* kPrimitiveNameTexts[] = {
    "AnalogTrigger",
    "CalibrationPWM",
    "AIScanningFrontEnd",
    "AITimingController",
    "AI_ADC",
    "AIDeviceFIFO",
    "AIImmediateTransfer",
    "AIImmediateDMATransfer",
    "AIInterruptTransfer",
    "AISubsystem",
    "AI_DMATransfer",
    "AI_WFNSCPrimitive",
    "AO_DAC",
    "AOGroundRef",
    "AO_FIFO",
    "AOTiming",
    "ModrakCartridgeMiscellaneous",
    "ModrakCartridgeProcessor",
    "ModrakCartridgeSPI",
    "CDI_DMATransfer",
    "CDI_FIFO",
    "CDIInterruptTransfer",
    "CDIImmediateTransfer",
    "CDO_DMATransfer",
    "CDO_FIFO",
    "CDOInterruptTransfer",
    "CDOImmediateTransfer",
    "ImmedDigWriteRedirector",
    "ImmedDigLatchingPrim",
    "ChangeDetectionPrim",
    "FREQ OUT",
    "SimpleEventCounterPrimitive",
    "tZarvoLineFilterPrimitive",
    "tDMM",
    "tFGen",
    "tVPS",
    "tEEPROM",
    "VanticEndpointManager",
    "TEDSCommunicator",
    "NetworkConnectionHandler",
    "FennicRouteHandler",
};
using tPrimitiveNames = tNameConstants<kPrimitiveNameTexts>;
static_assert(tPrimitiveNames::kCount == static_cast<std::size_t>(tPrimitiveName::kFennicRouteHandler) + 1);
static_assert(tCounterRuntimeClassNames::kCount ==
              static_cast<std::size_t>(tCounterRuntimeClass::kGPSSupervisor) + 1);

inline const nKOSVA::tString& primitiveName(tPrimitiveName name) {
  return tPrimitiveNames::get(static_cast<std::size_t>(name));
}
inline const nKOSVA::tString& counterRuntimeClassName(tCounterRuntimeClass name) {
  return tCounterRuntimeClassNames::get(static_cast<std::size_t>(name));
}

// The firmware versions a USB board must run: first-generation boards, and the later ones.
inline constexpr nKOSVA::tSSVersion kFirstGenerationUSBFirmwareVersion = 0x0160C000;
inline constexpr nKOSVA::tSSVersion kUSBFirmwareVersion = 0x0260C000;

}  // namespace nACQRT100
