#pragma once
// A child device on a bus of the module: the object in the extension of its physical device
// object. It answers the kernel's plug-and-play and power requests for the device and hands its
// device-control requests to its owner.
#include "platform/kernel/iDeviceExtension.h"
#include "platform/kernel/tIoRemoveLock.h"
#include "source/package/windows/tBusContext.h"

namespace nACQRT100 {

enum tChildState : u32 {
  kChildNotStarted = 0,  // also after a remove while still present
  kChildStarted = 1,
  kChildStopPending = 2,
  kChildStopped = 3,
  kChildRemovePending = 4,
  kChildSurpriseRemoved = 5,
  kChildDeleted = 6,
};

// The mutex serialises plug and play, power and the bus context's steps on this child; the remove
// lock keeps the device and its owner while device-control requests run.
class tChildDevice : public nKERNEL::iDeviceExtension {
 public:
  // The largest character count of one hardware id, and the bound on all of them with the final NUL.
  static constexpr u32 kMaxHardwareIdCount = 201;
  static constexpr u32 kHardwareIdsLimit = 1025;

  // -50005 for an id count outside 1 to 201 or ids of 1025 characters or more, -50352 without pool.
  tChildDevice(tBusContext* context, nKERNEL::tDeviceObject* device, std::span<const tWideText> hardwareIds,
               const tWideText& text, u32 instance, u8 unique, u32 busNumber, u32 slot,
               const nKERNEL::tGuid& busType, iChildDeviceOwner* owner, i32& status);
  // Frees the buffers; the device object goes with destroy.
  ~tChildDevice() override;
  // Destroys the child and deletes its device object unless it was deleted already.
  static void destroy(tChildDevice* child);

  nKERNEL::tDeviceObject* getStackDeviceObject() override { return nullptr; }
  nKERNEL::tDeviceObject* getPhysicalDeviceObject() override { return device_; }
  u32 isChildDevice() override { return 1; }

  // Both complete the IRP.
  nKERNEL::tNtStatus dispatchPnp(nKERNEL::tDeviceObject* device, nKERNEL::tIrp* irp);
  nKERNEL::tNtStatus dispatchPower(nKERNEL::tDeviceObject* device, nKERNEL::tIrp* irp);
  // The caller completes the IRP with the result.
  nKERNEL::tNtStatus dispatchDeviceControl(nKERNEL::tIrp* irp);
  nKERNEL::tNtStatus queryCapabilities(nKERNEL::tDeviceCapabilities* capabilities);

  tChildState getState() const { return state_; }
  bool isPresent() const { return present_ != 0; }

 private:
  friend class tBusContext;
  friend void detachAllChildren(nKERNEL::tDeviceObject* functional);
  friend nKERNEL::tNtStatus buildBusRelations(tBusContext* context, nKERNEL::tIrp* irp);

  void setState(tChildState state) {
    previousState_ = state_;
    state_ = state;
  }
  // Marks the child deleted and frees its buffers; its device object is deleted after its mutex is
  // released.
  void retire();
  void signalRemovalWaiter();
  // Waits until every device-control request has ended and refuses new ones for good.
  void drainRequests();
  nKERNEL::tNtStatus queryDeviceRelations(nKERNEL::tIrp* irp);
  nKERNEL::tNtStatus queryDeviceText(nKERNEL::tIrp* irp);
  nKERNEL::tNtStatus queryId(nKERNEL::tIrp* irp);
  nKERNEL::tNtStatus queryBusInformation(nKERNEL::tIrp* irp);

  u32 devicePowerState_ = nKERNEL::kPowerDeviceD3;
  u32 systemPowerState_ = nKERNEL::kPowerSystemWorking;
  nKERNEL::tListLink<tChildDevice> link_{this};
  tBusContext* busContext_;  // guarded by the context's lock and mutex_
  u8 present_ = 1;           // guarded by the context's lock
  u8 reported_ = 0;          // whether a bus-relations answer named it; guarded by the context's lock
  tChildState state_ = kChildNotStarted;
  tChildState previousState_ = kChildNotStarted;
  nKERNEL::tKMutex mutex_;
  nKERNEL::tKEvent* removalWaiter_ = nullptr;  // guarded by mutex_
  nKERNEL::tIoRemoveLock removeLock_;
  iChildDeviceOwner* owner_;
  char16_t* hardwareIds_ = nullptr;
  u32 hardwareIdsLength_ = 0;
  u32 deviceIdLength_ = 0;
  char16_t* text_ = nullptr;
  u32 textLength_ = 0;
  nKERNEL::tDeviceObject* device_;
  u32 busNumber_;
  u32 instance_;
  u8 unique_;
  nKERNEL::tGuid busType_;
  u32 slot_;
};

// Asks the top of the context's stack device for its capabilities with a synchronous request.
nKERNEL::tNtStatus queryParentCapabilities(tBusContext* context, nKERNEL::tDeviceCapabilities* capabilities);

}  // namespace nACQRT100
