#include "source/acqrn/ai/tBaseAIScanningFrontEndSupervisor.h"

#include "source/toolbox/tParameterBlockValidateHelper.h"

namespace nACQRT100 {
namespace {

tEngineeringValue readValue(nOBMOD100::iObjectReader& block, i32& code) {
  tEngineeringValue value;
  value.mantissa = block.readI32(code);
  value.exponent = block.readI16(code);
  value.unit = block.readU16(code);
  return value;
}

}  // namespace

tBaseAIScanningFrontEndSupervisor::tBaseAIScanningFrontEndSupervisor() { setUpAI({}); }

void tBaseAIScanningFrontEndSupervisor::applySettings(tStatus2& status) {
  handOverChannelList(status);
  const u32 supported = getSettings().controlCodesSupported;
  tSupervisorStateTracker& tracker = getTracker();
  tracker.setCommitFlag(supported, status);
  tracker.setArmFlag(supported, status);
  tracker.setDisarmFlag(supported, status);
  tracker.setUncommitFlag(supported, status);
}

void tBaseAIScanningFrontEndSupervisor::handOverChannelList(tStatus2& status) {
  nACQPM::tBaseAIScanningFrontEndPrimitive* primitive = getPrimitive();
  if (status.isFatal() || primitive == nullptr) return;
  const tAIChannelList& list = getSettings().channelList;
  if (list.channels.allocationFailed()) return status.raise(nERTRC100::kStatusAllocationFailed);
  primitive->setChannelList(list, status);
}

void tBaseAIScanningFrontEndSupervisor::controlParameter(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                                         nRSLAY100::iControlParameterBlock* outBlock,
                                                         tStatus2& status) {
  if (code != kSetChannelRange && code != kSetChannelModes) {
    tAISupervisor::controlParameter(code, inBlock, outBlock, status);
    return;
  }
  tParameterBlockValidateHelper::validate(inBlock, status);
  if (status.isFatal()) return;
  i32 blockCode = 0;
  const u32 index = inBlock->readU32(blockCode);
  if (code == kSetChannelRange) {
    tEngineeringRange range;
    range.low = readValue(*inBlock, blockCode);
    range.high = readValue(*inBlock, blockCode);
    tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(blockCode), status);
    if (status.isNotFatal()) getPrimitive()->setChannelRange(index, range, status);
    return;
  }
  const auto inputCode = static_cast<i32>(inBlock->readU32(blockCode));
  const auto terminalCode = static_cast<i32>(inBlock->readU32(blockCode));
  tParameterBlockValidateHelper::mergeBlockStatus(tStatus2(blockCode), status);
  if (status.isNotFatal()) getPrimitive()->setChannelModes(index, inputCode, terminalCode, status);
}

}  // namespace nACQRT100
