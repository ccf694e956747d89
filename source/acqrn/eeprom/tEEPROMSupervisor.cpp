/*
 * Turns control codes into calls on a reserved EEPROM facade, its content map or its device.
 * control handles the codes without blocks itself and passes the rest by code range to
 * controlBlock, transferBytes or transferField, which check the blocks, read the leading items and
 * then move the data. The facade pointer is the shared state: tEEPROMSupervisor sets it in
 * reserveResource and clears it in releaseResource, so no code is served outside that span. Sizes
 * are checked before a payload pointer goes on, because the calls below get only a pointer and a
 * count.
 */
#include "source/acqrn/eeprom/tEEPROMSupervisor.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/supervisorCodes.h"
#include "source/toolbox/tParameterBlockValidateHelper.h"

namespace nACQRT100 {

using nACQPM::tEEPROMTransfer;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;
using nERTRC100::kStatusWrongClass;
using nRSLAY100::iControlParameterBlock;
using tValidate = tParameterBlockValidateHelper;
namespace nCode = nEEPROMControl;

namespace {

// Bytes of the items before the payload: address and count, or field id and length.
constexpr u32 kPairHead = 8;
// Coefficient, kind, record, the range as two engineering values, mode and count.
constexpr u32 kCoefficientHead = 36;

// False also for a status that was fatal before, so a caller can return on false without asking
// which of the two happened. Both sizes are 64-bit so that a product of two counts can be passed
// unwrapped.
bool hasRoom(u64 available, u64 needed, tStatus2& status) {
  if (status.isFatal()) return false;
  if (available >= needed) return true;
  status.raise(kStatusInvalidRequest);
  return false;
}

// Takes 8 bytes in the order mantissa, exponent, unit. The unit is read as signed and cast back,
// so the bits FFFF come out as 65535.
tEngineeringValue readValue(tBlockItems& items) {
  tEngineeringValue value;
  value.mantissa = items.readI32();
  value.exponent = items.readI16();
  value.unit = static_cast<u16>(items.readI16());
  return value;
}

}  // namespace

void tBaseEEPROMSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                       nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  runtimeFacade_ = runtimeFacade;
  deploy(settings, status);
  // The state moves on only when deploy has succeeded; settings of a wrong class leave it as it
  // was.
  moveIfGood(kInitialized, status);
}

void tBaseEEPROMSupervisor::deploy(const nRSLAY100::tPrimitiveSettings* settings, tStatus2& status) {
  if (status.isFatal()) return;
  const tEEPROMSettings* typed = nOBMOD100::cast<tEEPROMSettings>(settings);
  if (typed == nullptr) return status.raise(kStatusWrongClass);
  identifier_ = typed->identifier;
  // The pointer may be this object's own settings_, which then needs no copy.
  if (typed != &settings_) settings_ = *typed;
}

void tBaseEEPROMSupervisor::control(u32 code, iControlParameterBlock* in, iControlParameterBlock* out,
                                    tStatus2& status) {
  if (status.isFatal()) return;
  // Stands ahead of the switch, so even the framework's commit and uncommit are refused until a
  // facade is reserved.
  if (facade_ == nullptr) return status.raise(kStatusMissingObject);
  nACQPM::tEEPROM& facade = *facade_;
  switch (code) {
    case nRSLAY100::kCommit:
      state_ = kCommitted;
      return;
    case nRSLAY100::kUncommit:
      state_ = kResourcesLinked;
      return;
    case nCode::kOpenForRead:
      return facade.openForRead(status);
    case nCode::kOpenForWrite:
      return facade.openForWrite(status);
    case nCode::kClose:
      return facade.close(status);
    case nCode::kCommit:
      return facade.commit(status);
    case nCode::kDiscard:
      return facade.discard(status);
    case nCode::kCopySection:
      return facade.copySection(status);
    case nCode::kReinitialize:
      return facade.initialize(status);
    default:
      break;
  }
  // The range tests rely on the code values staying contiguous: 264 to 268 here, 273 to 284 for
  // fields, 255 to 260 for the map. 286 lies outside the map range and gets its own test.
  if (code >= nCode::kWriteDevice && code <= nCode::kReadCachedArray)
    return transferBytes(code, in, out, status);
  if (code >= nCode::kFirstFieldCode && code <= nCode::kLastFieldCode)
    return transferField(code, in, out, status);
  if (code >= nCode::kSelectSection && code <= nCode::kCopyMapDescription)
    return controlBlock(code, in, out, status);
  if (code == nCode::kGetMapRevision) return controlBlock(code, in, out, status);
  status.raise(kStatusInvalidRequest);
}

