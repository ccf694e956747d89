/*
 * Delivers analog-input scans one at a time from a bulk endpoint. attach computes the scan's size
 * in bytes and connects the firmware's tap; arm and disarm start and stop the tap, and detach
 * disconnects it. read depends on the size that attach stored: in each pass it requests that many
 * bytes, starts the timing engine, then queues a transfer and waits for it. A wait that times out
 * leads to recover, which restarts the tap and leaves the read with a time-out error.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAIImmediateDMATransferPrimitive.h"

#include "platform/stdsc/tDeviceGUIDStatusDescription.h"
#include "source/acqpm/ai/tAIImmediateSampleList.h"
#include "source/firmware/kerrin/SignalStreaming.h"
#include "source/firmware/orvfw/tAIDeviceFIFO.h"
#include "source/firmware/orvfw/tAI_DMATap.h"
#include "source/toolbox/tDeadlineTimer.h"

namespace nACQPM {

namespace {

constexpr const char* kSource = "tVanticZarvoAIImmediateDMATransferPrimitive";

}  // namespace

tVanticZarvoAIImmediateDMATransferPrimitive::tVanticZarvoAIImmediateDMATransferPrimitive(
    const nOBMOD100::tGUID* guid, nBUSDV100::tUSBDevice* device, const tVanticPrimitiveContext& context,
    tBaseAIScanningFrontEndPrimitive& frontEnd, tBaseAITimingControllerPrimitive& timing, u32 endpointAddress,
    u32 deviceByteOrder, u32 sampleWidth, u32 simulated, tStatus2& status)
    : tClassHead(device, endpointAddress, deviceByteOrder, sampleWidth, simulated, status),
      guid_(guid),
      frame_(context.dispatcher, context.pool, status),
      frontEnd_(frontEnd),
      timing_(timing) {
  // Raised only when the status holds no error yet, so an earlier failure is the one reported.
  if (status.isNotFatal() && context.dispatcher == nullptr)
    status.raise(nERTRC100::kStatusInvalidRequest, nERTRC100::kComponentModule, kSource, 0);
}

// Steps down through the states, each test reading what the step before left: kArmed, kCommitted,
// kPrepared, kOpen, then release.
tVanticZarvoAIImmediateDMATransferPrimitive::~tVanticZarvoAIImmediateDMATransferPrimitive() {
  tStatus2 scratch;
  if (getState() == kArmed) disarm(scratch);
  // Accepts kArmed too, because a failed disarm does not change the state. The tap is then still
  // disconnected below.
  if (getState() == kArmed || getState() == kCommitted) setState(kPrepared);
  // Cleared between steps, since the frame sends nothing under an error and one failure would
  // block the rest.
  scratch.clear();
  if (getState() == kPrepared) detach(scratch);
  scratch.clear();
  if (getState() == kOpen) release(scratch);
}

void tVanticZarvoAIImmediateDMATransferPrimitive::attach(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 samples =
      tAIImmediateSampleList::samplesPerScan(frontEnd_.channelList(), timing_.record(), status);
  if (status.isNotFatal()) {
    // Multiplied in 64 bits so that a large product cannot wrap round and slip under the limit.
    const u64 bytes = u64{sampleWidth()} * samples;
    // A scan must fit one transfer, or no pass could ever deliver it.
    if (bytes > kLargestScan) {
      status.raise(nERTRC100::kStatusInvalidRequest, nERTRC100::kComponentModule, kSource, 0);
    } else {
      setScanBytes(static_cast<u32>(bytes));
    }
  }
  // The low four bits of the address, for example 2 for 0x82. read uses the same number as the
  // instance of the streaming object, so both refer to one endpoint.
  const auto endpoint = static_cast<u8>(streamInstance());
  frame_.call<nORVFW::tAI_DMATap>(
      status, [&](nORVFW::tAI_DMATap& tap, tStatus2& s) { tap.callMethod08(0, endpoint, s); });
  if (status.isNotFatal()) setState(kPrepared);
}

void tVanticZarvoAIImmediateDMATransferPrimitive::arm(tStatus2& status) {
  frame_.call<nORVFW::tAI_DMATap>(status, [](nORVFW::tAI_DMATap& tap, tStatus2& s) { tap.callMethod12(s); });
  tBaseAI_USBBulkImmediateTransferPrimitive::arm(status);
}

void tVanticZarvoAIImmediateDMATransferPrimitive::disarm(tStatus2& status) {
  frame_.call<nORVFW::tAI_DMATap>(status, [](nORVFW::tAI_DMATap& tap, tStatus2& s) { tap.callMethod13(s); });
  cancel(status);
  // On failure the old state stays, which is the case the destructor provides for.
  if (status.isNotFatal()) setState(kCommitted);
}

void tVanticZarvoAIImmediateDMATransferPrimitive::detach(tStatus2& status) {
  frame_.call<nORVFW::tAI_DMATap>(status, [](nORVFW::tAI_DMATap& tap, tStatus2& s) { tap.callMethod09(s); });
  if (status.isNotFatal()) setState(kOpen);
}

u32 tVanticZarvoAIImmediateDMATransferPrimitive::read(void* destination, u32 scans, tStatus2& status,
                                                      u32& /*bytes*/, u32 timeout, u32 unit) {
  if (status.isFatal()) return 0;
  const bool limited = timeout != kNoTimeout;
  // One timer spans the whole read, so later scans get only the time that earlier ones left.
  nACQRT100::tDeadlineTimer timer;
  if (limited) {
    i32 code = 0;
    timer.setTimeout(timeout, static_cast<nKOSVA::tTimerTimeUnit>(unit), &code);
    timer.start(&code);
  }
  const u32 size = scanBytes();
  const u32 count = size;
  auto* cursor = static_cast<u8*>(destination);
  u32 total = 0;
  while (total < scans) {
    if (status.isFatal() || cancelled()) break;
    // The bytes are requested before the timing engine starts, and the transfer is queued only if
    // both went through.
    frame_.call<Kerrin::SignalStreaming>(
        status, [&](Kerrin::SignalStreaming& streaming, tStatus2& s) { streaming.callMethod08(count, 0, s); },
        streamInstance());
    timing_.start(status);
    u32 waitMs = nKOSVA::kSyncForever;
    if (limited) {
      i32 clock = 0;
      const u64 elapsed = timer.getElapsedTime(static_cast<nKOSVA::tTimerTimeUnit>(unit), &clock);
      // Past the deadline a pass still waits the shortest time once.
      waitMs = toWaitTime(clock < 0 || elapsed >= timeout ? 0 : timeout - elapsed, unit);
    }
    u32 delivered = 0;
    if (status.isNotFatal()) {
      queueTransfer(status);
      delivered = waitAndCopy(cursor, 1, status, waitMs);
    }
    total += delivered;
    // Only a time-out needs recovery. Any other error ends the loop at the check that opens the
    // next pass.
    if (status.getCode() == nKOSVA::kStatusSyncTimeout) {
      recover(status);
      break;
    }
    // Only a delivered scan moves on: a pass without one is tried again in the same place.
    cursor += std::size_t{delivered} * size;
  }
  if (limited) {
    i32 code = 0;
    timer.stop(&code);
  }
  // Scans delivered before an error or a cancel are still counted.
  return total;
}

