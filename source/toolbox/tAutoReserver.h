#pragma once
// Holds a reservation for one scope: it is given back at scope end when the scope ends in error, or
// always when the owner asks so.
#include "source/toolbox/iReserver.h"

namespace nACQRT100 {

class tAutoReserver {
 public:
  tAutoReserver(iReserver* reserver, tStatus2& status, u32 releaseAlways)
      : reserver_(reserver), status_(status), releaseAlways_(releaseAlways) {
    if (status.isFatal()) return;
    reserver->reserve(status);
    reserved_ = status.isNotFatal();
  }

  ~tAutoReserver() {
    if (!reserved_ || (status_.isNotFatal() && releaseAlways_ == 0)) return;
    tStatus2 scratch;
    reserver_->release(scratch);
  }

  tAutoReserver(const tAutoReserver&) = delete;
  tAutoReserver& operator=(const tAutoReserver&) = delete;

 private:
  iReserver* reserver_;
  tStatus2& status_;
  u32 releaseAlways_;
  bool reserved_ = false;
};

}  // namespace nACQRT100
