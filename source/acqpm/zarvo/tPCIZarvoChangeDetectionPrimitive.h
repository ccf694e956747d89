#pragma once
// Change detection of a PCI or PXI board of the second family: the rising-edge word (R108, 0x240) and
// the falling-edge word (R110, 0x244) select the lines; the controller raises interrupt source 28 for
// each change, and change status 2 (0x244 read) is nonzero when changes were lost.
#include <atomic>

#include "source/acqpm/cdio/tChangeDetectionPrimitive.h"
#include "source/acqpm/tInterruptAdaptorPair.h"
#include "source/acqrl/tZarvo.h"

namespace nACQPM {

class tPCIZarvoChangeDetectionPrimitive final
    : public nOBMOD100::tClassHead<tPCIZarvoChangeDetectionPrimitive,
                                   "nACQRT100::tPCIZarvoChangeDetectionPrimitive", tChangeDetectionPrimitive>,
      private iInterruptPairOwner {
 public:
  // The class registry's object: no board; every operation but detach fails with -50004.
  tPCIZarvoChangeDetectionPrimitive() = default;
  // Leaves every edge off. None of the arguments is owned; all outlive the primitive.
  tPCIZarvoChangeDetectionPrimitive(nACQRT100::tZarvo* map, tZarvoInterruptDispatcher* dispatcher,
                                    const nOBMOD100::tGUID& device, std::span<const tLineEntry> lineEntries,
                                    const tDeviceSyncContext* syncContext, tStatus2& status);
  // Detaches first, so that the dispatcher keeps no handler of a destroyed primitive.
  ~tPCIZarvoChangeDetectionPrimitive() override;

  // Acknowledges what was latched while stopped, then enables source 28 on the edge lines.
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  // Connects the dispatcher and takes source 28.
  void attachEvents(tStatus2& status) override;
  // Disables source 28 when it is enabled, gives its entries back and lets the dispatcher disconnect.
  void detachEvents(tStatus2& status) override;
  void setEdgeLinesA(u32 mask, u32 value, tStatus2& status) override;
  void setEdgeLinesB(u32 mask, u32 value, tStatus2& status) override;
  void getChangeCount(u64& count, tStatus2& status) override;
  // A snapshot of the latched change word, taken with the interrupt lock held.
  void takeChangeSnapshot(u64& word, tStatus2& status);
  // The changes on which the board reported lost changes since the last start.
  u32 getOverflowCount() const { return overflowCount_.load(); }

 private:
  void synchronize(nIRQSV100::iSynchronizedRoutine& routine, tStatus2& status) override;
  void setEdges(nACQRT100::nZarvo::tField edges, u32 mask, u32 value, tStatus2& status);
  u32 handlePairPrimary(u32 pair) override;
  u32 handlePairDeferred(u32 pair) override;

  tInterruptAdaptorPair pair_{*this, 0};
  // Whether the board is there; -50004 when not.
  bool hasBoard(tStatus2& status);

  nACQRT100::tZarvo* map_ = nullptr;
  tZarvoInterruptDispatcher* dispatcher_ = nullptr;
  u64 changeWord_ = 0;  // the lines of the last change; at interrupt level or with its lock held
  std::atomic<u32> overflowCount_{0};  // counted at interrupt level
};

}  // namespace nACQPM
