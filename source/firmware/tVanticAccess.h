#pragma once
// The raw firmware call through which the driver object passes a call that the user-mode side gives
// whole: class, method, argument bytes and the count of reply bytes all come from the caller.
#include <span>

#include "source/firmware/tRemoteObject.h"

namespace nACQRT100 {

class tVanticAccess {
 public:
  // -50004 without a dispatcher; the holder is made all the same.
  tVanticAccess(iMessageDispatcher* dispatcher, tStatus2& status);

  // The arguments follow the header unchanged. The reply's first replyLength bytes after its status
  // record go to the reply buffer, 0xFF for each the reply lacks. The argument and reply lengths are
  // bounded by the spans given.
  void callMethod(u8 vtid, u16 classKey, u16 instanceId, u8 methodId, u16 argumentLength, u16 replyLength,
                  std::span<const u8> arguments, std::span<u8> reply, tStatus2& status);

 private:
  iMessageDispatcher* dispatcher_;
};

}  // namespace nACQRT100
