#include "platform/kernel/tIrp.h"

#include <new>

#include "platform/kosva/memory.h"

namespace nKERNEL {
namespace {

constexpr std::size_t kStackOffset = (sizeof(tIrp) + 15) / 16 * 16;

}  // namespace

tIrp* IoAllocateIrp(i8 stackSize, bool) {
  if (stackSize < 1) return nullptr;
  const auto count = static_cast<std::size_t>(static_cast<u8>(stackSize));
  void* block = nKOSVA::memNewUsingCRT(kStackOffset + count * sizeof(tIoStackLocation), 0, nullptr);
  if (block == nullptr) return nullptr;
  auto* irp = new (block) tIrp;
  irp->stack = reinterpret_cast<tIoStackLocation*>(static_cast<char*>(block) + kStackOffset);
  for (std::size_t index = 0; index < count; ++index) new (&irp->stack[index]) tIoStackLocation;
  irp->stackCount = stackSize;
  irp->currentLocation = stackSize;
  return irp;
}

void IoFreeIrp(tIrp* irp) {
  if (irp == nullptr) return;
  irp->~tIrp();
  nKOSVA::memDelete(irp);
}

tIrp* IoBuildSynchronousFsdRequest(u8 majorFunction, tDeviceObject* device, void* buffer, u32, const i64*,
                                   tKEvent* event, tIoStatusBlock* iosb) {
  tIrp* irp = IoAllocateIrp(device->stackSize, false);
  if (irp == nullptr) return nullptr;
  irp->userBuffer = buffer;
  irp->synchronous = true;
  irp->userEvent = event;
  irp->userIosb = iosb;
  IoGetNextIrpStackLocation(irp)->majorFunction = majorFunction;
  return irp;
}

tIrp* IoBuildDeviceIoControlRequest(u32 ioControlCode, tDeviceObject* device, void* inputBuffer,
                                    u32 inputBufferLength, void* outputBuffer, u32 outputBufferLength,
                                    bool internalDeviceIoControl, tKEvent* event, tIoStatusBlock* iosb) {
  tIrp* irp = IoBuildSynchronousFsdRequest(
      internalDeviceIoControl ? kIrpMjInternalDeviceControl : kIrpMjDeviceControl, device, outputBuffer,
      outputBufferLength, nullptr, event, iosb);
  if (irp == nullptr) return nullptr;
  tIoStackLocation* next = IoGetNextIrpStackLocation(irp);
  next->deviceIoControl.ioControlCode = ioControlCode;
  next->deviceIoControl.inputBufferLength = inputBufferLength;
  next->deviceIoControl.outputBufferLength = outputBufferLength;
  next->deviceIoControl.type3InputBuffer = inputBuffer;
  return irp;
}

tNtStatus IofCallDriver(tDeviceObject* device, tIrp* irp) {
  if (irp->currentLocation <= 0) return kNtStatusInvalidParameter;
  --irp->currentLocation;
  tIoStackLocation* location = IoGetCurrentIrpStackLocation(irp);
  location->deviceObject = device;
  if (location->majorFunction > kIrpMjMaximumFunction) return kNtStatusInvalidParameter;
  tDispatchRoutine routine = device->driverObject->majorFunction[location->majorFunction];
  if (routine != nullptr) return routine(device, irp);
  // A major function that the driver leaves unset is refused, as the kernel's default routine does.
  return completeIrp(irp, kNtStatusInvalidDeviceRequest);
}

void IofCompleteRequest(tIrp* irp, i8) {
  irp->completions.fetch_add(1);
  if (!irp->synchronous) return;
  if (irp->userIosb != nullptr) *irp->userIosb = irp->ioStatus;
  tKEvent* event = irp->userEvent;
  IoFreeIrp(irp);
  if (event != nullptr) KeSetEvent(event, 0, false);
}

}  // namespace nKERNEL
