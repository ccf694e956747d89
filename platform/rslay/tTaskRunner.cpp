/*
 * Creates supervisors by class name with settings read from bytes, and drives them through a table
 * of steps. Starting runs one step for all supervisors before the next step begins; a failed start
 * and a stop both go back through the table in reverse. The lock is taken for each supervisor call
 * rather than for the whole start, so a cancel request from another thread can get in between two
 * calls. The runner owns the supervisor and settings objects, while the map and the facade only
 * borrow pointers.
 */
#include "platform/rslay/tTaskRunner.h"

#include "platform/obmod/tByteStream.h"
#include "platform/rslay/supervisorCodes.h"
#include "platform/rslay/tControlParameterBlock.h"

namespace nRSLAY100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusWrongClass;

// The rows are in starting order, and undoing follows them backwards. A null second action marks a
// step with nothing to take back.
const tTaskRunner::tStep tTaskRunner::kSteps[] = {
    {[](tTaskRunner& runner, tEntry& entry, tStatus2& status) {
       // The flag outlives a stop, so a second start skips initialize for this entry and goes on
       // with deploy.
       if (entry.initialized) return;
       entry.supervisor->initialize(entry.settings, &runner.facade_, status);
       entry.initialized = status.isNotFatal();
     },
     nullptr},
    {[](tTaskRunner&, tEntry& entry, tStatus2& status) { entry.supervisor->deploy(entry.settings, status); },
     nullptr},
    {[](tTaskRunner& runner, tEntry& entry, tStatus2& status) {
       entry.supervisor->link(runner.map_, status);
     },
     [](tTaskRunner&, tEntry& entry, tStatus2& status) { entry.supervisor->unlink(status); }},
    {[](tTaskRunner&, tEntry& entry, tStatus2& status) { entry.supervisor->reserveResource(status); },
     [](tTaskRunner&, tEntry& entry, tStatus2& status) { entry.supervisor->releaseResource(status); }},
    {[](tTaskRunner&, tEntry& entry, tStatus2& status) { entry.supervisor->linkResource(status); },
     [](tTaskRunner&, tEntry& entry, tStatus2& status) { entry.supervisor->unlinkResource(status); }},
    {[](tTaskRunner&, tEntry& entry, tStatus2& status) { control(entry, kCommit, status); },
     [](tTaskRunner&, tEntry& entry, tStatus2& status) { control(entry, kUncommit, status); }},
    {[](tTaskRunner&, tEntry& entry, tStatus2& status) { control(entry, kArm, status); },
     [](tTaskRunner&, tEntry& entry, tStatus2& status) { control(entry, kDisarm, status); }},
    {[](tTaskRunner&, tEntry& entry, tStatus2& status) { control(entry, kStart, status); },
     [](tTaskRunner&, tEntry& entry, tStatus2& status) { control(entry, kStop, status); }},
};
const std::size_t tTaskRunner::kStepCount = std::size(kSteps);

// The event stream is offered before any supervisor exists, so that initialize can already find it
// through the facade.
tTaskRunner::tTaskRunner(tStatus2& status) { facade_.add(&events_, status); }

tTaskRunner::~tTaskRunner() {
  tStatus2 scratch;
  // A running task is wound back while all supervisors still exist, because the undo actions call
  // into them; only then are they deleted, last added first.
  if (running_) stop(scratch);
  for (std::size_t i = entries_.size(); i-- > 0;) {
    nOBMOD100::deleteObject(entries_[i].supervisorObject);
    nOBMOD100::deleteObject(entries_[i].settingsObject);
  }
}

