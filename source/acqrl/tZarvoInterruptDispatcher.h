#pragma once
// The owner of the controller's one interrupt line. It connects the board's interrupt when the first
// primitive needs it and disconnects it when the last is gone; at interrupt time it reads the
// controller's status registers, calls the primary handler of each source that fired, acknowledges
// the source and remembers which sources owe deferred work; the deferred pass calls their secondary
// handlers. Primitives enable and disable their sources here, always with the interrupt lock held
// (the bus's synchronizeWithInterrupt); the dispatcher keeps the enables in the map's softcopies.
//
// Sources are numbered 0 to 32 (tZarvoInterruptSource.h); source 19 is never serviced. Every enable and
// disable operation does nothing when its status holds an error and accepts an absent status.
//
// Most primary handlers get no arguments. Source 0 gets (its condition, A), source 1 (A status bit
// 10, A status bit 11, A), source 7 (A status bit 4, A), source 8 (1), sources 22 and 25 (whether each
// member of their pair fired, first member first) and source 31 (0); A is the softcopy of the group A
// enables, a flag is 0 or 1.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/busdv/tBus.h"
#include "platform/irqsv/iInterruptHandler.h"
#include "platform/kosva/tSync.h"
#include "source/acqrl/tZarvo.h"
#include "source/acqrl/tZarvoInterruptSource.h"

namespace nACQPM {

using nERTRC100::tStatus2;

class tZarvoInterruptDispatcher : public nKOSVA::tAllocated {
 public:
  static constexpr u32 kSourceCount = 33;

  // Leaves every interrupt of the controller disabled. `connectionParameter` is handed to the bus
  // when the interrupt is connected. The map outlives the dispatcher.
  tZarvoInterruptDispatcher(nACQRT100::tZarvo* map, u32 connectionParameter, tStatus2& status);
  // Disconnects by force.
  virtual ~tZarvoInterruptDispatcher();
  tZarvoInterruptDispatcher(const tZarvoInterruptDispatcher&) = delete;
  tZarvoInterruptDispatcher& operator=(const tZarvoInterruptDispatcher&) = delete;

  // Connects the board's interrupt and enables the three groups; answers 1. Answers 0, and does
  // nothing, when already connected.
  u32 connect(tStatus2& status);
  // Disconnects when connected and `forced`, or when no source has a primary handler; answers 1 then,
  // else 0. Not to be called with the interrupt lock held.
  u32 disconnect(tStatus2* status, u32 forced);

  // The handler entries of a source (-50003 for a source above 32). An owner sets them right after
  // connect and clears them right before disconnect. Clearing waits for a running secondary call of
  // that source, unless it is made from inside the deferred pass.
  void setHandlers(u32 source, nIRQSV100::iInterruptHandler* primary,
                   nIRQSV100::iSecondaryInterruptHandler* secondary, tStatus2& status);
  void clearHandlers(u32 source, tStatus2& status);
  // The primary entry alone; the secondary entry stays as it is.
  void setPrimaryHandler(u32 source, nIRQSV100::iInterruptHandler* primary, tStatus2& status);
  void clearPrimaryHandler(u32 source, tStatus2& status);

  virtual bool isSource0Enabled();
  virtual bool isSource1Or2Enabled();
  virtual void acknowledgeSource1And2(tStatus2* status);
  // Clears source A0's status bit as its service does, for an arm that must not take the end an
  // earlier acquisition left standing for its own.
  void acknowledgeInterruptA0(tStatus2* status);
  // Reads A status; 1 when its bit 14 or 13 is set or its bit 12 is clear.
  virtual u32 readSource0Condition(tStatus2& status);
  // Reads A status; its bit 10.
  virtual u32 readSource1Status(tStatus2& status);
  virtual void enableSource0(tStatus2* status);
  virtual void enableSource1(tStatus2* status);
  virtual void disableSource0(tStatus2* status);
  virtual void disableSource1(tStatus2* status);
  virtual void enableGroups(tStatus2* status);
  virtual void disableGroups(tStatus2* status);
  // The primary service of sources 1 and 2 (with A status bits 10 and 11), of source 0 (with its
  // condition) and of group A. Each answers 1 when a serviced source owes deferred work, else 2 when
  // one was handled, else 0.
  virtual u32 serviceSources1And2(u32 status10, u32 status11);
  virtual u32 serviceSource0(u32 condition);
  virtual u32 serviceGroupA();

