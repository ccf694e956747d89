#pragma once
// A byte ring between one producer (a transfer at interrupt level, a coordinator, a primitive) and one
// reader (the host side of the task). The producer never waits and never allocates: what does not fit
// is refused. The reader waits for data or for the producer's finish, after which it reads what is
// left and then the outcome. Every operation may be called from any thread. The storage is taken
// whole at construction, but the ring starts again at its front each time the reader empties it, so
// the memory it touches follows how far the reader falls behind, not the length of the run.
#include <mutex>

#include "platform/kosva/tSync.h"
#include "platform/strma/iBufferWriteable.h"

namespace nSTRMA100 {

class tStreamBuffer final
    : public nOBMOD100::tClassHead<tStreamBuffer, "nSTRMA100::tStreamBuffer", iBufferWriteable<u8>> {
 public:
  // -50005 for a capacity of 0, -50352 when the storage or the event is refused.
  tStreamBuffer(u32 capacity, tStatus2& status);
  ~tStreamBuffer() override;
  tStreamBuffer(const tStreamBuffer&) = delete;
  tStreamBuffer& operator=(const tStreamBuffer&) = delete;

  u32 write(const u8* data, u32 count, tStatus2& status) override;
  u32 getFreeCount(tStatus2& status) override;
  // Only the first finish after a reset counts.
  void finish(const tStatus2& outcome, tStatus2& status) override;
  u32 writeFromSource(iSampleSource* source, u32 count, tStatus2& status) override;

  // The reader's side. Waits at most `timeoutMs` (kSyncForever: no limit) until data are present or
  // the producer has finished, then takes at most `count` bytes. A finished, empty buffer answers 0 at
  // once and leaves the outcome in the status; a wait that times out answers 0 with -50400.
  u32 read(u8* destination, u32 count, u32 timeoutMs, tStatus2& status);
  // Empties the buffer for a new run.
  void reset();
  bool isFinished();
  tStatus2 getOutcome();
  u32 getCount();
  u64 getTotalWritten();
  u32 getCapacity() const { return capacity_; }

 private:
  // Called with lock_ held.
  void signalLocked();

  u8* data_ = nullptr;
  u32 capacity_;
  nKOSVA::tSync* ready_ = nullptr;  // set while data are present or the producer has finished
  std::mutex lock_;                 // guards everything below
  u32 head_ = 0;                    // where the reader takes
  u32 count_ = 0;
  u64 total_ = 0;
  bool finished_ = false;
  tStatus2 outcome_;
};

}  // namespace nSTRMA100
