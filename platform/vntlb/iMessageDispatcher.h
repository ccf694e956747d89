#pragma once
// The message dispatcher of one device: it sends the requests of a transfer and matches the replies to
// it. A USB dispatcher talks to the device over its two bulk streams and receives on a thread of its
// own, so a reply never waits for the thread that delivers events; a simulated dispatcher answers
// every request itself.
#include <span>

#include "platform/busdv/iUSBBulkStream.h"
#include "platform/vntlb/tRequestTransfer.h"

namespace nVNTLB100 {

class iMessageDispatcher {
 public:
  virtual ~iMessageDispatcher() = default;
  // Registers the transfer and lends its context a reply object. A second submission is harmless.
  virtual void submit(tRequestTransfer& transfer, tStatus2& status) = 0;
  // Sends every message of a submitted transfer without waiting; may be called again for the next
  // round of the same transfer. -50150 when the transfer is not submitted or a message is not closed.
  virtual void send(tRequestTransfer& transfer, tStatus2& status) = 0;
  // Ends the transfer: takes the reply object back. Runs under an error status too; ending a transfer
  // twice, or one that was never submitted, does nothing.
  virtual void end(tRequestTransfer& transfer, tStatus2& status) = 0;
  // Ends the wait of every live transfer under `vtid` with the cancellation code; their late replies
  // are dropped.
  virtual void abort(u8 vtid, tStatus2& status, u32 flags) = 0;
};

struct tMessageDispatcherParameterUSB {
  nBUSDV100::iUSBBulkStream* out = nullptr;
  nBUSDV100::iUSBBulkStream* in = nullptr;
};

// Writes the reply of a simulated device after the 6-byte header: by default a status record that
// says success and nothing more.
class iSimulatedResponder {
 public:
  virtual void respond(std::span<const u8> request, nKOSVA::tVector<u8>& reply) = 0;

 protected:
  ~iSimulatedResponder() = default;
};

struct tMessageDispatcherParameterSimulated {
  iSimulatedResponder* responder = nullptr;
};

class tMessageDispatcherFactory {
 public:
  // Null with an error status at entry, -50150 for a USB parameter without both streams, -50352 when
  // storage or the receiving thread is refused.
  static iMessageDispatcher* createMessageDispatcher(const tMessageDispatcherParameterUSB& parameter,
                                                     tStatus2& status);
  static iMessageDispatcher* createMessageDispatcher(const tMessageDispatcherParameterSimulated& parameter,
                                                     tStatus2& status);
  // Accepts null; works under an error status.
  static void destroyMessageDispatcher(iMessageDispatcher* dispatcher, tStatus2& status);
  // Frees the reply objects that every dispatcher keeps for later transfers, as many as it once had
  // transfers live at the same time; those lent out are kept when they come back. For tests that count
  // the platform allocator's blocks.
  static void freeKeptReplies();
};

}  // namespace nVNTLB100
