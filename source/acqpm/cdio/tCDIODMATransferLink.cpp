#include "source/acqpm/cdio/tCDIODMATransferLink.h"

#include "platform/dmaco/tDMAChannel.h"

namespace nACQPM {

nKOSVA::tSync* openTransferLock(u32 kind, u32 attribute, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  nKOSVA::tSync* lock = nKOSVA::syncOpen({1, kind, attribute}, &code);
  if (code < 0) status.raise(code);
  return lock;
}

void tCDIODMATransferLink::setEndObserver(iCDIOEndObserver* observer, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return;
  if (state_ != kUnlinked) return status.raise(nERTRC100::kStatusLinkEngineState);
  endObserver_ = observer;
}

void tCDIODMATransferLink::setSampleMode(u32 sampleMode, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return;
  if (state_ != kUnlinked) return status.raise(nERTRC100::kStatusLinkEngineState);
  sampleMode_ = sampleMode;
}

u32 tCDIODMATransferLink::channel() const {
  return channel_ != nullptr ? channel_->getNumber() : channelIndex_;
}

}  // namespace nACQPM
