#pragma once
// The fan-out of a correlated digital FIFO's interrupt sources: three conditions, each with an
// adaptor pair and a listener list (A, B, C). The transfer primitives that serve the FIFO put their
// listeners into the lists; the FIFO attaches and enables only the sources of lists that hold one.
// The state word is the FIFO's: 1 uncommitted, 2 committed, 3 started. Lists A and B, and every
// deferred pass, notify only while the state is 3; list C's primary always walks the whole list.
#include "platform/kosva/tSync.h"
#include "source/acqpm/cdio/iCDIOInterruptSources.h"
#include "source/acqpm/tInterruptAdaptorPair.h"
#include "source/acqpm/tListenerList.h"
#include "source/acqpm/tPrimitive.h"

namespace nACQPM {

// The FIFO configuration of a board: the samples the FIFO holds, a word the correlated classes do not
// read (the output transfers keep a copy), and the bytes a FIFO word carries (1 to 4).
struct tCDIOFIFOConfig {
  u32 fifoDepth = 0;
  u32 word1 = 0;
  u32 bytesPerSample = 0;
};

class tFIFOInterruptHub
    : public nOBMOD100::tClassHead<tFIFOInterruptHub, "nACQPM::tFIFOInterruptHub", tPrimitive>,
      protected iInterruptPairOwner {
 public:
  static constexpr u32 kListA = 0, kListB = 1, kListC = 2;

  ~tFIFOInterruptHub() override = default;

  // The FIFOs have no arm: their sources run from start to stop.
  void arm(tStatus2& status) override { refuse(status); }
  void disarm(tStatus2& status) override { refuse(status); }

  bool isActive() const {
    const u32 state = state_.get();
    return state >= 1 && state <= 3;
  }
  u32 getState() const { return state_.get(); }

  // The list add and remove; lists change only while their source is disabled.
  void addListener(u32 list, iPrimitiveListener* listener, tStatus2& status) {
    lists_[list].add(listener, status);
  }
  void removeListener(u32 list, iPrimitiveListener* listener, tStatus2& status) {
    lists_[list].remove(listener, status);
  }
  bool hasListener(u32 list) const { return lists_[list].hasActive(); }

  const tCDIOFIFOConfig* config() const { return config_; }
  u32 bytesPerSample() const { return config_ != nullptr ? config_->bytesPerSample : 0; }
  u32 fifoDepth() const { return config_ != nullptr ? config_->fifoDepth : 0; }
  iCDIOInterruptSources* sources() const { return sources_; }

 protected:
  // The class head constructs bases by default; the board's class calls initializeHub first.
  tFIFOInterruptHub() = default;
  void initializeHub(const tCDIOFIFOConfig* config, iCDIOInterruptSources* sources, tStatus2& status) {
    config_ = config;
    sources_ = sources;
    if (status.isNotFatal()) {
      for (tListenerList& list : lists_) list.reserve(3);
    }
    state_.set(1);
  }

  // Attaches, enables, disables or detaches the source of each listened list, in the order given.
  template <std::size_t N>
  void attachListened(const u32 (&lists)[N], const u32* listSources, tStatus2& status) {
    for (u32 list : lists) {
      if (hasListener(list))
        sources_->attach(listSources[list], pairs_[list].primary(), pairs_[list].secondary(), status);
    }
  }
  template <std::size_t N>
  void enableListened(const u32 (&lists)[N], const u32* listSources, tStatus2& status) {
    for (u32 list : lists) {
      if (hasListener(list)) sources_->enable(listSources[list], status);
    }
  }
  // Each with a status of its own, merged into `status`.
  template <std::size_t N>
  void disableListened(const u32 (&lists)[N], const u32* listSources, tStatus2& status) {
    for (u32 list : lists) {
      if (!hasListener(list)) continue;
      tStatus2 local;
      sources_->disable(listSources[list], &local);
      status.merge(local);
    }
  }
  template <std::size_t N>
  void detachListened(const u32 (&lists)[N], const u32* listSources, tStatus2& status) {
    for (u32 list : lists) {
      if (!hasListener(list)) continue;
      tStatus2 local;
      sources_->detach(listSources[list], local);
      status.merge(local);
    }
  }

  u32 handlePairPrimary(u32 pair) override {
    if (pair != kListC && state_.get() != 3) return nIRQSV100::kInterruptHandled;
    if (pair == kListC) return lists_[pair].notifyPrimary(this);
    return lists_[pair].notifyPrimary(this, [this] { return state_.get() == 3; });
  }
  u32 handlePairDeferred(u32 pair) override {
    if (state_.get() != 3) return 1;
    lists_[pair].notifyDeferred(this, [this] { return state_.get() == 3; });
    return 1;
  }

  const tCDIOFIFOConfig* config_ = nullptr;
  iCDIOInterruptSources* sources_ = nullptr;
  tInterruptAdaptorPair pairs_[3] = {{*this, kListA}, {*this, kListB}, {*this, kListC}};
  tListenerList lists_[3];
  // Read by the handlers while the configuration path changes it.
  nKOSVA::tSyncAtomicU32 state_{0};
};

// A listener face of a transfer primitive: forwards the two notifications to its owner's members.
template <class Owner, u32 (Owner::*Primary)(tPrimitive*, tStatus2&),
          void (Owner::*Deferred)(tPrimitive*, tStatus2&)>
class tListenerFace final : public iPrimitiveListener {
 public:
  explicit tListenerFace(Owner& owner) : owner_(owner) {}
  u32 handleInterrupt(tPrimitive* source, tStatus2& status) override {
    return (owner_.*Primary)(source, status);
  }
  void handleDeferred(tPrimitive* source, tStatus2& status) override { (owner_.*Deferred)(source, status); }

 private:
  Owner& owner_;
};

}  // namespace nACQPM
