// The constructor table: the lifetime counter first, then every registration, name constant and
// topography lock of the module. Later entries are added here, and nowhere else: loading again after
// the last unload rebuilds all of it.
#include "source/acqpm/aoRefactor/tAOImmedTransferPrimitive.h"
#include "source/acqpm/digitizer/tUSBTemperatureSensor.h"
#include "source/acqpm/saldor/tSaldorDMM.h"
#include "source/acqpm/zarvo/tPCIZarvoChangeDetectionPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoChangeDetectionPrimitive.h"
#include "source/acqrn/ai/tAIDeviceFIFOSettings.h"
#include "source/acqrn/ai/tAIImmediateDMATransferSupervisor.h"
#include "source/acqrn/ai/tAIImmediateTransferSettings.h"
#include "source/acqrn/ai/tAIImmediateTransferSupervisor.h"
#include "source/acqrn/ai/tAIInterruptTransferSettings.h"
#include "source/acqrn/ai/tAIScanningFrontEndSettings.h"
#include "source/acqrn/ai/tAISubsystemSettings.h"
#include "source/acqrn/ai/tAITimingControllerSettings.h"
#include "source/acqrn/ai/tAI_ADCSettings.h"
#include "source/acqrn/ai/tAI_DMATransferSettings.h"
#include "source/acqrn/ai/tAI_WFNSCSettings.h"
#include "source/acqrn/ai/tAnalogTriggerSettings.h"
#include "source/acqrn/ai/tBaseAIDeviceFIFOSupervisor.h"
#include "source/acqrn/ai/tBaseAIInterruptTransferSupervisor.h"
#include "source/acqrn/ai/tBaseAIScanningFrontEndSupervisor.h"
#include "source/acqrn/ai/tBaseAISubsystemSupervisor.h"
#include "source/acqrn/ai/tBaseAITimingControllerSupervisor.h"
#include "source/acqrn/ai/tBaseAI_ADCSupervisor.h"
#include "source/acqrn/ai/tBaseAI_DMATransferSupervisor.h"
#include "source/acqrn/ai/tBaseAI_WFNSCSupervisor.h"
#include "source/acqrn/ai/tBaseAnalogTriggerSupervisor.h"
#include "source/acqrn/ai/tVanticZarvoAIBulkTransferSupervisor.h"
#include "source/acqrn/ai/tVanticZarvoAIImmediateTransferSupervisor.h"
#include "source/acqrn/ao/tAOGroundRefSettings.h"
#include "source/acqrn/ao/tAOImmedTransferSettings.h"
#include "source/acqrn/ao/tAOInterruptTransferSettings.h"
#include "source/acqrn/ao/tAOTimingControllerSettings.h"
#include "source/acqrn/ao/tAOWaitForNextSampleClockSettings.h"
#include "source/acqrn/ao/tAO_DACSettings.h"
#include "source/acqrn/ao/tAO_DACTransferSettings.h"
#include "source/acqrn/ao/tAO_FIFOSettings.h"
#include "source/acqrn/ao/tBaseAOGroundRefSupervisor.h"
#include "source/acqrn/ao/tBaseAOTimingControllerSupervisor.h"
#include "source/acqrn/ao/tBaseAO_DACSupervisor.h"
#include "source/acqrn/ao/tBaseAO_DACTransferSupervisor.h"
#include "source/acqrn/ao/tBaseAO_FIFOSupervisor.h"
#include "source/acqrn/ao/tOutputDMATransferSettings.h"
#include "source/acqrn/ao/tOutputTimingControllerSettings.h"
#include "source/acqrn/aoRefactor/tAOImmedTransferSupervisor.h"
#include "source/acqrn/aoRefactor/tAOInterruptTransferSupervisor.h"
#include "source/acqrn/aoRefactor/tAORefactorDACSettings.h"
#include "source/acqrn/aoRefactor/tAOWaitForNextSampleClockSupervisor.h"
#include "source/acqrn/aoRefactor/tAO_DACSupervisor.h"
#include "source/acqrn/aoRefactor/tAO_DMATransferSupervisor.h"
#include "source/acqrn/aoRefactor/tVanticAOBulkTransferSupervisor.h"
#include "source/acqrn/cal/tCalPWMSettings.h"
#include "source/acqrn/cal/tCalPWMSupervisor.h"
#include "source/acqrn/cdio/tCDIImmediateTransferSettings.h"
#include "source/acqrn/cdio/tCDIInterruptTransferSettings.h"
#include "source/acqrn/cdio/tCDIOImmedDigSupervisor.h"
#include "source/acqrn/cdio/tCDI_DMATransferSettings.h"
#include "source/acqrn/cdio/tCDI_FIFOSettings.h"
#include "source/acqrn/cdio/tChangeDetectionSettings.h"
#include "source/acqrn/cdio/tChangeDetectionSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedDMATransferSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedFIFOSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedImmediateTransferSupervisor.h"
#include "source/acqrn/cdio/tCorrelatedInterruptTransferSupervisor.h"
#include "source/acqrn/cdio/tVanticZarvoCDIOBulkTransferSupervisor.h"
#include "source/acqrn/digitizer/tCounterKSettings.h"
#include "source/acqrn/digitizer/tGroupedKSettings.h"
#include "source/acqrn/digitizer/tHarloMacroSupervisor.h"
#include "source/acqrn/digitizer/tOspKSettings.h"
#include "source/acqrn/eeprom/tEEPROMSettings.h"
#include "source/acqrn/eeprom/tEEPROMSupervisor.h"
#include "source/acqrn/modrak/tModrakCartridgeSettings.h"
#include "source/acqrn/modrak/tModrakCartridgeSupervisor.h"
#include "source/acqrn/modrak/tPrimDataIdentifier.h"
#include "source/acqrn/saldor/tDMMSettings.h"
#include "source/acqrn/saldor/tDMMSupervisor.h"
#include "source/acqrn/saldor/tFGenSettings.h"
#include "source/acqrn/saldor/tFGenSupervisor.h"
#include "source/acqrn/saldor/tSaldor2DrennicMacroSupervisor.h"
#include "source/acqrn/saldor/tVPSSettings.h"
#include "source/acqrn/saldor/tVPSSupervisor.h"
#include "source/acqrn/saldor/tVPSTransferSettings.h"
#include "source/acqrn/saldor/tVPSTransferSupervisor.h"
#include "source/acqrn/tEmptySettings.h"
#include "source/acqrn/tPyrrinFirmwareUpdaterDriver.h"
#include "source/acqrn/tRemoteChildDeviceDisablerSettings.h"
#include "source/acqrn/tRemotingCalibrationManagerSettings.h"
#include "source/acqrn/tVanticBatchSettings.h"
#include "source/acqrn/tVanticBatchSupervisor.h"
#include "source/acqrn/teds/tTEDSSettings.h"
#include "source/acqrn/teds/tTEDSSupervisor.h"
#include "source/acqrn/zarvo/orvik/tDriver.h"
#include "source/acqrn/zarvo/tZarvoFREQOUTPrimitiveSettings.h"
#include "source/acqrn/zarvo/tZarvoFREQOUTSupervisor.h"
#include "source/acqrn/zarvo/tZarvoLineFilterSupervisor.h"
#include "source/acqrn/zarvo/tZarvoPFIDigSupervisor.h"
#include "source/general/tCloneableExternalizableHashMap.h"
#include "source/general/tCloneableExternalizableVector.h"
#include "source/general/tEEPROMMap.h"
#include "source/general/tEEPROMSettings.h"
#include "source/general/tGeneralAttributesDispatcherSupervisor.h"
#include "source/general/tGeneralResource.h"
#include "source/general/tGeneralStreamPrimitiveSupervisor.h"
#include "source/package/tClassRegistration.h"
#include "source/package/tNameConstants.h"
#include "source/package/tTopographyLocks.h"
#include "source/records/tCounterDeviceCatalog.h"
#include "source/routing/tBoardTopography.h"
#include "source/routing/tRoutableRegistrar.h"
#include "source/toolbox/tMutableNumberIdentifier.h"
#include "source/toolbox/tPolyio_GUIDIdentifier.h"