  // The other sources' enables, each with its disable; sources 4, 5, 16, 17 and 19 have none.
  void enableInterruptA5(tStatus2* status) { enable(nZarvoInterruptSource::kA5, status); }
  void disableInterruptA5(tStatus2* status) { disable(nZarvoInterruptSource::kA5, status); }
  void enableInterruptA0(tStatus2* status) { enable(nZarvoInterruptSource::kA0, status); }
  void disableInterruptA0(tStatus2* status) { disable(nZarvoInterruptSource::kA0, status); }
  void enableInterruptA3(tStatus2* status) { enable(nZarvoInterruptSource::kA3, status); }
  void disableInterruptA3(tStatus2* status) { disable(nZarvoInterruptSource::kA3, status); }
  void enableInterruptA4(tStatus2* status) { enable(nZarvoInterruptSource::kA4, status); }
  void disableInterruptA4(tStatus2* status) { disable(nZarvoInterruptSource::kA4, status); }
  void enableInterruptA6(tStatus2* status) { enable(nZarvoInterruptSource::kA6, status); }
  void disableInterruptA6(tStatus2* status) { disable(nZarvoInterruptSource::kA6, status); }
  void enableInterruptB0(tStatus2* status) { enable(nZarvoInterruptSource::kB0, status); }
  void disableInterruptB0(tStatus2* status) { disable(nZarvoInterruptSource::kB0, status); }
  void enableInterruptB1(tStatus2* status) { enable(nZarvoInterruptSource::kB1, status); }
  void disableInterruptB1(tStatus2* status) { disable(nZarvoInterruptSource::kB1, status); }
  void enableInterruptB2(tStatus2* status) { enable(nZarvoInterruptSource::kB2, status); }
  void disableInterruptB2(tStatus2* status) { disable(nZarvoInterruptSource::kB2, status); }
  void enableInterruptB5(tStatus2* status) { enable(nZarvoInterruptSource::kB5, status); }
  void disableInterruptB5(tStatus2* status) { disable(nZarvoInterruptSource::kB5, status); }
  void enableInterruptB6(tStatus2* status) { enable(nZarvoInterruptSource::kB6, status); }
  void disableInterruptB6(tStatus2* status) { disable(nZarvoInterruptSource::kB6, status); }
  void enableInterruptB8(tStatus2* status) { enable(nZarvoInterruptSource::kB8, status); }
  void disableInterruptB8(tStatus2* status) { disable(nZarvoInterruptSource::kB8, status); }
  void enableInterruptB9(tStatus2* status) { enable(nZarvoInterruptSource::kB9, status); }
  void disableInterruptB9(tStatus2* status) { disable(nZarvoInterruptSource::kB9, status); }
  // Bit b of register C, b = 0 to 3.
  void enableInterruptC(u32 b, tStatus2* status) { enable(nZarvoInterruptSource::kC0 + (b & 3), status); }
  void disableInterruptC(u32 b, tStatus2* status) { disable(nZarvoInterruptSource::kC0 + (b & 3), status); }
  void enableStrobedInterrupt12(tStatus2* status) { enable(nZarvoInterruptSource::kStrobed12, status); }
  void disableStrobedInterrupt12(tStatus2* status) { disable(nZarvoInterruptSource::kStrobed12, status); }
  void enableStrobedInterrupt8a(tStatus2* status) { enable(nZarvoInterruptSource::kStrobed8a, status); }
  void disableStrobedInterrupt8a(tStatus2* status) { disable(nZarvoInterruptSource::kStrobed8a, status); }
  void enableStrobedInterrupt8b(tStatus2* status) { enable(nZarvoInterruptSource::kStrobed8b, status); }
  void disableStrobedInterrupt8b(tStatus2* status) { disable(nZarvoInterruptSource::kStrobed8b, status); }
  void enableStrobedInterrupt10(tStatus2* status) { enable(nZarvoInterruptSource::kStrobed10, status); }
  void disableStrobedInterrupt10(tStatus2* status) { disable(nZarvoInterruptSource::kStrobed10, status); }
  void enableStrobedInterrupt6a(tStatus2* status) { enable(nZarvoInterruptSource::kStrobed6a, status); }
  void disableStrobedInterrupt6a(tStatus2* status) { disable(nZarvoInterruptSource::kStrobed6a, status); }
  void enableStrobedInterrupt6b(tStatus2* status) { enable(nZarvoInterruptSource::kStrobed6b, status); }
  void disableStrobedInterrupt6b(tStatus2* status) { disable(nZarvoInterruptSource::kStrobed6b, status); }
  void enableStrobedInterrupt6c(tStatus2* status) { enable(nZarvoInterruptSource::kStrobed6c, status); }
  void disableStrobedInterrupt6c(tStatus2* status) { disable(nZarvoInterruptSource::kStrobed6c, status); }
  // Counter 0 (A) and counter 1 (B).
  void enableCompoundInterruptA(tStatus2* status) { enable(nZarvoInterruptSource::kCompoundA, status); }
  void disableCompoundInterruptA(tStatus2* status) { disable(nZarvoInterruptSource::kCompoundA, status); }
  void enableCompoundInterruptB(tStatus2* status) { enable(nZarvoInterruptSource::kCompoundB, status); }
  void disableCompoundInterruptB(tStatus2* status) { disable(nZarvoInterruptSource::kCompoundB, status); }
  // Change detection on the lines of `mask`.
  void enableChangeDetection(u32 mask, tStatus2* status);
  void disableChangeDetection(tStatus2* status) { disable(nZarvoInterruptSource::kChangeDetection, status); }

