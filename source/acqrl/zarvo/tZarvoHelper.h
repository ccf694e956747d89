#pragma once
// The fixed register sequences of the controller's timing engines, over the board's register map.
#include "platform/kosva/memory.h"
#include "source/acqrl/tZarvo.h"

namespace nACQRT100 {

class tZarvoHelper : public nKOSVA::tAllocated {
 public:
  explicit tZarvoHelper(tZarvo* map) : map_(map) {}

  tZarvo* map() const { return map_; }

 private:
  tZarvo* map_;
};

}  // namespace nACQRT100
