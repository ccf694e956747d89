/*
 * Reserves and routes a Modrak cartridge and connects cartridge supervisors to their batch
 * supervisor. For the SPI supervisor, applySettings rebuilds the list of reservers through
 * setUpReservation: the primitive's own, then, if routing is enabled, the intents and the
 * terminals. reserveResource later works on that list and turns its errors into device errors.
 * prepare checks the reservers' allocations and gives the terminals their name map, whose slot
 * setUpReservation fills in.
 */
#include "source/acqrn/modrak/tModrakCartridgeSupervisor.h"

#include <cstdio>

#include "platform/icnmg/tIntent.h"
#include "platform/icnmg/tInterconnectBusEndpoint.h"
#include "platform/stdsc/tDeviceGUIDStatusDescription.h"

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;

// Folds the reservation errors into two: something else holds the resource, or the device cannot
// be reached. Other codes, success included, return untouched.
void translateModrakReservationError(const nOBMOD100::tGUID& device, tStatus2& status) {
  i32 code = 0;
  switch (status.getCode()) {
    case nERTRC100::kStatusAlreadyReserved:
    case nERTRC100::kStatusResourceReserved:
    case nERTRC100::kStatusInterconnectLineDriven:
    case nERTRC100::kStatusInterconnectLineBusy:
      code = nERTRC100::kStatusResourceReserved;
      break;
    case nERTRC100::kStatusLeafPoolEmpty:
    case nERTRC100::kStatusInterconnectUnavailable:
    case nERTRC100::kStatusInterconnectIncomplete:
    case nERTRC100::kStatusInterconnectUnknownEndpoint:
    case nERTRC100::kStatusInterconnectUnknownIntent:
      code = nERTRC100::kStatusDeviceOffline;
      break;
    default:
      return;
  }
  // Cleared first so that the new code, raised with the device, replaces the old error instead of
  // meeting a status that is already fatal.
  status.clear();
  nSTDSC100::raiseForDevice(status, code, &device);
}

void tBatchSupervisorLinker::link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) {
  // Without a configured index supervisor_ stays as it is and no error is raised, so a batch
  // supervisor is optional.
  if (status.isFatal() || index_ == kNoBatchSupervisor) return;
  supervisor_ = nOBMOD100::cast<tVanticBatchSupervisor>(map.find(index_));
  if (supervisor_ == nullptr) status.raise(nERTRC100::kStatusWrongClass);
}

void tModrakCartridgeProcessorSupervisor::controlParameter(u32 code,
                                                           nRSLAY100::iControlParameterBlock* inBlock,
                                                           nRSLAY100::iControlParameterBlock* outBlock,
                                                           tStatus2& status) {
  if (code != kCartridgeProcessorRestart)
    return tClassHead::controlParameter(code, inBlock, outBlock, status);
  // control has refused the code already when no primitive is reserved.
  getPrimitive()->restart(batch(), status);
}

void tModrakCartridgeSPISupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  tClassHead::reserveResource(status);
  if (status.isFatal()) translateModrakReservationError(getIdentifier().getGUID(), status);
}

void tModrakCartridgeSPISupervisor::prepare(tStatus2& status) {
  tClassHead::prepare(status);
  intents_.checkAllocation(status);
  terminals_.checkAllocation(status);
  reservers_.checkAllocation(status);
  terminals_.setTerminalNameProvider(&terminalMap_, status);
}

void tModrakCartridgeSPISupervisor::applySettings(tStatus2& status) {
  tClassHead::applySettings(status);
  setUpReservation(status);
}

void tModrakCartridgeSPISupervisor::unwound(tStatus2& status) {
  // A clean status turns into the still-committed error; an earlier error is kept.
  if (status.isNotFatal()) status.raise(nERTRC100::kStatusCartridgeStillCommitted);
}

void tModrakCartridgeSPISupervisor::setUpReservation(tStatus2& status) {
  if (status.isFatal()) return;
  // Settings can be applied again, and without clearing, each pass would add the same reservers
  // once more.
  reservers_.clearReservers(status);
  reservers_.addReserver(&primitiveReserver(), status);
  const tModrakCartridgeSPISettings& settings = getSettings();
  // With routing off the primitive's reserver stays alone in the list, and no endpoint is created.
  if (settings.routeEnabled == 0) return;
  reservers_.addReserver(&intents_, status);
  reservers_.addReserver(&terminals_, status);

  const nOBMOD100::tGUID& device = getIdentifier().getGUID();
  // From here on there is no early return, even on a fatal status, so that the destroy at the end
  // is reached.
  nICNMG100::iInterconnectBusEndpoint* endpoint =
      nICNMG100::tInterconnectBusEndpointFactory::createByDevicePointer(
          nullptr, status, nSTDSC100::convertGUIDToSSGUID(device), {}, {}, {});
  char guidText[nOBMOD100::tGUID::kTextSize];
  device.toString(guidText);
  char chassisText[sizeof "Modrak chassis=" + nOBMOD100::tGUID::kTextSize];
  std::snprintf(chassisText, sizeof chassisText, "Modrak chassis=%s", guidText);
  nKOSVA::tString chassis;
  if (status.isNotFatal() && !chassis.set(chassisText)) status.raise(kStatusAllocationFailed);
  intents_.setDeviceName(chassis, status);
  intents_.setEndpoint(endpoint, status);
  const nICNMG100::tIntentWriter writer(nICNMG100::kIntentModeWrite, 1);
  intents_.setIntentTemplate(&writer, status);
  // The cartridge in slot n owns lines 8n to 8n + 7, which never straddle two words.
  const u32 slot = getIdentifier().getNumber();
  nICNMG_1_4::tLineSet lines{};
  // Slot 5 with options 0x03 sets word 5 / 4 = 1 to 0x03 << 8 = 0x0300. The bound keeps the word
  // index at 7 or less; a higher slot leaves all lines zero.
  if (slot < 32) lines[slot / 4] = (settings.primData.options & 0xFF) << (8 * (slot % 4));
  intents_.setLines(lines, status);

  terminals_.setDevice(device, status);
  // The terminals get the full options word, whereas the lines above take only its low eight bits.
  terminals_.setRequestMask(settings.primData.options, status);
  terminals_.setAttribute(static_cast<u32>(settings.routingAttribute), status);
  terminals_.setWideText(settings.terminalText, status);
  terminals_.setNonRoutable(1, status);
  // Slots count from 0 in the identifier and from 1 in the name map.
  terminalMap_.setSlot(slot + 1);
  nICNMG100::tInterconnectBusEndpointFactory::destroy(endpoint);
}

}  // namespace nACQRT100
