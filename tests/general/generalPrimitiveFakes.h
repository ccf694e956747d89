#pragma once
// A hardware primitive that records what its supervisor asks of it, and the pool that holds it under
// a general identifier.
#include <string>
#include <vector>

#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/strma/iStreamPrimitiveSupervisor.h"
#include "source/general/tEEPROMSettings.h"
#include "source/general/tGeneralResource.h"

namespace nTest {

using nERTRC100::tStatus2;

class tRecordingPrimitive : public nOBMOD100::tClassHead<tRecordingPrimitive, "test::tRecordingPrimitive",
                                                         nGENPX4ACQRT100::iHardwarePrimitive> {
 public:
  void deploy(const nGENPX4ACQRT100::tGeneralPrimitiveSettings& settings, tStatus2& status) override {
    const auto* eeprom = nOBMOD100::cast<nGENPX4ACQRT100::tEEPROMSettings>(&settings);
    calls.push_back("deploy " + std::to_string(eeprom == nullptr ? 0 : eeprom->firstWord));
    const auto* named = nOBMOD100::cast<nRSLAY100::tGeneralIdentifier>(settings.getResourceIdentifier());
    deployedFrom.emplace_back(named == nullptr ? "" : named->getText());
    if (failWith != 0) status.raise(failWith);
  }
  const nOBMOD100::iExternalizable* getRuntimeData(tStatus2&) override {
    calls.emplace_back("runtimeData");
    return runtimeData;
  }
  void control(u32 code, nRSLAY100::iControlParameterBlock*, nRSLAY100::iControlParameterBlock*,
               tStatus2& status) override {
    calls.push_back("control " + std::to_string(code));
    if (failWith != 0) status.raise(failWith);
  }
  void commitCancel(tStatus2&) override { calls.emplace_back("commitCancel"); }

  std::vector<std::string> calls;
  // The name in the identifier of each deployed settings object, which tells the settings a
  // supervisor holds from an object it was handed.
  std::vector<std::string> deployedFrom;
  const nOBMOD100::iExternalizable* runtimeData = nullptr;
  i32 failWith = 0;
};

// A primitive that is also an input stream.
class tStreamingPrimitive : public nOBMOD100::tClassHead<tStreamingPrimitive, "test::tStreamingPrimitive",
                                                         tRecordingPrimitive, nSTRMA100::iInputStream> {};

inline const nOBMOD100::tGUID kDeviceGUID{
    0x2599561A, 0xEF61, 0x44A2, {0x9E, 0x7C, 0x82, 0x04, 0x69, 0x45, 0xFC, 0xC2}};

// A singular hardware-primitive pool holding `primitive`, put into the pool of pools under a general
// identifier with this number for the fixture's life.
class tPrimitiveInPool {
 public:
  tPrimitiveInPool(nGENPX4ACQRT100::iHardwarePrimitive* primitive, u32 number)
      : identifier(kDeviceGUID, "general", number, status_) {
    pool_.setResource(primitive, status_);
    nRSLAY100::tResourcePool::instance(status_)->addResource(&identifier, &pool_, status_);
  }
  ~tPrimitiveInPool() {
    tStatus2 status;
    nRSLAY100::tResourcePool::instance(status)->removeResource(&identifier, status, 0);
  }
  tPrimitiveInPool(const tPrimitiveInPool&) = delete;
  tPrimitiveInPool& operator=(const tPrimitiveInPool&) = delete;

  u32 isReserved() const { return nRSLAY100::isReserved(pool_); }

 private:
  tStatus2 status_;

 public:
  nRSLAY100::tGeneralIdentifier identifier;

 private:
  nGENPX4ACQRT100::tSingularHardwarePrimitiveResource pool_;
};

}  // namespace nTest
