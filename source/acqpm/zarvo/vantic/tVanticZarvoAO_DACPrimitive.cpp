/*
 * Turns a channel's record and its output codes into calls on the firmware DAC object. setConfig
 * only stores the record; commit, or the constructor on a board it may initialize, sends it
 * through program. writeValue reorders the code into code_ and sends it under an id from the
 * frame's reserver, and cancel works on that same reserver to break the write off. Since a cancel
 * leaves a mark there, commit and uncommit reset the reserver before their own calls.
 */
#include "source/acqpm/zarvo/vantic/tVanticZarvoAO_DACPrimitive.h"

#include "source/acqpm/zarvo/ao/tZarvoAO_DACPrimitive.h"
#include "source/firmware/orvfw/tAO_DAC.h"

namespace nACQPM {

namespace {

using nORVFW::tAO_DAC;

constexpr const char* kSource = "tVanticZarvoAO_DACPrimitive";

void fail(i32 code, tStatus2& status) {
  // An error already in the status is kept, so the first failure is the one reported.
  if (status.isNotFatal()) status.raise(code, nERTRC100::kComponentModule, kSource, 0);
}

bool isFirstGeneration(const nACQRT100::tOrvikBoardDescription* description) {
  return description != nullptr && description->isFirstGenerationUSB();
}

// Null both without a description and for a board without analog output; the constructor then
// makes an empty code buffer.
const nACQRT100::tAODescription* outputOf(const nACQRT100::tOrvikBoardDescription* description) {
  return description != nullptr ? description->analogOutput : nullptr;
}

}  // namespace

tVanticZarvoAO_DACPrimitive::tVanticZarvoAO_DACPrimitive(const nACQRT100::tOrvikBoardDescription* description,
                                                         u32 channel, const tVanticPrimitiveContext& context,
                                                         u32 simulated, tStatus2& status)
    : frame_(context.dispatcher, context.pool, status), description_(description), channel_(channel) {
  const nACQRT100::tAODescription* output = outputOf(description);
  // This size is the channel's code width from here on: writeValue takes it as the number of bytes
  // to read from its caller.
  if (!code_.resize(output != nullptr ? output->codeBytes : 0, 0))
    fail(nERTRC100::kStatusAllocationFailed, status);
  if (simulated != 0 || context.initializesBoard == 0) return;
  program(status);
  nKOSVA::tVector<u8> zero;
  if (zero.resize(code_.size(), 0)) {
    writeValue(zero.data(), status);
  } else {
    fail(nERTRC100::kStatusAllocationFailed, status);
  }
}

void tVanticZarvoAO_DACPrimitive::setConfig(const nACQRT100::tAO_DACConfig& config, tStatus2& status) {
  if (status.isFatal()) return;
  config_ = config;
}

void tVanticZarvoAO_DACPrimitive::program(tStatus2& status) {
  if (status.isFatal()) return;
  const nACQRT100::tAODescription* output = outputOf(description_);
  const u8 extraBit = config_.modeCode == 5 || config_.modeCode == 6 ? 1 : 0;
  const u8 flag = static_cast<u8>(output != nullptr ? output->outputTimingFlag : 0);
  // The same codes as the register-level channel's. The reference is looked up before the mode, so
  // that a record with both wrong reports the reference.
  const u32 field4 = static_cast<u32>(config_.modeCode), field5 = static_cast<u32>(config_.referenceCode);
  tStatus2 lookup;
  // The helpers' names run crosswise to the fields: offsetCode translates the record's
  // referenceCode into referenceByte, and the helper called referenceCode translates modeCode into
  // modeByte.
  const u8 referenceByte = static_cast<u8>(
      tZarvoAO_DACChannel::offsetCode(field5, channel_, lookup, nERTRC100::kStatusDACSourceInvalid));
  const u8 modeByte = static_cast<u8>(tZarvoAO_DACChannel::referenceCode(field4, channel_, lookup));
  // Only the code is carried over, raised anew with this class as its source, and the return comes
  // before anything is sent.
  if (lookup.isFatal()) return fail(lookup.getCode(), status);
  const u8 enabled = config_.outputMode == 1 || config_.outputMode == 2 ? 1 : 0;
  const u8 polarity = config_.polarity == 1 ? 1 : 0;
  frame_.call<tAO_DAC>(
      status,
      [&](tAO_DAC& dac, tStatus2& s) {
        dac.callMethod08(enabled, polarity, modeByte, referenceByte, flag, extraBit, s);
      },
      static_cast<u16>(channel_));
}

void tVanticZarvoAO_DACPrimitive::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // Without the reset, a write cancelled earlier would make the reserver refuse the call that
  // programs the channel.
  if (frame_.reserver() != nullptr) frame_.reserver()->resetAfterAbort(status);
  program(status);
  if (status.isNotFatal()) return;
  // The undo runs under its own status, so the caller keeps the error that made the commit fail.
  tStatus2 scratch;
  uncommit(scratch);
}

