#pragma once
// A supervisor for a primitive that needs nothing device-specific: it reserves the resource its
// settings name, takes the primitive that the resource holds, pushes settings into it and forwards
// control codes to it. It keeps no supervisor state and takes its operations in any order; one
// supervisor's operations must not overlap.
//
// An error it reports carries a description that names the device by GUID when the settings'
// identifier is a general identifier.
#include "platform/rslay/tResourcePool.h"
#include "source/general/iHardwarePrimitive.h"

namespace nGENPX4ACQRT100 {

using nRSLAY100::iControlParameterBlock;
using nRSLAY100::iPrimitiveSupervisorMap;
using nRSLAY100::iRuntimeFacade;
using nRSLAY100::tPrimitiveSettings;

class tGeneralPrimitiveSupervisor
    : public nOBMOD100::tClassHead<tGeneralPrimitiveSupervisor,
                                   "nGENPX4ACQRT100::tGeneralPrimitiveSupervisor",
                                   nRSLAY100::iPrimitiveSupervisor> {
 public:
  tGeneralPrimitiveSupervisor() = default;
  tGeneralPrimitiveSupervisor(const tGeneralPrimitiveSupervisor&) = delete;
  tGeneralPrimitiveSupervisor& operator=(const tGeneralPrimitiveSupervisor&) = delete;
  // Destroys the held settings; gives no reservation back.
  ~tGeneralPrimitiveSupervisor() override;

  // Every operation does nothing when its status holds an error. Settings of another class give
  // -89000 and leave none held; an operation that needs settings, their identifier, the pool, the
  // primitive or a parameter block that is missing gives -50004 and calls nothing.
  void initialize(const tPrimitiveSettings* settings, iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Replaces the held settings; once committed the primitive deploys them too.
  void deploy(const tPrimitiveSettings* settings, tStatus2& status) override;
  void link(iPrimitiveSupervisorMap& map, tStatus2& status) override;
  // A grant of the wrong class (-89000) or without a primitive (-50150) is given back at once.
  void reserveResource(tStatus2& status) override;
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  // Gives back the grant that is held, if any.
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  // 1 commits (the primitive deploys the held settings), 4 uncommits, 257 reads one settings object
  // from the block and hands it to the held settings' updateFrom (and, once committed, to the
  // primitive), 258 writes the primitive's runtime data to the output block; every other code goes
  // to the primitive.
  void control(u32 code, iControlParameterBlock* inBlock, iControlParameterBlock* outBlock,
               tStatus2& status) override;
  void requestCancel(tStatus2& status) override;
  void commitCancel(tStatus2& status) override;
  virtual iHardwarePrimitive* getPrimitive(tStatus2& status);

 protected:
  iHardwarePrimitive* heldPrimitive() const { return primitive_; }

 private:
  // Holds a clone of the settings, or none and -89000.
  void holdClone(const tPrimitiveSettings* settings, tStatus2& status);
  // The held primitive; null and -50004 when none is held.
  iHardwarePrimitive* requirePrimitive(tStatus2& status) const;
  // Attaches the device description to an error that has none.
  void describe(tStatus2& status) const;
  void updateSettings(iControlParameterBlock* inBlock, tStatus2& status);
  void writeRuntimeData(iControlParameterBlock* outBlock, tStatus2& status);

  iRuntimeFacade* runtimeFacade_ = nullptr;
  tGeneralPrimitiveSettings* settings_ = nullptr;  // owned
  u32 committed_ = 0;
  nRSLAY100::tResourcePool* resourcePool_ = nullptr;
  iHardwarePrimitive* primitive_ = nullptr;  // of the held grant; null while none is held
};

}  // namespace nGENPX4ACQRT100
