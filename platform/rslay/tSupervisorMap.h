#pragma once
// The task's supervisors by index, as the framework hands them to link. The map does not own them.
#include "platform/kosva/tVector.h"
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nRSLAY100 {

class tSupervisorMap final : public iPrimitiveSupervisorMap {
 public:
  // -50150 for an index that is taken, -50352 when storage is refused.
  void add(u32 index, iPrimitiveSupervisor* supervisor, tStatus2& status);
  iPrimitiveSupervisor* find(u32 index) override;
  void clear() { entries_.clear(); }

 private:
  struct tEntry {
    u32 index;
    iPrimitiveSupervisor* supervisor;
  };
  nKOSVA::tVector<tEntry> entries_;
};

// The running task as its supervisors see it: the objects it offers, found by class. It does not own
// them.
class tRuntimeFacade final : public iRuntimeFacade {
 public:
  // -50352 when storage is refused.
  void add(nOBMOD100::tObject* object, tStatus2& status);
  // The first object offered that is of that class (by class id), or null; null for an invalid class.
  nOBMOD100::tObject* getObject(const nOBMOD100::tClass& type) override;

 private:
  nKOSVA::tVector<nOBMOD100::tObject*> objects_;
};

}  // namespace nRSLAY100
