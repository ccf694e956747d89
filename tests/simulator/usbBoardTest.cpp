// The virtual USB board's device events: what a firmware object that starts anew takes back.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/usb/tVirtualUsbChangeDetection.h"

namespace {

using nERTRC100::tStatus2;
using nSim::tVirtualUsbBoard;
using tBytes = std::vector<u8>;

constexpr u16 kOtherKey = 0x0306;

// A change detection that starts anew takes back its events the host has not yet read from the
// interrupt endpoint, as it does those a polled board has not yet polled: they carry nothing that tells
// one run from the next. The events of other objects stay, in their order.
TEST(UsbBoard, TakingBackEventsDropsOnlyThoseOfTheirObjectFromTheInterruptEndpoint) {
  tVirtualUsbBoard board(tVirtualUsbBoard::tKind::sixIdsInterrupt);
  constexpr u16 kChange = nSim::tVirtualUsbChangeDetection::kChangeDetectionKey;
  const u8 lines[] = {0x81, 0, 0, 0, 0, 0, 0};
  board.raiseEvent(kChange, 0, 1, 0, lines);
  board.raiseEvent(kOtherKey, 0, 2, 0);
  board.raiseEvent(kChange, 0, 1, 0, lines);
  board.raiseEvent(kOtherKey, 0, 3, 0);
  board.takeBackEvents(kChange);
  tStatus2 status;
  for (const u8 eventId : {2, 3}) {
    tBytes record(64);
    record.resize(board.interrupt().read(record, status));
    EXPECT_EQ(record, (tBytes{0x03, 0x06, 0, 0, 0, eventId, 0, 0, 0, 0, 0, 0}));
  }
  EXPECT_EQ(status.getCode(), 0);
  // Nothing of the change detection is left: the next record is one raised now.
  board.raiseEvent(kOtherKey, 0, 4, 0);
  tBytes record(64);
  record.resize(board.interrupt().read(record, status));
  EXPECT_EQ(record, (tBytes{0x03, 0x06, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
