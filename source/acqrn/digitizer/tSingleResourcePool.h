#pragma once
// The leaf pool of one of the digitizer's resources: it holds the resource (not owned) and grants it
// to one owner at a time by its own exclusive strategy, counting nothing. The registry's factory makes
// a pool without resource; the lab station makes each with its resource.
#include "platform/rslay/tLeafResourcePool.h"
#include "source/acqpm/digitizer/tHarloMacroPrimitive.h"
#include "source/acqpm/digitizer/tUSBTemperatureSensor.h"

namespace nDGZRT4ACQRT100 {

// The registered name of each kind of pool.
template <class T>
struct tSingleResourcePoolName;
template <>
struct tSingleResourcePoolName<tTemperatureSensor*> {
  static constexpr nOBMOD100::tClassName kName{
      "nDGZRT4ACQRT100::tSingleResourcePool<nDGZRT4ACQRT100::tTemperatureSensor*>"};
};
template <>
struct tSingleResourcePoolName<tUSBProbeComp*> {
  static constexpr nOBMOD100::tClassName kName{
      "nDGZRT4ACQRT100::tSingleResourcePool<nDGZRT4ACQRT100::tUSBProbeComp*>"};
};
template <>
struct tSingleResourcePoolName<tHarloMacroPrimitive*> {
  static constexpr nOBMOD100::tClassName kName{
      "nDGZRT4ACQRT100::tSingleResourcePool<nDGZRT4ACQRT100::tHarloMacroPrimitive*>"};
};

template <class T>
class tSingleResourcePool final
    : public nOBMOD100::tClassHead<tSingleResourcePool<T>, tSingleResourcePoolName<T>::kName,
                                   nRSLAY100::tLeafResourcePool> {
 public:
  tSingleResourcePool() = default;
  explicit tSingleResourcePool(T resource) : resource_(resource) {}

  T getPrimitive() const { return resource_; }
  u32 isReserved(tStatus2& /*status*/) const override { return strategy_.isReserved(); }
  nRSLAY100::iReservationStrategy& getStrategy() override { return strategy_; }

 private:
  nRSLAY100::tExclusiveReservationStrategy strategy_;
  T resource_ = nullptr;
};

using tTemperatureSensorPool = tSingleResourcePool<tTemperatureSensor*>;
using tProbeCompPool = tSingleResourcePool<tUSBProbeComp*>;
using tMacroPool = tSingleResourcePool<tHarloMacroPrimitive*>;

}  // namespace nDGZRT4ACQRT100
