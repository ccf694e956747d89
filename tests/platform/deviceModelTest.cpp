#include <gtest/gtest.h>

#include <thread>

#include "platform/kernel/kosvaDispatch.h"
#include "platform/kernel/pool.h"
#include "platform/kernel/tIoRemoveLock.h"
#include "platform/kernel/unicodeString.h"
#include "platform/kosva/memory.h"

namespace {

using namespace nKERNEL;

// A bus driver for the bottom of a stack: it answers a capability query with its own power states
// and completes everything else with the status the IRP carries.
tNtStatus busDispatch(tDeviceObject*, tIrp* irp) {
  tIoStackLocation* location = IoGetCurrentIrpStackLocation(irp);
  if (location->majorFunction == kIrpMjPnp && location->minorFunction == kIrpMnQueryCapabilities) {
    location->deviceCapabilities.capabilities->deviceState[1] = kPowerDeviceD0;
    irp->ioStatus.status = kNtStatusSuccess;
  }
  const tNtStatus status = irp->ioStatus.status;
  IofCompleteRequest(irp, kIoNoIncrement);
  return status;
}

struct tStack : ::testing::Test {
  void SetUp() override {
    for (auto& routine : bus.majorFunction) routine = &busDispatch;
    platform.majorFunction[kIrpMjCreate] = &nKOSVA::kosvaDispatch;
    platform.majorFunction[kIrpMjPnp] = &nKOSVA::kosvaDispatchPnp;
    platform.majorFunction[kIrpMjPower] = &nKOSVA::kosvaDispatchPower;
    live = nKOSVA::tAllocationControl::liveBlocks();
    ASSERT_EQ(IoCreateDevice(&bus, 0, nullptr, kFileDeviceBusExtender, 0, false, &physical),
              kNtStatusSuccess);
    ASSERT_EQ(nKOSVA::kosvaAddDevice(&platform, physical, &functional), kNtStatusSuccess);
  }
  void TearDown() override {
    if (physical != nullptr) IoDeleteDevice(physical);
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), live);
  }
  tIrp* request(u8 major, u8 minor) {
    tIrp* irp = IoAllocateIrp(functional->stackSize, false);
    IoGetNextIrpStackLocation(irp)->majorFunction = major;
    IoGetNextIrpStackLocation(irp)->minorFunction = minor;
    return irp;
  }

  tDriverObject bus, platform;
  tDeviceObject* physical = nullptr;
  tDeviceObject* functional = nullptr;
  u64 live = 0;
};

TEST_F(tStack, RequestsTravelDownTheStackAndRemoveDeletesTheFunctionalDevice) {
  EXPECT_EQ(functional->stackSize, 2);
  EXPECT_EQ(functional->flags & kDoDeviceInitializing, 0u);
  EXPECT_EQ(getDeviceExtension(functional)->getPhysicalDeviceObject(), physical);
  EXPECT_EQ(getDeviceExtension(functional)->isChildDevice(), 0u);

  // A synchronous capability query to the top of the physical device's stack reaches the bus driver
  // through the platform's device, signals its event and frees itself.
  tDeviceCapabilities capabilities{};
  tKEvent event;
  KeInitializeEvent(&event, kNotificationEvent, false);
  tIoStatusBlock iosb;
  tDeviceObject* top = IoGetAttachedDeviceReference(physical);
  EXPECT_EQ(top, functional);
  tIrp* query = IoBuildSynchronousFsdRequest(kIrpMjPnp, top, nullptr, 0, nullptr, &event, &iosb);
  query->ioStatus.status = kNtStatusNotSupported;
  IoGetNextIrpStackLocation(query)->minorFunction = kIrpMnQueryCapabilities;
  IoGetNextIrpStackLocation(query)->deviceCapabilities.capabilities = &capabilities;
  EXPECT_EQ(IofCallDriver(top, query), kNtStatusSuccess);
  ObfDereferenceObject(top);
  EXPECT_EQ(KeReadStateEvent(&event), 1);
  EXPECT_EQ(iosb.status, kNtStatusSuccess);
  EXPECT_EQ(capabilities.deviceState[1], kPowerDeviceD0);

  tIrp* power = request(kIrpMjPower, kIrpMnSetPower);
  IofCallDriver(functional, power);
  EXPECT_EQ(power->powerIrpsStarted.load(), 1u);
  EXPECT_EQ(power->completions.load(), 1u);
  IoFreeIrp(power);

  // Unset major functions are refused by the kernel; the device stays.
  tIrp* read = request(kIrpMjRead, 0);
  EXPECT_EQ(IofCallDriver(functional, read), kNtStatusInvalidDeviceRequest);
  EXPECT_EQ(read->completions.load(), 1u);
  IoFreeIrp(read);

  // A reference held across the remove keeps the device's memory until it is dropped.
  ObfReferenceObject(functional);
  tIrp* remove = request(kIrpMjPnp, kIrpMnRemoveDevice);
  remove->ioStatus.status = kNtStatusNotSupported;
  EXPECT_EQ(IofCallDriver(functional, remove), kNtStatusSuccess);
  IoFreeIrp(remove);
  EXPECT_EQ(platform.deviceCount.load(), 0u);
  EXPECT_EQ(physical->attachedDevice, nullptr);
  EXPECT_TRUE(functional->deletePending.load());
  ObfDereferenceObject(functional);
}

