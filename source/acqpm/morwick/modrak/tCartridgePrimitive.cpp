#include "source/acqpm/morwick/modrak/tCartridgePrimitive.h"

#include <limits>

#include "platform/vntlb/tAutoVTIDReserver.h"
#include "source/firmware/crtfw/tCartridgeController.h"
#include "source/firmware/crtfw/tCartridgeMisc.h"
#include "source/firmware/crtfw/tCartridgeProcessor.h"

namespace nACQPM {

using namespace nCRTFW;  // NOLINT(google-build-using-namespace): the packers are named bare

void tCartridgeMiscPrimitive::setUp(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  const tModrakCartridgeMiscPrimData& d = data_;
  if (d.width < 8 || d.width > 32 || d.width % 2 != 0) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return;
  }
  sendPacker<tCartridgeMiscMethod08Packer>(batch, status, d.argument1, static_cast<u32>(d.argument2),
                                           static_cast<u32>(d.argument3), static_cast<u32>(d.argument4),
                                           (d.width - 8) / 2, static_cast<u32>(d.argument6));
}

void tCartridgeMiscPrimitive::tearDown(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  sendPacker<tCartridgeMiscMethod09Packer>(batch, status);
}

void tCartridgeProcessorPrimitive::accept(const tModrakCartridgeProcessorPrimData& data, tStatus2& status) {
  if (data_.program.allocationFailed() || data.program.allocationFailed()) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  if (!(data.program == data_.program) || data.singleWord != data_.singleWord ||
      data.singleWordAddress != data_.singleWordAddress) {
    programChanged_ = 1;
  }
  pendingForceSend_ = data.forceSend;
  // Copied aside first: a failed copy keeps the current data whole and leaves no failure flag in them,
  // which would refuse every later configure and set-up of the primitive.
  tModrakCartridgeProcessorPrimData copy = data;
  if (copy.program.allocationFailed()) {
    status.raise(nERTRC100::kStatusAllocationFailed);
    return;
  }
  data_ = std::move(copy);
}

void tCartridgeProcessorPrimitive::writeProgram(tAutoDeletingVanticBatch* batch, std::span<const u32> words,
                                                u32 address, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 chunkWords = maxRequestSize_ < 12 ? 0 : (maxRequestSize_ - 8) / 4;
  if (chunkWords == 0) {
    status.raise(nERTRC100::kStatusValueOutOfRange);
    return;
  }
  u64 next = address;
  for (std::size_t first = 0; first < words.size() && status.isNotFatal(); first += chunkWords) {
    const std::size_t count = std::min<std::size_t>(chunkWords, words.size() - first);
    if (next > std::numeric_limits<u32>::max()) {
      status.raise(nERTRC100::kStatusCountTooLarge);
      return;
    }
    nKOSVA::tVector<u32> chunk;
    if (!chunk.assign(words.subspan(first, count))) {
      status.raise(nERTRC100::kStatusAllocationFailed);
      return;
    }
    sendPacker<tCartridgeProcessorMethod08Packer>(batch, status, static_cast<u32>(next), std::move(chunk));
    next += count;
  }
}

void tCartridgeProcessorPrimitive::restart(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  if (status.isFatal()) return;
  sendPacker<tCartridgeProcessorMethod09Packer>(batch, status);
}

void tCartridgeProcessorPrimitive::setUp(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  if (programChanged_ != 0 || pendingForceSend_ != 0) {
    if (data_.program.allocationFailed()) {
      status.raise(nERTRC100::kStatusAllocationFailed);
      return;
    }
    writeProgram(batch, data_.program.span(), 0, status);
    if (data_.singleWord < tModrakCartridgeProcessorPrimData::kNoSingleWord) {
      const u32 single[] = {data_.singleWord};
      writeProgram(batch, single, data_.singleWordAddress, status);
    }
    if (status.isNotFatal()) {
      programChanged_ = 0;
      pendingForceSend_ = 0;
    }
  }
  sendPacker<tCartridgeProcessorMethod10Packer>(batch, status);
}

void tCartridgeProcessorPrimitive::tearDown(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  sendPacker<tCartridgeProcessorMethod11Packer>(batch, status);
}

tCartridgeSPIPrimitive::tCartridgeSPIPrimitive(u16 slot, nVNTLB100::iMessageDispatcher* dispatcher,
                                               nVNTLB100::iEventDispatcher* events,
                                               nVNTLB100::iVTIDPool* pool,
                                               const tDriverDeviceContext* context, tStatus2& status)
    : tClassHead(slot, dispatcher, events, pool, context, status) {
  if (status.isFatal() || (context != nullptr && context->simulated != 0)) return;
  tStatus2 release;
  {
    nVNTLB100::tAutoVTIDReserver vtid(reserver(), release);
    if (vtid.reserved() == 0) {
      status.merge(release);
      return;
    }
    tCartridgeController controller(reserver()->id(status), slot, dispatcher, status);
    controller.callMethod08(status);
  }
  status.merge(release);
}

void tCartridgeSPIPrimitive::setUp(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  const tModrakCartridgeSPIPrimData& d = data_;
  const auto refuse = [&status] { status.raise(nERTRC100::kStatusUnsupported); };
  u32 select = 0;
  if (d.options != 0) {
    select = d.frameMode == 1 ? 0 : 1;
  } else if (d.frameMode != -1) {
    return refuse();
  }
  u8 first = 0;
  if ((d.options & 0x200) != 0) {
    if (d.clockMode < -1 || d.clockMode > 3) return refuse();
    first = d.clockMode >= 2 ? 1 : 0;
  }
  u8 second = 0, third = 0;
  if ((d.options & 0x10) != 0) {
    if (d.clockMode < 1 || d.clockMode > 3) return refuse();
    second = 1;
    third = d.clockMode == 2 ? 1 : 0;
  }
  const u32 divider = d.clockDivisor == 0 ? 0 : d.clockDivisor / 2 - 1;
  sendPacker<tCartridgeControllerMethod09Packer>(batch, status, d.options, first, u8{0}, second, third);
  sendPacker<tCartridgeControllerMethod12Packer>(batch, status, divider, d.options, select,
                                                 static_cast<u8>(d.item5 == 1 ? 1 : 0));
}

void tCartridgeSPIPrimitive::tearDown(tAutoDeletingVanticBatch* batch, tStatus2& status) {
  sendPacker<tCartridgeControllerMethod13Packer>(batch, status, data_.options);
}

}  // namespace nACQPM