void tBaseEEPROMSupervisor::controlBlock(u32 code, iControlParameterBlock* in, iControlParameterBlock* out,
                                         tStatus2& status) {
  nACQPM::iEEPROMContentMap* map = facade_->map();
  if (map == nullptr) return status.raise(kStatusMissingObject);
  // These codes carry an argument in the input block. The others read none, so a missing input
  // block is no error for them.
  const bool readsInput = code == nCode::kSelectSection || code == nCode::kGetSection ||
                          code == nCode::kGetAuxiliarySection || code == nCode::kCopyMapDescription;
  if (readsInput) tValidate::validate(in, status);
  // Selecting a section is the one code here that returns nothing, hence needs no output block.
  if (code != nCode::kSelectSection) tValidate::validate(out, status);
  if (status.isFatal()) return;
  if (code == nCode::kSelectSection) {
    tBlockItems input(*in);
    const i32 section = input.readI32();
    input.merge(status);
    return map->selectSection(static_cast<u32>(section), status);
  }
  tBlockItems output(*out);
  switch (code) {
    case nCode::kGetCurrentSection:
      output.writeI32(static_cast<i32>(map->getCurrentSection()));
      break;
    case nCode::kGetSection:
    case nCode::kGetAuxiliarySection: {
      tBlockItems input(*in);
      const u32 id = static_cast<u32>(input.readI32());
      input.merge(status);
      const bool auxiliary = code == nCode::kGetAuxiliarySection;
      const u32 size = auxiliary ? map->getAuxiliarySectionSize(id, status) : map->getSectionSize(id, status);
      const u32 base = auxiliary ? map->getAuxiliarySectionBase(id, status) : map->getSectionBase(id, status);
      // Leaves before the first write, so a failed query puts neither size nor base into the
      // output block.
      if (status.isFatal()) return;
      output.writeU32(size);
      output.writeU32(base);
      break;
    }
    case nCode::kGetMapInfo: {
      const u32 info = map->getMapInfo(status);
      if (status.isFatal()) return;
      output.writeU32(info);
      break;
    }
    case nCode::kCopyMapDescription: {
      tBlockItems input(*in);
      const u32 count = input.readU32();
      input.merge(status);
      if (!hasRoom(out->getSize(), count, status)) return;
      // The map writes straight into the block and not through output, so there are no item errors
      // to merge afterwards.
      return map->copyMapDescription(out->getWritableData(), count, status);
    }
    default: {
      u32 value = 0;
      map->getMapRevision(&value, status);
      if (status.isFatal()) return;
      output.writeU32(value);
      break;
    }
  }
  output.merge(status);
}

void tBaseEEPROMSupervisor::transferBytes(u32 code, iControlParameterBlock* in, iControlParameterBlock* out,
                                          tStatus2& status) {
  const bool writes = code == nCode::kWriteDevice || code == nCode::kWriteCached;
  tValidate::validate(in, status);
  if (!writes) tValidate::validate(out, status);
  if (status.isFatal()) return;
  // Guarantees that the later in->getSize() - kPairHead cannot go below zero. Reads have no
  // payload behind the head; for them a short block shows up when the items are merged.
  if (writes && !hasRoom(in->getSize(), kPairHead, status)) return;
  tBlockItems input(*in);
  const u32 address = input.readU32();
  const u32 count = input.readU32();
  // Only the array code carries this third item; reading it for a write would take the first
  // payload bytes for a count.
  const u32 elementCount = code == nCode::kReadCachedArray ? input.readU32() : 1;
  input.merge(status);
  if (status.isFatal()) return;
  nACQPM::iEEPROMDevice* device = facade_->device();
  switch (code) {
    case nCode::kWriteDevice:
    case nCode::kWriteCached:
      if (!hasRoom(in->getSize() - kPairHead, count, status)) return;
      // Writes go to the device directly and need this test, while reads go through the facade.
      if (device == nullptr) return status.raise(kStatusMissingObject);
      if (code == nCode::kWriteDevice)
        return device->writeDevice(address, count, in->getData() + kPairHead, status, facade_->byteOrder());
      return device->writeCached(address, count, in->getData() + kPairHead, status, facade_->byteOrder());
    case nCode::kReadDevice:
      if (!hasRoom(out->getSize(), count, status)) return;
      return facade_->readDevice(address, out->getWritableData(), count, status);
    case nCode::kReadCached:
      if (!hasRoom(out->getSize(), count, status)) return;
      return facade_->readCached(address, out->getWritableData(), count, status);
    default:
      // Multiplied in 64 bits: 65536 elements of 65536 bytes would give 0 in 32 bits and pass any
      // block.
      if (!hasRoom(out->getSize(), u64(count) * elementCount, status)) return;
      return facade_->readCachedArray(address, out->getWritableData(), count, elementCount, status);
  }
}