TEST_F(tStack, CreateFailsWhenThePoolIsExhaustedAndAnIrpNeedsAStackLocation) {
  tDeviceObject* device = nullptr;
  nKOSVA::tAllocationControl::failNth(1);
  EXPECT_EQ(IoCreateDevice(&platform, 64, nullptr, kFileDeviceUnknown, 0, false, &device),
            ntStatus(0xC000009A));
  EXPECT_EQ(device, nullptr);
  nKOSVA::tAllocationControl::reset();

  // A driver that passes an IRP on without skipping needs a location of its own for the next one.
  tIrp* irp = IoAllocateIrp(1, false);
  IoGetNextIrpStackLocation(irp)->majorFunction = kIrpMjPnp;
  EXPECT_EQ(IofCallDriver(physical, irp), kNtStatusSuccess);
  EXPECT_EQ(IofCallDriver(physical, irp), kNtStatusInvalidParameter);
  IoFreeIrp(irp);

  tIrp* remove = request(kIrpMjPnp, kIrpMnRemoveDevice);
  IofCallDriver(functional, remove);
  IoFreeIrp(remove);
}

TEST(PoolTest, BlocksKeepTheirTagAndFailWithTheAllocator) {
  constexpr u32 kTag = poolTag("tst1");
  EXPECT_EQ(kTag, 0x31747374u);
  void* block = ExAllocatePoolWithTag(kPagedPool, 24, kTag);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(poolBlocksWithTag(kTag), 1u);
  ExFreePoolWithTag(block, kTag);
  EXPECT_EQ(poolBlocksWithTag(kTag), 0u);

  nKOSVA::tAllocationControl::failNth(1);
  EXPECT_EQ(ExAllocatePoolWithTag(kNonPagedPool, 8, kTag), nullptr);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(poolBlocksWithTag(kTag), 0u);
}

TEST(PoolDeathTest, FreeingAProtectedBlockWithAnotherTagStopsTheSystem) {
  constexpr u32 kProtected = poolTag("tst2") | kProtectedPoolTag;
  void* block = ExAllocatePoolWithTag(kPagedPool, 8, kProtected);
  EXPECT_DEATH(ExFreePoolWithTag(block, poolTag("tst2")), "freed with tag");
  ExFreePoolWithTag(block, kProtected);

  // An unprotected block goes back under the tag it was allocated with.
  block = ExAllocatePoolWithTag(kPagedPool, 8, poolTag("tst3"));
  ExFreePoolWithTag(block, poolTag("tst2"));
  EXPECT_EQ(poolBlocksWithTag(poolTag("tst3")), 0u);
}

TEST(KernelSyncTest, FastMutexAndMutexExcludeAcrossThreads) {
  tFastMutex fast;
  tKMutex mutex;
  ExInitializeFastMutex(&fast);
  KeInitializeMutex(&mutex, 0);
  int counter = 0;
  auto work = [&] {
    for (int round = 0; round < 2000; ++round) {
      tFastMutexGuard guard(fast);
      KeWaitForSingleObject(&mutex);
      KeWaitForSingleObject(&mutex);  // the owner may take it again
      ++counter;
      KeReleaseMutex(&mutex, false);
      EXPECT_EQ(KeReadStateMutex(&mutex), 0);
      KeReleaseMutex(&mutex, false);
    }
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_EQ(counter, 4000);
  EXPECT_EQ(fast.count.load(), 1);
  EXPECT_EQ(KeReadStateMutex(&mutex), 1);
}

TEST(KernelSyncTest, SynchronizationEventsClearOnWaitNotificationEventsStay) {
  tKEvent notification, synchronization;
  KeInitializeEvent(&notification, kNotificationEvent, false);
  KeInitializeEvent(&synchronization, kSynchronizationEvent, true);
  EXPECT_EQ(KeWaitForSingleObject(&synchronization), kNtStatusSuccess);
  EXPECT_EQ(KeReadStateEvent(&synchronization), 0);
  std::thread setter([&] { KeSetEvent(&notification, 0, false); });
  KeWaitForSingleObject(&notification);
  setter.join();
  EXPECT_EQ(KeReadStateEvent(&notification), 1);
  EXPECT_EQ(KeResetEvent(&notification), 1);
  EXPECT_EQ(KeReadStateEvent(&notification), 0);
}

TEST(RemoveLockTest, ReleaseAndWaitWaitsOutRequestsAndRefusesNewOnes) {
  tIoRemoveLock lock;
  IoInitializeRemoveLockEx(&lock, poolTag("tst4"), 0, 0, sizeof lock);
  ASSERT_EQ(IoAcquireRemoveLockEx(&lock, nullptr, __FILE__, __LINE__, sizeof lock), kNtStatusSuccess);
  ASSERT_EQ(IoAcquireRemoveLockEx(&lock, &lock, __FILE__, __LINE__, sizeof lock), kNtStatusSuccess);

  tKEvent released;
  KeInitializeEvent(&released, kNotificationEvent, false);
  std::thread request([&] {
    // The request in progress ends only after the remover has started waiting for it.
    while (!lock.removed.load()) std::this_thread::yield();
    KeSetEvent(&released, 0, false);
    IoReleaseRemoveLockEx(&lock, &lock, sizeof lock);
  });
  IoReleaseRemoveLockAndWaitEx(&lock, nullptr, sizeof lock);
  EXPECT_EQ(KeReadStateEvent(&released), 1);
  request.join();
  EXPECT_EQ(IoAcquireRemoveLockEx(&lock, nullptr, __FILE__, __LINE__, sizeof lock), ntStatus(0xC0000056));
  EXPECT_EQ(lock.ioCount.load(), 0);
}

TEST(UnicodeTest, FormatsAreCutToTheirBuffers) {
  char16_t text[9] = {};
  EXPECT_EQ(snwprintf(text, 8, "Slot %02d", 7), 7);
  EXPECT_EQ(std::u16string_view(text), u"Slot 07");
  EXPECT_EQ(snwprintf(text, 8, "Slot %02d", 1234), -1);
  EXPECT_EQ(std::u16string_view(text, 8), u"Slot 123");
}

}  // namespace
