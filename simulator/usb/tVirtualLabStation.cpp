/*
 * Assembles the station's instruments on one board and itself answers the rail check and the
 * hardware verification. Those two share a handler, whose answers a test presets under the lock.
 */
#include "simulator/usb/tVirtualLabStation.h"

#include "platform/ertrc/statusCodes.h"

namespace nSim {

tVirtualLabStation::tVirtualLabStation(tVirtualUsbBoard& board, u16 supplyChannels, bool hasDigitizer)
    : cartridge_(board),
      multimeter_(board),
      generator_(board),
      supply_(board, supplyChannels),
      digitizer_(hasDigitizer ? std::make_unique<tVirtualDigitizer>(board) : nullptr) {
  board.onMethods(kVerificationKey, {{kRailCheckMethod, {}}, {kVerificationMethod, {}}},
                  [this](const tUsbRequest& r, tUsbReply& reply) { onVerification(r, reply); });
}

void tVirtualLabStation::setRailFault(tRail rail, bool faulty) {
  std::lock_guard guard(lock_);
  railFaults_[rail] = faulty ? 1 : 0;
}

void tVirtualLabStation::setVerificationResult(u32 result) {
  std::lock_guard guard(lock_);
  result_ = result;
}

u32 tVirtualLabStation::verifications() {
  std::lock_guard guard(lock_);
  return verifications_;
}

void tVirtualLabStation::onVerification(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  if (request.method == kRailCheckMethod) {
    // The array is indexed by tRail, so its order is the order of the reply; a fourth byte, 0,
    // follows. A fault on kMinus15V alone answers 0, 1, 0, 0.
    for (const u8 fault : railFaults_) reply.u8Value(fault);
    reply.u8Value(0);
    return;
  }
  ++verifications_;
  reply.u32Value(result_);
}

}  // namespace nSim
