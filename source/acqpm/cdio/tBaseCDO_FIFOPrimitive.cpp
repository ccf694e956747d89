/*
 * Manages the output FIFO's listeners, interrupt sources and completion thread, leaving the
 * hardware work to pure virtual methods. commit attaches the sources and creates the thread, start
 * enables them, and stop and uncommit undo this in turn, with state_ going 1, 2, 3 and back.
 * signalCompletionWait wakes the thread, pollEmpty watches isEmpty, and the observers are then
 * called on that thread. Listeners must be added before commit, which looks at the lists to decide
 * what to attach.
 */
#include "source/acqpm/cdio/tBaseCDO_FIFOPrimitive.h"

#include "platform/kosva/tClock.h"

namespace nACQPM {

namespace {
// In list order: A stop, B error, C data request.
constexpr u32 kSources[3] = {nCDIOSource::kOutputStop, nCDIOSource::kOutputError,
                             nCDIOSource::kOutputDataRequest};
constexpr u32 kEnableOrder[3] = {tFIFOInterruptHub::kListC, tFIFOInterruptHub::kListA,
                                 tFIFOInterruptHub::kListB};
constexpr u64 kPollIntervalNs = 10'000'000;
constexpr u32 kStopWaitMs = 5000;
}  // namespace

u32 tCDO_FIFOEmptyObserver::handleInterrupt(tPrimitive* source, tStatus2& status) {
  onFIFOEmpty(nOBMOD100::cast<tCDO_FIFOEmptyObservable>(source), status);
  return 0;
}

void tInterruptListenerPair::reserve(tStatus2& status) {
  list_.reserve(3);
  if (list_.allocationFailed() != 0 && status.isNotFatal()) status.raise(nERTRC100::kStatusAllocationFailed);
}

void tCDO_FIFOEmptyObservable::initializeObservable(const tCDIOFIFOConfig* config,
                                                    iCDIOInterruptSources* sources, tStatus2& status) {
  initializeHub(config, sources, status);
  fourth_.reserve(status);
  // built_ is declared before thread_, so it already exists when the thread's constructor writes
  // its errors there.
  status.merge(built_);
  observers_.reserve(3);
}

tCDO_FIFOEmptyObservable::~tCDO_FIFOEmptyObservable() { endCompletionThread(); }

void tCDO_FIFOEmptyObservable::endCompletionThread() {
  if (!thread_.hasThread()) return;
  tStatus2 scratch;
  thread_.requestExit(scratch);
  thread_.destroyThread(scratch);
  threadStarted_ = 0;
}

tListenerList& tCDO_FIFOEmptyObservable::list(u32 index) {
  if (index == kFourthList) return fourth_.list();
  if (index == kObserverList) return observers_;
  // The hub's own lists end up here, so the index must be that of list A, B or C.
  return lists_[index];
}

void tCDO_FIFOEmptyObservable::addListener(u32 index, iPrimitiveListener* listener, tStatus2& status) {
  list(index).add(listener, status);
}

void tCDO_FIFOEmptyObservable::removeListener(u32 index, iPrimitiveListener* listener, tStatus2& status) {
  list(index).remove(listener, status);
}

bool tCDO_FIFOEmptyObservable::hasListener(u32 index) const {
  return const_cast<tCDO_FIFOEmptyObservable*>(this)->list(index).hasActive();
}

void tCDO_FIFOEmptyObservable::signalCompletionWait(tStatus2& status) {
  if (status.isNotFatal()) thread_.wake(status);
}

void tCDO_FIFOEmptyObservable::abortCompletionWait(tStatus2& status) {
  if (status.isNotFatal()) thread_.requestStop(status);
}

void tCDO_FIFOEmptyObservable::enableFourthSource(tStatus2& status) {
  if (status.isNotFatal() && hasListener(kFourthList)) sources_->enable(nCDIOSource::kOutputFourth, status);
}

void tCDO_FIFOEmptyObservable::disableFourthSource(tStatus2& status) {
  if (status.isNotFatal() && hasListener(kFourthList)) sources_->disable(nCDIOSource::kOutputFourth, &status);
}

u32 tCDO_FIFOEmptyObservable::pollEmpty(tCompletionThread& thread, tStatus2& status) {
  const auto leaving = [&] { return thread.isExitRequested() || thread.isStopRequested(); };
  // Ends: an exit or a stop request, which stop and uncommit send, or an error of the FIFO.
  while (!isEmpty(status)) {
    // An error also leaves the loop but, unlike a request, goes on to the observers, which are
    // handed the failing status.
    if (leaving() || status.isFatal()) break;
    // A FIFO that drains in 25 ms is looked at after about 0, 10, 20 and 30 ms, so its observers
    // hear of it some 5 ms late.
    nKOSVA::clock().sleepNs(kPollIntervalNs);
  }
  // Asked again because a request may arrive while isEmpty is answering, and an aborted wait must
  // end without notifying.
  if (leaving()) return 0;
  observers_.callEach(this, status);
  return 1;
}

bool tBaseCDO_FIFOPrimitive::isConsistent() const {
  const u32 state = state_.get();
  if (sources_ == nullptr || state < 1 || state > 3) return false;
  // State 1 passes without an interrupt mode; states 2 and 3 need one other than the default
  // 0xFFFFFFFF.
  return state < 2 || interruptMode != 0xFFFFFFFF;
}

void tBaseCDO_FIFOPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  attachListened(kEnableOrder, kSources, status);
  if (hasListener(kFourthList))
    sources_->attach(nCDIOSource::kOutputFourth, fourth_.primary(), fourth_.secondary(), status);
  if (hasListener(kObserverList) && status.isNotFatal()) {
    // Without an observer no thread is made and threadStarted_ stays 0, which makes start, stop
    // and uncommit skip their thread steps.
    thread_.createThread(status);
    if (status.isNotFatal()) threadStarted_ = 1;
  }
  applyInterruptMode(status);
  applyModeBit8(status);
  applyModeBit9(status);
  state_.set(2);
  // On an error uncommit takes back what was attached and returns the state to 1; its own errors
  // go to scratch, apart from the one that caused it.
  undoOnError(status, [this](tStatus2& scratch) { uncommit(scratch); });
}

