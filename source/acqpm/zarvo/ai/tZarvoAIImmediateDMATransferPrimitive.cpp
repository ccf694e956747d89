#include "source/acqpm/zarvo/ai/tZarvoAIImmediateDMATransferPrimitive.h"

#include <iterator>

#include "source/acqpm/zarvo/ai/aiDMASelect.h"

namespace nACQPM {

tZarvoAIImmediateDMATransferPrimitive::tZarvoAIImmediateDMATransferPrimitive(
    const tZarvoBusResources& resources, nDMACO100::iDMAChannelProvider* provider,
    tBaseAIScanningFrontEndPrimitive& frontEnd, tBaseAI_ADCPrimitive& adc,
    tBaseAITimingControllerPrimitive& timing, tBaseAIDeviceFIFOPrimitive& fifo, tStatus2& status)
    : resources_(resources) {
  initialize(provider, resources.guid(), frontEnd, adc, timing, fifo, status);
}

bool tZarvoAIImmediateDMATransferPrimitive::isValid() const {
  return tBaseAIImmediateDMATransferPrimitive::isValid() && resources_.map() != nullptr;
}

tZarvoDmaChannelMap* tZarvoAIImmediateDMATransferPrimitive::getChannelRegisterMap(u32 index,
                                                                                  tStatus2& status) {
  if (status.isFatal()) return nullptr;
  return resources_.channelMap(static_cast<i32>(index));
}

void tZarvoAIImmediateDMATransferPrimitive::selectDMAChannel(u32 index, tStatus2& status) {
  if (status.isFatal()) return;
  if (index >= std::size(kDMAChannelSelectCodes)) return status.raise(nERTRC100::kStatusValueOutOfRange);
  writeAIDMASelect(*resources_.map(), kDMAChannelSelectCodes[index], status);
}

void tZarvoAIImmediateDMATransferPrimitive::deselectDMAChannel(tStatus2& status) {
  writeAIDMASelect(*resources_.map(), 0, status);
}

}  // namespace nACQPM
