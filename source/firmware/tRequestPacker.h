#pragma once
// The one packer behind every batched request: a request of method kMethod of class Remote whose
// arguments the packer keeps from its construction. A method of the tables is then a line:
//
//   using tControllerSpiPacker = tRequestPacker<tCartridgeController, 9, u32, u8, u8, u8, u8>;
//
// The batch gives the flag byte when it asks for the request; the reply carries the status only.
#include <tuple>
#include <utility>

#include "platform/vntlb/tVanticBatch.h"
#include "source/firmware/tRemoteObject.h"

namespace nACQRT100 {

template <class Remote, u8 kMethod, class... A>
class tRequestPacker final : public nVNTLB100::tVanticPacker {
 public:
  tRequestPacker(iMessageDispatcher* dispatcher, nVNTLB100::iVTIDReserver* reserver, u16 instance,
                 A... arguments)
      : tVanticPacker(dispatcher, reserver, instance), arguments_(std::move(arguments)...) {}

  void writeRequest(tRequestTransfer& transfer, u32 flag, tStatus2& status) override {
    std::apply(
        [&](const A&... values) {
          Remote::template writeRequest<kMethod>(instance(), transfer, status, values..., tHeaderFlag{flag});
        },
        arguments_);
  }

  void takeReply(const tRequestContext& context, tStatus2& status) override {
    if (status.isFatal()) return;
    Remote::readReply(context, status);
  }

  u32 size(tStatus2& status) override {
    if (status.isFatal()) return nVNTLB100::kRequestHeaderSize;
    return std::apply(
        [](const A&... values) {
          return nVNTLB100::kRequestHeaderSize + (0 + ... + nRemoteCall::size(values));
        },
        arguments_);
  }

  const std::tuple<A...>& arguments() const { return arguments_; }

 private:
  std::tuple<A...> arguments_;
};

}  // namespace nACQRT100
