#include "source/firmware/tVanticAccess.h"

namespace nACQRT100 {

namespace {
constexpr const char* kSource = "tVanticAccess";
}  // namespace

tVanticAccess::tVanticAccess(iMessageDispatcher* dispatcher, tStatus2& status) : dispatcher_(dispatcher) {
  if (dispatcher_ == nullptr)
    status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, kSource);
}

void tVanticAccess::callMethod(u8 vtid, u16 classKey, u16 instanceId, u8 methodId, u16 argumentLength,
                               u16 replyLength, std::span<const u8> arguments, std::span<u8> reply,
                               tStatus2& status) {
  if (status.isFatal()) return;
  if (dispatcher_ == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, kSource);
    return;
  }
  if (argumentLength > arguments.size() || replyLength > reply.size()) {
    status.raise(nERTRC100::kStatusInvalidRequest);
    return;
  }
  tRawReply into{reply.first(replyLength)};
  nRemoteCall::call({static_cast<u8>(classKey >> 8), static_cast<u8>(classKey), kSource, vtid, instanceId},
                    methodId, *dispatcher_, status, in(raw(arguments.first(argumentLength))), out(into));
}

}  // namespace nACQRT100
