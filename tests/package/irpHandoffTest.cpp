/*
 * Sends IRPs to a functional device and to its children and checks which of three routes each
 * takes: handed back uncompleted, completed without reaching the bus driver, or passed down to it.
 * The route is read from the returned status, the completion count and the number of requests the
 * bus driver saw. A start comes before any child is created, because the bus context that creates
 * children exists only from then on. Children taken from a relations list carry a reference, which
 * the tests drop after removing the device.
 */
#include <variant>

#include "tests/package/deviceFixture.h"

namespace {

using namespace nDeviceFixture;

class IrpHandoffTest : public tDeviceFixture {
 protected:
  // The events of the module in the platform's event log.
  static std::vector<u32> loggedEvents() {
    std::vector<u32> events;
    for (const nKOSVA::tEventLogEntry& entry : nKOSVA::tPlatformControl::eventLog()) {
      // Log entries of other kinds are skipped, so an empty result means no module event and not
      // an empty log.
      if (const auto* event = std::get_if<nKOSVA::tModuleEvent>(&entry)) {
        EXPECT_EQ(event->fileName, "acqrtk.dll");
        EXPECT_EQ(event->mainName, "ssMain");
        events.push_back(event->event);
      }
    }
    return events;
  }
};

TEST_F(IrpHandoffTest, UnservedMajorFunctionsStayWithTheWrapper) {
  start();
  tOwner owner;
  ASSERT_EQ(createChild({u"ACQ\\BOARD"}, 1, 1, &owner), 0);
  const std::vector<tDeviceObject*> children = busRelations();
  // The start has already reached the bus driver, so the count restarts before the requests under
  // test.
  busRequests = 0;
  for (tDeviceObject* device : {functional, children[0]}) {
    // Create, close, cleanup, device control, power, system control and plug and play are left
    // out, since the module answers those itself or passes them on.
    for (u8 major : {1, 3, 4, 12, 13, 16, 17, 19, 20, 21, 24, 25, 26}) {
      const tSent sent = send(device, major);
      EXPECT_EQ(sent.result, ntStatus(0xC0000001)) << int{major};
      // Zero completions matter as much as the status: a wrapper that gets this status back still
      // owns the IRP.
      EXPECT_EQ(sent.completions, 0u) << int{major};
    }
    // Above the kernel's last major function, handed over directly.
    tIrp* irp = IoAllocateIrp(1, false);
    // No IofCallDriver advances the stack here, so the current location is set by hand to the
    // entry filled in below.
    irp->currentLocation = 0;
    irp->stack[0].majorFunction = 28;
    EXPECT_EQ(pkgWDMWrapperHandleIrp(device, irp), ntStatus(0xC0000001));
    EXPECT_EQ(irp->completions.load(), 0u);
    IoFreeIrp(irp);
  }
  EXPECT_EQ(busRequests.load(), 0u);
  EXPECT_EQ(owner.calls.load(), 0u);
  // The remove IRP still needs the device object, so the reference from the relations list is
  // dropped only afterwards.
  pnp(children[0], kIrpMnRemoveDevice);
  ObfDereferenceObject(children[0]);
}

TEST_F(IrpHandoffTest, CreateAndCleanupOfAPlatformDeviceOpenTheModuleBeforeThePlatformServesThem) {
  // A nonzero start value proves that the information field is really cleared and was not zero all
  // along.
  auto presetInformation = [](tIoStackLocation&, tIrp& irp) { irp.ioStatus.information = 77; };
  // Create (0) logs event 2 and cleanup (18) logs event 3, while close (2) succeeds without an
  // event.
  struct tCase {
    u8 major;
    std::vector<u32> events;
  } cases[] = {{0, {2}}, {18, {3}}, {2, {}}};
  for (const tCase& each : cases) {
    nKOSVA::tPlatformControl::clearLogs();
    const tSent sent = send(functional, each.major, 0, presetInformation);
    EXPECT_EQ(sent.result, kNtStatusSuccess) << int{each.major};
    EXPECT_EQ(sent.io.information, 0u) << int{each.major};
    EXPECT_EQ(sent.completions, 1u) << int{each.major};
    EXPECT_EQ(loggedEvents(), each.events) << int{each.major};
  }

  // Device control goes to the platform, which serves none here; system control and power go
  // through it to the bus driver.
  EXPECT_EQ(send(functional, kIrpMjDeviceControl).result, ntStatus(0xC0000010));
  EXPECT_EQ(send(functional, kIrpMjInternalDeviceControl).result, ntStatus(0xC0000010));
  EXPECT_EQ(busRequests.load(), 0u);
  // The bus driver completes with the status it finds in the IRP, so getting 0x1234 back shows
  // that nothing on the way replaced it.
  const tSent systemControl = send(functional, kIrpMjSystemControl, 0,
                                   [](tIoStackLocation&, tIrp& irp) { irp.ioStatus.status = 0x1234; });
  EXPECT_EQ(systemControl.result, 0x1234);
  EXPECT_EQ(busRequests.load(), 1u);
  EXPECT_EQ(send(functional, kIrpMjPower, kIrpMnQueryPower).completions, 1u);
  EXPECT_EQ(busRequests.load(), 2u);
}

TEST_F(IrpHandoffTest, FileRequestsToAChildAreRefusedAndItsSystemControlKeepsItsStatus) {
  start();
  tOwner owner;
  ASSERT_EQ(createChild({u"ACQ\\BOARD"}, 1, 1, &owner), 0);
  tDeviceObject* child = busRelations()[0];
  nKOSVA::tPlatformControl::clearLogs();
  for (u8 major : {kIrpMjCreate, kIrpMjClose, kIrpMjCleanup}) {
    const tSent sent = send(child, major);
    EXPECT_EQ(sent.result, ntStatus(0xC0000010)) << int{major};
    EXPECT_EQ(sent.io.status, ntStatus(0xC0000010)) << int{major};
    EXPECT_EQ(sent.completions, 1u) << int{major};
  }
  // Unlike on the functional device, create and cleanup on a child do not call the main, so no
  // event appears.
  EXPECT_EQ(loggedEvents(), std::vector<u32>{});
  const tSent systemControl =
      send(child, kIrpMjSystemControl, 0, [](tIoStackLocation&, tIrp& irp) { irp.ioStatus.status = 0x1234; });
  EXPECT_EQ(systemControl.result, 0x1234);
  EXPECT_EQ(systemControl.io.status, 0x1234);
  EXPECT_EQ(systemControl.completions, 1u);
  pnp(child, kIrpMnRemoveDevice);
  ObfDereferenceObject(child);
}

TEST_F(IrpHandoffTest, AStartWithoutPoolForItsContextNeverReachesThePlatform) {
  // The failure is armed in the callback, after the IRP has been allocated, so it strikes an
  // allocation made while the start is handled.
  const tSent sent = send(functional, kIrpMjPnp, kIrpMnStartDevice,
                          [](tIoStackLocation&, tIrp&) { nKOSVA::tAllocationControl::failNth(1); });
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(sent.result, ntStatus(0xC000009A));
  EXPECT_EQ(sent.io.status, ntStatus(0xC000009A));
  EXPECT_EQ(sent.completions, 1u);
  EXPECT_EQ(busRequests.load(), 0u);
  EXPECT_EQ(context(), nullptr);

  // A second start finds the context and keeps it.
  start();
  tBusContext* first = context();
  ASSERT_NE(first, nullptr);
  start();
  EXPECT_EQ(context(), first);
  // Both successful starts went down to the bus driver, although only the first one created a
  // context.
  EXPECT_EQ(busRequests.load(), 2u);
}

TEST_F(IrpHandoffTest, BusRelationsAddThePresentChildrenToAListFromAbove) {
  // Before the device starts there is no context, and the platform answers alone.
  const tSent unstarted =
      send(functional, kIrpMjPnp, kIrpMnQueryDeviceRelations,
           [](tIoStackLocation&, tIrp& irp) { irp.ioStatus.status = kNtStatusNotSupported; });
  EXPECT_EQ(unstarted.result, kNtStatusNotSupported);
  EXPECT_EQ(unstarted.io.information, 0u);

  start();
  EXPECT_EQ(busRelations(), std::vector<tDeviceObject*>{});

  // With no children a list from above passes untouched, status and all.
  auto* fromAbove = static_cast<tDeviceRelations*>(ExAllocatePoolWithTag(kPagedPool, 16, poolTag("uppr")));
  fromAbove->count = 1;
  fromAbove->objects()[0] = physical;
  const tSent passed =
      send(functional, kIrpMjPnp, kIrpMnQueryDeviceRelations, [&](tIoStackLocation&, tIrp& irp) {
        irp.ioStatus.status = kNtStatusNotSupported;
        irp.ioStatus.information = reinterpret_cast<std::uintptr_t>(fromAbove);
      });
  EXPECT_EQ(passed.result, kNtStatusNotSupported);
  EXPECT_EQ(passed.io.information, reinterpret_cast<std::uintptr_t>(fromAbove));

  // With a child, the list from above comes first and is replaced.
  tOwner owner;
  ASSERT_EQ(createChild({u"ACQ\\BOARD"}, 1, 3, &owner), 0);
  const std::vector<tDeviceObject*> relations = busRelations(fromAbove);
  ASSERT_EQ(relations.size(), 2u);
  EXPECT_EQ(relations[0], physical);
  EXPECT_EQ(getDeviceExtension(relations[1])->isChildDevice(), 1u);
  // The list from above was allocated under a tag of its own, so a count of zero shows that the
  // module freed it when it put its own list in place.
  EXPECT_EQ(poolBlocksWithTag(poolTag("uppr")), 0u);

  // No pool for the list: the query fails and nothing changes.
  const tSent refused = send(functional, kIrpMjPnp, kIrpMnQueryDeviceRelations,
                             [](tIoStackLocation&, tIrp&) { nKOSVA::tAllocationControl::failNth(1); });
  nKOSVA::tAllocationControl::reset();
  EXPECT_EQ(refused.result, ntStatus(0xC000009A));
  EXPECT_EQ(refused.io.status, ntStatus(0xC000009A));
  EXPECT_EQ(refused.io.information, 0u);
  EXPECT_EQ(busRelations(), std::vector<tDeviceObject*>{relations[1]});

  pnp(relations[1], kIrpMnRemoveDevice);
  // Two successful queries named this child and each left a reference, so two are dropped; the
  // refused query in between left none.
  ObfDereferenceObject(relations[1]);
  ObfDereferenceObject(relations[1]);
}

}  // namespace