void tBaseEEPROMSupervisor::transferField(u32 code, iControlParameterBlock* in, iControlParameterBlock* out,
                                          tStatus2& status) {
  // Codes run in groups of four, one group for each field type. Code 278 gives 278 - 273 = 5, so
  // field 1 (scalar) and transfer 1 (write cached); tEEPROMTransfer must keep the order of the
  // codes.
  const u32 field = (code - nCode::kFirstFieldCode) / 4;
  const auto transfer = static_cast<tEEPROMTransfer>((code - nCode::kFirstFieldCode) % 4);
  const bool writes = transfer == tEEPROMTransfer::writeDevice || transfer == tEEPROMTransfer::writeCached;
  tValidate::validate(in, status);
  if (!writes) tValidate::validate(out, status);
  if (status.isFatal()) return;
  const u32 head = field == 0 ? kCoefficientHead : kPairHead;
  // A write needs the whole head so that the subtraction below cannot wrap. A coefficient needs it
  // in both directions; scalar and text reads pass with 0 and leave a short block to the item
  // reader.
  if (!hasRoom(in->getSize(), field == 0 || writes ? head : 0, status)) return;
  tBlockItems input(*in);
  nACQPM::tCoefficientSelector selector;
  u32 id = 0;
  // The reading order is the block's layout: three words, two 8-byte values, the mode and the
  // count make 12 + 16 + 4 + 4 = 36 bytes, which kCoefficientHead must match.
  if (field == 0) {
    selector.coefficient = input.readU32();
    selector.kind = input.readU32();
    selector.record = input.readU32();
    selector.range.low = readValue(input);
    selector.range.high = readValue(input);
    selector.mode = input.readU32();
  } else {
    id = input.readU32();
  }
  const u32 count = input.readU32();
  input.merge(status);
  if (status.isFatal()) return;
  // For a write the payload is what follows the head: a 20-byte block for a scalar holds a count
  // of up to 12.
  if (!hasRoom(writes ? in->getSize() - head : out->getSize(), count, status)) return;
  // One pointer serves both directions, which is why a write takes the input block's writable
  // view.
  u8* buffer = writes ? in->getWritableData() + head : out->getWritableData();
  switch (field) {
    case 0:
      return facade_->accessCoefficient(transfer, selector, buffer, count, status);
    case 1:
      return facade_->accessScalar(transfer, id, buffer, count, status);
    default:
      return facade_->accessText(transfer, id, buffer, count, status);
  }
}

void tEEPROMSupervisor::initialize(const nRSLAY100::tPrimitiveSettings* settings,
                                   nRSLAY100::iRuntimeFacade* runtimeFacade, tStatus2& status) {
  if (status.isFatal()) return;
  // The reserver gets its facade and the address of identifier_ before the base call, whose deploy
  // then fills that member.
  reserver_.setRuntimeFacade(runtimeFacade);
  reserver_.setIdentifier(&identifier_);
  tBaseEEPROMSupervisor::initialize(settings, runtimeFacade, status);
}

void tEEPROMSupervisor::reserveResource(tStatus2& status) {
  if (status.isFatal()) return;
  reserver_.reserve(status);
  if (status.isFatal()) return;
  // Set only after a successful reservation, so after a refused one control still finds no facade.
  facade_ = reserver_.getPrimitive();
  moveIfGood(kReserved, status);
}

void tEEPROMSupervisor::releaseResource(tStatus2& status) {
  if (status.isFatal()) return;
  // Cleared before the release, so this object no longer uses a facade that another holder may
  // get. The release reports into its own status, and the merged result decides whether the state
  // moves to kLinked.
  facade_ = nullptr;
  tStatus2 scratch;
  reserver_.release(scratch);
  status.merge(scratch);
  moveIfGood(kLinked, status);
}

}  // namespace nACQRT100
