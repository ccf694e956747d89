#pragma once
// I/O request packets: a status block, the caller's buffer and one stack location per device of
// the stack it travels down. IofCallDriver moves to the next location and calls the device's driver;
// IofCompleteRequest ends the request.
#include <atomic>
#include <cstdint>

#include "platform/kernel/kernelSync.h"
#include "platform/kernel/pnp.h"

namespace nKERNEL {

struct tIoStatusBlock {
  tNtStatus status = kNtStatusSuccess;
  std::uintptr_t information = 0;
};

struct tIoStackLocation {
  u8 majorFunction = 0;
  u8 minorFunction = 0;
  struct {
    u32 outputBufferLength = 0;
    u32 inputBufferLength = 0;
    u32 ioControlCode = 0;
    void* type3InputBuffer = nullptr;
  } deviceIoControl;
  struct {
    tDeviceRelationType type = kBusRelations;
  } queryDeviceRelations;
  struct {
    tDeviceCapabilities* capabilities = nullptr;
  } deviceCapabilities;
  struct {
    tDeviceTextType deviceTextType = kDeviceTextDescription;
    u32 localeId = 0;
  } queryDeviceText;
  struct {
    tBusQueryIdType idType = kBusQueryDeviceId;
  } queryId;
  struct {
    tPowerStateType type = kSystemPowerState;
    u32 state = 0;
  } power;
  tDeviceObject* deviceObject = nullptr;  // set by IofCallDriver
};

struct tIrp {
  tIoStatusBlock ioStatus;
  void* userBuffer = nullptr;
  i8 stackCount = 0;
  i8 currentLocation = 0;  // stack[currentLocation] is current; stackCount before the first call
  tIoStackLocation* stack = nullptr;
  // A synchronous request copies its status block to userIosb, signals userEvent and is freed when
  // it completes.
  bool synchronous = false;
  tIoStatusBlock* userIosb = nullptr;
  tKEvent* userEvent = nullptr;
  std::atomic<u32> completions{0};
  std::atomic<u32> powerIrpsStarted{0};
};

// An IRP with `stackSize` locations, or null when the pool is exhausted. Its allocator frees it.
tIrp* IoAllocateIrp(i8 stackSize, bool chargeQuota);
void IoFreeIrp(tIrp* irp);

// A synchronous request of `majorFunction` to `device` (the next location is set up), or null.
tIrp* IoBuildSynchronousFsdRequest(u8 majorFunction, tDeviceObject* device, void* buffer, u32 length,
                                   const i64* startingOffset, tKEvent* event, tIoStatusBlock* iosb);

// A synchronous I/O control request to `device`, internal or not, or null. Buffers travel as they are
// given: nothing is copied.
tIrp* IoBuildDeviceIoControlRequest(u32 ioControlCode, tDeviceObject* device, void* inputBuffer,
                                    u32 inputBufferLength, void* outputBuffer, u32 outputBufferLength,
                                    bool internalDeviceIoControl, tKEvent* event, tIoStatusBlock* iosb);

inline tIoStackLocation* IoGetCurrentIrpStackLocation(tIrp* irp) { return &irp->stack[irp->currentLocation]; }
inline tIoStackLocation* IoGetNextIrpStackLocation(tIrp* irp) {
  return &irp->stack[irp->currentLocation - 1];
}
// The next driver gets this driver's location as it stands.
inline void IoSkipCurrentIrpStackLocation(tIrp* irp) { ++irp->currentLocation; }
inline void IoCopyCurrentIrpStackLocationToNext(tIrp* irp) {
  *IoGetNextIrpStackLocation(irp) = *IoGetCurrentIrpStackLocation(irp);
}

// Passes the IRP to `device`'s driver in the next location and answers what the driver answers;
// kNtStatusInvalidParameter, without a call, when no location is left.
tNtStatus IofCallDriver(tDeviceObject* device, tIrp* irp);
// Ends the request with the status block as it stands.
void IofCompleteRequest(tIrp* irp, i8 priorityBoost);

inline constexpr i8 kIoNoIncrement = 0;

// Completes the IRP with `status` and answers it.
inline tNtStatus completeIrp(tIrp* irp, tNtStatus status) {
  irp->ioStatus.status = status;
  IofCompleteRequest(irp, kIoNoIncrement);
  return status;
}

}  // namespace nKERNEL
