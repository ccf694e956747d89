#pragma once
// The on-demand analog-input supervisors of the USB boards: one reads through the immediate tap, one
// over the DMA tap's bulk endpoint. Both reserve from the same pool of on-demand primitives and keep
// only a primitive of their own class; they write nothing of the settings into it.
#include "source/acqpm/zarvo/vantic/tVanticAIImmediateTransferPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIImmediateDMATransferPrimitive.h"
#include "source/acqrn/ai/tAISupervisor.h"
#include "source/acqrn/ai/tBaseAIImmediateTransferSupervisor.h"
#include "source/firmware/orvfw/tAIImmediateTap.h"

namespace nACQRT100 {

using tVanticImmediateTapPrimitive = nACQPM::tVanticAIImmediateTransferPrimitive<nORVFW::tAIImmediateTap>;

template <>
struct tImmediateSupervisorName<tVanticImmediateTapPrimitive> {
  static constexpr nOBMOD100::tClassName kName{
      "nACQRT100::tBaseAIImmediateTransferSupervisor<nACQPM::tVanticAIImmediateTransferPrimitive<nVNTLB::"
      "nORVFW::tAIImmediateTap> >"};
};
template <>
struct tImmediateSupervisorName<nACQPM::tVanticZarvoAIImmediateDMATransferPrimitive> {
  static constexpr nOBMOD100::tClassName kName{
      "nACQRT100::tBaseAIImmediateTransferSupervisor<nACQPM::tVanticZarvoAIImmediateDMATransferPrimitive>"};
};

// The provider part both share: a reserved resource of another class is refused with -89000 and
// given back, and the template's primitive stays null.
template <class P>
class tVanticAIImmediateProvider : public tBaseAIImmediateTransferSupervisor<P> {
 public:
  void reservePrimitive(tStatus2& status) override {
    if (status.isFatal()) return;
    this->reserveWith(reserver_, status);
    if (status.isNotFatal() && this->primitive_ != nullptr) return;
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusWrongClass);
    tStatus2 scratch;
    releasePrimitive(scratch);
    status.merge(scratch);
  }
  void releasePrimitive(tStatus2& status) override {
    if (status.isFatal()) return;
    reserver_.release(status);
    this->primitive_ = nullptr;
  }
  void applySettings(tStatus2& /*status*/) override {}

 private:
  tAIPrimitiveReserver<P> reserver_;
};

class tVanticZarvoAIImmediateTransferSupervisor
    : public nOBMOD100::tClassHead<tVanticZarvoAIImmediateTransferSupervisor,
                                   "nACQRT100::tVanticZarvoAIImmediateTransferSupervisor",
                                   tVanticAIImmediateProvider<tVanticImmediateTapPrimitive>> {};

class tVanticZarvoAIImmediateDMATransferSupervisor
    : public nOBMOD100::tClassHead<
          tVanticZarvoAIImmediateDMATransferSupervisor,
          "nACQRT100::tVanticZarvoAIImmediateDMATransferSupervisor",
          tVanticAIImmediateProvider<nACQPM::tVanticZarvoAIImmediateDMATransferPrimitive>> {};

}  // namespace nACQRT100
