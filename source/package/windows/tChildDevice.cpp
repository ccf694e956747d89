#include "source/package/windows/tChildDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/ertrc/statusCodes.h"
#include "platform/kernel/pool.h"
#include "platform/kernel/unicodeString.h"

namespace nACQRT100 {

using namespace nKERNEL;

namespace {

constexpr u32 kRemoveLockSize = sizeof(tIoRemoveLock);

// Room for "Slot %02d" as the format itself is long, nine characters; the text is cut to eight.
constexpr std::size_t kLocationTextCount = 9;
// "%08x" and its NUL, with room to spare.
constexpr std::size_t kInstanceIdCount = 11;

constexpr u32 kCapabilitiesCleared = kCapDeviceD1 | kCapDeviceD2 | kCapLockSupported | kCapEjectSupported |
                                     kCapDockDevice | kCapUniqueId | kCapSilentInstall | kCapRawDeviceOk |
                                     kCapWakeFromD0 | kCapWakeFromD1 | kCapWakeFromD2 | kCapWakeFromD3 |
                                     kCapHardwareDisabled | kCapNoDisplayInUi;

char16_t* allocateText(std::size_t count) {
  return static_cast<char16_t*>(ExAllocatePoolWithTag(kPagedPool, count * sizeof(char16_t), kPoolTagChild));
}

// Copies at most `count - 1` characters of `source`, up to its NUL, and terminates; the rest of the
// `count` characters is zero.
void copyBounded(char16_t* target, const char16_t* source, std::size_t count) {
  std::fill_n(target, count, u'\0');
  for (std::size_t index = 0; index + 1 < count && source[index] != 0; ++index) target[index] = source[index];
}

void storeInformation(tIrp* irp, const void* value) {
  irp->ioStatus.information = reinterpret_cast<std::uintptr_t>(value);
}

}  // namespace

tChildDevice::tChildDevice(tBusContext* context, tDeviceObject* device,
                           std::span<const tWideText> hardwareIds, const tWideText& text, u32 instance,
                           u8 unique, u32 busNumber, u32 slot, const tGuid& busType, iChildDeviceOwner* owner,
                           i32& status)
    : busContext_(context),
      owner_(owner),
      device_(device),
      busNumber_(busNumber),
      instance_(instance),
      unique_(unique),
      busType_(busType),
      slot_(slot) {
  KeInitializeMutex(&mutex_, 0);
  IoInitializeRemoveLockEx(&removeLock_, kPoolTagChild, 0, 0, kRemoveLockSize);
  if (hardwareIds.empty()) {
    nERTRC100::mergeCode(status, nERTRC100::kStatusValueOutOfRange);
    return;
  }
  deviceIdLength_ = hardwareIds[0].count;
  u32 total = 1;
  for (const tWideText& id : hardwareIds) {
    if (id.count < 1 || id.count > kMaxHardwareIdCount) {
      nERTRC100::mergeCode(status, nERTRC100::kStatusValueOutOfRange);
      return;
    }
    total += id.count;
  }
  if (total >= kHardwareIdsLimit) {
    nERTRC100::mergeCode(status, nERTRC100::kStatusValueOutOfRange);
    return;
  }
  hardwareIds_ =
      static_cast<char16_t*>(ExAllocatePoolWithTag(kNonPagedPool, total * sizeof(char16_t), kPoolTagChild));
  if (hardwareIds_ == nullptr) {
    nERTRC100::mergeCode(status, nERTRC100::kStatusAllocationFailed);
    return;
  }
  hardwareIdsLength_ = total;
  char16_t* position = hardwareIds_;
  for (const tWideText& id : hardwareIds) {
    copyBounded(position, id.text, id.count);
    position += id.count;
  }
  *position = 0;
  // A text without characters is kept as an empty string, so that every answer is terminated.
  const u32 textCount = std::max<u32>(text.count, 1);
  text_ = static_cast<char16_t*>(
      ExAllocatePoolWithTag(kNonPagedPool, textCount * sizeof(char16_t), kPoolTagChild));
  if (text_ == nullptr) {
    nERTRC100::mergeCode(status, nERTRC100::kStatusAllocationFailed);
    return;
  }
  textLength_ = textCount;
  if (text.count == 0) {
    text_[0] = 0;
  } else {
    copyBounded(text_, text.text, textCount);
  }
}

tChildDevice::~tChildDevice() {
  if (state_ != kChildDeleted) retire();
}

void tChildDevice::destroy(tChildDevice* child) {
  tDeviceObject* device = child->device_;
  const bool deleted = child->state_ == kChildDeleted;
  child->~tChildDevice();
  if (!deleted) IoDeleteDevice(device);
}

void tChildDevice::retire() {
  setState(kChildDeleted);
  deviceIdLength_ = 0;
  ExFreePoolWithTag(hardwareIds_, kPoolTagChild);
  hardwareIds_ = nullptr;
  hardwareIdsLength_ = 0;
  ExFreePoolWithTag(text_, kPoolTagChild);
  text_ = nullptr;
  textLength_ = 0;
}

void tChildDevice::signalRemovalWaiter() {
  if (removalWaiter_ == nullptr) return;
  KeSetEvent(std::exchange(removalWaiter_, nullptr), 0, false);
}

// Each request in progress releases its acquisition when the owner returns, which ends the wait.
void tChildDevice::drainRequests() {
  if (ntSuccess(IoAcquireRemoveLockEx(&removeLock_, nullptr, __FILE__, __LINE__, kRemoveLockSize))) {
    IoReleaseRemoveLockAndWaitEx(&removeLock_, nullptr, kRemoveLockSize);
  }
}

tNtStatus tChildDevice::dispatchPnp(tDeviceObject* device, tIrp* irp) {
  const tIoStackLocation* location = IoGetCurrentIrpStackLocation(irp);
  tNtStatus status = irp->ioStatus.status;
  bool deleteDevice = false;
  KeWaitForSingleObject(&mutex_);
  switch (location->minorFunction) {
    case kIrpMnStartDevice:
      setState(kChildStarted);
      devicePowerState_ = kPowerDeviceD0;
      status = kNtStatusSuccess;
      break;
    case kIrpMnQueryRemoveDevice:
      setState(kChildRemovePending);
      status = kNtStatusSuccess;
      break;
    case kIrpMnRemoveDevice:
      if (busContext_ != nullptr) {
        setState(kChildNotStarted);
      } else {
        signalRemovalWaiter();
        if (state_ != kChildDeleted) {
          retire();
          deleteDevice = true;
        }
      }
      status = kNtStatusSuccess;
      break;
    case kIrpMnCancelRemoveDevice:
      if (state_ == kChildRemovePending) state_ = previousState_;
      status = kNtStatusSuccess;
      break;
    case kIrpMnStopDevice:
      setState(kChildStopped);
      status = kNtStatusSuccess;
      break;
    case kIrpMnQueryStopDevice:
      setState(kChildStopPending);
      status = kNtStatusSuccess;
      break;
    case kIrpMnCancelStopDevice:
      if (state_ == kChildStopPending) state_ = previousState_;
      status = kNtStatusSuccess;
      break;
    case kIrpMnQueryDeviceRelations:
      status = queryDeviceRelations(irp);
      break;
    case kIrpMnQueryCapabilities:
      status = queryCapabilities(location->deviceCapabilities.capabilities);
      break;
    case kIrpMnQueryResourceRequirements:
      status = kNtStatusSuccess;
      break;
    case kIrpMnQueryDeviceText:
      status = queryDeviceText(irp);
      break;
    case kIrpMnQueryId:
      status = queryId(irp);
      break;
    case kIrpMnQueryBusInformation:
      status = queryBusInformation(irp);
      break;
    case kIrpMnDeviceUsageNotification:
      status = kNtStatusUnsuccessful;
      break;
    case kIrpMnSurpriseRemoval:
      if (removalWaiter_ != nullptr) {
        drainRequests();
        signalRemovalWaiter();
      }
      setState(kChildSurpriseRemoved);
      status = kNtStatusSuccess;
      break;
    default:
      break;
  }
  KeReleaseMutex(&mutex_, false);
  // The mutex lives in the device's extension, so the device goes only once the mutex is free.
  if (deleteDevice) IoDeleteDevice(device);
  return completeIrp(irp, status);
}

tNtStatus tChildDevice::queryDeviceRelations(tIrp* irp) {
  if (IoGetCurrentIrpStackLocation(irp)->queryDeviceRelations.type != kTargetDeviceRelation) {
    return irp->ioStatus.status;
  }
  auto* relations = static_cast<tDeviceRelations*>(ExAllocatePoolWithTag(
      kPagedPool, sizeof(tDeviceRelations) + tDeviceRelations::kEntrySize, kPoolTagChild));
  if (relations == nullptr) return kNtStatusInsufficientResources;
  relations->count = 1;
  relations->objects()[0] = device_;
  ObfReferenceObject(device_);
  storeInformation(irp, relations);
  return kNtStatusSuccess;
}

tNtStatus tChildDevice::queryDeviceText(tIrp* irp) {
  switch (IoGetCurrentIrpStackLocation(irp)->queryDeviceText.deviceTextType) {
    case kDeviceTextDescription: {
      if (irp->ioStatus.information != 0) return irp->ioStatus.status;
      char16_t* text = allocateText(textLength_);
      if (text == nullptr) return kNtStatusInsufficientResources;
      copyBounded(text, text_, textLength_);
      storeInformation(irp, text);
      return kNtStatusSuccess;
    }
    case kDeviceTextLocationInformation: {
      char16_t* text = allocateText(kLocationTextCount);
      if (text == nullptr) return irp->ioStatus.status;
      if (snwprintf(text, kLocationTextCount - 1, "Slot %02d", static_cast<int>(slot_)) < 0) {
        text[kLocationTextCount - 1] = 0;
      }
      storeInformation(irp, text);
      return kNtStatusSuccess;
    }
    default:
      return irp->ioStatus.status;
  }
}

tNtStatus tChildDevice::queryId(tIrp* irp) {
  const char16_t* source = hardwareIds_;
  std::size_t count = 0;
  switch (IoGetCurrentIrpStackLocation(irp)->queryId.idType) {
    case kBusQueryDeviceId:
      count = deviceIdLength_;
      break;
    case kBusQueryHardwareIds:
      count = hardwareIdsLength_;
      break;
    case kBusQueryCompatibleIds:
      irp->ioStatus.information = 0;
      return kNtStatusNotSupported;
    case kBusQueryInstanceId:
      source = nullptr;
      count = kInstanceIdCount;
      break;
    default:
      return irp->ioStatus.status;
  }
  char16_t* id = allocateText(count);
  if (id == nullptr) return kNtStatusInsufficientResources;
  if (source != nullptr) {
    std::memcpy(id, source, count * sizeof(char16_t));
  } else {
    snwprintf(id, count, "%08x", instance_);
  }
  storeInformation(irp, id);
  return kNtStatusSuccess;
}

tNtStatus tChildDevice::queryBusInformation(tIrp* irp) {
  auto* information = static_cast<tPnpBusInformation*>(
      ExAllocatePoolWithTag(kPagedPool, sizeof(tPnpBusInformation), kPoolTagChild));
  storeInformation(irp, information);
  if (information == nullptr) return kNtStatusInsufficientResources;
  *information = {busType_, kInterfaceTypePnpBus, busNumber_};
  return kNtStatusSuccess;
}

tNtStatus tChildDevice::queryCapabilities(tDeviceCapabilities* capabilities) {
  if (capabilities->version != 1 || capabilities->size < sizeof(tDeviceCapabilities))
    return kNtStatusUnsuccessful;
  capabilities->flags &= ~kCapabilitiesCleared;
  capabilities->flags |= kCapRemovable | kCapSurpriseRemovalOk | (unique_ != 0 ? u32{kCapUniqueId} : 0u);
  capabilities->address = slot_;
  capabilities->uiNumber = slot_;
  if (busContext_ == nullptr) return kNtStatusUnsuccessful;
  tDeviceCapabilities parent{};
  const tNtStatus status = queryParentCapabilities(busContext_, &parent);
  if (!ntSuccess(status)) return status;
  std::copy_n(parent.deviceState, kPowerSystemMaximum, capabilities->deviceState);
  capabilities->systemWake = 0;
  capabilities->deviceWake = 0;
  capabilities->d1Latency = 0;
  capabilities->d2Latency = 0;
  capabilities->d3Latency = 0;
  return kNtStatusSuccess;
}

tNtStatus queryParentCapabilities(tBusContext* context, tDeviceCapabilities* capabilities) {
  *capabilities = {};
  capabilities->size = sizeof(tDeviceCapabilities);
  capabilities->version = 1;
  capabilities->address = 0xFFFFFFFF;
  capabilities->uiNumber = 0xFFFFFFFF;
  tDeviceObject* top = IoGetAttachedDeviceReference(context->getStackDevice());
  tKEvent event;
  KeInitializeEvent(&event, kNotificationEvent, false);
  tIoStatusBlock iosb;
  tIrp* irp = IoBuildSynchronousFsdRequest(kIrpMjPnp, top, nullptr, 0, nullptr, &event, &iosb);
  if (irp == nullptr) {
    ObfDereferenceObject(top);
    return kNtStatusInsufficientResources;
  }
  irp->ioStatus.status = kNtStatusNotSupported;
  tIoStackLocation* next = IoGetNextIrpStackLocation(irp);
  *next = {};
  next->majorFunction = kIrpMjPnp;
  next->minorFunction = kIrpMnQueryCapabilities;
  next->deviceCapabilities.capabilities = capabilities;
  tNtStatus status = IofCallDriver(top, irp);
  if (status == kNtStatusPending) {
    // A synchronous request signals its event when it completes.
    KeWaitForSingleObject(&event);
    status = iosb.status;
  }
  ObfDereferenceObject(top);
  return status;
}

tNtStatus tChildDevice::dispatchPower(tDeviceObject* device, tIrp* irp) {
  const tIoStackLocation* location = IoGetCurrentIrpStackLocation(irp);
  tNtStatus status = irp->ioStatus.status;
  KeWaitForSingleObject(&mutex_);
  if (location->minorFunction == kIrpMnSetPower) {
    if (location->power.type == kSystemPowerState) {
      systemPowerState_ = location->power.state;
    } else {
      PoSetPowerState(device, kDevicePowerState, location->power.state);
      devicePowerState_ = location->power.state;
      if (devicePowerState_ != kPowerDeviceD0) {
        drainRequests();
        signalRemovalWaiter();
      }
    }
    status = kNtStatusSuccess;
  } else if (location->minorFunction == kIrpMnQueryPower) {
    status = kNtStatusSuccess;
  }
  KeReleaseMutex(&mutex_, false);
  PoStartNextPowerIrp(irp);
  return completeIrp(irp, status);
}

tNtStatus tChildDevice::dispatchDeviceControl(tIrp* irp) {
  const tNtStatus acquired = IoAcquireRemoveLockEx(&removeLock_, irp, __FILE__, __LINE__, kRemoveLockSize);
  if (!ntSuccess(acquired)) return acquired;
  const tIoStackLocation* location = IoGetCurrentIrpStackLocation(irp);
  u64 information = 0;
  i32 status = 0;
  owner_->handleDeviceControl(location->deviceIoControl.ioControlCode,
                              location->deviceIoControl.type3InputBuffer,
                              location->deviceIoControl.inputBufferLength, irp->userBuffer,
                              location->deviceIoControl.outputBufferLength, information, status);
  IoReleaseRemoveLockEx(&removeLock_, irp, kRemoveLockSize);
  irp->ioStatus.information = static_cast<std::uintptr_t>(information);
  return status < 0 ? kNtStatusUnsuccessful : kNtStatusSuccess;
}

}  // namespace nACQRT100
