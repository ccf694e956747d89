#include <algorithm>
#include <thread>

#include "tests/package/deviceFixture.h"

namespace {

using namespace nDeviceFixture;

// Counts requests for a new enumeration and signals each one; the test answers them.
struct tInvalidations {
  static void handle(void* context, tDeviceObject* device, tDeviceRelationType type) {
    auto* self = static_cast<tInvalidations*>(context);
    EXPECT_EQ(device, self->expected);
    EXPECT_EQ(type, kBusRelations);
    self->count.fetch_add(1);
    KeSetEvent(&self->signalled, 0, false);
  }
  tDeviceObject* expected = nullptr;
  std::atomic<u32> count{0};
  tKEvent signalled;
};

class ChildDeviceTest : public tDeviceFixture {
 protected:
  void SetUp() override {
    tDeviceFixture::SetUp();
    KeInitializeEvent(&invalidations.signalled, kNotificationEvent, false);
    invalidations.expected = physical;
    setRelationsInvalidationHandler(&tInvalidations::handle, &invalidations);
    start();
  }

  // A child with instance 0x2A in slot 7, reported and referenced.
  tDeviceObject* enumerateChild() {
    EXPECT_EQ(createChild({u"ACQ\\PXI_7&SLOT", u"ACQ\\PXI"}, 0x2A, 7, &owner), 0);
    std::vector<tDeviceObject*> children = busRelations();
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? nullptr : children[0];
  }

  tSent query(tDeviceObject* child, u8 minor, u32 type) {
    return send(child, kIrpMjPnp, minor, [&](tIoStackLocation& location, tIrp&) {
      location.queryId.idType = static_cast<tBusQueryIdType>(type);
      location.queryDeviceText.deviceTextType = static_cast<tDeviceTextType>(type);
      location.queryDeviceRelations.type = static_cast<tDeviceRelationType>(type);
    });
  }

  tSent deviceControl(tDeviceObject* child, std::string& input, std::string& output) {
    return send(child, kIrpMjDeviceControl, 0, [&](tIoStackLocation& location, tIrp& irp) {
      location.deviceIoControl.ioControlCode = 0x222004;
      location.deviceIoControl.type3InputBuffer = input.data();
      location.deviceIoControl.inputBufferLength = static_cast<u32>(input.size());
      location.deviceIoControl.outputBufferLength = static_cast<u32>(output.size());
      irp.userBuffer = output.data();
    });
  }

  tSent setPower(tDeviceObject* child, tPowerStateType type, u32 state) {
    return send(child, kIrpMjPower, kIrpMnSetPower, [&](tIoStackLocation& location, tIrp&) {
      location.power.type = type;
      location.power.state = state;
    });
  }

  static tChildDevice& childOf(tDeviceObject* device) {
    return *static_cast<tChildDevice*>(getDeviceExtension(device));
  }

