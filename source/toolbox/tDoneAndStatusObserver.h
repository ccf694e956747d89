#pragma once
// Observers that turn the end of a primitive's operation into the task's software actions: a status
// event when the operation failed, then always a done event, in that order, so that the task learns
// why an operation ended before it learns that it ended. Called on the thread that completes the
// operation; they hold no state of their own besides the stream.
#include "platform/rslay/iSoftwareActionStreamWritable.h"

namespace nACQRT100 {

using nERTRC100::tStatus2;

class tSoftwareActionObserver : public nKOSVA::tAllocated {
 public:
  // `writable` (not owned) outlives the observer.
  explicit tSoftwareActionObserver(nRSLAY110::iSoftwareActionStreamWritable* writable)
      : writable_(writable) {}
  virtual ~tSoftwareActionObserver() = default;
  tSoftwareActionObserver(const tSoftwareActionObserver&) = delete;
  tSoftwareActionObserver& operator=(const tSoftwareActionObserver&) = delete;

  // Reports `reported` and done; a failure of the stream is merged into `status` (-50004 without one).
  void notifyDoneWithStatus(const tStatus2& reported, tStatus2& status);

 protected:
  // Writes the status event when `reported` is an error (and not null), then the done event.
  void report(const tStatus2* reported, tStatus2& status);

 private:
  nRSLAY110::iSoftwareActionStreamWritable* writable_;
};

// The lab-station supervisors' observer: its plain notification reports the status too.
class tDoneAndStatusObserver final : public tSoftwareActionObserver {
 public:
  using tSoftwareActionObserver::tSoftwareActionObserver;
  // As notifyDoneWithStatus; failures of the stream are dropped.
  void notifyDone(const tStatus2& reported);
};

// The analog-output and correlated-digital supervisors' observer: its plain notification reports done.
class tDoneObserver final : public tSoftwareActionObserver {
 public:
  using tSoftwareActionObserver::tSoftwareActionObserver;
  // Writes the done event alone; failures of the stream are dropped.
  void notifyDone();
};

}  // namespace nACQRT100
