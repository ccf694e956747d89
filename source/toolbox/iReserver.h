#pragma once
// What a supervisor's reserveResource and releaseResource call: one resource, or a group of them.
#include "platform/ertrc/tStatus2.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class iReserver {
 public:
  virtual ~iReserver() = default;
  // Each does nothing when the status is an error at entry.
  virtual void reserve(tStatus2& status) = 0;
  virtual void release(tStatus2& status) = 0;
};

}  // namespace nACQRT100
