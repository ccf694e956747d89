/*
 * Turns a channel's configuration words into register fields and sends sample codes to its DAC,
 * either directly or as two pulse widths. Each DAC constructor runs attach, which refuses a
 * channel without registers, then programConfiguration and a first writeSample, and reaches state
 * 1 only if all of them succeeded. A later commit programs the configuration again from the
 * current words and undoes itself on error, while uncommit clears only the enable. The ground
 * reference is a single field, programmed the same way by its constructor, engage and disengage.
 */
#include "source/acqpm/zarvo/ao/tZarvoAO_DACPrimitive.h"

#include <array>

#include "platform/ertrc/statusCodes.h"
#include "source/acqpm/zarvo/ao/aoRegisters.h"

namespace nACQPM {

namespace nReg = nAORegister;
using nACQRT100::bit;
using nACQRT100::bits;
using nACQRT100::nZarvo::tField;
using nACQRT100::nZarvo::tRegister;
using namespace nERTRC100;

struct tZarvoAO_DACChannel::tChannelRow {
  tRegister configuration;
  tField enable, option, reference, offset;
  tRegister value;
  tField sourceExtension;
};
using tChannelRow = tZarvoAO_DACChannel::tChannelRow;

namespace {

template <u32 c>
consteval tChannelRow channelRow() {
  return {nReg::dacConfiguration(c),     nReg::dacField(c, bit(6)),     nReg::dacField(c, bit(7)),
          nReg::dacField(c, bits(5, 3)), nReg::dacField(c, bits(2, 0)), nReg::dacValue(c),
          nReg::dacSourceExtension(c)};
}
constexpr std::array<tChannelRow, nReg::kDACChannels> kChannels = {channelRow<0>(), channelRow<1>(),
                                                                   channelRow<2>(), channelRow<3>()};
constexpr tField kCoarse[nReg::kPWMChannels] = {nReg::pwmCoarse(0), nReg::pwmCoarse(1)};
constexpr tField kFine[nReg::kPWMChannels] = {nReg::pwmFine(0), nReg::pwmFine(1)};
constexpr i16 kPWMStartCode = 32700;

// Words 8 to 11 name the output of channel word - 8; the three other channels take codes 4 to 6 in
// ascending order. Answers 0 when the word names no other channel.
u32 otherChannelCode(u32 word, u32 channel) {
  if (word < 8 || word > 11 || word - 8 == channel) return 0;
  const u32 k = word - 8;
  // The channel's own word is left out of the numbering, so words above it move down by one. For
  // channel 2, words 8, 9 and 11 give 4, 5 and 6, and word 10 was refused above.
  return k < channel ? 4 + k : 3 + k;
}

u32 flag(bool on) { return on ? 1 : 0; }

}  // namespace

// Words 0 and 5 share code 0, and 1 and 6 share code 1. Where the board has a source extension,
// programConfiguration sets that bit for 5 and 6, which tells the two apart.
u32 tZarvoAO_DACChannel::referenceCode(u32 word, u32 channel, tStatus2& status) {
  if (status.isFatal()) return 0;
  switch (word) {
    case 0:
    case 5:
      return 0;
    case 1:
    case 6:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    default:
      break;
  }
  const u32 code = otherChannelCode(word, channel);
  if (code == 0) status.raise(kStatusDACReferenceInvalid);
  return code;
}

// The words do not mean the same here as in referenceCode: 7 is the one that gives code 0, while
// 0, 5 and 6 raise errors of their own. Only a word that falls through to otherChannelCode, such
// as 2 or the channel's own, raises noSource.
u32 tZarvoAO_DACChannel::offsetCode(u32 word, u32 channel, tStatus2& status, i32 noSource) {
  if (status.isFatal()) return 0;
  switch (word) {
    case 7:
      return 0;
    case 1:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    case 0:
      status.raise(kStatusDACOffsetMissing);
      return 0;
    case 5:
    case 6:
      status.raise(kStatusDACOffsetInvalid);
      return 0;
    default:
      break;
  }
  const u32 code = otherChannelCode(word, channel);
  if (code == 0) status.raise(noSource);
  return code;
}

bool tZarvoAO_DACChannel::attach(const tZarvoBusResources& resources, u32 channel, u32 channels,
                                 nOBMOD100::tObject* device, tStatus2& status) {
  // The fields are stored even when the answer is false, so a refused DAC still has its channel
  // number, and rowOf or writeSample can check it later.
  map_ = resources.map();
  channel_ = channel;
  device_ = device;
  state_.setState5();
  if (status.isFatal()) return false;
  if (channel >= channels) {
    status.raise(kStatusValueOutOfRange);
    return false;
  }
  return true;
}

const tChannelRow* tZarvoAO_DACChannel::rowOf(tStatus2& status) const {
  if (status.isFatal()) return nullptr;
  if (channel_ < kChannels.size()) return &kChannels[channel_];
  status.raise(kStatusValueOutOfRange);
  return nullptr;
}

void tZarvoAO_DACChannel::flushWrites(tStatus2& status) {
  if (status.isNotFatal()) map_->getBus()->flushWrites(status);
}

void tZarvoAO_DACChannel::programConfiguration(tStatus2& status) {
  const tChannelRow* found = rowOf(status);
  if (found == nullptr) return;
  const tChannelRow& row = *found;
  map_->set(row.enable, flag(configWord1 == 1 || configWord1 == 2), &status);
  map_->set(row.option, flag(configWord2 == 1), &status);
  if (hasSourceExtension_ != 0) {
    map_->set(row.sourceExtension, flag(configWord4 == 5 || configWord4 == 6), &status);
    map_->flush(tRegister{row.sourceExtension.index}, 0, &status);
  }
  // An invalid word makes status fatal here or at the offset. The sets and the flush after it are
  // handed that same status, which is what keeps a half-built configuration off the board.
  const u32 reference = referenceCode(configWord4, channel_, status);
  map_->set(row.reference, reference, &status);
  const u32 offset = offsetCode(configWord5, channel_, status);
  map_->set(row.offset, offset, &status);
  map_->flush(row.configuration, 0, &status);
  flushWrites(status);
}

void tZarvoAO_DACChannel::commit(tStatus2& status) {
  if (status.isFatal()) return;
  programConfiguration(status);
  state_.setState2();
  // uncommit does nothing on a fatal status, so the undo runs it on the scratch status it is given
  // and the first error stays in status.
  undoOnError(status, [&](tStatus2& scratch) { uncommit(scratch); });
}

void tZarvoAO_DACChannel::uncommit(tStatus2& status) {
  const tChannelRow* found = rowOf(status);
  if (found == nullptr) return;
  const tChannelRow& row = *found;
  map_->set(row.enable, 0, &status);
  map_->flush(row.configuration, 0, &status);
  flushWrites(status);
  state_.setState1();
}

tZarvoAO_DACPrimitive::tZarvoAO_DACPrimitive(const tZarvoBusResources& resources, u32 channel,
                                             u32 hasSourceExtension, u32 configWord2Default,
                                             nOBMOD100::tObject* device, tStatus2& status) {
  // Both members must be set before programConfiguration, which reads them.
  hasSourceExtension_ = hasSourceExtension;
  configWord2 = configWord2Default;
  if (!attach(resources, channel, nReg::kDACChannels, device, status)) return;
  programConfiguration(status);
  const i16 zero = 0;
  writeSample(&zero, status);
  if (status.isNotFatal()) state_.setState1();
}

u32 tZarvoAO_DACPrimitive::writeSample(const i16* data, tStatus2& status) {
  const tChannelRow* row = rowOf(status);
  if (row == nullptr) return 1;
  map_->writeAndClear(row->value, static_cast<u32>(static_cast<i32>(*data)), &status);
  flushWrites(status);
  return 1;
}

tZarvoAO_PWM_DACPrimitive::tZarvoAO_PWM_DACPrimitive(const tZarvoBusResources& resources, u32 channel,
                                                     nOBMOD100::tObject* device, tStatus2& status) {
  hasSourceExtension_ = 1;
  configWord2 = 1;
  if (!attach(resources, channel, nReg::kPWMChannels, device, status)) return;
  programConfiguration(status);
  writeSample(&kPWMStartCode, status);
  if (status.isNotFatal()) state_.setState1();
}

u32 tZarvoAO_PWM_DACPrimitive::writeSample(const i16* data, tStatus2& status) {
  if (status.isFatal()) return 1;
  if (channel_ >= nReg::kPWMChannels) {
    status.raise(kStatusValueOutOfRange);
    return 1;
  }
  const i32 code = *data;
  // The shift rounds down and the mask is never negative, so the two parts also fit negative
  // codes. Code 32700 gives coarse 255 + 256 = 511 and fine 60 * 1564 / 1000 + 768 = 861; code -1
  // gives 255 and 966. Over the whole i16 range coarse stays within 0 to 511 and fine within 768
  // to 966.
  const u32 coarse = static_cast<u32>((code >> 7) + 256);
  const u32 fine = static_cast<u32>((code & 127) * 1564 / 1000 + 768);
  map_->setAndFlush(kCoarse[channel_], coarse, 1, &status);
  map_->setAndFlush(kFine[channel_], fine, 1, &status);
  flushWrites(status);
  return 1;
}

tZarvoAOGroundRefPrimitive::tZarvoAOGroundRefPrimitive(const tZarvoBusResources& resources, tStatus2& status)
    : map_(resources.map()) {
  state_.setState5();
  program(0, status);
  if (status.isNotFatal()) state_.setState1();
}

void tZarvoAOGroundRefPrimitive::program(u32 engaged, tStatus2& status) {
  if (status.isFatal()) return;
  map_->setAndFlush(nReg::kGroundReference, engaged, 0, &status);
  map_->getBus()->flushWrites(status);
  // engaged_ follows the board only after a write that succeeded; after a failure it keeps the
  // last known state.
  if (status.isNotFatal()) engaged_ = engaged;
}

void tZarvoAOGroundRefPrimitive::engage(tStatus2& status, void*, void*) { program(1, status); }
void tZarvoAOGroundRefPrimitive::disengage(tStatus2& status, void*, void*) { program(0, status); }

}  // namespace nACQPM
