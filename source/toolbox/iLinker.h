#pragma once
// What a supervisor's link, linkResource, unlinkResource and unlink call: the connection of its
// primitive to a peer supervisor or to an object of the task, or a group of such connections.
#include "platform/rslay/iPrimitiveSupervisor.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class iLinker {
 public:
  virtual ~iLinker() = default;
  // Each does nothing when the status is an error at entry.
  virtual void link(nRSLAY100::iPrimitiveSupervisorMap& map, tStatus2& status) = 0;
  virtual void linkResource(tStatus2& status) = 0;
  virtual void unlinkResource(tStatus2& status) = 0;
  virtual void unlink(tStatus2& status) = 0;
};

}  // namespace nACQRT100
