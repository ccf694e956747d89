#pragma once
// Lets one control call reach several supervisors of a task. The settings list attribute ids; link
// asks the task's supervisor map for the supervisor of each id, and control code 257 hands each
// payload of its block to the supervisor of that payload's id through that supervisor's own code 257.
// The dispatcher reserves nothing and keeps no supervisor state.
#include "platform/kosva/tVector.h"
#include "platform/rslay/iPrimitiveSupervisor.h"
#include "source/general/tGeneralPrimitiveSettings.h"
#include "source/general/tHashTable.h"
#include "source/general/tSettingsPart.h"

namespace nGENPX4ACQRT100 {

using nRSLAY100::iControlParameterBlock;
using nRSLAY100::iPrimitiveSupervisor;
using nRSLAY100::iPrimitiveSupervisorMap;
using nRSLAY100::iRuntimeFacade;
using nRSLAY100::tPrimitiveSettings;

// External form: the runtime primitive id, then the attribute ids as a u32 count and u32 values.
class tGeneralAttributesDispatcherSettings
    : public nOBMOD100::tClassHead<tGeneralAttributesDispatcherSettings,
                                   "nGENPX4ACQRT100::tGeneralAttributesDispatcherSettings",
                                   tPrimitiveSettings> {
 public:
  tGeneralAttributesDispatcherSettings() = default;
  tGeneralAttributesDispatcherSettings(const tGeneralAttributesDispatcherSettings& other) = default;
  tGeneralAttributesDispatcherSettings& operator=(const tGeneralAttributesDispatcherSettings& other) =
      default;

  // The ids that the dispatcher links, in the order given.
  nKOSVA::tVector<u32> attributeIds;

  // -50352 once the id vector has failed to grow.
  void writeExternal(iObjectWriter& writer, i32& status) const override;
  void readExternal(iObjectReader& reader, i32& status) override;
  tObject* clone(i32& status) const override;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(base(self), self.attributeIds);
  }

 private:
  template <class S>
  static auto base(S& self) {
    return partOf<tGeneralAttributesDispatcherSettings, &tGeneralAttributesDispatcherSettings::writeBase,
                  &tGeneralAttributesDispatcherSettings::readBase>(self);
  }
};

class tGeneralAttributesDispatcherSupervisor
    : public nOBMOD100::tClassHead<tGeneralAttributesDispatcherSupervisor,
                                   "nGENPX4ACQRT100::tGeneralAttributesDispatcherSupervisor",
                                   iPrimitiveSupervisor> {
 public:
  // Every operation does nothing when its status holds an error.
  // Empties the handlers (-50352 once they have failed to grow), then deploys.
  void initialize(const tPrimitiveSettings* settings, iRuntimeFacade* runtimeFacade,
                  tStatus2& status) override;
  // Copies the ids; -89000 for settings of another class, which leave the ids as they were. New ids
  // take effect at the next link.
  void deploy(const tPrimitiveSettings* settings, tStatus2& status) override;
  // Enters the supervisor of each id; an id the map has no supervisor for enters none.
  void link(iPrimitiveSupervisorMap& map, tStatus2& status) override;
  void reserveResource(tStatus2& status) override;
  void linkResource(tStatus2& status) override;
  void unlinkResource(tStatus2& status) override;
  void releaseResource(tStatus2& status) override;
  void unlink(tStatus2& status) override;
  // Code 257 reads a u32 count n and n times an attribute id followed by the payload that the id's
  // supervisor reads with its own code 257. An id with no supervisor gives -50150 and ends the block,
  // as does the end of the block; a missing block gives -50004. Every other code does nothing.
  void control(u32 code, iControlParameterBlock* inBlock, iControlParameterBlock* outBlock,
               tStatus2& status) override;
  void requestCancel(tStatus2& status) override;
  void commitCancel(tStatus2& status) override;

 private:
  void clearHandlers(tStatus2& status);
  void checkHandlers(tStatus2& status) const;

  tHashTable<iPrimitiveSupervisor*> handlers_;  // not owned
  tGeneralAttributesDispatcherSettings settings_;
};

}  // namespace nGENPX4ACQRT100
