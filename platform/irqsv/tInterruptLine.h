#pragma once
// One interrupt line of a board, shared by the clients connected to it. The line is level-triggered:
// while its source reports it raised, the service thread calls every connected primary handler with
// the interrupt lock held, and again for as long as a handler claims the interrupt and the line stays
// raised. A primary handler that answers kPlatformRunDeferred has its secondary handler called on the
// deferred thread; requests made before that call starts are served by it.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ertrc/tStatus2.h"
#include "platform/irqsv/iInterruptHandler.h"

namespace nIRQSV100 {

// Answers of a connected primary handler to the line.
inline constexpr u32 kPlatformNotMine = 0;
inline constexpr u32 kPlatformRunDeferred = 1;
inline constexpr u32 kPlatformHandled = 2;

// What drives the line: the board answers its level and reports every possible change.
class iInterruptLevel {
 public:
  virtual bool isInterruptRaised() = 0;

 protected:
  ~iInterruptLevel() = default;
};

class tInterruptLine {
 public:
  static constexpr u32 kMaxConnections = 8;

  explicit tInterruptLine(iInterruptLevel& level);
  // Every connection must be gone.
  ~tInterruptLine();
  tInterruptLine(const tInterruptLine&) = delete;
  tInterruptLine& operator=(const tInterruptLine&) = delete;

  // Called by the source whenever its level may have changed; from any thread, without the source's
  // own locks held.
  void levelChanged();

  // Answers a nonzero handle, or 0 with -50352 when every connection is taken (or with the status's
  // error, which it leaves alone).
  u32 connect(iInterruptHandler* primary, iSecondaryInterruptHandler* secondary, nERTRC100::tStatus2& status);
  // Removes the connection and clears the handle. On return neither of its handlers runs or will be
  // called, except the deferred call that is making this call. Not to be called with the interrupt
  // lock held: it waits for the deferred thread, which takes that lock.
  void disconnect(u32& handle);
  // Runs `routine` with the interrupt lock held. The lock is recursive for its holder, so a routine or
  // a primary handler may synchronize again.
  void synchronize(iSynchronizedRoutine& routine);

  u32 connectionCount();
  // Service passes run so far, and those that no handler claimed.
  u64 serviceCount();
  u64 unclaimedCount();

 private:
  struct tConnection {
    iInterruptHandler* primary = nullptr;
    iSecondaryInterruptHandler* secondary = nullptr;
    bool inUse = false;     // slot taken; stays taken until the deferred call has left it
    bool active = false;    // its handlers are called
    bool deferred = false;  // a deferred call is owed
  };
  static constexpr u32 kNone = 0xFFFFFFFF;

  void serviceLoop();
  void deferredLoop();
  void startThreads();

  iInterruptLevel& level_;
  // The interrupt lock: held around every service pass and every synchronized routine. `active`,
  // `primary` and `secondary` change only with it and stateLock_ both held.
  std::recursive_mutex interruptLock_;
  // Guards everything below, and the connections' `inUse` and `deferred`.
  std::mutex stateLock_;
  // The service thread waits for a change of the level or of the connections; the deferred thread for
  // a call it owes, and a disconnect for the deferred call in progress to return. Apart, so that a
  // change of the level, which comes with every block a board moves, wakes the service thread alone.
  std::condition_variable serviceWake_;
  std::condition_variable deferredWake_;
  tConnection connections_[kMaxConnections];
  u32 activeCount_ = 0;
  u64 levelChanges_ = 0;
  bool deferredOwed_ = false;
  u32 runningDeferred_ = kNone;
  std::thread::id deferredThreadId_;
  bool stop_ = false;
  bool started_ = false;
  u64 services_ = 0;
  u64 unclaimed_ = 0;
  std::thread service_;
  std::thread deferred_;
};

// Runs a callable through tInterruptLine::synchronize or the bus's synchronizeWithInterrupt.
template <class F>
class tSynchronizedCall final : public iSynchronizedRoutine {
 public:
  explicit tSynchronizedCall(F& call) : call_(call) {}
  void runSynchronized() override { call_(); }

 private:
  F& call_;
};

}  // namespace nIRQSV100
