#pragma once
// Runs one task: creates its supervisors by class name, reads their settings from the stream form, and
// drives them up through initialize, deploy, link, reserveResource, linkResource and the control codes
// commit, arm and start, and down again in reverse. Each step runs for every supervisor, in the order
// they were added, before the next step begins. When a step fails, what was done is undone in reverse:
// first the step for the supervisors that had completed it, then every earlier step. A control code
// that a supervisor answers with -50256 is one it takes no part in, and is passed over.
//
// The runner is driven from one thread; its event stream may be written from any, and requestCancel
// called from any. A supervisor's operations of start, stop and control run under the runner's lock,
// one at a time, and a cancel takes the same lock, so that it never meets a supervisor halfway through
// reserving, committing, stopping or releasing. The data a task moves (reads, writes, fetches) are
// the caller's own calls on the supervisors, outside the lock, so a cancel meant to end one never
// waits for it.
#include <mutex>
#include <span>
#include <string_view>

#include "platform/rslay/tPrimitiveSettings.h"
#include "platform/rslay/tSoftwareActionStream.h"
#include "platform/rslay/tSupervisorMap.h"

namespace nRSLAY100 {

class tTaskRunner {
 public:
  // Whether the runner sends a supervisor the life-cycle control codes; a supervisor whose primitive
  // another supervisor drives gets none.
  enum class tControl : u8 { kLifeCycle, kNone };

  // The facade offers the task's event stream; -50352 when it cannot.
  explicit tTaskRunner(tStatus2& status);
  // Stops a running task, then destroys the supervisors and their settings.
  ~tTaskRunner();
  tTaskRunner(const tTaskRunner&) = delete;
  tTaskRunner& operator=(const tTaskRunner&) = delete;

  // Creates a supervisor of the class registered as `className` and reads its settings, one object in
  // the stream form, from `settings`. The settings' runtime primitive id is the supervisor's index in
  // the supervisor map. -88300 for an unknown class, -89000 for a class that is no supervisor or
  // settings that are none, -50150 for an index that is taken or a task that is running.
  void addSupervisor(std::string_view className, std::span<const u8> settings, tStatus2& status,
                     tControl control = tControl::kLifeCycle);
  // Brings every supervisor up to running; supervisors initialized by an earlier start are not
  // initialized again. On failure everything is unwound and the status holds the first error.
  void start(tStatus2& status);
  // Brings every supervisor down to initialized. Every step runs whatever failed before it; the status
  // holds the first error.
  void stop(tStatus2& status);
  bool isRunning() const { return running_; }
  // Sends the life-cycle control code `code` to every supervisor that takes them, in the order they were
  // added or in reverse, until one fails; a supervisor that answers -50256 takes no part in it.
  void control(u32 code, bool reverse, tStatus2& status);
  // Asks every supervisor to cancel what it is doing, from any thread while the runner lives, but not
  // from a callback of the task's own supervisors or board: the runner's lock is taken before theirs.
  // Waits for an operation of start, stop or control in progress, never for a read.
  void requestCancel();

  tRuntimeFacade& getFacade() { return facade_; }
  nRSLAY110::tSoftwareActionStream& getEvents() { return events_; }
  tSupervisorMap& getMap() { return map_; }

 private:
  struct tEntry {
    nOBMOD100::tObject* supervisorObject;
    nOBMOD100::tObject* settingsObject;
    iPrimitiveSupervisor* supervisor;
    const tPrimitiveSettings* settings;
    bool initialized;
    tControl control;
  };
  using tStepFunction = void (*)(tTaskRunner& runner, tEntry& entry, tStatus2& status);
  struct tStep {
    tStepFunction up;
    tStepFunction down;  // null when the step has nothing to undo
  };
  static const tStep kSteps[];
  static const std::size_t kStepCount;

  // Undoes `step` for the first `count` supervisors, then every earlier step for all, in reverse.
  void unwind(std::size_t step, std::size_t count, tStatus2& status);
  void runDown(std::size_t step, std::size_t entry, tStatus2& status);
  static void control(tEntry& entry, u32 code, tStatus2& status);

  nRSLAY110::tSoftwareActionStream events_;
  tRuntimeFacade facade_;
  tSupervisorMap map_;
  nKOSVA::tVector<tEntry> entries_;
  bool running_ = false;
  // Held for each operation on a supervisor that start, stop and control make, for the growth of
  // entries_, and by requestCancel.
  std::mutex lock_;
};

}  // namespace nRSLAY100
