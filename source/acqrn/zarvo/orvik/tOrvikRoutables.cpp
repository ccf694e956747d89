/*
 * Chooses and makes the routing objects for one board, going by its description and by which
 * subsystems the device has. The build calls don't depend on one another but share a status: once
 * it is fatal, the later ones do nothing and their slots stay as they were. bound() hands out
 * plain pointers to whatever exists by then, so it belongs after the builds.
 */
#include "source/acqrn/zarvo/orvik/tOrvikRoutables.h"

#include <string_view>

#include "platform/ertrc/newObject.h"
#include "source/routing/tBatchingRoutable.h"
#include "source/routing/tPyrrinRoutableCtrPair.h"
#include "source/routing/tTimingRoutables.h"
#include "source/routing/tZarvoPLLRoutable.h"
#include "source/routing/tZarvoRoutable.h"

namespace nACQRT100 {

namespace {
// The registrars of the 37-pin boards, whose register writer leaves four zero routes alone.
constexpr std::string_view k37PinRegistrars[] = {"nACQRT100::tLintra37PinRoutableRegistrar",
                                                 "nACQRT100::tPXI37PinRoutableRegistrar",
                                                 "nACQRT100::tNoLintra37PinRoutableRegistrar"};

bool has37PinConnector(const tOrvikBoardDescription& board) {
  const char* name = board.routing != nullptr ? board.routing->registrarClass : nullptr;
  // A string_view can't be compared with a null pointer, so a board without routing or a registrar
  // name leaves here as not 37-pin.
  if (name == nullptr) return false;
  for (const std::string_view each : k37PinRegistrars)
    if (each == name) return true;
  return false;
}
}  // namespace

void tOrvikRoutables::buildPLL(const tOrvikDevice& device, tStatus2& status) {
  if (status.isNotFatal() && device.pll() != nullptr)
    pll_ = nERTRC100::makeOwned<tZarvoPLLRoutable>(status, device.pll());
}

void tOrvikRoutables::buildAnalogInput(const tOrvikDevice& device, tStatus2& status) {
  if (status.isFatal()) return;
  nACQPM::tBaseAITimingControllerPrimitive* timing = nullptr;
  if (device.aiSubsystem() != nullptr) timing = device.aiSubsystem()->timingController();
  // If both subsystems exist, the USB one's controller wins. With neither, `timing` stays null and
  // the slot stays empty, whereas analog output gets a placeholder.
  if (device.usbAISubsystem() != nullptr) timing = device.usbAISubsystem()->timingController();
  if (timing != nullptr) analogInput_ = nERTRC100::makeOwned<tAITimingRoutable>(status, timing);
}

void tOrvikRoutables::buildAnalogOutput(const tOrvikDevice& device, tStatus2& status) {
  if (status.isFatal()) return;
  if (device.aoSubsystem() != nullptr) {
    analogOutput_ = nERTRC100::makeOwned<tAOTimingRoutable>(status, device.aoSubsystem()->timing());
  } else if (device.usbAnalogOutput() != nullptr) {
    analogOutput_ =
        nERTRC100::makeOwned<tPyrrinPrimitiveRoutable>(status, device.usbAnalogOutput()->timing());
  } else {
    analogOutput_ = nERTRC100::makeOwned<tEmptyRoutable>(status);
  }
}

void tOrvikRoutables::buildBoard(const tOrvikBoardDescription& board, const tOrvikDevice& device,
                                 nVNTLB100::iMessageDispatcher* dispatcher, tStatus2& status) {
  if (status.isFatal()) return;
  if (!board.isUSB()) {
    tZarvo* map = device.busResources() != nullptr ? device.busResources()->map() : nullptr;
    // Without a register map the slot stays empty and the status is unchanged, so a caller can't
    // learn of it from the status.
    if (map == nullptr) return;
    if (has37PinConnector(board)) {
      board_ = nERTRC100::makeOwned<tZarvoFilteredRoutable>(status, map);
    } else {
      board_ = nERTRC100::makeOwned<tZarvoRoutable>(status, map);
    }
  } else if (board.firstGenerationUSB == nullptr) {
    // The first status takes makeOwned's allocation failure; the last is passed on to the routable
    // for its own errors.
    board_ = nERTRC100::makeOwned<tPyrrinRoutable>(status, dispatcher, device.vtidPool(), status);
  } else {
    // The flag is 1 for a first-generation board tagged kTagPyrrin and 0 for the others;
    // buildCounter applies the same test, so both routables agree.
    board_ = nERTRC100::makeOwned<tPyrrinRoutableCtrPair>(status, dispatcher, device.vtidPool(),
                                                          board.boardTag == kTagPyrrin ? 1u : 0u, status);
  }
}

void tOrvikRoutables::buildCounter(const tOrvikBoardDescription& board, const tOrvikDevice& device,
                                   nVNTLB100::iMessageDispatcher* dispatcher, tZarvoCounterChipSet* counters,
                                   tStatus2& status) {
  if (status.isFatal()) return;
  if (!board.isUSB()) {
    // A null chip set leaves the counter slot empty without an error.
    if (counters != nullptr)
      counter_ = nERTRC100::makeOwned<tRoutableCtrPair>(status, counters->counterPair());
    return;
  }
  if (board.firstGenerationUSB == nullptr) {
    counter_ = nERTRC100::makeOwned<tVanticRoutableCtrPair>(status, dispatcher, device.vtidPool(), status);
  } else {
    counter_ = nERTRC100::makeOwned<tPyrrinRoutableCtrPair>(status, dispatcher, device.vtidPool(),
                                                            board.boardTag == kTagPyrrin ? 1u : 0u, status);
  }
}

void tOrvikRoutables::reset(tKind kind) {
  // Destroys the routable at once, so pointers to it from an earlier bound() dangle.
  switch (kind) {
    case tKind::board:
      return board_.reset();
    case tKind::pll:
      return pll_.reset();
    case tKind::analogInput:
      return analogInput_.reset();
    case tKind::analogOutput:
      return analogOutput_.reset();
    case tKind::counter:
      return counter_.reset();
  }
}

tDeviceRoutables tOrvikRoutables::bound() const {
  // The places are positional: without the null in second place, analog input would move into the
  // lab station's.
  return {board_.get(), nullptr, analogInput_.get(), analogOutput_.get(), pll_.get(), counter_.get()};
}

void tOrvikRoutables::enableWrites(tStatus2& status) {
  // The slot is null if buildBoard failed or found no map; there is then nothing to enable.
  if (board_ != nullptr) board_->enableWrites(status);
}

}  // namespace nACQRT100