void tTaskRunner::addSupervisor(std::string_view className, std::span<const u8> settings, tStatus2& status,
                                tControl control) {
  if (status.isFatal()) return;
  if (running_) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  i32 code = 0;
  const nOBMOD100::tClass type = nOBMOD100::tClass::forName(className, code);
  nOBMOD100::tObject* supervisorObject = type.newInstance(code);
  nOBMOD100::tByteStreamReader reader(settings);
  nOBMOD100::tObject* settingsObject = code < 0 ? nullptr : reader.readObject(code);
  // The entry keeps the created objects beside the cast pointers: a failed cast gives null, and
  // deletion still needs the object itself.
  tEntry entry{supervisorObject,
               settingsObject,
               nOBMOD100::cast<iPrimitiveSupervisor>(supervisorObject),
               nOBMOD100::cast<tPrimitiveSettings>(settingsObject),
               false,
               control};
  if (code >= 0 && (entry.supervisor == nullptr || entry.settings == nullptr)) code = kStatusWrongClass;
  if (code < 0) {
    status.raise(code);
  } else {
    std::lock_guard guard(lock_);
    if (!entries_.pushBack(entry)) {
      status.raise(kStatusAllocationFailed);
    } else {
      // A supervisor the map could not take is deleted below, so it must not stay listed.
      map_.add(entry.settings->getRuntimePrimitiveID(), entry.supervisor, status);
      // Without this the destructor would delete the same two objects a second time.
      if (status.isFatal()) entries_.popBack();
    }
  }
  if (status.isFatal()) {
    nOBMOD100::deleteObject(supervisorObject);
    nOBMOD100::deleteObject(settingsObject);
  }
}

void tTaskRunner::start(tStatus2& status) {
  if (status.isFatal()) return;
  if (running_) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  for (std::size_t step = 0; step < kStepCount; ++step) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      {
        std::lock_guard guard(lock_);
        kSteps[step].up(*this, entries_[i], status);
      }
      if (status.isFatal()) {
        // The failing entry's own step is not undone. If entry 1 of three fails in linkResource,
        // entry 0 gets unlinkResource, then entries 2, 1 and 0 get releaseResource, and after that
        // all three get unlink.
        unwind(step, i, status);
        return;
      }
    }
  }
  running_ = true;
}

void tTaskRunner::stop(tStatus2& status) {
  if (!running_) return;
  // Cleared before unwinding, so that a later stop, or the destructor, does not undo the steps
  // again.
  running_ = false;
  unwind(kStepCount - 1, entries_.size(), status);
}

void tTaskRunner::unwind(std::size_t step, std::size_t count, tStatus2& status) {
  for (std::size_t i = count; i-- > 0;) runDown(step, i, status);
  while (step-- > 0) {
    for (std::size_t i = entries_.size(); i-- > 0;) runDown(step, i, status);
  }
}

void tTaskRunner::runDown(std::size_t step, std::size_t entry, tStatus2& status) {
  if (kSteps[step].down == nullptr) return;
  // After a failed start the caller's status is already fatal, and a supervisor may do nothing
  // when handed such a status. Each undo therefore gets a fresh one, merged afterwards.
  tStatus2 scratch;
  {
    std::lock_guard guard(lock_);
    kSteps[step].down(*this, entries_[entry], scratch);
  }
  status.merge(scratch);
}

void tTaskRunner::control(u32 code, bool reverse, tStatus2& status) {
  const std::size_t count = entries_.size();
  // Ends at the first failure and, unlike start, undoes nothing. With three entries, reverse
  // visits 2, 1, 0.
  for (std::size_t n = 0; n < count && status.isNotFatal(); ++n) {
    std::lock_guard guard(lock_);
    control(entries_[reverse ? count - 1 - n : n], code, status);
  }
}

void tTaskRunner::requestCancel() {
  std::lock_guard guard(lock_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Errors are dropped here, so each supervisor is asked to cancel whatever the ones before it
    // answered.
    tStatus2 scratch;
    entries_[i].supervisor->requestCancel(scratch);
  }
}

void tTaskRunner::control(tEntry& entry, u32 code, tStatus2& status) {
  if (entry.control == tControl::kNone) return;
  tControlParameterBlock in(std::size_t{0}), out(std::size_t{0});
  tStatus2 scratch;
  entry.supervisor->control(code, &in, &out, scratch);
  // An unsupported code means that the supervisor takes no part in this step, not that the step
  // failed. A tPlainSupervisor that does not override control answers so for every code, and
  // merging that would make start fail at kCommit.
  if (scratch.getCode() != nERTRC100::kStatusUnsupported) status.merge(scratch);
}

}  // namespace nRSLAY100