void tBaseCDO_FIFOPrimitive::start(tStatus2& status) {
  if (status.isFatal()) return;
  // A completion wait signalled before the start, as when a transfer hands over its last sample
  // during the prefill, runs this run's poll.
  if (threadStarted_ != 0) thread_.armKeepingWake(status);
  // Started before the sources run: a request that comes as soon as its source is enabled is served
  // whole, its deferred pass included.
  state_.set(3);
  enableListened(kEnableOrder, kSources, status);
  undoOnError(status, [this](tStatus2& scratch) { stop(scratch); });
}

void tBaseCDO_FIFOPrimitive::stop(tStatus2& status) {
  if (threadStarted_ != 0) {
    tStatus2 local;
    thread_.requestStop(local);
    // requestStop only asks. The wait keeps stop from going on while an observer is still being
    // called, unless 5000 ms run out.
    thread_.waitForActionDone(kStopWaitMs, local);
    status.merge(local);
  }
  disableListened(kEnableOrder, kSources, status);
  state_.set(2);
}

void tBaseCDO_FIFOPrimitive::uncommit(tStatus2& status) {
  detachListened(kEnableOrder, kSources, status);
  // The fourth source is detached only while its list holds a listener, so that listener must stay
  // listed until here.
  if (hasListener(kFourthList)) {
    tStatus2 local;
    sources_->detach(nCDIOSource::kOutputFourth, local);
    status.merge(local);
  }
  // Whether or not an observer is still listed: a thread left running would outlive the next commit.
  if (threadStarted_ != 0) {
    tStatus2 local;
    thread_.requestExit(local);
    thread_.destroyThread(local);
    status.merge(local);
    threadStarted_ = 0;
  }
  state_.set(1);
}

}  // namespace nACQPM
