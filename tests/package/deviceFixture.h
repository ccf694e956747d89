#pragma once
// A functional device of the platform on a physical device of a bus driver, with the wrapper driver
// that hands every IRP to the module; the test plays the plug-and-play manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/kosvaDispatch.h"
#include "platform/kernel/pool.h"
#include "platform/kosva/memory.h"
#include "platform/kosva/moduleServices.h"
#include "source/package/windows/irpHandoff.h"
#include "source/package/windows/moduleEntry.h"
#include "source/package/windows/tChildDevice.h"

namespace nDeviceFixture {

using namespace nKERNEL;
using namespace nACQRT100;

// The bus driver below the platform's device: it starts, answers capabilities with these power
// states and completes everything else with the status the IRP carries.
inline constexpr u32 kParentDeviceStates[kPowerSystemMaximum] = {0, 1, 4, 4, 4, 4, 4};
inline std::atomic<u32> busRequests{0};

inline tNtStatus busDispatch(tDeviceObject*, tIrp* irp) {
  busRequests.fetch_add(1);
  tIoStackLocation* location = IoGetCurrentIrpStackLocation(irp);
  if (location->majorFunction == kIrpMjPnp && location->minorFunction == kIrpMnStartDevice) {
    irp->ioStatus.status = kNtStatusSuccess;
  }
  if (location->majorFunction == kIrpMjPnp && location->minorFunction == kIrpMnQueryCapabilities) {
    std::copy_n(kParentDeviceStates, kPowerSystemMaximum,
                location->deviceCapabilities.capabilities->deviceState);
    irp->ioStatus.status = kNtStatusSuccess;
  }
  const tNtStatus status = irp->ioStatus.status;
  IofCompleteRequest(irp, kIoNoIncrement);
  return status;
}

inline tNtStatus wrapperDispatch(tDeviceObject* device, tIrp* irp) {
  return pkgWDMWrapperHandleIrp(device, irp);
}

// Records each device-control request and answers with `reply` and `status`.
class tOwner : public iChildDeviceOwner {
 public:
  void handleDeviceControl(u32 controlCode, void* input, u32 inputLength, void* output, u32 outputLength,
                           u64& information, i32& result) override {
    calls.fetch_add(1);
    code = controlCode;
    seenInput = std::string(static_cast<const char*>(input), inputLength);
    seenOutputLength = outputLength;
    const std::size_t count = std::min<std::size_t>(reply.size(), outputLength);
    std::copy_n(reply.data(), count, static_cast<char*>(output));
    information = count;
    result = status;
  }

  std::atomic<u32> calls{0};
  u32 code = 0;
  std::string seenInput;
  u32 seenOutputLength = 0;
  std::string reply = "done";
  i32 status = 0;
};

struct tSent {
  tNtStatus result;
  tIoStatusBlock io;
  u32 completions;
};

class tDeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    nKOSVA::tPlatformControl::reset();
    pkgSetWDMWrapperLoadStateAndGetGUID(1);
    for (auto& routine : bus_.majorFunction) routine = &busDispatch;
    for (auto& routine : wrapper_.majorFunction) routine = &wrapperDispatch;
    live_ = nKOSVA::tAllocationControl::liveBlocks();
    ASSERT_EQ(IoCreateDevice(&bus_, 0, nullptr, kFileDeviceBusExtender, 0, false, &physical),
              kNtStatusSuccess);
    ASSERT_EQ(nKOSVA::kosvaAddDevice(&wrapper_, physical, &functional), kNtStatusSuccess);
    busRequests = 0;
  }
  void TearDown() override {
    setRelationsInvalidationHandler(nullptr, nullptr);
    nKOSVA::tAllocationControl::reset();
    if (functional != nullptr) pnp(functional, kIrpMnRemoveDevice);
    IoDeleteDevice(physical);
    EXPECT_EQ(wrapper_.deviceCount.load(), 0u);
    EXPECT_EQ(poolBlocksWithTag(kPoolTagBusContext), 0u);
    EXPECT_EQ(poolBlocksWithTag(kPoolTagChild), 0u);
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live_);
    nKOSVA::tPlatformControl::reset();
  }

  // Sends a fresh IRP to `target`; `prepare` sets up the location and the IRP before it goes.
  template <class F>
  tSent send(tDeviceObject* target, u8 major, u8 minor, F&& prepare) {
    tIrp* irp = IoAllocateIrp(target->stackSize, false);
    tIoStackLocation* next = IoGetNextIrpStackLocation(irp);
    next->majorFunction = major;
    next->minorFunction = minor;
    prepare(*next, *irp);
    const tNtStatus result = IofCallDriver(target, irp);
    tSent sent{result, irp->ioStatus, irp->completions.load()};
    IoFreeIrp(irp);
    return sent;
  }
  tSent send(tDeviceObject* target, u8 major, u8 minor = 0) {
    return send(target, major, minor, [](tIoStackLocation&, tIrp&) {});
  }
  tSent pnp(tDeviceObject* target, u8 minor) {
    if (minor == kIrpMnRemoveDevice && target == functional) functional = nullptr;
    return send(target, kIrpMjPnp, minor);
  }

  void start() { ASSERT_EQ(pnp(functional, kIrpMnStartDevice).result, kNtStatusSuccess); }
  tBusContext* context() { return findBusContext(functional); }

  i32 createChild(std::vector<std::u16string> ids, u32 instance, u32 slot, iChildDeviceOwner* owner,
                  std::u16string text = u"Acquisition module") {
    std::vector<tWideText> hardwareIds;
    for (const std::u16string& id : ids) hardwareIds.push_back({id.c_str(), static_cast<u32>(id.size() + 1)});
    i32 status = 0;
    context()->createChild(hardwareIds, {text.c_str(), static_cast<u32>(text.size() + 1)}, instance, 1, slot,
                           owner, status);
    return status;
  }

  // The bus relations of the functional device, as the plug-and-play manager takes them: the list is
  // freed, the devices stay referenced.
  std::vector<tDeviceObject*> busRelations(tDeviceRelations* fromAbove = nullptr) {
    const tSent sent =
        send(functional, kIrpMjPnp, kIrpMnQueryDeviceRelations, [&](tIoStackLocation& location, tIrp& irp) {
          location.queryDeviceRelations.type = kBusRelations;
          irp.ioStatus.information = reinterpret_cast<std::uintptr_t>(fromAbove);
        });
    EXPECT_EQ(sent.result, kNtStatusSuccess);
    auto* relations = reinterpret_cast<tDeviceRelations*>(sent.io.information);
    std::vector<tDeviceObject*> devices(relations->objects(), relations->objects() + relations->count);
    ExFreePoolWithTag(relations, kPoolTagBusContext);
    return devices;
  }

  // A text the module answered with; the buffer is freed.
  static std::u16string takeText(std::uintptr_t information, std::size_t count) {
    auto* text = reinterpret_cast<char16_t*>(information);
    std::u16string copy(text, count);
    ExFreePoolWithTag(text, kPoolTagChild);
    return copy;
  }

  tDeviceObject* physical = nullptr;
  tDeviceObject* functional = nullptr;

 private:
  tDriverObject bus_;
  tDriverObject wrapper_;
  u64 live_ = 0;
};

}  // namespace nDeviceFixture
