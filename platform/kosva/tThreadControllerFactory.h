#pragma once
// Platform threads. An object that wants a thread of its own derives from iThread; the factory starts
// a thread that calls its run() and hands back the controller through which the owner waits for the
// end and destroys it.
#include "platform/kosva/memory.h"

namespace nKOSVA {

class iThread {
 public:
  virtual ~iThread() = default;
  // The thread's body; the thread ends when it returns.
  virtual void run() = 0;
};

struct tThreadParam {
  u32 version = 1;
  iThread* thread = nullptr;
  u32 priority = 0;
  u32 stackSize = 0;
  u32 flags = 0;
};

class tThreadController;

class tThreadUtility {
 public:
  // Lets other threads run before the caller goes on.
  static void yield();
  // The calling thread's id: nonzero, and the same for as long as the thread lives.
  static u64 getCurrentThreadId();
};

class tThreadControllerFactory {
 public:
  // Starts a thread running `param.thread->run()`. Null with an error status at entry, with -50150
  // for a record without a thread or of another version, and with -50352 when the platform cannot
  // provide the thread.
  static tThreadController* create(const tThreadParam& param, i32* status);
  // Waits for the thread to end if nobody has, then frees the controller; works under an error
  // status and on null. Must not be called from the thread itself.
  static void destroy(tThreadController* controller, i32* status);
  // Threads started and not yet destroyed, whether or not their body has returned.
  static u32 liveCount();
};

class tThreadController : public tAllocated {
 public:
  ~tThreadController();
  tThreadController(const tThreadController&) = delete;
  tThreadController& operator=(const tThreadController&) = delete;

  // Blocks until the thread's body has returned; later calls return at once. Works under an error
  // status: a caller that tears down must be able to wait.
  void waitForExit(i32* status);

 private:
  friend class tThreadControllerFactory;
  tThreadController() = default;

  struct tRunning;
  tRunning* running_ = nullptr;
};

}  // namespace nKOSVA
