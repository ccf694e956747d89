// A firmware method with two arguments and a byte-array reply, called through the remote-object layer
// on a simulated device, beside the same request written, sent and answered through the same
// dispatcher by hand. The setup checks that both send the same bytes and take the same reply.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <span>

#include "platform/vntlb/iMessageDispatcher.h"
#include "source/firmware/orvfw/tCDI_FIFO.h"
#include "source/firmware/tVanticDataWriter.h"

namespace {

using nERTRC100::tStatus2;
using nVNTLB100::iMessageDispatcher;
using nVNTLB100::tMessageDispatcherFactory;

constexpr u8 kVtid = 3;
constexpr u16 kInstance = 0x0102;
constexpr u8 kMethod = 12;
constexpr u32 kByteCount = 16, kBytesPerSample = 2;
constexpr std::array<u8, kByteCount> kSamples{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                              0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// The device: a success status record and the sample bytes, and a copy of the last request.
class tDevice final : public nVNTLB100::iSimulatedResponder {
 public:
  void respond(std::span<const u8> request, nKOSVA::tVector<u8>& reply) override {
    lastSize_ = std::min(request.size(), last_.size());
    std::copy_n(request.begin(), lastSize_, last_.begin());
    for (const u8 each : {u8{0x00}, u8{0x06}, u8{0}, u8{0}, u8{0}, u8{0}, u8{0x00}, u8{2 + kByteCount}})
      reply.pushBack(each);
    for (const u8 each : kSamples) reply.pushBack(each);
  }
  std::span<const u8> lastRequest() const { return {last_.data(), lastSize_}; }

 private:
  std::array<u8, 64> last_{};
  std::size_t lastSize_ = 0;
};

void putU32(u8* at, u32 value) {
  for (u32 i = 0; i < 4; ++i) at[i] = static_cast<u8>(value >> (24 - 8 * i));
}

// The call written out: the header and both arguments big-endian, the wait, then the status record
// and the byte array read from the reply.
void callByHand(iMessageDispatcher& dispatcher, nKOSVA::tVector<u8>& samples, tStatus2& status) {
  constexpr u32 kSize = nVNTLB100::kRequestHeaderSize + 8;
  tStatus2 ending;
  nVNTLB100::tRequestContext context(kVtid, status, nVNTLB100::kWaitForever);
  nVNTLB100::tRequestTransfer transfer(context, status);
  nVNTLB100::tRequestMessage* message = transfer.messageProvider()->requestMessage(kSize, status);
  if (message == nullptr) return;
  u8* at = message->begin();
  at[4] = nORVFW::tCDI_FIFO::kApiId;
  at[5] = nORVFW::tCDI_FIFO::kClassId;
  at[6] = static_cast<u8>(kInstance >> 8);
  at[7] = static_cast<u8>(kInstance);
  message->setMethodId(kMethod, status);
  message->setHeaderFlag(1, status);
  putU32(at + 8, kByteCount);
  putU32(at + 12, kBytesPerSample);
  message->noteWritten(at + kSize);
  message->close(status);
  dispatcher.submit(transfer, status);
  dispatcher.send(transfer, status);
  nVNTLB100::tReplyObject* reply = context.replyObject();
  if (reply != nullptr) {
    reply->wait(nVNTLB100::kWaitForever, status);
    const std::span<const u8> payload = reply->payload();
    constexpr u32 kRecord = nVNTLB100::tVanticDataReader::kReplyHeaderSize;
    const u8* record = payload.data() + kRecord;
    const auto length = static_cast<u32>((record[6] << 8) | record[7]);
    const i32 code = static_cast<i32>((u32(record[2]) << 24) | (u32(record[3]) << 16) |
                                      (u32(record[4]) << 8) | u32(record[5]));
    if (code != 0) {
      status.raise(code);
    } else if (!samples.assign(std::span<const u8>(record + 8, length - 2))) {
      status.raise(nERTRC100::kStatusAllocationFailed);
    }
  }
  dispatcher.end(transfer, ending);
  status.merge(ending);
}

void callThroughModule(iMessageDispatcher& dispatcher, nKOSVA::tVector<u8>& samples, tStatus2& status) {
  nORVFW::tCDI_FIFO fifo(kVtid, kInstance, &dispatcher, status);
  fifo.callMethod12(kByteCount, kBytesPerSample, samples, status);
}

template <void (*kCall)(iMessageDispatcher&, nKOSVA::tVector<u8>&, tStatus2&)>
void firmwareCall(benchmark::State& state) {
  tDevice device;
  tStatus2 status;
  iMessageDispatcher* dispatcher = tMessageDispatcherFactory::createMessageDispatcher(
      nVNTLB100::tMessageDispatcherParameterSimulated{&device}, status);
  nKOSVA::tVector<u8> samples;
  // Both ways must send what the other sends and take the whole reply. Byte 1 is the dispatcher's
  // sequence tag, new for every request.
  std::array<u8, 64> expected{};
  tStatus2 check;
  callThroughModule(*dispatcher, samples, check);
  const std::size_t expectedSize = device.lastRequest().size();
  std::copy_n(device.lastRequest().begin(), expectedSize, expected.begin());
  kCall(*dispatcher, samples, check);
  const std::span<const u8> sent = device.lastRequest();
  const std::span<const u8> taken = samples.span();
  const bool same = check.isSuccess() && sent.size() == expectedSize && expectedSize > 2 &&
                    sent[0] == expected[0] &&
                    std::equal(sent.begin() + 2, sent.end(), expected.begin() + 2) &&
                    std::equal(taken.begin(), taken.end(), kSamples.begin(), kSamples.end());
  if (!same) {
    state.SkipWithError("the two calls differ");
  } else {
    for (auto _ : state) {
      kCall(*dispatcher, samples, status);
      benchmark::DoNotOptimize(samples.span().data());
    }
    if (status.isFatal()) state.SkipWithError("a call failed");
  }
  tMessageDispatcherFactory::destroyMessageDispatcher(dispatcher, status);
}

BENCHMARK(firmwareCall<callThroughModule>)->Name("firmware-call/module");
BENCHMARK(firmwareCall<callByHand>)->Name("firmware-call/baseline");

}  // namespace
