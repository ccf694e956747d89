#pragma once
// The life cycle of a cartridge primitive. Each step hands its firmware requests to the batch of the
// task's batch supervisor, which sends them when the batch ends; without a batch they go at once.
#include "platform/ertrc/tStatus2.h"
#include "platform/vntlb/tVanticBatch.h"

namespace nACQPM {

using nERTRC100::tStatus2;

// A primitive is cast to its own class by id; this interface is reached from there.
class iCartridgeBatchPrimitive {
 public:
  virtual ~iCartridgeBatchPrimitive() = default;
  virtual void commit(nVNTLB100::tAutoDeletingVanticBatch* batch, tStatus2& status) = 0;
  virtual void arm(nVNTLB100::tAutoDeletingVanticBatch* batch, tStatus2& status) = 0;
  virtual void start(nVNTLB100::tAutoDeletingVanticBatch* batch, tStatus2& status) = 0;
  virtual void stop(nVNTLB100::tAutoDeletingVanticBatch* batch, tStatus2& status) = 0;
  virtual void disarm(nVNTLB100::tAutoDeletingVanticBatch* batch, tStatus2& status) = 0;
  virtual void uncommit(nVNTLB100::tAutoDeletingVanticBatch* batch, tStatus2& status) = 0;
};

}  // namespace nACQPM
