#include "source/toolbox/tRoutingTerminalReserver.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/rtgrf/tPoolOfRoutingPools.h"

namespace nACQRT100 {

using nRTGRF210::tPoolOfRoutingPools;

void tRoutingTerminalReserver::setTerminalNameProvider(iTerminalNameProvider* provider, tStatus2& status) {
  if (status.isNotFatal()) provider_ = provider;
}

void tRoutingTerminalReserver::setDevice(const nOBMOD100::tGUID& device, tStatus2& status) {
  if (status.isNotFatal()) device_ = device;
}

void tRoutingTerminalReserver::setRequestMask(u32 mask, tStatus2& status) {
  if (status.isNotFatal()) requestMask_ = mask;
}

void tRoutingTerminalReserver::setAttribute(u32 attribute, tStatus2& status) {
  if (status.isNotFatal()) attribute_ = attribute;
}

void tRoutingTerminalReserver::setWideText(const nKOSVA::tWString& text, tStatus2& status) {
  if (status.isFatal()) return;
  if (text.allocationFailed() || !text_.set(text.view())) status.setCode(nERTRC100::kStatusAllocationFailed);
}

void tRoutingTerminalReserver::setNonRoutable(u32 nonRoutable, tStatus2& status) {
  if (status.isNotFatal()) nonRoutable_ = nonRoutable;
}

void tRoutingTerminalReserver::checkAllocation(tStatus2& status) const {
  if (status.isNotFatal() && text_.allocationFailed()) status.setCode(nERTRC100::kStatusAllocationFailed);
}

void tRoutingTerminalReserver::reserve(tStatus2& status) {
  if (status.isFatal()) return;
  tPoolOfRoutingPools* pool = tPoolOfRoutingPools::instance(status);
  for (u32 index = 0; index < 32 && (requestMask_ >> index) != 0 && status.isNotFatal(); ++index) {
    if (((requestMask_ >> index) & 1) == 0) continue;
    if (provider_ == nullptr) {
      status.raise(nERTRC100::kStatusMissingObject);
      break;
    }
    nKOSVA::tString name;
    provider_->getTerminalName(index, name, status);
    if (nonRoutable_ != 0) {
      pool->makeTerminalNonRoutable(device_, name.view(), attribute_, text_.view(), status);
    } else {
      pool->reserveTerminal(device_, name.view(), attribute_, text_.view(), status);
    }
    if (status.isNotFatal()) reserved_ |= 1u << index;
  }
  if (status.isNotFatal()) return;
  tStatus2 scratch;
  release(scratch);
}

void tRoutingTerminalReserver::release(tStatus2& status) {
  if (status.isFatal()) return;
  for (u32 index = 0; index < 32 && (reserved_ >> index) != 0; ++index) {
    if (((reserved_ >> index) & 1) == 0) continue;
    tStatus2 scratch;
    giveBack(index, scratch);
    reserved_ &= ~(1u << index);
    status.merge(scratch);
  }
}

void tRoutingTerminalReserver::giveBack(u32 index, tStatus2& status) {
  nKOSVA::tString name;
  if (provider_ != nullptr) provider_->getTerminalName(index, name, status);
  tPoolOfRoutingPools* pool = tPoolOfRoutingPools::instance(status);
  if (status.isFatal()) return;
  if (nonRoutable_ != 0) {
    pool->makeTerminalRoutable(device_, name.view(), attribute_, text_.view(), status);
  } else {
    pool->releaseTerminal(device_, name.view(), status);
  }
}

}  // namespace nACQRT100