  // Runs `call` with the board's interrupt lock held.
  template <class F>
  void synchronizeWithInterrupt(F&& call, tStatus2& status) {
    bus_->synchronizeWithInterrupt(std::forward<F>(call), status);
  }

  // The dispatcher's own handlers, as the bus calls them: the primary answers the platform 0 (none of
  // its sources), 1 (handled, run the deferred pass) or 2 (handled, nothing deferred).
  u32 handleInterrupt();
  u32 handleDeferredInterrupt();

  bool isConnected();
  bool isPending(u32 source) const { return source < kSourceCount && pending_[source] != 0; }
  // Whether the source is enabled; to be asked at interrupt level or with the interrupt lock held.
  bool isEnabled(u32 source) const { return source < kSourceCount && enabled_[source]; }

 private:
  class tPrimary final : public nIRQSV100::iInterruptHandler {
   public:
    explicit tPrimary(tZarvoInterruptDispatcher& owner) : owner_(owner) {}
    u32 handleInterrupt(const nIRQSV100::tInterruptArguments&) override { return owner_.handleInterrupt(); }

   private:
    tZarvoInterruptDispatcher& owner_;
  };
  class tSecondary final : public nIRQSV100::iSecondaryInterruptHandler {
   public:
    explicit tSecondary(tZarvoInterruptDispatcher& owner) : owner_(owner) {}
    u32 handleDeferredInterrupt() override { return owner_.handleDeferredInterrupt(); }

   private:
    tZarvoInterruptDispatcher& owner_;
  };
  static constexpr u32 kNone = 0xFFFFFFFF;

  void enable(u32 source, tStatus2* status) { arm(source, true, status); }
  void disable(u32 source, tStatus2* status) { arm(source, false, status); }
  void arm(u32 source, bool on, tStatus2* status);
  void setBit(nACQRT100::nZarvo::tField bit, bool on, tStatus2* status);
  void strobe(u32 value, tStatus2* status);
  // Calls the source's primary handler with the source's arguments and records deferred work it owes;
  // answers its answer.
  u32 call(u32 source, const nIRQSV100::tInterruptArguments& arguments = {});
  // call, then on a nonzero answer writes `acknowledge` (when nonzero) to its register.
  u32 service(u32 source, nACQRT100::nZarvo::tRegister acknowledgeTo, u32 acknowledge,
              const nIRQSV100::tInterruptArguments& arguments = {});
  // A pair sharing one acknowledge: once when either answered.
  u32 servicePair(u32 first, bool firstFired, u32 second, bool secondFired,
                  nACQRT100::nZarvo::tRegister acknowledgeTo, u32 acknowledge,
                  const nIRQSV100::tInterruptArguments& firstArguments);
  // The sources of group A (or B) that its status register shows.
  u32 serviceStatusSources(bool groupB, u32 status);
  u32 serviceGroupB();
  u32 serviceCommandGroup();
  u32 serviceChangeDetection();
  bool fieldSet(nACQRT100::nZarvo::tField bit) const { return map_->get(bit, nullptr) != 0; }

  nACQRT100::tZarvo* map_;
  nBUSDV100::tBus* bus_;
  // Entries are set and cleared with the interrupt lock held, so no primary call runs meanwhile.
  std::atomic<nIRQSV100::iInterruptHandler*> primary_[kSourceCount] = {};
  std::atomic<nIRQSV100::iSecondaryInterruptHandler*> secondary_[kSourceCount] = {};
  // The flags below change only with the interrupt lock held.
  u32 pending_[kSourceCount] = {};
  bool enabled_[kSourceCount] = {};
  bool pair22And23_ = false;
  bool pair25And26_ = false;
  tPrimary primaryHandler_{*this};
  tSecondary secondaryHandler_{*this};
  u32 connectionParameter_;
  u32 handle_ = 0;       // guarded by lock_
  nKOSVA::tSync* lock_;  // orders connect and disconnect
  // The secondary call in progress, so that clearing its entry can wait for it.
  std::mutex passLock_;
  std::condition_variable passDone_;
  u32 running_ = kNone;
  std::thread::id passThread_;
};

}  // namespace nACQPM
