#pragma once
// The base of an instrument built on one cartridge slot: it drives the slot's miscellaneous, SPI and
// processor primitives as one unit, and takes the device's dispatchers and a transaction-id reserver of
// its own from the first primitive attached to it. A kind of primitive is used only while enabled.
#include "source/acqpm/morwick/modrak/tCartridgePrimitive.h"

namespace nACQPM {

class tModrakCartridgePrimitive
    : public nOBMOD100::tClassHead<tModrakCartridgePrimitive, "nACQPM::tModrakCartridgePrimitive"> {
 public:
  ~tModrakCartridgePrimitive() override;
  tModrakCartridgePrimitive(const tModrakCartridgePrimitive&) = delete;
  tModrakCartridgePrimitive& operator=(const tModrakCartridgePrimitive&) = delete;

  // A primitive is counted as attached; the first brings the dispatchers and the reserver (-50150 when
  // it lacks a pool or either dispatcher, and then nothing is taken or counted). Null detaches one;
  // the last detach gives the reserver back and forgets the dispatchers.
  virtual void attachCartridgePrimitive(tCartridgeBasePrimitive* primitive, tStatus2& status);
  // Commits the misc, SPI and processor primitive in use, in that order; the first error ends it, and
  // the primitives it did commit are uncommitted again under a scratch status.
  virtual void commitCartridges(tAutoDeletingVanticBatch* batch, tStatus2& status);
  // Uncommits the processor, SPI and misc primitive in use that a commit of this instrument took,
  // each on a scratch status merged into `status`, so that all of them run.
  virtual void uncommitCartridges(tAutoDeletingVanticBatch* batch, tStatus2& status);
  // A flag of 0 also forgets the primitive of that kind in use.
  virtual void enableMisc(u32 flag, tStatus2& status);
  virtual void enableProcessor(u32 flag, tStatus2& status);
  virtual void enableSPI(u32 flag, tStatus2& status);
  // Attaches the primitive (or detaches, for null) and, while the kind is enabled, counts a user of the
  // kind: the first primitive becomes the one in use, and the last null forgets it.
  virtual void setSPIPrimitive(tCartridgeSPIPrimitive* primitive, tStatus2& status);
  virtual void setProcessorPrimitive(tCartridgeProcessorPrimitive* primitive, tStatus2& status);
  virtual void setMiscPrimitive(tCartridgeMiscPrimitive* primitive, tStatus2& status);

  // The device's message dispatcher and a reserver of the instrument's own, owned from here on; the
  // attach step keeps them until the last primitive is detached. A reserver set before is destroyed.
  virtual void setDevice(nVNTLB100::iMessageDispatcher* dispatcher, nVNTLB100::iVTIDReserver* reserver,
                         tStatus2& status);

  tCartridgeMiscPrimitive* miscPrimitive() const { return misc_.inUse; }
  tCartridgeProcessorPrimitive* processorPrimitive() const { return processor_.inUse; }
  tCartridgeSPIPrimitive* spiPrimitive() const { return spi_.inUse; }
  i32 attachCount() const { return attached_; }

 protected:
  // -50352 when the lock cannot be opened.
  explicit tModrakCartridgePrimitive(tStatus2& status) : lock_(status) {}
  // For an instrument made by its class name; a lock the platform refused fails each locked operation.
  tModrakCartridgePrimitive() = default;

  nVNTLB100::iMessageDispatcher* messageDispatcher() const { return dispatcher_; }
  nVNTLB100::iEventDispatcher* eventDispatcher() const { return events_; }
  nVNTLB100::iVTIDReserver* reserver() const { return reserver_; }

 private:
  template <class Primitive>
  struct tKind {
    Primitive* inUse = nullptr;
    u32 enabled = 0;
    i32 users = 0;
    u32 commits = 0;  // of the primitive in use, not yet uncommitted
  };

  template <class Primitive>
  void setPrimitive(tKind<Primitive>& kind, Primitive* primitive, tStatus2& status);
  template <class Primitive>
  void enable(tKind<Primitive>& kind, u32 flag, tStatus2& status);
  // Under the lock.
  template <class Primitive>
  void commitKind(tKind<Primitive>& kind, tAutoDeletingVanticBatch* batch, tStatus2& status);
  template <class Primitive>
  void uncommitKind(tKind<Primitive>& kind, tAutoDeletingVanticBatch* batch, tStatus2& status);
  void uncommitKinds(tAutoDeletingVanticBatch* batch, tStatus2& status);
  // Under the lock.
  void attachStep(tCartridgeBasePrimitive* primitive, tStatus2& status);
  void forgetDevice();

  nVNTLB100::iEventDispatcher* events_ = nullptr;
  nVNTLB100::iVTIDReserver* reserver_ = nullptr;
  nVNTLB100::iMessageDispatcher* dispatcher_ = nullptr;
  tKind<tCartridgeMiscPrimitive> misc_;
  tKind<tCartridgeProcessorPrimitive> processor_;
  tKind<tCartridgeSPIPrimitive> spi_;
  tCartridgeLock lock_;
  i32 attached_ = 0;
};

}  // namespace nACQPM