void tVanticZarvoAO_DACPrimitive::arm(tStatus2& status) { refuseOnUSB(kSource, &status); }
void tVanticZarvoAO_DACPrimitive::start(tStatus2& status) { refuseOnUSB(kSource, &status); }
void tVanticZarvoAO_DACPrimitive::stop(tStatus2& status) { refuseOnUSB(kSource, &status); }
void tVanticZarvoAO_DACPrimitive::disarm(tStatus2& status) { refuseOnUSB(kSource, &status); }

// A cancel leaves the reserver refusing the cancelled write's next call; the uncommit that ends the
// task is not that call, and without it the channel would stay committed on the board.
void tVanticZarvoAO_DACPrimitive::uncommit(tStatus2& status) {
  if (frame_.reserver() != nullptr) frame_.reserver()->resetAfterAbort(status);
  frame_.call<tAO_DAC>(
      status, [](tAO_DAC& dac, tStatus2& s) { dac.callMethod09(s); }, static_cast<u16>(channel_));
}

void tVanticZarvoAO_DACPrimitive::cancel(tStatus2& status) {
  if (status.isFatal()) return;
  nVNTLB100::iVTIDReserver* reserver = frame_.reserver();
  if (reserver == nullptr) {
    status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, "tAutoVTIDAborter", 0);
    return;
  }
  // With no id outstanding there is no write to break off, and the reserver is left unmarked.
  if (reserver->isOutstanding(status) == 0) return;
  if (!isFirstGeneration(description_)) {
    // The abort names the request by its id, so it has to come before the release below; once
    // given back, the id no longer stands for this write.
    const u8 id = reserver->id(status);
    if (frame_.dispatcher() == nullptr) {
      status.raise(nERTRC100::kStatusMissingObject, nERTRC100::kComponentModule, "tAutoVTIDAborter", 0);
    } else {
      frame_.dispatcher()->abort(id, status, 0);
    }
  }
  // The release gets a fresh status so that a failed abort does not hold it up; its own error is
  // merged afterwards.
  tStatus2 scratch;
  reserver->releaseAfterAbort(scratch);
  status.merge(scratch);
}

bool tVanticZarvoAO_DACPrimitive::writeValue(const u8* code, tStatus2& status) {
  if (status.isFatal()) return false;
  const std::size_t width = code_.size();
  // Reverses the bytes: the two-byte code 0x1234, stored as 34 12, goes out as 12 34. The caller's
  // buffer must hold at least code_.size() bytes.
  for (std::size_t i = 0; i < width; ++i) code_[i] = code[width - 1 - i];
  bool written = false;
  {
    nVNTLB100::tAutoAbortableVTIDReserver vtid(frame_.reserver(), status);
    if (vtid.reserved() != 0) {
      tAO_DAC dac(frame_.reserver()->id(status), static_cast<u16>(channel_), frame_.dispatcher(), status);
      if (status.isNotFatal()) dac.callMethod10(code_.span(), status);
    }
    // Taken before the reservation object goes out of scope, so the answer tells how the write
    // went, whatever giving back the id does.
    written = status.isNotFatal();
  }
  return written;
}

void tVanticZarvoAO_DACPrimitive::setSwitch(u8 value, tStatus2& status) {
  frame_.call<tAO_DAC>(
      status, [value](tAO_DAC& dac, tStatus2& s) { dac.callMethod11(value, s); }, static_cast<u16>(channel_));
}

}  // namespace nACQPM
