#pragma once
// Change detection of a USB board of the second family: the firmware watches the lines and reports
// each change as a device event that carries the line states, which go into the board's line-state
// image, and an overrun byte; a failure of the firmware's run comes as a second event and ends the
// acquisition. The event path runs on the event dispatcher's thread under the primitive's event lock,
// which also excludes the supervisor's changes of buffers and peers.
#include "source/acqpm/cdio/tChangeDetectionPrimitive.h"
#include "source/acqpm/zarvo/tImmedDigLatchingPrimitive.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"

namespace nACQPM {

class tVanticZarvoChangeDetectionPrimitive final
    : public nOBMOD100::tClassHead<tVanticZarvoChangeDetectionPrimitive,
                                   "nACQRT100::tVanticZarvoChangeDetectionPrimitive",
                                   tChangeDetectionPrimitive, nVNTLB100::iEventObserver> {
 public:
  static constexpr u16 kClassKey = 0x032C;
  static constexpr u16 kChangeEvent = 1;
  static constexpr u16 kErrorEvent = 2;

  // The class registry's object: no board; every operation but detach fails with -50004.
  tVanticZarvoChangeDetectionPrimitive() = default;
  // `image` (the board's line states, not owned) is null on a board without one. The entries are the
  // latching twins that each change refreshes.
  tVanticZarvoChangeDetectionPrimitive(const tVanticPrimitiveContext& context, tLineStateImage* image,
                                       const nOBMOD100::tGUID& device,
                                       std::span<const tLineEntry> lineEntries,
                                       const tDeviceSyncContext* syncContext, tStatus2& status);
  // A running primitive is stopped and its observers removed before anything goes.
  ~tVanticZarvoChangeDetectionPrimitive() override;

  // The run's limit and whether it is finite go to the firmware, once the changes of the last run still
  // on their way have been handed over.
  void start(tStatus2& status) override;
  void stop(tStatus2& status) override;
  // Registers the change event, then the error event.
  void attachEvents(tStatus2& status) override;
  // Removes what is registered; twice is no error.
  void detachEvents(tStatus2& status) override;
  void setEdgeLinesA(u32 mask, u32 value, tStatus2& status) override;
  void setEdgeLinesB(u32 mask, u32 value, tStatus2& status) override;
  void getChangeCount(u64& count, tStatus2& status) override;

  // Answers 1. A change event short of its overrun byte counts as an overrun; one while no run is
  // started is an earlier run's, and is ignored.
  u32 onEvent(u16 classKey, u16 instance, u16 eventId, i32 eventStatus, std::span<const u8> payload,
              tStatus2& status) override;

  u32 errorEventRegistered() const { return events_.count() > 1 ? 1 : 0; }

 private:
  void synchronize(nIRQSV100::iSynchronizedRoutine& routine, tStatus2& status) override;
  void takeChangeEvent(std::span<const u8> payload);

  tVanticCallFrame frame_;
  tVanticEventRegistration<2> events_{nullptr};
  tLineStateImage* image_ = nullptr;
  // Held by the event path for a whole event, and by what it must not see half done.
  nKOSVA::tSync* eventLock_ = nullptr;
};

}  // namespace nACQPM
