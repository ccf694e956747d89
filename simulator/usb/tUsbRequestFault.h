#pragma once
// One firmware request of a virtual USB board failing as a board can fail. Counted from when the fault
// is armed, the n-th request of the kind it counts fails, and every request before and after it is
// served as usual. A fault counts either the control requests and message packets that the firmware
// answers, but for the event source's polls, or those polls alone: a polled board's dispatcher sends
// them on a clock of its own, and the count of the other requests must not depend on its pace.
// Unarmed, the hook only counts, so that a clean run gives the range of n. Any thread.
#include <mutex>
#include <optional>

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/kosvaTypes.h"

namespace nSim {

class tUsbRequestFault {
 public:
  enum class tForm : u8 {
    // The firmware answers with the fault's code in its status record and no values, having done
    // nothing of the request. A control request has no status record: it stalls instead.
    errorReply,
    // The endpoint stalls: the request's transfer fails on the host's side with -50401 and the firmware
    // sees nothing of it. The next transfer goes through, as once the host has cleared the halt.
    stall,
  };
  // What a fault counts.
  enum class tCounted : u8 { requests, polls };
  // The request a board counts.
  enum class tRequest : u8 { control, message, poll };
  struct tStrike {
    tForm form;
    i32 code;  // what the host sees: the reply's status, or kStallCode for a stall
  };
  static constexpr i32 kStallCode = nERTRC100::kStatusDeviceIoError;

  explicit tUsbRequestFault(tCounted counted = tCounted::requests) : counted_(counted) {}

  // Request `ordinal` from now (0: the next) fails in `form`, an error reply carrying `code`; the count
  // starts again from 0.
  void failNth(u64 ordinal, tForm form, i32 code = kStallCode);
  // The armed fault, if it has not struck, strikes no more; the count goes on.
  void lift();
  // The requests of the counted kind since the last failNth, or since the board was made.
  u64 requests() const;
  // Whether the fault armed last has struck.
  bool struck() const;
  tCounted counted() const { return counted_; }

  // The board's side: counts one request, when of the counted kind, and answers how it fails; nothing
  // when it is served.
  std::optional<tStrike> count(tRequest request);

 private:
  const tCounted counted_;
  mutable std::mutex lock_;  // guards everything below
  u64 requests_ = 0;
  std::optional<u64> armedAt_;
  tForm form_ = tForm::errorReply;
  i32 code_ = kStallCode;
  bool struck_ = false;
};

}  // namespace nSim