namespace nACQRT100 {
namespace {

using tRegisteredClasses =
    tClassList<tMutableNumberIdentifier, tPyrrinFirmwareUpdaterDriver, tDriver,
               nACQPM::tChangeDetectionPrimitive, nACQPM::tPCIZarvoChangeDetectionPrimitive,
               nACQPM::tVanticZarvoChangeDetectionPrimitive>;

// The supervisors of analog input.
using tAISupervisorClasses =
    tClassList<tBaseAI_ADCSupervisor, tBaseAIDeviceFIFOSupervisor, tBaseAIScanningFrontEndSupervisor,
               tBaseAISubsystemSupervisor, tBaseAITimingControllerSupervisor,
               tBaseAIImmediateTransferSupervisor<nACQPM::tBaseAIImmediateTransferPrimitive>,
               tAIImmediateTransferSupervisor,
               tBaseAIImmediateTransferSupervisor<nACQPM::tBaseAIImmediateDMATransferPrimitive>,
               tAIImmediateDMATransferSupervisor, tBaseAI_DMATransferSupervisor,
               tBaseAIInterruptTransferSupervisor, tBaseAI_WFNSCSupervisor,
               tBaseAIImmediateTransferSupervisor<tVanticImmediateTapPrimitive>,
               tBaseAIImmediateTransferSupervisor<nACQPM::tVanticZarvoAIImmediateDMATransferPrimitive>,
               tVanticZarvoAIImmediateDMATransferSupervisor, tVanticZarvoAIImmediateTransferSupervisor,
               tVanticZarvoAIBulkTransferSupervisor>;

// EEPROM access, the analog trigger, TEDS and the calibration PWM.
using tCalibrationSupervisorClasses =
    tClassList<tBaseEEPROMSupervisor, tEEPROMSupervisor, tBaseAnalogTriggerSupervisor, tTEDSSupervisor,
               tCalPWMSupervisor>;

// Digital I/O, change detection, line filters and the frequency output.
using tDigitalSupervisorClasses =
    tClassList<tZarvoFREQOUTSupervisor, tChangeDetectionSupervisor, tCDIOImmedDigSupervisor,
               tZarvoLineFilterSupervisor, tZarvoPFIDigSupervisor, tZarvoFixedDirectionDigSupervisor,
               tZarvo37PinDigSupervisor, tPyrrinDigSupervisor, tBaseCDI_FIFOSupervisor,
               tBaseCDO_FIFOSupervisor, iCDI_DMATransferSupervisor, tBaseCDI_DMATransferSupervisor,
               tBaseCDO_DMATransferSupervisor, tBaseCDIImmediateTransferSupervisor,
               tBaseCDOImmediateTransferSupervisor, tBaseCDIInterruptTransferSupervisor,
               tBaseCDOInterruptTransferSupervisor, tVanticZarvoCDIBulkTransferSupervisor,
               tVanticZarvoCDOBulkTransferSupervisor>;

// The supervisors of analog output on the register-level boards.
using tAOSupervisorClasses =
    tClassList<tBaseAO_DACSupervisor, tBaseAO_DACTransferSupervisor, tBaseAO_FIFOSupervisor,
               tBaseAOGroundRefSupervisor, tBaseAOTimingControllerSupervisor>;

// The refactored analog output: its abstract interfaces, its supervisors and the transfer primitives
// and factories that the settings name.
using tAORefactorClasses =
    tClassList<iAO_DACSupervisor, iOutputTimingControllerSupervisor, nACQPM::iAOImmedTransferPrimitive,
               nACQPM::iAOImmedTransferPrimitiveFactory, tAO_DACSupervisor, tAOTimingControllerSupervisor,
               tAOWaitForNextSampleClockSupervisor, tAOImmedTransferSupervisor,
               nACQPM::tAOImmedTransferPrimitive, nACQPM::tAOImmedUsingFIFOTransferPrimitive,
               nACQPM::tAOImmedTransferPrimitiveFactory, nACQPM::tAOImmedUsingFIFOTransferPrimitiveFactory,
               tAO_DMATransferSupervisor, nACQPM::iAOInterruptTransferPrimitiveFactory,
               nACQPM::tAOInterruptTransferPrimitiveFactory, tAOInterruptTransferSupervisor,
               iBulkTransferSupervisor, tVanticAOBulkTransferSupervisor>;

// The settings classes and the module's identifiers.
// clang-format off
using tSettingsClasses = tClassList<
    tAI_WFNSCSettings,
    tAIImmediateTransferSettings,
    tAIInterruptTransferSettings,
    tAO_DACSettings,
    tAO_DACTransferSettings,
    tAO_FIFOSettings,
    tAOGroundRefSettings,
    tAOTimingControllerSettings,
    tCalPWMSettings,
    tCDI_DMATransferSettings,
    tCDI_FIFOSettings,
    tCDIImmediateTransferSettings,
    tCDIInterruptTransferSettings,
    tCDO_DMATransferSettings,
    tCDO_FIFOSettings,
    tCDOImmediateTransferSettings,
    tCDOInterruptTransferSettings,
    tEEPROMSettings,
    tZarvoFREQOUTPrimitiveSettings,
    tZarvoLineFilterSettings,
    tZarvoLineFilterIdentifier,
    tChangeDetectionSettings,
    tAnalogTriggerSettings,
    tAORefactorDACSettings,
    tVPSTransferSettings,
    tAIDeviceFIFOSettings,
    tAIScanningFrontEndSettings,
    tAISubsystemSettings,
    tAITimingControllerSettings,
    tAI_ADCSettings,
    tAI_DMATransferSettings,
    tAOImmedTransferSettings,
    tAOInterruptTransferSettings,
    tAOWaitForNextSampleClockSettings,
    tOutputDMATransferSettings,
    tOutputTimingControllerSettings,
    tEmptySettings,
    tRemoteChildDeviceDisablerSettings,
    tRemotingCalibrationManagerSettings,
    tTEDSSettings,
    tModrakCartridgeMiscSettings,
    tModrakCartridgeProcessorSettings,
    tModrakCartridgeSPISettings,
    tDMMSettings,
    tFGenSettings,
    tVPSSettings,
    tVanticBatchSettings,
    tPrimDataIdentifier<nACQPM::tModrakCartridgeMiscPrimData>,
    tPrimDataIdentifier<nACQPM::tModrakCartridgeProcessorPrimData>,
    tPrimDataIdentifier<nACQPM::tModrakCartridgeSPIPrimData>,
    tPolyio_GUIDIdentifier>;
// clang-format on

// The USB digitizer and the lab station's instruments and supervisors.
using tDigitizerClasses =
    tClassList<nDGZRT4ACQRT100::tGroupedKSettings, nDGZRT4ACQRT100::tCounterKSettings,
               nDGZRT4ACQRT100::tOspKSettings, nDGZRT4ACQRT100::tHarloMacroSupervisor,
               tSaldor2DrennicMacroSupervisor, nDGZRT4ACQRT100::tUSBTemperatureSensor,
               nDGZRT4ACQRT100::tTemperatureSensorPool, nDGZRT4ACQRT100::tProbeCompPool,
               nDGZRT4ACQRT100::tMacroPool, tVanticBatchSupervisor, tSaldorDMM, tDMMSupervisor,
               tModrakCartridgeMiscSupervisor, tModrakCartridgeProcessorSupervisor,
               tModrakCartridgeSPISupervisor, tFGenSupervisor, tVPSSupervisor, tVPSTransferSupervisor>;

// The general-primitive library.
// clang-format off
using tGeneralClasses = tClassList<
    nGENPX4ACQRT100::tGeneralPrimitiveSettings,
    nGENPX4ACQRT100::tGeneralPrimitiveSupervisor,
    nGENPX4ACQRT100::tGeneralAttributesDispatcherSettings,
    nGENPX4ACQRT100::tGeneralAttributesDispatcherSupervisor,
    nGENPX4ACQRT100::tGeneralOutputStreamPrimitiveSupervisor,
    nGENPX4ACQRT100::tGeneralInputStreamPrimitiveSupervisor,
    nGENPX4ACQRT100::tGeneralResource,
    nGENPX4ACQRT100::tGeneralSingularResource,
    nGENPX4ACQRT100::tGeneralSharedResource,
    nGENPX4ACQRT100::iHardwarePrimitiveResource,
    nGENPX4ACQRT100::tSingularHardwarePrimitiveResource,
    nGENPX4ACQRT100::tSharedHardwarePrimitiveResource,
    nGENPX4ACQRT100::tCloneableExternalizableVector,
    nGENPX4ACQRT100::tCloneableExternalizableHashMap,
    nGENPX4ACQRT100::tEEPROMField,
    nGENPX4ACQRT100::tEEPROMMap,
    nGENPX4ACQRT100::tEEPROMSettings>;
// clang-format on

// The routable registrars of the board kinds.
using tRegistrarClasses =
    tClassList<iOrvikRoutableRegistrar, tNoLintra37PinRoutableRegistrar, tNoLintraRoutableRegistrar,
               tPXI37PinRoutableRegistrar, tPXIRoutableRegistrar, tLintra37PinRoutableRegistrar,
               tLintraRoutableRegistrar, tSaldor2RoutableRegistrar, tSaldor2LintraRoutableRegistrar,
               tUSBPyrrinRoutableRegistrar, tUSBPyrrinLintraRoutableRegistrar, tUSBQuennaRoutableRegistrar,
               tUSBQuennaLintraRoutableRegistrar>;

// In this order: each topography's lock record is opened right before its registration, and the
// component lock records follow all topographies.
using tTopographies =
    tClassList<nNoLintraOrvik37Pin::tTopography, nNoLintraOrvik::tTopography, nPXIOrvik37Pin::tTopography,
               nPXIOrvik::tTopography, nLintraOrvik37Pin::tTopography, nLintraOrvik::tTopography,
               nsaldor2chip::tTopography, nsaldor2Lintra::tTopography, nsaldor2::tTopography,
               nUSBPyrrinLintra::tTopography, nUSBPyrrin::tTopography, nUSBQuennaLintra::tTopography,
               nUSBQuenna::tTopography>;

// The order of the arguments matters, because the first two entries must precede all the others;
// note that the general classes go in before the digitizer classes although their list is declared
// later. A list takes effect only by being passed here: a class added to an existing list needs no
// change at this point, but a new list needs its own registrationsOf argument. The topographies go
// through topographiesOf instead, since their entries include lock records. The array's size is
// written by hand: a third initializer with the size left at 2 does not compile, while a size of 3
// with two initializers leaves a null function pointer in the table.
constexpr auto kConstructorTable =
    joinTables(std::array<tStaticFunction, 2>{&initializeLifetimeCounter, &initializeCounterDeviceCatalog},
               registrationsOf(tRegisteredClasses{}), registrationsOf(tAISupervisorClasses{}),
               registrationsOf(tCalibrationSupervisorClasses{}), registrationsOf(tDigitalSupervisorClasses{}),
               registrationsOf(tAOSupervisorClasses{}), registrationsOf(tAORefactorClasses{}),
               registrationsOf(tSettingsClasses{}), registrationsOf(tGeneralClasses{}),
               registrationsOf(tDigitizerClasses{}), registrationsOf(tRegistrarClasses{}),
               tCounterRuntimeClassNames::initializers(), tPrimitiveNames::initializers(),
               topographiesOf(tTopographies{}));

}  // namespace

// Hands out a view of the table and runs none of its entries; calling them, in order, is up to the
// caller. The table has internal linkage, so other source files reach it through this function.
// Being constexpr, it is complete before any dynamic initializer runs, so the function can be
// called that early. The view owns nothing and points at static storage, so it must not be used
// after the module is unloaded. Its length comes from the table, so added entries need no change
// here.
std::span<const tStaticFunction> getConstructorTable() { return kConstructorTable; }

}  // namespace nACQRT100
