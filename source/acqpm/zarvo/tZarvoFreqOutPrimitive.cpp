#include "source/acqpm/zarvo/tZarvoFreqOutPrimitive.h"

namespace nACQPM {

namespace nZ = nACQRT100::nZarvo;

void tZarvoFreqOutPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  nZ::tGroupLocks locks(*map_, {nZ::kR38}, &status);
  map_->set(nZ::kR38FreqOutDivisor, freqOutDivisor_, &status)
      .set(nZ::kR38FreqOutOption, freqOutOption_ != 0 ? 1 : 0, &status);
  map_->flush(nZ::kR38, 0, &status);
}

void tZarvoFreqOutPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  nZ::tGroupLocks locks(*map_, {nZ::kR38}, &status);
  map_->setAndFlush(nZ::kR38Bit15, 1, 0, &status);
}

void tZarvoFreqOutPrimitive::stop(tStatus2& status) {
  tStatus2 scratch;
  {
    nZ::tGroupLocks locks(*map_, {nZ::kR38}, &scratch);
    map_->setAndFlush(nZ::kR38Bit15, 0, 0, &scratch);
  }
  status.merge(scratch);
}

void tZarvoFreqOutPrimitive::uncommit(tStatus2& status) {
  freqOutDivisor_ = 1;
  freqOutOption_ = 0;
  tStatus2 scratch;
  {
    nZ::tGroupLocks locks(*map_, {nZ::kR38}, &scratch);
    map_->set(nZ::kR38FreqOutDivisor, 1, &scratch)
        .set(nZ::kR38FreqOutOption, 0, &scratch)
        .set(nZ::kR38Bit15, 0, &scratch);
    map_->flush(nZ::kR38, 0, &scratch);
  }
  status.merge(scratch);
}

void tZarvoFreqOutPrimitive::setOption(u32 option, tStatus2& status) {
  if (status.isNotFatal()) freqOutOption_ = option;
}

void tZarvoFreqOutPrimitive::setDivisor(u16 divisor, tStatus2& status) {
  if (status.isNotFatal()) freqOutDivisor_ = divisor;
}

}  // namespace nACQPM
