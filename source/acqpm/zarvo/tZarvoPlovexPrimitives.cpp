#include "source/acqpm/zarvo/tZarvoPlovexPrimitives.h"

#include "platform/busdv/tBus.h"
#include "platform/ertrc/statusCodes.h"

namespace nACQPM {

namespace {

using nACQRT100::bit;
using nACQRT100::bits;
using nACQRT100::tZarvoMap;
using nACQRT100::nZarvo::tGroupLocks;
using tField = tZarvoMap::tField;
using tRegister = tZarvoMap::tRegister;

constexpr tRegister kLinkControl = tZarvoMap::reg(57);
constexpr tField kSoftwareTiming = tZarvoMap::field(kLinkControl, bit(0));
constexpr tField kLinkPath2 = tZarvoMap::field(kLinkControl, bit(1));
constexpr tField kLinkPath1 = tZarvoMap::field(kLinkControl, bit(2));
constexpr tField kCommLine4 = tZarvoMap::field(kLinkControl, bit(3));
constexpr tField kCommLine2 = tZarvoMap::field(kLinkControl, bit(4));
constexpr tField kEngineOption = tZarvoMap::field(kLinkControl, bit(5));
constexpr tField kTransferStart = tZarvoMap::field(kLinkControl, bit(6));  // cleared after each write
constexpr tField kEngineEnabled = tZarvoMap::field(kLinkControl, bit(7));
constexpr tRegister kLinkDataIn = tZarvoMap::reg(60);
constexpr tRegister kLinkDataOut = tZarvoMap::reg(61);
constexpr tField kLinkDataOutWhole = tZarvoMap::whole(kLinkDataOut);
constexpr tRegister kEngineStatus = tZarvoMap::reg(62);
constexpr tRegister kLinkPath2Register = tZarvoMap::reg(63);
constexpr tField kLinkPath2Enable = tZarvoMap::field(kLinkPath2Register, bit(0));
constexpr tField kLinkRouting = tZarvoMap::whole(tZarvoMap::reg(64));
constexpr tRegister kPFIDirection = tZarvoMap::reg(44);
constexpr tField kPFI10Output = tZarvoMap::field(kPFIDirection, bit(10));
constexpr tField kPFI10Source = tZarvoMap::field(tZarvoMap::reg(89), bits(9, 5));

// What path 1 routes onto the lines.
constexpr u32 kRoutedValue = 7;
constexpr u32 kPFI10LinkSource = 11;
constexpr u32 kDataInLine = 0x10;
constexpr u32 kDataOutLine = 0x1;
constexpr u32 kCommLine2Bit = 0x2;
constexpr u32 kCommLine4Bit = 0x4;
constexpr u32 kOutputLines = 0x7;

bool hasPath1(u32 mode) { return mode == nDIGPM100::kRoutePath1 || mode == nDIGPM100::kRouteBoth; }
bool hasPath2(u32 mode) { return mode == nDIGPM100::kRoutePath2 || mode == nDIGPM100::kRouteBoth; }

void setAndWrite(nACQRT100::tZarvo& map, tField field, u32 value, tStatus2& status) {
  map.setAndFlush(field, value, 1, &status);
}

}  // namespace

tZarvoCommRoutingPrimitive::tZarvoCommRoutingPrimitive(nACQRT100::tZarvo* map,
                                                       nDIGPM100::iImmedDigPrim* port0, tStatus2& status)
    : map_(map), port0_(port0) {
  if (status.isNotFatal()) unroute(nDIGPM100::kRouteBoth, status);
}

void tZarvoCommRoutingPrimitive::setLineReserver(nDIGRN100::iDigitalLineReserver* reserver,
                                                 tStatus2& status) {
  if (status.isNotFatal()) lineReserver_ = reserver;
}

void tZarvoCommRoutingPrimitive::setPFIReserver(nDIGRN100::iDigitalLineReserver* reserver, tStatus2& status) {
  if (status.isNotFatal()) pfiReserver_ = reserver;
}

void tZarvoCommRoutingPrimitive::route(u32 mode, tStatus2& status) {
  if (status.isFatal()) return;
  if (lineReserver_ == nullptr || pfiReserver_ == nullptr || (hasPath1(mode) && port0_ == nullptr))
    return status.raise(nERTRC100::kStatusMissingObject);
  if (hasPath1(mode)) {
    bool tookLines = false;
    bool tookPFI = false;
    if (reservedLines_ == 0) {
      lineReserver_->reserve(kLinkLines, status);
      tookLines = status.isNotFatal();
      if (tookLines) reservedLines_ = kLinkLines;
    }
    if (reservedPFI_ == 0 && status.isNotFatal()) {
      pfiReserver_->reserve(kLinkPFI, status);
      tookPFI = status.isNotFatal();
      if (tookPFI) reservedPFI_ = kLinkPFI;
    }
    if (status.isFatal()) {
      tStatus2 scratch;
      if (tookLines) lineReserver_->release(kLinkLines, scratch);
      if (tookPFI) pfiReserver_->release(kLinkPFI, scratch);
      if (tookLines) reservedLines_ = 0;
      if (tookPFI) reservedPFI_ = 0;
      return;
    }
    port0_->configure(kDataInLine, nDIGPM100::kModeInput, status);
    setAndWrite(*map_, kLinkPath1, 1, status);
    map_->setAndFlush(kLinkRouting, kRoutedValue, 0, &status);
    port0_->configure(kOutputLines, nDIGPM100::kModeOutput, status);
    tGroupLocks group(*map_, {kPFIDirection}, &status);
    map_->setAndFlush(kPFI10Source, kPFI10LinkSource, 0, &status);
    map_->setAndFlush(kPFI10Output, 1, 0, &status);
  }
  if (hasPath2(mode)) {
    setAndWrite(*map_, kLinkPath2, 1, status);
    tGroupLocks group(*map_, {kLinkPath2Register}, &status);
    map_->setAndFlush(kLinkPath2Enable, 1, 0, &status);
  }
  map_->getBus()->flushWrites(status);
}

void tZarvoCommRoutingPrimitive::unroute(u32 mode, tStatus2& status) {
  tStatus2 scratch;
  if (hasPath1(mode)) {
    if (reservedLines_ == kLinkLines) {
      if (port0_ != nullptr) port0_->configure(kLinkLines, nDIGPM100::kModeInput, scratch);
      setAndWrite(*map_, kLinkPath1, 0, scratch);
      map_->setAndFlush(kLinkRouting, 0, 0, &scratch);
    }
    if (reservedPFI_ == kLinkPFI) {
      tGroupLocks group(*map_, {kPFIDirection}, &scratch);
      map_->setAndFlush(kPFI10Output, 0, 0, &scratch);
    }
  }
  if (hasPath2(mode)) {
    setAndWrite(*map_, kLinkPath2, 0, scratch);
    tGroupLocks group(*map_, {kLinkPath2Register}, &scratch);
    map_->setAndFlush(kLinkPath2Enable, 0, 0, &scratch);
  }
  map_->getBus()->flushWrites(scratch);
  if (hasPath1(mode)) {
    if (reservedLines_ == kLinkLines && lineReserver_ != nullptr) lineReserver_->release(kLinkLines, scratch);
    if (reservedPFI_ == kLinkPFI && pfiReserver_ != nullptr) pfiReserver_->release(kLinkPFI, scratch);
    reservedLines_ = 0;
    reservedPFI_ = 0;
  }
  status.merge(scratch);
}

void tZarvoCommRoutingPrimitive::unrouteAll(tStatus2& status) {
  tStatus2 scratch;
  unroute(nDIGPM100::kRouteBoth, scratch);
  status.merge(scratch);
}

tZarvoHWTimingControllerPrimitive::tZarvoHWTimingControllerPrimitive(nACQRT100::tZarvo* map, tStatus2& status)
    : map_(map) {
  if (status.isFatal()) return;
  map_->set(kSoftwareTiming, 1, &status).set(kEngineOption, 1, &status).set(kEngineEnabled, 0, &status);
  map_->flush(kLinkControl, 1, &status);
  map_->getBus()->flushWrites(status);
}

void tZarvoHWTimingControllerPrimitive::enable(tStatus2& status) {
  if (status.isFatal() || enabled_ != 0) return;
  setAndWrite(*map_, kEngineEnabled, 1, status);
  enabled_ = 1;
}

void tZarvoHWTimingControllerPrimitive::disable(tStatus2& status) {
  if (status.isFatal() || enabled_ == 0) return;
  setAndWrite(*map_, kEngineEnabled, 0, status);
  enabled_ = 0;
}

void tZarvoHWTimingControllerPrimitive::setLinkOption(u32 value, tStatus2& status) {
  if (status.isFatal() || value == linkOption_) return;
  if (value <= 1) setAndWrite(*map_, kEngineOption, value, status);
  linkOption_ = value;
}

void tZarvoHWTimingControllerPrimitive::startTransfer(tStatus2& status) {
  if (status.isFatal()) return;
  if (enabled_ == 0) return status.raise(nERTRC100::kStatusLinkEngineState);
  setAndWrite(*map_, kTransferStart, 1, status);
  busy_ = 1;
}

u8 tZarvoHWTimingControllerPrimitive::readData(tStatus2& status) {
  if (status.isFatal()) return 0xFF;
  const u32 value = map_->refresh(kLinkDataIn, &status);
  return status.isFatal() ? 0xFF : static_cast<u8>(value);
}

void tZarvoHWTimingControllerPrimitive::writeData(u8 value, tStatus2& status) {
  map_->setAndFlush(kLinkDataOutWhole, value, 0, &status);
}

u32 tZarvoHWTimingControllerPrimitive::isBusy(tStatus2& status) {
  if (status.isFatal() || busy_ == 0) return 0;
  const u32 state = map_->refresh(kEngineStatus, &status);
  if (status.isFatal()) return 0;
  if ((state & 1) != 0) return 1;
  busy_ = 0;
  return 0;
}

void tZarvoSWTimingControllerPrimitive::setSoftwareTiming(u32 value, tStatus2& status) {
  if (status.isFatal()) return;
  if (map_->get(kEngineEnabled, &status) != 0) return status.raise(nERTRC100::kStatusLinkEngineState);
  map_->setAndFlush(kSoftwareTiming, value == 1 ? 1 : 0, 0, &status);
}

tZarvoPlovexCommLinesPrimitive::tZarvoPlovexCommLinesPrimitive(nACQRT100::tZarvo* map, tStatus2& status)
    : map_(map) {
  if (status.isFatal()) return;
  map_->setAndFlush(kLinkDataOutWhole, 1, 1, &status);
  setAndWrite(*map_, kCommLine2, 0, status);
  setAndWrite(*map_, kCommLine4, 0, status);
}

u32 tZarvoPlovexCommLinesPrimitive::read(u32 mask, u32& value, tStatus2& status) {
  value = 0;
  if (status.isFatal()) return 0;
  if ((mask & kDataInLine) != 0 && (map_->refresh(kLinkDataIn, &status) & 1) != 0) value |= kDataInLine;
  if ((mask & kCommLine4Bit) != 0 && map_->get(kCommLine4, &status) != 0) value |= kCommLine4Bit;
  if ((mask & kCommLine2Bit) != 0 && map_->get(kCommLine2, &status) != 0) value |= kCommLine2Bit;
  if (status.isFatal()) value = 0;
  return 1;
}

u32 tZarvoPlovexCommLinesPrimitive::write(u32 mask, u32 value, tStatus2& status) {
  if (status.isFatal()) return 0;
  if ((mask & kDataOutLine) != 0) map_->setAndFlush(kLinkDataOutWhole, value & 1, 0, &status);
  if ((mask & kCommLine2Bit) != 0) map_->setAndFlush(kCommLine2, (value >> 1) & 1, 0, &status);
  if ((mask & kCommLine4Bit) != 0) map_->setAndFlush(kCommLine4, (value >> 2) & 1, 0, &status);
  return 1;
}

}  // namespace nACQPM
