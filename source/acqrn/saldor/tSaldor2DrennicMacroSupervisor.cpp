#include "source/acqrn/saldor/tSaldor2DrennicMacroSupervisor.h"

namespace nACQRT100 {

using nRSLAY110::kEventKindDone;
using nRSLAY110::kEventKindError;

void tSaldor2DrennicMacroSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                                nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  i32 code = 0;
  const nOBMOD100::tClass type = nRSLAY110::iSoftwareActionStreamWritable::staticGetClass(code);
  nOBMOD100::tObject* object = runtimeFacade != nullptr ? runtimeFacade->getObject(type) : nullptr;
  stream_ = nOBMOD100::cast<nRSLAY110::iSoftwareActionStreamWritable>(object);
  if (stream_ == nullptr) return status.raise(nERTRC100::kStatusWrongClass);
  tHarloMacroSupervisor::initialize(settings, runtimeFacade, status);
}

void tSaldor2DrennicMacroSupervisor::reserveResource(tStatus2& status) {
  tHarloMacroSupervisor::reserveResource(status);
  if (status.isFatal()) return;
  stream_->registerEvent(kEventKindDone, status);
  if (status.isFatal()) {
    tStatus2 scratch;
    tHarloMacroSupervisor::releaseResource(scratch);
    return;
  }
  stream_->registerEvent(kEventKindError, status);
  if (status.isFatal()) {
    tStatus2 scratch;
    stream_->unregisterEvent(kEventKindDone, scratch);
    tHarloMacroSupervisor::releaseResource(scratch);
  }
}

void tSaldor2DrennicMacroSupervisor::releaseResource(tStatus2& status) {
  if (stream_ != nullptr) {
    for (u32 kind : {kEventKindError, kEventKindDone}) {
      tStatus2 scratch;
      stream_->unregisterEvent(kind, scratch);
      status.merge(scratch);
    }
  }
  tStatus2 scratch;
  tHarloMacroSupervisor::releaseResource(scratch);
  status.merge(scratch);
}

void tSaldor2DrennicMacroSupervisor::control(u32 code, nRSLAY100::iControlParameterBlock* inBlock,
                                             nRSLAY100::iControlParameterBlock* outBlock, tStatus2& status) {
  if (status.isFatal()) return;
  if (code == nDGZRT4ACQRT100::kHarloStart && state() >= nDGZRT4ACQRT100::kHarloInitialized) doneSignals_ = 0;
  if (code != nDGZRT4ACQRT100::kStopAcquisition || state() < nDGZRT4ACQRT100::kHarloInitialized) {
    return tHarloMacroSupervisor::control(code, inBlock, outBlock, status);
  }
  if (primitive() == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  primitive()->stop(status);
  setState(nDGZRT4ACQRT100::kHarloCommitted);
  tStatus2 scratch;
  signalCompletion(status, scratch);
  status.merge(scratch);
}

void tSaldor2DrennicMacroSupervisor::fetchAcquisition(u32 waitLimit,
                                                      nACQRT100::tHarloAcquisitionRecord& record,
                                                      u32 reserved, u64& userAddressCache,
                                                      u64& userAddressOut, u32& completeOut, u32& countOut,
                                                      tStatus2& status) {
  tHarloMacroSupervisor::fetchAcquisition(waitLimit, record, reserved, userAddressCache, userAddressOut,
                                          completeOut, countOut, status);
  if (completeOut == 0) return;
  tStatus2 scratch;
  signalCompletion(status, scratch);
  status.merge(scratch);
}

void tSaldor2DrennicMacroSupervisor::signalCompletion(const tStatus2& ended, tStatus2& status) {
  if (doneSignals_.fetch_add(1) != 0 || stream_ == nullptr) return;
  if (ended.isFatal()) stream_->write(nRSLAY110::tSoftwareActionForStatusEvent(ended, status), status);
  stream_->write(nRSLAY110::tSoftwareActionForIsDoneEvent(status), status);
}

}  // namespace nACQRT100
