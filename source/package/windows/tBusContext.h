#pragma once
// The bus of a functional device of the platform: the child devices the module has created on it
// and the plug-and-play bookkeeping that reports them to the kernel and takes them away again.
// A context lives from the functional device's start to its remove, in pool memory tagged "kosv".
#include <span>

#include "platform/kernel/pool.h"
#include "platform/kernel/tIrp.h"
#include "platform/kernel/tListEntry.h"

namespace nACQRT100 {

inline constexpr u32 kPoolTagBusContext = nKERNEL::poolTag("kosv");
inline constexpr u32 kPoolTagChild = nKERNEL::poolTag("chld");

// A wide string and its length in characters, terminating NUL included.
struct tWideText {
  const char16_t* text;
  u32 count;
};

// Serves the device-control requests of a child. `information` (the byte count to report) and
// `status` start at 0; a negative status fails the request.
class iChildDeviceOwner {
 public:
  virtual ~iChildDeviceOwner() = default;
  virtual void handleDeviceControl(u32 controlCode, void* input, u32 inputLength, void* output,
                                   u32 outputLength, u64& information, i32& status) = 0;
};

class tChildDevice;

// Lock order: the list of contexts is never held while another lock is taken; a context's lock
// comes before a child's mutex, and a child's mutex before its remove lock.
class tBusContext {
 public:
  // kNtStatusInsufficientResources when the pool is exhausted.
  static nKERNEL::tNtStatus create(nKERNEL::tDeviceObject* functional);
  virtual ~tBusContext();
  tBusContext(const tBusContext&) = delete;
  tBusContext& operator=(const tBusContext&) = delete;

  // Creates a present child, reported at the next bus-relations query. -50303 when a present child
  // has this instance number or no device can be created, -50300 once the bus is being removed;
  // the child's own checks give -50005 and -50352. `owner` must outlive the child.
  virtual void createChild(std::span<const tWideText> hardwareIds, const tWideText& text, u32 instance,
                           u8 unique, u32 slot, iChildDeviceOwner* owner, i32& status);
  // Takes the first present child of `slot` off the bus. A started child is waited for until the
  // kernel has removed it; one that never started leaves at the next bus-relations query.
  virtual void removeChild(u32 slot);
  virtual void invalidateBusRelations();
  // What the children report as their bus; children created later take it.
  virtual void setBusInformation(const nKERNEL::tGuid* busType, u32 busNumber);

  nKERNEL::tDeviceObject* getFunctionalDevice() const { return functional_; }
  nKERNEL::tDeviceObject* getStackDevice() const { return stack_; }

 private:
  friend class tChildDevice;
  friend tBusContext* findBusContext(nKERNEL::tDeviceObject* functional);
  friend void destroyBusContext(tBusContext* context);
  friend void detachAllChildren(nKERNEL::tDeviceObject* functional);
  friend nKERNEL::tNtStatus buildBusRelations(tBusContext* context, nKERNEL::tIrp* irp);

  tBusContext(nKERNEL::tDeviceObject* functional, nKERNEL::tDeviceObject* physical,
              nKERNEL::tDeviceObject* stack);
  tChildDevice* findPresentChild(bool (*matches)(const tChildDevice& child, u32 key), u32 key);
  // Takes `child` out of the list under its mutex; called with the lock held. A child for which
  // `unclaimed` holds gets no remove request from the kernel: it is retired here, and its device
  // object deleted once its mutex is released.
  void unlink(tChildDevice& child, bool (*unclaimed)(const tChildDevice& child));

  nKERNEL::tDeviceObject* functional_;
  nKERNEL::tDeviceObject* physical_;
  nKERNEL::tDeviceObject* stack_;
  nKERNEL::tListLink<tBusContext> link_{this};
  nKERNEL::tListEntry children_;  // of tChildDevice links; guarded by lock_
  nKERNEL::tFastMutex lock_;
  u32 childCount_ = 0;  // guarded by lock_
  u32 busNumber_ = 0;
  nKERNEL::tGuid busType_{};
  u8 removing_ = 0;  // guarded by lock_
};

// The context of `functional`, or null.
tBusContext* findBusContext(nKERNEL::tDeviceObject* functional);
void destroyBusContext(nKERNEL::tDeviceObject* functional);
void destroyBusContext(tBusContext* context);
// Marks the bus removing and takes every child off it; children that never started, or that the
// kernel has removed already, are deleted.
void detachAllChildren(nKERNEL::tDeviceObject* functional);
// Answers a bus-relations query: the present children after any list from a driver above. Children
// no longer present leave the list here, and one that no answer ever named is deleted with it.
// kNtStatusInsufficientResources without pool.
nKERNEL::tNtStatus buildBusRelations(tBusContext* context, nKERNEL::tIrp* irp);

// Plug and play of a platform device: the bus bookkeeping, then the platform's own handling.
nKERNEL::tNtStatus dispatchBusPnp(nKERNEL::tDeviceObject* device, nKERNEL::tIrp* irp);

}  // namespace nACQRT100
