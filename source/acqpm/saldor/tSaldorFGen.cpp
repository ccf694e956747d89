/*
 * Runs a function generator through single firmware calls on instance 0 and turns two of its
 * device events into a fault report. setConfiguration stores the values that commit sends, start
 * begins the run and uncommit ends it. A successful commit sets the mode to 0, so readValue and
 * readValue32 need a setMode after it. The reserver, the mode and the once-per-run report live in
 * the base class.
 */
#include "source/acqpm/saldor/tSaldorFGen.h"

#include "source/firmware/salfw/tFunctionGenerator.h"

namespace nACQRT100 {

using nSALFW::tFunctionGenerator;

namespace {

constexpr u16 kInstance = 0;
constexpr u16 kFirstFaultEvent = 5, kSecondFaultEvent = 6;

}  // namespace

tSaldorFGen::tSaldorFGen(const nOBMOD100::tGUID* guid, nVNTLB100::iMessageDispatcher* dispatcher,
                         nVNTLB100::iEventDispatcher* events, nVNTLB100::iVTIDPool* pool,
                         const tDriverDeviceContext* context, tStatus2& status)
    : tClassHead(guid, dispatcher, events, pool, context, status) {
  // Subscribing comes first, so an event raised by the start-up request already has an observer.
  subscribe(kClassKey, kInstance, {1, 2, 3, 4, 5, 6}, status);
  call<tFunctionGenerator>(
      status, [](tFunctionGenerator& g, tStatus2& s) { g.callMethod08(s); }, kInstance);
}

// Needed although the base destructor does the same: once this body is left, a virtual call to
// onEvent no longer reaches this class.
tSaldorFGen::~tSaldorFGen() { unsubscribe(); }

void tSaldorFGen::setConfiguration(const tFGenConfig& configuration, tStatus2& status) {
  if (status.isNotFatal()) configuration_ = configuration;
}

void tSaldorFGen::commit(tStatus2& status) {
  const tFGenConfig& c = configuration_;
  const auto send = [&](tStatus2& s) {
    call<tFunctionGenerator>(
        s,
        [&c](tFunctionGenerator& g, tStatus2& st) {
          g.callMethod11(c.argument1, c.argument2, c.argument3, c.argument4, c.argument5,
                         static_cast<u8>(c.argument6), static_cast<u8>(c.argument7), st);
        },
        kInstance);
  };
  // A failed commit leaves the previous committedValue_ in place, even though uncommit has run.
  if (commitBy(status, send, [this](tStatus2& s) { uncommit(s); })) committedValue_ = c.argument6;
}

void tSaldorFGen::start(tStatus2& status) {
  call<tFunctionGenerator>(
      status, [](tFunctionGenerator& g, tStatus2& s) { g.callMethod12(s); }, kInstance);
}

void tSaldorFGen::uncommit(tStatus2& status) {
  call<tFunctionGenerator>(
      status, [](tFunctionGenerator& g, tStatus2& s) { g.callMethod13(s); }, kInstance);
}

// The mode is narrowed for the call but stored whole: 0x101 travels as 0x01 and is kept as 0x101.
// Setting 0 closes the read-backs again, because requireMode tests for a non-zero mode.
void tSaldorFGen::setMode(u32 mode, u16 first, u16 second, tStatus2& status) {
  if (status.isFatal()) return;
  call<tFunctionGenerator>(
      status,
      [&](tFunctionGenerator& g, tStatus2& s) { g.callMethod09(first, second, static_cast<u8>(mode), s); },
      kInstance);
  if (status.isNotFatal()) storeMode(mode);
}

void tSaldorFGen::readBack(u32& first, u16& second, tStatus2& status) {
  if (!requireMode(status)) return;
  call<tFunctionGenerator>(
      status, [&](tFunctionGenerator& g, tStatus2& s) { g.callMethod10(first, second, s); }, kInstance);
}

// One request fetches both values and this method keeps the 16-bit one. Calling readValue32 as
// well makes a second request, so the two results may come from different moments.
u16 tSaldorFGen::readValue(tStatus2& status) {
  u32 first = 0;
  u16 second = 0;
  readBack(first, second, status);
  return status.isFatal() ? 0 : second;
}

u32 tSaldorFGen::readValue32(tStatus2& status) {
  u32 first = 0;
  u16 second = 0;
  readBack(first, second, status);
  return status.isFatal() ? 0 : first;
}

// Needs no mode. Bytes 0 and 4 answer 1, bytes 0 and 0 answer 0; a failed call also answers 0, so
// the status has to be checked to tell them apart.
u32 tSaldorFGen::readFlags(tStatus2& status) {
  u8 first = 0, second = 0;
  call<tFunctionGenerator>(
      status, [&](tFunctionGenerator& g, tStatus2& s) { g.callMethod14(first, second, s); }, kInstance);
  return status.isNotFatal() && (first != 0 || second != 0) ? 1 : 0;
}

u32 tSaldorFGen::onEvent(u16, u16, u16 eventId, i32, std::span<const u8>, tStatus2& status) {
  if (status.isFatal()) return 0;
  // Both ids give the same code, and if both arrive in one run reportOnce drops the later one.
  // Ignored events still answer 1; 0 means the status was fatal on entry.
  if (eventId == kFirstFaultEvent || eventId == kSecondFaultEvent)
    reportFault(nERTRC100::kStatusFunctionGeneratorFault, status);
  return 1;
}

}  // namespace nACQRT100
