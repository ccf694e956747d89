#pragma once
// A virtual USB board with its message dispatcher, a transaction-id pool of ids 1 to 6 and the
// context a USB primitive is made with.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/rslay/iSoftwareActionStreamWritable.h"
#include "platform/vntlb/tVTIDPool.h"
#include "source/acqpm/zarvo/vantic/tVanticPrimitiveFrame.h"
#include "source/records/tAIChannelList.h"
#include "tests/firmware/usbBoardFixture.h"

namespace nTest {

inline constexpr i32 kPoolCancelled = -224608;

// Waits, in real time and for 10 s at most, for what another thread is about to do; answers whether
// it happened.
inline bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 20000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return done();
}

// A channel list of `channels` channels 0 upward and one entry whose input takes no sample.
inline nACQRT100::tAIChannelList sampledChannels(u32 channels) {
  nACQRT100::tAIChannelList list;
  for (u32 i = 0; i < channels; ++i) {
    nACQRT100::tAIChannelRecord record;
    record.inputCode = static_cast<i32>(i);
    list.channels.pushBack(record);
  }
  nACQRT100::tAIChannelRecord noSample;
  noSample.inputCode = 271;
  list.channels.pushBack(noSample);
  return list;
}

// The task's event stream as a primitive reports into it: the kinds in order ("21" for an error and
// then done) and the last error reported.
class tReportedEvents final : public nRSLAY110::iSoftwareActionStreamWritable {
 public:
  void write(const nRSLAY110::iSoftwareAction& action, tStatus2&) override {
    kinds += std::to_string(action.getKind());
    if (const auto* event = dynamic_cast<const nRSLAY110::tSoftwareActionForStatusEvent*>(&action))
      reported = event->getReported().getCode();
  }
  void registerEvent(u32, tStatus2&) override {}
  void unregisterEvent(u32, tStatus2&) override {}
  std::string kinds;
  i32 reported = 0;
};

class tUsbPrimitiveBoard : public tUsbBoard {
 public:
  tUsbPrimitiveBoard() {
    tStatus2 status;
    pool = nVNTLB100::tVTIDPoolFactory::create(status);
    const u8 ids[] = {1, 2, 3, 4, 5, 6};
    pool->initialize(ids, kPoolCancelled, status);
    EXPECT_EQ(status.getCode(), 0);
    context.dispatcher = dispatcher;
    context.pool = pool;
  }
  ~tUsbPrimitiveBoard() { nVNTLB100::tVTIDPoolFactory::destroy(pool); }
  tUsbPrimitiveBoard(const tUsbPrimitiveBoard&) = delete;
  tUsbPrimitiveBoard& operator=(const tUsbPrimitiveBoard&) = delete;

  // The methods of the logged requests to `classKey`, in order.
  std::string methods(u16 classKey) {
    std::string out;
    for (const nSim::tUsbRequest& request : board.calls()) {
      if (request.classKey != classKey) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(request.method);
    }
    return out;
  }

  u32 freeIds() {
    tStatus2 status;
    return pool->available(status);
  }

  nVNTLB100::iVTIDPool* pool = nullptr;
  nACQPM::tVanticPrimitiveContext context;
};

// A request as "class key.method", the key in hex.
inline std::string requestName(const nSim::tUsbRequest& request) {
  char text[16];
  std::snprintf(text, sizeof text, "%x.%u", request.classKey, request.method);
  return text;
}

// The board's logged requests in order, each followed by a space.
inline std::string trace(nSim::tVirtualUsbBoard& board) {
  std::string out;
  for (const nSim::tUsbRequest& request : board.calls()) out += requestName(request) + " ";
  return out;
}

// A device's event dispatcher that logs what primitives ask of it and the board's requests in one
// sequence, in the order they happened: "+key/event", "-key/event:free ids" (the count of free
// transaction ids shows whether a call still holds one), "arm", "disarm", "onkey/event",
// "offkey/event", and each request as requestName gives it.
class tSequencedEvents final : public nVNTLB100::iEventDispatcher {
 public:
  explicit tSequencedEvents(tUsbPrimitiveBoard& usb) : usb_(usb) {}
  // Every USB primitive observes device events; the add numbered failAdd (from 1) fails.
  void addObserver(const nVNTLB100::tEventObserverSpecification& s, tStatus2& status) override {
    if (status.isFatal()) return;
    EXPECT_EQ(s.kind(), nVNTLB100::kEventKindDevice);
    if (++adds_ == failAdd) return status.raise(-50352);
    add("+" + name(s.classKey(), s.eventId()));
  }
  void removeObserver(const nVNTLB100::tEventObserverSpecification& s, tStatus2&) override {
    add("-" + name(s.classKey(), s.eventId()) + ":" + std::to_string(usb_.freeIds()));
    if (duringRemoval) duringRemoval(s.classKey());
  }
  void armObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override { add("arm"); }
  void disarmObserver(const nVNTLB100::tEventObserverSpecification&, tStatus2&) override { add("disarm"); }
  void enableEvent(u16 key, u16, u16 id, tStatus2&) override { add("on" + name(key, id)); }
  void disableEvent(u16 key, u16, u16 id, tStatus2&) override { add("off" + name(key, id)); }

  // Everything logged so far. A board log cleared since the last entry starts the requests again.
  std::string sequence() {
    catchUp();
    return log_;
  }
  u32 failAdd = 0;
  // Runs inside each removal, as a real dispatcher's removal runs while it holds the lock under which
  // its event thread calls the observers: an event the test delivers from here is one the removal
  // would wait for.
  std::function<void(u16 classKey)> duringRemoval;

 private:
  static std::string name(u16 key, u16 id) {
    char text[16];
    std::snprintf(text, sizeof text, "%x/%u", key, id);
    return text;
  }
  void add(const std::string& entry) {
    catchUp();
    log_ += entry + " ";
  }
  void catchUp() {
    const std::vector<nSim::tUsbRequest> calls = usb_.board.calls();
    if (calls.size() < seen_) seen_ = 0;
    for (; seen_ < calls.size(); ++seen_) log_ += requestName(calls[seen_]) + " ";
  }

  tUsbPrimitiveBoard& usb_;
  u32 adds_ = 0;
  std::size_t seen_ = 0;
  std::string log_;
};

// A USB board whose primitives reach the sequenced event dispatcher.
struct tUsbEventBoard : tUsbPrimitiveBoard {
  tUsbEventBoard() { context.events = &events; }
  tSequencedEvents events{*this};
};

}  // namespace nTest
