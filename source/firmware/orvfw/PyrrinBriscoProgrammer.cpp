#include "source/firmware/orvfw/PyrrinBriscoProgrammer.h"

namespace nORVFW {

// The reply is read into a fresh status, so that its own code shows whatever warning the caller holds.
void PyrrinBriscoProgrammer::callMethod09(u8& done, tStatus2& status) {
  if (status.isFatal()) return call<9>(status, in(), out(done));
  tStatus2 reply;
  bool present = false;
  nACQRT100::tIfPresent<u8> byte{done, present};
  call<9>(reply, in(), out(byte));
  if (!present && reply.isNotFatal() && reply.getCode() != kConfigurationComplete) {
    reply.raise(nERTRC100::kStatusMalformedPacket);
  }
  status.merge(reply);
}

}  // namespace nORVFW