// Works on its own status because the caller's already holds the time-out, under which the frame
// would send nothing.
void tVanticZarvoAIImmediateDMATransferPrimitive::recover(tStatus2& status) {
  tStatus2 scratch;
  timing_.disarm(scratch);
  {
    // One id serves both firmware objects here, where the frame's call would take one per object.
    // The inner block gives it back before the timing engine is armed again.
    nVNTLB100::tAutoVTIDReserver vtid(frame_.reserver(), scratch);
    if (vtid.reserved() != 0) {
      const u8 id = frame_.reserver()->id(scratch);
      nORVFW::tAI_DMATap tap(id, 0, frame_.dispatcher(), scratch);
      nORVFW::tAIDeviceFIFO fifo(id, 0, frame_.dispatcher(), scratch);
      // The FIFO is emptied between the tap's stop and its restart, and each step runs only if the
      // one before succeeded.
      if (scratch.isNotFatal()) tap.callMethod13(scratch);
      if (scratch.isNotFatal()) fifo.callMethod13(scratch);
      if (scratch.isNotFatal()) tap.callMethod12(scratch);
    }
  }
  timing_.arm(scratch);
  status.merge(scratch);
  // Whatever the recovery met, the read reports its time-out.
  status.clear();
  raiseTimedOut(status);
}

void tVanticZarvoAIImmediateDMATransferPrimitive::raiseTimedOut(tStatus2& status) const {
  nSTDSC100::tDeviceGUIDStatusDescription description;
  // Without a GUID, or with one the description does not accept, the same error is raised without
  // naming the device.
  if (guid_ != nullptr && description.setGUID(*guid_)) {
    status.raise(nERTRC100::kStatusReadTimedOut, description, nERTRC100::kComponentModule, kSource, 0);
  } else {
    status.raise(nERTRC100::kStatusReadTimedOut, nERTRC100::kComponentModule, kSource, 0);
  }
}

}  // namespace nACQPM
