/*
 * Answers the TEDS codes by checking the blocks, decoding the leading values and calling one
 * operation of the communicator primitive. control refuses a request without a primitive before
 * the base sees it, and controlParameter depends on that, as it dereferences the primitive
 * untested. The primitive gets bare data pointers, so the block sizes are settled before the call.
 */
#include "source/acqrn/teds/tTEDSSupervisor.h"

#include "platform/ertrc/statusCodes.h"
#include "source/toolbox/tParameterBlockValidateHelper.h"

namespace nACQRT100 {

using nRSLAY100::iControlParameterBlock;
using tValidate = tParameterBlockValidateHelper;
namespace nCode = nTEDSControl;

namespace {
constexpr u32 kRecord = nACQPM::iTEDSCommunicatorPrimitive::kChannelRecordSize;
// The three values before the data of a memory write, the one before a channel record.
constexpr u32 kMemoryHead = 12;
constexpr u32 kChannelHead = 4;
}  // namespace

tTEDSSupervisor::tTEDSSupervisor() { setUpAI({.commit = 1, .uncommit = 1}); }

void tTEDSSupervisor::control(u32 code, iControlParameterBlock* inBlock, iControlParameterBlock* outBlock,
                              tStatus2& status) {
  if (status.isFatal()) return;
  if (getPrimitive() == nullptr) return status.raise(nERTRC100::kStatusMissingObject);
  tAISupervisor::control(code, inBlock, outBlock, status);
}

void tTEDSSupervisor::requestCancel(tStatus2& status) {
  if (nACQPM::iTEDSCommunicatorPrimitive* primitive = getPrimitive()) primitive->cancel(status);
}

void tTEDSSupervisor::controlParameter(u32 code, iControlParameterBlock* in, iControlParameterBlock* out,
                                       tStatus2& status) {
  // The range test relies on the six codes being consecutive, 410 to 415; the switch below can
  // then leave its default to the channel state.
  if (code < nCode::kReadMemory || code > nCode::kGetChannelState)
    return status.raise(nERTRC100::kStatusUnsupported);
  const bool needsOutput = code != nCode::kWriteMemory && code != nCode::kWriteChannelConfiguration;
  tValidate::validate(in, status);
  if (needsOutput) tValidate::validate(out, status);
  if (status.isFatal()) return;
  tBlockItems input(*in);
  const bool memory = code == nCode::kReadMemory || code == nCode::kWriteMemory;
  // Every code starts with one u32; only the memory codes carry a count and a mode after it. A
  // block that ends too early shows up in the merge.
  const u32 first = input.readU32();
  const u32 count = memory ? input.readU32() : 0;
  const u32 mode = memory ? input.readU32() : 0;
  input.merge(status);
  if (status.isFatal()) return;
  // Computed in 64 bits so that a huge count cannot wrap: 12 + 0xFFFFFFFF would be 11 in a u32 and
  // pass. Writing 20 bytes needs 32 in the input block, reading 20 needs 20 in the output block.
  // The channel state needs 0 here because writeU32 reports on its own.
  const u64 needed = code == nCode::kReadMemory                  ? u64(count)
                     : code == nCode::kWriteMemory               ? kMemoryHead + u64(count)
                     : code == nCode::kWriteChannelConfiguration ? u64(kMemoryHead)
                     : code == nCode::kGetChannelState           ? 0
                                                                 : u64(kRecord);
  const u32 available = code == nCode::kWriteMemory || code == nCode::kWriteChannelConfiguration
                            ? in->getSize()
                            : out->getSize();
  if (available < needed) return status.raise(nERTRC100::kStatusInvalidRequest);
  nACQPM::iTEDSCommunicatorPrimitive& primitive = *getPrimitive();
  switch (code) {
    case nCode::kReadMemory:
      return primitive.readMemory(first, count, mode, out->getWritableData(), status);
    case nCode::kWriteMemory:
      return primitive.writeMemory(first, count, mode, in->getData() + kMemoryHead, status);
    case nCode::kReadChannelData:
      return primitive.readChannelData(first, out->getWritableData(), status);
    case nCode::kReadChannelConfiguration:
      return primitive.readChannelConfiguration(first, out->getWritableData(), status);
    case nCode::kWriteChannelConfiguration:
      return primitive.writeChannelConfiguration(first, in->getData() + kChannelHead, status);
    default: {
      const u32 state = primitive.getChannelState(first, status);
      if (status.isFatal()) return;
      // The block writer works on a bare code, so the status goes in as one and is set again only
      // when the write changed it.
      i32 code32 = status.getCode();
      out->writeU32(state, code32);
      if (code32 != status.getCode()) status.setCode(code32);
      return;
    }
  }
}

}  // namespace nACQRT100