  tInvalidations invalidations;
  tOwner owner;
};

TEST_F(ChildDeviceTest, AChildIsEnumeratedAnswersItsIdsAndDeviceControlAndIsRemovedFromAnotherThread) {
  const tGuid busType{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  context()->setBusInformation(&busType, 3);
  ASSERT_EQ(createChild({u"ACQ\\PXI_7&SLOT", u"ACQ\\PXI"}, 0x2A, 7, &owner), 0);
  context()->invalidateBusRelations();
  EXPECT_EQ(invalidations.count.load(), 1u);

  const std::vector<tDeviceObject*> children = busRelations();
  ASSERT_EQ(children.size(), 1u);
  tDeviceObject* child = children[0];
  EXPECT_EQ(getDeviceExtension(child)->isChildDevice(), 1u);
  EXPECT_EQ(getDeviceExtension(child)->getPhysicalDeviceObject(), child);
  EXPECT_EQ(getDeviceExtension(child)->getStackDeviceObject(), nullptr);
  EXPECT_EQ(child->deviceType, 0x2Au);
  EXPECT_EQ(child->characteristics, 0x180u);
  EXPECT_EQ(child->flags, 0x2000u);

  tSent sent = query(child, kIrpMnQueryId, kBusQueryDeviceId);
  EXPECT_EQ(sent.result, kNtStatusSuccess);
  EXPECT_EQ(takeText(sent.io.information, 15), std::u16string(u"ACQ\\PXI_7&SLOT\0", 15));
  sent = query(child, kIrpMnQueryId, kBusQueryHardwareIds);
  EXPECT_EQ(takeText(sent.io.information, 24), std::u16string(u"ACQ\\PXI_7&SLOT\0ACQ\\PXI\0\0", 24));
  sent = query(child, kIrpMnQueryId, kBusQueryInstanceId);
  EXPECT_EQ(takeText(sent.io.information, 9), std::u16string(u"0000002a\0", 9));
  sent = query(child, kIrpMnQueryDeviceText, kDeviceTextLocationInformation);
  EXPECT_EQ(takeText(sent.io.information, 8), std::u16string(u"Slot 07\0", 8));
  sent = query(child, kIrpMnQueryDeviceText, kDeviceTextDescription);
  EXPECT_EQ(takeText(sent.io.information, 19), std::u16string(u"Acquisition module\0", 19));
  sent = query(child, kIrpMnQueryBusInformation, 0);
  auto* information = reinterpret_cast<tPnpBusInformation*>(sent.io.information);
  EXPECT_EQ(information->busTypeGuid, busType);
  EXPECT_EQ(information->legacyBusType, 15u);
  EXPECT_EQ(information->busNumber, 3u);
  ExFreePoolWithTag(information, kPoolTagChild);
  sent = query(child, kIrpMnQueryDeviceRelations, kTargetDeviceRelation);
  auto* target = reinterpret_cast<tDeviceRelations*>(sent.io.information);
  ASSERT_EQ(target->count, 1u);
  EXPECT_EQ(target->objects()[0], child);
  ObfDereferenceObject(child);
  ExFreePoolWithTag(target, kPoolTagChild);

  EXPECT_EQ(pnp(child, kIrpMnStartDevice).result, kNtStatusSuccess);
  std::string input = "abc";
  std::string output(16, '-');
  sent = deviceControl(child, input, output);
  EXPECT_EQ(sent.result, kNtStatusSuccess);
  EXPECT_EQ(sent.io.status, kNtStatusSuccess);
  EXPECT_EQ(sent.io.information, 4u);
  EXPECT_EQ(sent.completions, 1u);
  EXPECT_EQ(owner.code, 0x222004u);
  EXPECT_EQ(owner.seenInput, "abc");
  EXPECT_EQ(owner.seenOutputLength, 16u);
  EXPECT_EQ(output.substr(0, 5), "done-");
  owner.status = -50150;
  sent = send(child, kIrpMjInternalDeviceControl, 0, [&](tIoStackLocation&, tIrp&) {});
  EXPECT_EQ(sent.result, ntStatus(0xC0000001));
  EXPECT_EQ(sent.io.status, ntStatus(0xC0000001));
  owner.status = 0;

  // Another thread takes the started child off the bus and waits until the kernel has removed it.
  KeClearEvent(&invalidations.signalled);
  std::atomic<bool> returned{false};
  std::thread remover([&] {
    context()->removeChild(7);
    returned = true;
  });
  KeWaitForSingleObject(&invalidations.signalled);
  EXPECT_EQ(busRelations(), std::vector<tDeviceObject*>{});
  EXPECT_FALSE(childOf(child).isPresent());
  EXPECT_EQ(pnp(child, kIrpMnSurpriseRemoval).result, kNtStatusSuccess);
  remover.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(childOf(child).getState(), kChildSurpriseRemoved);
  EXPECT_EQ(deviceControl(child, input, output).result, ntStatus(0xC0000056));
  EXPECT_EQ(owner.calls.load(), 2u);

  EXPECT_EQ(pnp(child, kIrpMnRemoveDevice).result, kNtStatusSuccess);
  EXPECT_TRUE(child->deletePending.load());
  EXPECT_EQ(poolBlocksWithTag(kPoolTagChild), 0u);
  ObfDereferenceObject(child);
}

TEST_F(ChildDeviceTest, CreationChecksTheIdsAndTheBus) {
  const std::u16string id201(200, u'a');
  const std::u16string id202(201, u'a');
  const std::u16string id18(17, u'b');
  const std::u16string id19(18, u'b');
  struct tCase {
    std::vector<std::u16string> ids;
    i32 status;
  } cases[] = {
      {{id201}, 0},
      {{id202}, -50005},
      {{u"x", id202}, -50005},
      {{id201, id201, id201, id201, id201, id18}, 0},  // 1024 characters with the final NUL
      {{id201, id201, id201, id201, id201, id19}, -50005},
      {{}, -50005},
  };
  u32 instance = 100;
  for (const tCase& each : cases) {
    EXPECT_EQ(createChild(each.ids, ++instance, 1, &owner), each.status) << each.ids.size();
  }
  // An id whose count includes no character, not even its NUL.
  std::vector<tWideText> empty{{u"", 0}};
  i32 status = 0;
  context()->createChild(empty, {u"", 1}, 200, 1, 1, &owner, status);
  EXPECT_EQ(status, -50005);

  // Without pool: for the device, the ids or the text.
  for (u64 failing : {1, 2, 3}) {
    nKOSVA::tAllocationControl::failNth(failing);
    EXPECT_EQ(createChild({u"ACQ\\BOARD"}, 300, 1, &owner), failing == 1 ? -50303 : -50352) << failing;
    nKOSVA::tAllocationControl::reset();
  }
  // A status that holds an error already creates nothing.
  status = -1;
  context()->createChild(empty, {u"", 1}, 301, 1, 1, &owner, status);
  EXPECT_EQ(status, -1);

  EXPECT_EQ(createChild({u"ACQ\\BOARD"}, 101, 1, &owner), -50303);  // the first case's instance
  const std::vector<tDeviceObject*> children = busRelations();
  EXPECT_EQ(children.size(), 2u);

  EXPECT_EQ(pnp(functional, kIrpMnSurpriseRemoval).result, kNtStatusSuccess);
  EXPECT_EQ(createChild({u"ACQ\\BOARD"}, 400, 1, &owner), -50300);
  for (tDeviceObject* child : children) ObfDereferenceObject(child);
}

TEST_F(ChildDeviceTest, QueriesAnswerTheIdentityOrLeaveTheRequestAsItCame) {
  ASSERT_EQ(createChild({u"ACQ\\BOARD"}, 0, 1234, &owner, u""), 0);
  tDeviceObject* child = busRelations()[0];
  tSent sent = query(child, kIrpMnQueryDeviceText, kDeviceTextLocationInformation);
  EXPECT_EQ(takeText(sent.io.information, 9), std::u16string(u"Slot 123\0", 9));
  sent = query(child, kIrpMnQueryDeviceText, kDeviceTextDescription);
  EXPECT_EQ(takeText(sent.io.information, 1), std::u16string(u"\0", 1));
  sent = query(child, kIrpMnQueryId, kBusQueryInstanceId);
  EXPECT_EQ(takeText(sent.io.information, 9), std::u16string(u"00000000\0", 9));

  // A description from a driver above stays; compatible ids are not supported.
  sent = send(child, kIrpMjPnp, kIrpMnQueryDeviceText, [](tIoStackLocation&, tIrp& irp) {
    irp.ioStatus.status = 0x55;
    irp.ioStatus.information = 0x1000;
  });
  EXPECT_EQ(sent.result, 0x55);
  EXPECT_EQ(sent.io.information, 0x1000u);
  sent = send(child, kIrpMjPnp, kIrpMnQueryId, [](tIoStackLocation& location, tIrp& irp) {
    location.queryId.idType = kBusQueryCompatibleIds;
    irp.ioStatus.information = 0x1000;
  });
  EXPECT_EQ(sent.result, kNtStatusNotSupported);
  EXPECT_EQ(sent.io.information, 0u);

  // Other kinds keep the IRP's status; without pool the answers say so.
  struct tCase {
    u8 minor;
    u32 type;
    bool failPool;
    tNtStatus result;
  } cases[] = {
      {kIrpMnQueryId, 4, false, 0x55},
      {kIrpMnQueryDeviceText, 2, false, 0x55},
      {kIrpMnQueryDeviceRelations, kBusRelations, false, 0x55},
      {kIrpMnQueryInterface, 0, false, 0x55},
      {kIrpMnQueryResources, 0, false, 0x55},
      {30, 0, false, 0x55},
      {kIrpMnQueryResourceRequirements, 0, false, 0},
      {kIrpMnDeviceUsageNotification, 0, false, ntStatus(0xC0000001)},
      {kIrpMnQueryId, kBusQueryDeviceId, true, ntStatus(0xC000009A)},
      {kIrpMnQueryId, kBusQueryHardwareIds, true, ntStatus(0xC000009A)},
      {kIrpMnQueryId, kBusQueryInstanceId, true, ntStatus(0xC000009A)},
      {kIrpMnQueryDeviceText, kDeviceTextDescription, true, ntStatus(0xC000009A)},
      {kIrpMnQueryDeviceText, kDeviceTextLocationInformation, true, 0x55},
      {kIrpMnQueryDeviceRelations, kTargetDeviceRelation, true, ntStatus(0xC000009A)},
      {kIrpMnQueryBusInformation, 0, true, ntStatus(0xC000009A)},
  };
  for (const tCase& each : cases) {
    sent = send(child, kIrpMjPnp, each.minor, [&](tIoStackLocation& location, tIrp& irp) {
      location.queryId.idType = static_cast<tBusQueryIdType>(each.type);
      location.queryDeviceText.deviceTextType = static_cast<tDeviceTextType>(each.type);
      location.queryDeviceRelations.type = static_cast<tDeviceRelationType>(each.type);
      irp.ioStatus.status = 0x55;
      if (each.failPool) nKOSVA::tAllocationControl::failNth(1);
    });
    nKOSVA::tAllocationControl::reset();
    EXPECT_EQ(sent.result, each.result) << int{each.minor} << "/" << each.type;
    EXPECT_EQ(sent.io.status, each.result) << int{each.minor} << "/" << each.type;
    EXPECT_EQ(sent.io.information, 0u) << int{each.minor} << "/" << each.type;
    EXPECT_EQ(sent.completions, 1u);
  }
  pnp(child, kIrpMnRemoveDevice);
  ObfDereferenceObject(child);
}

TEST_F(ChildDeviceTest, CapabilitiesComeFromTheParentStack) {
  tDeviceObject* child = enumerateChild();
  auto askWith = [&](tDeviceCapabilities& capabilities) {
    return send(child, kIrpMjPnp, kIrpMnQueryCapabilities, [&](tIoStackLocation& location, tIrp&) {
      location.deviceCapabilities.capabilities = &capabilities;
    });
  };
  tDeviceCapabilities capabilities{};
  capabilities.size = 64;
  capabilities.version = 2;
  EXPECT_EQ(askWith(capabilities).result, ntStatus(0xC0000001));
  capabilities.version = 1;
  capabilities.size = 63;
  EXPECT_EQ(askWith(capabilities).result, ntStatus(0xC0000001));

  capabilities.size = 64;
  capabilities.flags = 0xFFFFFFFF;
  capabilities.systemWake = capabilities.deviceWake = capabilities.d1Latency = 9;
  busRequests = 0;
  EXPECT_EQ(askWith(capabilities).result, kNtStatusSuccess);
  EXPECT_EQ(busRequests.load(), 1u);
  EXPECT_EQ(capabilities.flags, 0xFFFD8250u);
  EXPECT_EQ(capabilities.address, 7u);
  EXPECT_EQ(capabilities.uiNumber, 7u);
  EXPECT_EQ(std::vector<u32>(capabilities.deviceState, capabilities.deviceState + 7),
            (std::vector<u32>{0, 1, 4, 4, 4, 4, 4}));
  EXPECT_EQ(capabilities.systemWake + capabilities.deviceWake + capabilities.d1Latency, 0u);

  // Without pool for the parent's request, and once the child is off the bus.
  capabilities.flags = 0;
  nKOSVA::tAllocationControl::failFrom(2);
  const tSent refused = askWith(capabilities);
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(refused.result, ntStatus(0xC000009A));
  EXPECT_EQ(capabilities.flags, 0x250u);
  // Off the bus the child's own fields are written before it refuses; the parent's are not.
  pnp(child, kIrpMnStartDevice);
  pnp(functional, kIrpMnSurpriseRemoval);
  capabilities.flags = 0xFFFFFFFF;
  capabilities.address = capabilities.uiNumber = 0;
  std::fill_n(capabilities.deviceState, 7, 9u);
  capabilities.systemWake = 9;
  EXPECT_EQ(askWith(capabilities).result, ntStatus(0xC0000001));
  EXPECT_EQ(capabilities.flags, 0xFFFD8250u);
  EXPECT_EQ(capabilities.address, 7u);
  EXPECT_EQ(capabilities.uiNumber, 7u);
  EXPECT_EQ(std::vector<u32>(capabilities.deviceState, capabilities.deviceState + 7),
            (std::vector<u32>{9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(capabilities.systemWake, 9u);
  pnp(child, kIrpMnRemoveDevice);
  ObfDereferenceObject(child);
}

TEST_F(ChildDeviceTest, PlugAndPlayMovesTheStateAndRemoveKeepsAPresentChild) {
  tDeviceObject* child = enumerateChild();
  struct tStep {
    u8 minor;
    tChildState state;
  } steps[] = {
      {kIrpMnStartDevice, kChildStarted},
      {kIrpMnQueryStopDevice, kChildStopPending},
      {kIrpMnCancelStopDevice, kChildStarted},
      {kIrpMnCancelStopDevice, kChildStarted},
      {kIrpMnStopDevice, kChildStopped},
      {kIrpMnQueryRemoveDevice, kChildRemovePending},
      {kIrpMnCancelRemoveDevice, kChildStopped},
      {kIrpMnCancelRemoveDevice, kChildStopped},
      {kIrpMnQueryRemoveDevice, kChildRemovePending},
      {kIrpMnRemoveDevice, kChildNotStarted},
  };
  for (const tStep& step : steps) {
    EXPECT_EQ(pnp(child, step.minor).result, kNtStatusSuccess) << int{step.minor};
    EXPECT_EQ(childOf(child).getState(), step.state) << int{step.minor};
  }
  EXPECT_FALSE(child->deletePending.load());
  EXPECT_EQ(busRelations(), std::vector<tDeviceObject*>{child});
  ObfDereferenceObject(child);
  ObfDereferenceObject(child);
}

TEST_F(ChildDeviceTest, PowerBelowD0EndsDeviceControlForGood) {
  tDeviceObject* child = enumerateChild();
  pnp(child, kIrpMnStartDevice);
  std::string input, output(8, ' ');
  const tSent system = setPower(child, kSystemPowerState, 4);
  EXPECT_EQ(system.result, kNtStatusSuccess);
  EXPECT_EQ(deviceControl(child, input, output).result, kNtStatusSuccess);
  const tSent on = setPower(child, kDevicePowerState, kPowerDeviceD0);
  EXPECT_EQ(on.result, kNtStatusSuccess);
  EXPECT_EQ(child->devicePowerState.load(), kPowerDeviceD0);
  EXPECT_EQ(deviceControl(child, input, output).result, kNtStatusSuccess);

  tIrp* irp = IoAllocateIrp(child->stackSize, false);
  IoGetNextIrpStackLocation(irp)->majorFunction = kIrpMjPower;
  IoGetNextIrpStackLocation(irp)->minorFunction = kIrpMnQueryPower;
  irp->ioStatus.status = 0x55;
  EXPECT_EQ(IofCallDriver(child, irp), kNtStatusSuccess);
  EXPECT_EQ(irp->powerIrpsStarted.load(), 1u);
  IoFreeIrp(irp);
  EXPECT_EQ(send(child, kIrpMjPower, kIrpMnWaitWake,
                 [](tIoStackLocation&, tIrp& each) { each.ioStatus.status = 0x55; })
                .result,
            0x55);

  EXPECT_EQ(setPower(child, kDevicePowerState, kPowerDeviceD3).result, kNtStatusSuccess);
  EXPECT_EQ(child->devicePowerState.load(), kPowerDeviceD3);
  EXPECT_EQ(setPower(child, kDevicePowerState, kPowerDeviceD0).result, kNtStatusSuccess);
  EXPECT_EQ(deviceControl(child, input, output).result, ntStatus(0xC0000056));
  EXPECT_EQ(owner.calls.load(), 2u);
  pnp(child, kIrpMnRemoveDevice);
  ObfDereferenceObject(child);
}

TEST_F(ChildDeviceTest, AChildThatNeverStartedLeavesAtTheNextQueryWithoutANewEnumeration) {
  tDeviceObject* child = enumerateChild();
  ASSERT_EQ(createChild({u"ACQ\\OTHER"}, 0x2B, 8, &owner), 0);
  context()->removeChild(9);  // no child in that slot
  context()->removeChild(7);
  EXPECT_EQ(invalidations.count.load(), 0u);
  std::string input, output;
  EXPECT_EQ(deviceControl(child, input, output).result, ntStatus(0xC0000056));
  context()->removeChild(7);  // no longer present

  const std::vector<tDeviceObject*> remaining = busRelations();
  ASSERT_EQ(remaining.size(), 1u);
  EXPECT_NE(remaining[0], child);
  EXPECT_EQ(pnp(child, kIrpMnRemoveDevice).result, kNtStatusSuccess);
  EXPECT_EQ(childOf(remaining[0]).getState(), kChildNotStarted);
  EXPECT_TRUE(child->deletePending.load());
  ObfDereferenceObject(child);

  // The remaining child never started, so removing the functional device deletes it.
  pnp(functional, kIrpMnRemoveDevice);
  EXPECT_TRUE(remaining[0]->deletePending.load());
  ObfDereferenceObject(remaining[0]);
}

TEST_F(ChildDeviceTest, AChildTakenAwayBeforeAnyQueryReportedItIsDeletedAtTheNextQuery) {
  ASSERT_EQ(createChild({u"ACQ\\PXI"}, 0x2A, 7, &owner), 0);
  EXPECT_EQ(functional->driverObject->deviceCount.load(), 2u);
  context()->removeChild(7);
  EXPECT_EQ(busRelations(), std::vector<tDeviceObject*>{});
  // The kernel never saw the child, so no remove request will come for it.
  EXPECT_EQ(functional->driverObject->deviceCount.load(), 1u);
  EXPECT_EQ(poolBlocksWithTag(kPoolTagChild), 0u);
}

// The wait for a started child's removal can end after the functional device, and its context,
// have gone; the remover must not touch the context again.
TEST_F(ChildDeviceTest, ARemovalWaitThatEndsAfterTheFunctionalDeviceWentAwayLeavesItsContextAlone) {
  tDeviceObject* child = enumerateChild();
  pnp(child, kIrpMnStartDevice);
  tBusContext* bus = context();
  std::thread remover([bus] { bus->removeChild(7); });
  KeWaitForSingleObject(&invalidations.signalled);
  EXPECT_EQ(pnp(functional, kIrpMnSurpriseRemoval).result, kNtStatusSuccess);
  pnp(functional, kIrpMnRemoveDevice);
  EXPECT_EQ(poolBlocksWithTag(kPoolTagBusContext), 0u);
  EXPECT_EQ(pnp(child, kIrpMnRemoveDevice).result, kNtStatusSuccess);
  remover.join();
  EXPECT_TRUE(child->deletePending.load());
  ObfDereferenceObject(child);
}

TEST_F(ChildDeviceTest, DetachingLeavesAStartedChildToItsRemove) {
  tDeviceObject* child = enumerateChild();
  pnp(child, kIrpMnStartDevice);
  pnp(functional, kIrpMnRemoveDevice);
  EXPECT_FALSE(child->deletePending.load());
  EXPECT_EQ(childOf(child).getState(), kChildStarted);
  // With no reference left but its own, the remove frees the device, mutex and all.
  ObfDereferenceObject(child);
  const u32 devices = child->driverObject->deviceCount.load();
  EXPECT_EQ(pnp(child, kIrpMnRemoveDevice).result, kNtStatusSuccess);
  EXPECT_EQ(poolBlocksWithTag(kPoolTagChild), 0u);
  EXPECT_EQ(devices, 1u);
}

}  // namespace
