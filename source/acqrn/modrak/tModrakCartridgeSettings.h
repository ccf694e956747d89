#pragma once
// Settings of the cartridge primitives: each begins with its primitive's prim-data record and ends with
// the index of the batch supervisor in the map given to link.
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqrn/tSettings.h"
#include "source/records/tModrakCartridgePrimData.h"

namespace nACQRT100 {

class tModrakCartridgeMiscSettings
    : public tSettings<tModrakCartridgeMiscSettings, "nACQRT100::tModrakCartridgeMiscSettings"> {
 public:
  nACQPM::tModrakCartridgeMiscPrimData primData;
  nRSLAY100::tGeneralIdentifier identifier;
  u32 batchSupervisorKey = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.primData, self.identifier, self.batchSupervisorKey, base(self));
  }
};

class tModrakCartridgeProcessorSettings
    : public tSettings<tModrakCartridgeProcessorSettings, "nACQRT100::tModrakCartridgeProcessorSettings"> {
 public:
  nACQPM::tModrakCartridgeProcessorPrimData primData;
  nRSLAY100::tGeneralIdentifier identifier;
  u32 batchSupervisorKey = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.primData, self.identifier, self.batchSupervisorKey, base(self));
  }
};

class tModrakCartridgeSPISettings
    : public tSettings<tModrakCartridgeSPISettings, "nACQRT100::tModrakCartridgeSPISettings"> {
 public:
  nACQPM::tModrakCartridgeSPIPrimData primData;
  nRSLAY100::tGeneralIdentifier identifier;
  // The attribute and the 16-bit text the routing-terminal reserver passes to the routing calls.
  i32 routingAttribute = 0;
  nKOSVA::tWString terminalText;
  // Nonzero: deploy sets up the interconnect-intent and routing-terminal reservers.
  u32 routeEnabled = 1;
  u32 batchSupervisorKey = 0xFFFFFFFF;

  template <class Self, class Stream>
  static void items(Self& self, Stream& stream) {
    stream(self.primData, self.identifier, self.routingAttribute, self.terminalText, self.routeEnabled,
           self.batchSupervisorKey, base(self));
  }
};

}  // namespace nACQRT100
