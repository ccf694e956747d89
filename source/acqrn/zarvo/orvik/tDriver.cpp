#include "source/acqrn/zarvo/orvik/tDriver.h"

#include <array>
#include <iterator>
#include <string_view>

#include "platform/dmaco/tDeviceRegistrar.h"
#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/kosva/moduleServices.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/shdgr/tSharedImmedDigResource.h"
#include "source/acqpm/eeprom/tEEPROMPowerupPrimitives.h"
#include "source/acqrn/eeprom/tEEPROMAccessReservationStrategy.h"
#include "source/firmware/imageDownloaders.h"
#include "source/firmware/kerrin/Global_Class.h"
#include "source/firmware/orvfw/PyrrinSoftReset.h"
#include "source/firmware/orvfw/tFlashEEPROM.h"
#include "source/firmware/orvfw/tHardwareVerification.h"
#include "source/firmware/ostfw/tControl.h"
#include "source/firmware/pingPong.h"
#include "source/firmware/salfw/tHardwareVerification.h"
#include "source/firmware/tUSBControlMessage.h"
#include "source/firmware/tVanticAccess.h"
#include "source/records/tCounterDeviceCatalog.h"

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusContextRemoving;
using nERTRC100::kStatusDeviceNotAnswering;
using nERTRC100::kStatusDeviceNotResponding;
using nERTRC100::kStatusDeviceNotSupported;
using nERTRC100::kStatusDeviceOffline;
using nERTRC100::kStatusFirmwareUpdateNeeded;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;
using nERTRC100::kStatusRequestCancelled;
using nERTRC100::kStatusResourceMissing;
using nERTRC100::kStatusSupplyRailFault;
using nERTRC100::kStatusUnsupported;

using nRSLAY100::tGeneralIdentifier;
using nRSLAY100::tGUIDIdentifier;

namespace {

// Every register-level board offers its frequency output under this name.
constexpr const char* kFreqOutPoolName = "FREQ OUT";
constexpr const char* kLineFilterPoolName = "tZarvoLineFilterPrimitive";
constexpr const char* kEndpointManagerPoolName = "VanticEndpointManager";
// The pools of a board's signal-conditioning link and its immediate-digital primitive share one number.
constexpr u32 kImmedDigNumber = 2;
// A row's number when it makes one pool per channel, port, filter, counter or endpoint, each numbered
// by its index.
constexpr u32 kEach = 0xFFFFFFFF;
// The reservers of the chassis link's lines go to its routing once its pool is registered.
constexpr u8 kCommRoutingRegistration = 29;
// A first-generation board's counters have the firmware objects of its third and fourth lists.
constexpr u32 kFirstCounterInstanceList = 2;
// The restart resets a first-generation board without the header flag that bring-up sets.
constexpr u8 kRestartResetFlag = 0;
// The item kind that names a faulty supply rail in the verification's report.
constexpr u32 kRailItem = 94;
constexpr u32 kEventLogError = 10;
// The control stream the packet path opens beside its two bulk streams.
constexpr nBUSDV100::tControlStreamParameterUSB kControlStream{nBUSDV100::kStreamKindControl, 0};

constexpr const char* kImmedDigLatchingPrimName = "ImmedDigLatchingPrim";

// What the rows of the population list ask of the board's row and the per-device object.
const tOrvikBoardDescription& board(const tDriver& driver) { return *driver.getBoard(); }
const tOrvikDevice& device(const tDriver& driver) { return *driver.getDevice(); }

bool isRegisterLevel(const tDriver& driver) { return !board(driver).isUSB(); }
bool isUSB(const tDriver& driver) { return board(driver).isUSB(); }
bool isSecondGeneration(const tDriver& driver) {
  return isUSB(driver) && board(driver).firstGenerationUSB == nullptr;
}
bool namesRegistrar(const tDriver& driver) {
  const tRoutingDescription* routing = board(driver).routing;
  return routing != nullptr && routing->registrarClass != nullptr && *routing->registrarClass != 0;
}
bool hasPLL(const tDriver& driver) { return board(driver).pllPresent != 0; }
bool hasAnalogTrigger(const tDriver& driver) { return board(driver).hasAnalogTrigger(); }
bool hasAnalogInput(const tDriver& driver) { return board(driver).analogInput != nullptr; }
template <u32 tAITransferFlags::*kTransfer>
bool hasAITransfer(const tDriver& driver) {
  const tAIDescription* ai = board(driver).analogInput;
  return ai != nullptr && ai->transfers != nullptr && ai->transfers->*kTransfer != 0;
}
bool hasAnalogOutput(const tDriver& driver) { return board(driver).analogOutput != nullptr; }
bool hasGroundReference(const tDriver& driver) {
  return hasAnalogOutput(driver) && board(driver).analogOutput->groundReference != 0;
}
bool hasCorrelatedDigital(const tDriver& driver) { return board(driver).correlatedDigital != nullptr; }
bool hasRegisterLevelCorrelatedDigital(const tDriver& driver) {
  return hasCorrelatedDigital(driver) && isRegisterLevel(driver);
}
bool isCounterDevice(const tDriver& driver) {
  i32 notListed = 0;
  return findCounterDevice(board(driver).productId, &notListed) != nullptr;
}
bool isRegisterLevelCounterDevice(const tDriver& driver) {
  return isRegisterLevel(driver) && isCounterDevice(driver);
}
bool isUSBCounterDevice(const tDriver& driver) { return isUSB(driver) && isCounterDevice(driver); }
bool hasDigitalLines(const tDriver& driver) {
  return board(driver).digital != nullptr &&
         (device(driver).digitalSubsystem() != nullptr || device(driver).usbDigitalSubsystem() != nullptr);
}
bool hasStaticDigital(const tDriver& driver) {
  return hasDigitalLines(driver) && board(driver).digital->staticDigital != 0;
}
bool hasUSBStaticDigital(const tDriver& driver) { return hasStaticDigital(driver) && isUSB(driver); }
bool hasLineFilters(const tDriver& driver) {
  const tLineFilterDescription* filters = board(driver).lineFilter;
  return filters != nullptr && filters->pfiLines != 0;
}
bool hasCalibration(const tDriver& driver) { return board(driver).calibration != nullptr; }

template <nOBMOD100::tObject* tOrvikAIPrimitives::*kMember>
nOBMOD100::tObject* aiMember(const tDriver& driver) {
  return device(driver).aiPrimitives().*kMember;
}
// The member of whichever correlated-digital set the board has.
template <class F>
nOBMOD100::tObject* cdioMember(const tDriver& driver, F member) {
  if (const nACQPM::tZarvoCDIOSet* set = device(driver).correlatedDigital()) return member(*set);
  if (const nACQPM::tVanticZarvoCDIOSubsystem* set = device(driver).usbCorrelatedDigital())
    return member(*set);
  return nullptr;
}
// The member of the register-level digital subsystem, or of the USB one.
template <class F, class G>
nOBMOD100::tObject* digitalMember(const tDriver& driver, F registerLevel, G usb) {
  if (nACQPM::tDIOSubsystem* dio = device(driver).digitalSubsystem()) return registerLevel(*dio);
  if (nACQPM::tVanticZarvoDIOSubsystem* dio = device(driver).usbDigitalSubsystem()) return usb(*dio);
  return nullptr;
}

}  // namespace

tDriver::~tDriver() {
  tStatus2 scratch;
  removeFailurePool(scratch);
  unregisterResources();
  unpopulate();
  unregisterObserver();
  tStatus2 dispatcher;
  destroyMessageDispatcher(dispatcher);
  childList_.reset();
  board_ = nullptr;
  platformDevice_ = nullptr;
}

void tDriver::attach(const nOBMOD100::tGUID& device, u32 deviceNumber, tStatus2& status) {
  if (status.isFatal()) return;
  if (&device != &guid_) guid_ = device;
  deviceNumber_ = deviceNumber;
  resourcePool_ = nRSLAY100::tResourcePool::instance(status);
  nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
  tStatus2 lookup;
  platformDevice_ = tree != nullptr ? tree->findDevice(deviceNumber, lookup) : nullptr;
  if (platformDevice_ == nullptr) {
    status.raise(kStatusContextRemoving);
    return;
  }
  nBUSDV100::tDeviceTreeNode& node = platformDevice_->node();
  node.getNumericAttribute(kProductIdAttribute, productId_);
  node.getTagAttribute(kBusTagAttribute, busTag_);

  // An earlier attach registered with the device tree and made the packet path: both go first, as
  // destruction takes them down, so that neither is made twice.
  if (board_ != nullptr && board_->isUSB()) {
    unregisterObserver();
    tStatus2 scratch;
    destroyMessageDispatcher(scratch);
  }
  childList_.reset();
  childList_.reset(nERTRC100::newObject<tChildDeviceGUIDList>(status, &node, status));

  if (status.isNotFatal()) {
    board_ = findOrvikBoard(productId_);
    if (board_ == nullptr) {
      status.setCode(kStatusDeviceNotSupported);
      return;
    }
  }
  if (board_ != nullptr && board_->isUSB()) registerObserver(status);
  if (status.isNotFatal()) {
    u32 tag = 0;
    const bool simulated = node.getTagAttribute(kSimulatedTagAttribute, tag) && tag == kSimulatedTag;
    context_ = {&guid_, deviceNumber_, platformDevice_, simulated ? 1u : 0u, board_, 0};
  }
  createMessageDispatcher(status);
  checkFirmwareUpdate(status);
}

void tDriver::registerObserver(tStatus2& status) {
  nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
  if (tree == nullptr || status.isFatal()) return;
  observerRegistration_.target =
      platformDevice_ != nullptr ? platformDevice_->node().number() : nBUSDV100::kNoDeviceQuery;
  observerRegistration_.observer = static_cast<nBUSDV100::iDeviceObserver*>(this);
  tree->subscribe({&observerRegistration_, 1}, status);
  observerRegistered_ = status.isNotFatal();
}

void tDriver::unregisterObserver() {
  nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
  if (!observerRegistered_ || tree == nullptr) return;
  tree->unsubscribe(observerRegistration_);
  observerRegistered_ = false;
}

void tDriver::createMessageDispatcher(tStatus2& status) {
  if (board_ == nullptr || !board_->isUSB() || status.isFatal()) return;
  if (platformDevice_ == nullptr) {
    status.raise(kStatusContextRemoving);
    return;
  }
  if (context_.simulated != 0) {
    dispatcher_ = nVNTLB100::tMessageDispatcherFactory::createMessageDispatcher(
        nVNTLB100::tMessageDispatcherParameterSimulated{}, status);
    return;
  }
  nBUSDV100::tUSBDevice* usb = platformDevice_->usbDevice();
  const nACQRT100::tUSBEndpointDescription* endpoints = board_->bus->endpoints;
  if (usb == nullptr || endpoints == nullptr) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  controlStream_ = usb->openStream(kControlStream, status);
  firstBulkStream_ = usb->openStream(
      nBUSDV100::tBulkStreamParameterUSB{nBUSDV100::kDirectionDeviceToHost, endpoints->bulkEndpoints[0]},
      status);
  secondBulkStream_ = usb->openStream(
      nBUSDV100::tBulkStreamParameterUSB{nBUSDV100::kDirectionHostToDevice, endpoints->bulkEndpoints[1]},
      status);
  if (status.isNotFatal()) {
    dispatcher_ = nVNTLB100::tMessageDispatcherFactory::createMessageDispatcher(
        nVNTLB100::tMessageDispatcherParameterUSB{secondBulkStream_->pipe(), firstBulkStream_->pipe()},
        status);
  }
  if (status.isFatal()) {
    tStatus2 scratch;
    nVNTLB100::tMessageDispatcherFactory::destroyMessageDispatcher(dispatcher_, scratch);
    dispatcher_ = nullptr;
    closeStreams();
  }
}

void tDriver::closeStreams() {
  nBUSDV100::tUSBDevice* usb = platformDevice_ != nullptr ? platformDevice_->usbDevice() : nullptr;
  if (usb == nullptr) return;
  tStatus2 scratch;
  usb->closeStream(secondBulkStream_, scratch);
  usb->closeStream(firstBulkStream_, scratch);
  usb->closeStream(controlStream_, scratch);
}

void tDriver::destroyMessageDispatcher(tStatus2& status) {
  if (board_ == nullptr || !board_->isUSB()) return;
  tStatus2 scratch;
  nVNTLB100::tMessageDispatcherFactory::destroyMessageDispatcher(dispatcher_, scratch);
  status.merge(scratch);
  dispatcher_ = nullptr;
  closeStreams();
}

void tDriver::checkFirmwareUpdate(tStatus2& status) {
  if (status.isFatal() || board_ == nullptr || !board_->isUSB() || context_.simulated != 0 ||
      board_->firstGenerationUSB == nullptr)
    return;
  const tFirmwareVersionCheck check{dispatcher_, kFirstGenerationFirmwareVersion};
  if (Kerrin::Global_Class::isFirmwareUpdateNeeded(check, status) == 0) return;
  tStatus2 reset(status);
  nORVFW::PyrrinSoftReset resetter(0, 0, dispatcher_, reset);
  resetter.callMethod10(reset);
  status.raise(kStatusFirmwareUpdateNeeded);
}

u32 tDriver::confirmPowerSuspend(void*, void*, i32*) { return outstanding_.get() == 0 ? 1 : 0; }

void tDriver::writeQuery(nRSLAY100::iControlParameterBlock* out, u32 value, tStatus2& status) {
  if (out == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  if (out->getSize() < sizeof(u32)) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  i32 code = 0;
  out->writeU32(value, code);
  if (code < 0) status.raise(code);
}

void tDriver::control(u32 code, nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                      tStatus2& status) {
  if (status.isFatal()) return;
  outstanding_.increment();
  switch (code) {
    case kDriverControlRestart:
      restart(status);
      break;
    case kDriverControlPopulate:
      populateOnce(status);
      break;
    case kDriverControlTakeOffline:
      takeOffline(status);
      break;
    case kDriverControlBringOnline:
      bringOnline(status);
      break;
    case kDriverControlReserveRoutes:
    case kDriverControlReleaseRoutes:
      reserveRoutes(code == kDriverControlReserveRoutes, status);
      break;
    case kDriverControlReserveDevice:
    case kDriverControlReleaseDevice:
      reserveDevice(code == kDriverControlReserveDevice, status);
      break;
    case kDriverControlDownloadImage:
      downloadImage(in, out, status);
      break;
    case kDriverControlVerifyHardware:
      verifyDevice(status);
      break;
    case kDriverControlSendControl9:
      if (orvikDevice_ != nullptr) orvikDevice_->callControlMethod09(status);
      break;
    case kDriverControlSendControl12:
      if (orvikDevice_ != nullptr) orvikDevice_->callControlMethod12(status);
      break;
    case kDriverControlRemoteCall:
      remoteCall(in, out, status);
      break;
    case kDriverControlUSBControlTransfer:
      controlTransfer(in, out, status);
      break;
    case kDriverControlGetDeviceNumber:
      writeQuery(out, deviceNumber_, status);
      break;
    case kDriverControlGetProductId:
      if (productId_ == 0) {
        status.raise(kStatusDeviceOffline);
        break;
      }
      writeQuery(out, productId_, status);
      break;
    case kDriverControlIsSimulated:
      writeQuery(out, context_.simulated, status);
      break;
    case kDriverControlGetBusTag:
      writeQuery(out, busTag_, status);
      break;
    case kDriverControlGetFailureFlag:
      writeQuery(out, failure_, status);
      break;
    case kDriverControlGetChildCount:
    case kDriverControlGetChildGUIDs:
      if (out == nullptr || childList_ == nullptr) {
        status.raise(kStatusMissingObject);
      } else if (code == kDriverControlGetChildCount) {
        const i32 count = childList_->takeSnapshot(status);
        writeQuery(out, static_cast<u32>(count), status);
      } else {
        childList_->writeSnapshot(*out, status);
      }
      break;
    case kDriverControlReportFailure:
      if (failurePool_.has_value()) failurePool_->refuse(status);
      break;
    default:
      if (labStation_ == nullptr || labStation_->control(code, in, out, status) == 0)
        status.raise(kStatusUnsupported);
      break;
  }
  outstanding_.decrement();
}

void tDriver::populateOnce(tStatus2& status) {
  if (offline_ != 0) return status.raise(kStatusDeviceOffline);
  if (failurePool_.has_value() && failurePool_->refuse(status)) return;
  if (populated_ != 0) return;
  if (orvikDevice_ != nullptr) {
    unregisterResources();
    unpopulate();
  }
  populate(status);
  registerResources(status);
}

void tDriver::restart(tStatus2& status) {
  if (offline_ != 0) return status.raise(kStatusDeviceOffline);
  const bool usb = board_ != nullptr && board_->isUSB();
  bool silent = false;
  tStatus2 silence;
  if (usb && dispatcher_ != nullptr) {
    u16 first = 0, second = 0;
    u32 version = 0, oldest = 0;
    nKOSVA::tVector<u8> description;
    Kerrin::Global_Class identity(0, 0, dispatcher_, status);
    if (status.isNotFatal()) identity.callMethod00(first, second, version, oldest, description, status);
    if (status.getCode() == kStatusRequestCancelled || status.getCode() == kStatusDeviceNotResponding) {
      silence = status;
      status.clear();
      silent = true;
    }
  }
  if (failurePool_.has_value() && failurePool_->refuse(status)) return;
  if (orvikDevice_ == nullptr) return status.raise(kStatusMissingObject);
  routesReserved_ = 0;
  deviceReserved_ = 0;
  unregisterResources();
  tStatus2 powerup;
  programPowerupStates(powerup);
  unpopulate();
  if (usb) {
    const bool firstGeneration = board_->firstGenerationUSB != nullptr;
    if (firstGeneration && !silent) {
      // The reset's own outcome says nothing of whether the board comes back.
      tStatus2 scratch;
      nORVFW::PyrrinSoftReset reset(1, 0, dispatcher_, scratch);
      if (scratch.isNotFatal()) reset.callMethod09(kRestartResetFlag, scratch);
    }
    tStatus2 destroyed;
    destroyMessageDispatcher(destroyed);
    status.merge(destroyed);
    if (silent && !firstGeneration) return resetPort(status);
    if (silent) {
      if (destroyed.isNotFatal()) createFailurePool(silence, status);
      return status.raise(silence.getCode());
    }
    createMessageDispatcher(status);
  }
  populate(status);
  registerResources(status);
}

void tDriver::resetPort(tStatus2& status) {
  nPingPong::tStatusRecord record;
  if (!status.isSuccess()) {
    nPingPong::setStatusRecord(record, status.getCode(), nERTRC100::kComponentModule, status.getFile(),
                               static_cast<u32>(status.getLine()));
  }
  if (platformDevice_ == nullptr) return status.raise(kStatusMissingObject);
  nPingPong::sendToPeer(platformDevice_->node(), record);
  if (record.code >= 0) return;
  nKOSVA::kosvaLogEvent(nERTRC100::kComponentModule, __FILE__, kEventLogError, "USB port reset failed",
                        "USB port reset for %s failed with error %d", board_->modelName, record.code);
  status.raise(record.code);
}

void tDriver::reserveDevice(bool reserve, tStatus2& status) {
  if (offline_ != 0) return status.raise(kStatusDeviceOffline);
  if (resourcePool_ == nullptr) return status.raise(kStatusMissingObject);
  if ((deviceReserved_ != 0) == reserve) return;
  const tGUIDIdentifier identifier(guid_);
  if (reserve) {
    if (resourcePool_->reserveResource(&identifier, nullptr, status) == nullptr) {
      if (status.isNotFatal()) status.raise(nERTRC100::kStatusAlreadyReserved);
      return;
    }
    deviceReserved_ = 1;
    return;
  }
  tStatus2 release;
  resourcePool_->releaseResource(&identifier, nullptr, release);
  status.merge(release);
  if (release.isNotFatal()) deviceReserved_ = 0;
}

namespace {

// Reads `value` from the block; a block too short for it gives -50150.
template <class T>
T readBlock(nRSLAY100::iControlParameterBlock& in, T (nOBMOD100::iObjectReader::*read)(i32&),
            tStatus2& status) {
  if (status.isFatal()) return T{};
  i32 code = 0;
  const T value = (in.*read)(code);
  if (code != 0) status.raise(code < 0 ? code : kStatusInvalidRequest);
  return value;
}

// The bytes that follow the block's header: `length` of them from `offset`, -50150 when the block ends
// first.
std::span<const u8> blockPayload(const nRSLAY100::iControlParameterBlock& in, u32 offset, u32 length,
                                 tStatus2& status) {
  if (status.isFatal()) return {};
  if (length > in.getSize() - offset) {
    status.raise(kStatusInvalidRequest);
    return {};
  }
  return {in.getData() + offset, length};
}

// The reply room a request needs: none for a length of 0, else an output block at least that large.
bool hasReplyRoom(const nRSLAY100::iControlParameterBlock* out, u32 length, tStatus2& status) {
  if (status.isFatal()) return false;
  if (length == 0) return true;
  if (out == nullptr) {
    status.raise(kStatusMissingObject);
    return false;
  }
  if (out->getSize() < length) {
    status.raise(kStatusInvalidRequest);
    return false;
  }
  return true;
}

}  // namespace

void tDriver::downloadImage(nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                            tStatus2& status) {
  if (in == nullptr || dispatcher_ == nullptr) return status.raise(kStatusMissingObject);
  if (in->getSize() < kImageOffset) return status.raise(kStatusInvalidRequest);
  const u16 type = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u32 length = readBlock(*in, &nOBMOD100::iObjectReader::readU32, status);
  const std::span<const u8> image = blockPayload(*in, kImageOffset, length, status);
  if (status.isFatal()) return;
  if (type == kImageFPGABitstream) {
    tPyrrinBriscoDownloader loader(deviceNumber_, dispatcher_, status);
    loader.download(image, status);
    fpgaDownload_ = loader.isDone();
    if (out == nullptr) return;
    i32 code = 0;
    out->writeU32(fpgaDownload_, code);
    if (code != 0) status.raise(kStatusInvalidRequest);
  } else if (type == kImageTimingChip) {
    tPyrrinChronix3Downloader loader(deviceNumber_, dispatcher_, status);
    loader.download(image, status);
  } else if (board_->firstGenerationUSB == nullptr) {
    tVanticFPGAFlashDownloader loader(dispatcher_, type, status);
    loader.download(image, status);
  }
}

void tDriver::verifyDevice(tStatus2& status) {
  if (failurePool_.has_value() && failurePool_->refuse(status)) return;
  if (board_ != nullptr && !board_->isUSB()) return status.raise(kStatusUnsupported);
  if (board_ == nullptr || orvikDevice_ == nullptr || dispatcher_ == nullptr)
    return status.raise(kStatusMissingObject);
  if (board_->labStation != nullptr) checkSupplyRails(status);
  if (status.isFatal()) return;
  u16 first = 0, second = 0;
  u32 version = 0, oldest = 0;
  nKOSVA::tVector<u8> description;
  tStatus2 call;
  Kerrin::Global_Class identity(0, 0, dispatcher_, call);
  if (call.isNotFatal()) identity.callMethod00(first, second, version, oldest, description, call);
  if (call.isFatal()) return status.raise(kStatusDeviceNotAnswering);
  status.merge(call);
}

void tDriver::checkSupplyRails(tStatus2& status) {
  nVNTLB100::iVTIDReserver* reserver = nVNTLB100::tVTIDReserverFactory::create(status);
  if (reserver == nullptr) return;
  u8 faults[3] = {0, 0, 0};
  reserver->attach(orvikDevice_->vtidPool(), status);
  {
    nVNTLB100::tAutoVTIDReserver vtid(reserver, status);
    if (vtid.reserved() != 0) {
      u8 unused = 0;
      nSALFW::tHardwareVerification verification(reserver->id(status), 0, dispatcher_, status);
      if (status.isNotFatal()) verification.callMethod08(faults[0], faults[1], faults[2], unused, status);
    }
  }
  nVNTLB100::tVTIDReserverFactory::destroy(reserver);
  if (status.isFatal()) return;
  constexpr const char* kRails[] = {"+5V", "-15V", "+15V"};
  nERTRC100::tStatusDescription description;
  bool faulty = false;
  for (u32 rail = 0; rail < 3; ++rail) {
    if (faults[rail] == 0) continue;
    faulty = true;
    description.addItem(kRailItem, kRails[rail]);
  }
  if (!faulty) return;
  if (description.allocationFailed()) return status.raise(kStatusAllocationFailed);
  status.raise(kStatusSupplyRailFault, description);
}

void tDriver::remoteCall(nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                         tStatus2& status) {
  if (in == nullptr || dispatcher_ == nullptr) return status.raise(kStatusMissingObject);
  if (in->getSize() < kRemoteCallArgumentsOffset) return status.raise(kStatusInvalidRequest);
  tVanticAccess access(dispatcher_, status);
  const u8 vtid = readBlock(*in, &nOBMOD100::iObjectReader::readU8, status);
  const u16 classKey = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 instance = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 method = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 argumentLength = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 replyLength = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const std::span<const u8> arguments = blockPayload(*in, kRemoteCallArgumentsOffset, argumentLength, status);
  if (!hasReplyRoom(out, replyLength, status)) return;
  const std::span<u8> reply = out != nullptr && out->getWritableData() != nullptr
                                  ? std::span<u8>(out->getWritableData(), replyLength)
                                  : std::span<u8>();
  access.callMethod(vtid, classKey, instance, static_cast<u8>(method), argumentLength, replyLength, arguments,
                    reply, status);
}

void tDriver::controlTransfer(nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                              tStatus2& status) {
  if (in == nullptr || orvikDevice_ == nullptr || deviceNumber_ == 0)
    return status.raise(kStatusMissingObject);
  if (in->getSize() < kControlTransferDataOffset) return status.raise(kStatusInvalidRequest);
  tUSBControlMessage message(deviceNumber_, status);
  const u8 endpoint = readBlock(*in, &nOBMOD100::iObjectReader::readU8, status);
  const u8 request = readBlock(*in, &nOBMOD100::iObjectReader::readU8, status);
  const u16 index = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 value = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 sendLength = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 receiveLength = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const std::span<const u8> data = blockPayload(*in, kControlTransferDataOffset, sendLength, status);
  if (!hasReplyRoom(out, receiveLength, status)) return;
  if (out != nullptr && out->getWritableData() != nullptr) {
    message.sendIn(endpoint, request, value, index, receiveLength, out->getWritableData(), status);
  } else {
    message.sendOut(endpoint, request, value, index, sendLength, data.data(), status);
  }
}

void tDriver::programPowerupStates(tStatus2& status) {
  if (context_.simulated == 0) applyPowerupStates(status);
}

// The lines get their power-up states before any task can reserve them. A board that keeps its
// states by port gives the first port the first record and the second port the records after it; one
// that packs them gives the second port the first record; the others give both ports none, so that
// they take their built-in states.
void tDriver::applyPowerupStates(tStatus2& status) {
  const tDigitalDescription* digital = board_ != nullptr ? board_->digital : nullptr;
  if (status.isFatal() || digital == nullptr || orvikDevice_ == nullptr) return;
  u32 stored = 0;
  const nSHDGR000::tPowerupEntry* entries =
      powerup_ != nullptr ? powerup_->getPowerupStates(&stored, status) : nullptr;
  if (status.isFatal()) return;
  constexpr u32 kMostRecords = 3;
  std::array<nDIGPM100::tLineGroupConfig, kMostRecords> records{};
  for (u32 i = 0; entries != nullptr && i < kMostRecords && i < stored; ++i)
    records[i] = {entries[i].enabled, entries[i].mask, entries[i].value};
  struct tPortStates {
    const nDIGPM100::tLineGroupConfig* records;
    u32 count;
  };
  const u32 kind = digital->powerUpKind;
  const bool packed = kind == kPowerUpPacked || kind == kPowerUpPacked3;
  if (kind != kPowerUpNone && kind != kPowerUpPorts && !packed && !board_->isUSB()) return;
  tPortStates states[2] = {{nullptr, 0}, {nullptr, 0}};
  if (kind == kPowerUpPorts && stored >= 1) {
    states[0] = {records.data(), 1};
    states[1] = {records.data() + 1, std::min(stored, kMostRecords) - 1};
  } else if (packed && stored >= 1) {
    states[1] = {records.data(), 1};
  }
  for (u32 port = 0; port < 2; ++port) {
    if (nDIGPM100::iImmedDigPrim* primitive = portPrimitive(port, false))
      primitive->initialize(states[port].records, states[port].count, status);
  }
}

void tDriver::handLinkReservers(bool give) {
  nACQPM::tDIOSubsystem* dio = orvikDevice_ != nullptr ? orvikDevice_->digitalSubsystem() : nullptr;
  nACQPM::tVanticZarvoDIOSubsystem* usb =
      orvikDevice_ != nullptr ? orvikDevice_->usbDigitalSubsystem() : nullptr;
  nDIGPM100::iPlovexCommRoutingPrim* routing =
      dio != nullptr ? static_cast<nDIGPM100::iPlovexCommRoutingPrim*>(dio->getCommRouting()) : nullptr;
  if (usb != nullptr) routing = usb->commRouting();
  if (routing == nullptr || digital_ == nullptr || !hasStaticDigital(*this)) return;
  tStatus2 scratch;
  if (give) {
    routing->setLineReserver(&digital_->fixedDirectionReserver(), scratch);
    routing->setPFIReserver(&digital_->pfiReserver(), scratch);
    return;
  }
  routing->setPFIReserver(nullptr, scratch);
  routing->setLineReserver(nullptr, scratch);
}

void tDriver::addEndpointManagers(std::span<const u8> list, tStatus2& status) {
  for (const u8 instance : list) {
    if (status.isFatal()) return;
    auto manager = nERTRC100::makeOwned<tVanticEndpointManager>(status, dispatcher_, orvikDevice_->vtidPool(),
                                                                instance, board_, status);
    tVanticEndpointManager* made = manager.get();
    if (manager == nullptr) return;
    if (!endpointManagers_.pushBack(std::move(manager))) {
      status.raise(kStatusAllocationFailed);
      return;
    }
    attachEndpointStreams(*made, status);
    auto pool = nERTRC100::makeOwned<tExclusiveLeafPool<tVanticEndpointManager>>(status, made);
    if (pool == nullptr) return;
    if (!endpointPools_.pushBack(std::move(pool))) status.raise(kStatusAllocationFailed);
  }
}

void tDriver::attachEndpointStreams(tVanticEndpointManager& manager, tStatus2& status) {
  if (status.isFatal()) return;
  // A simulated device moves no data: what is sent to it goes nowhere.
  if (context_.simulated != 0) return manager.pipe().dropTransfersToDevice();
  nBUSDV100::tUSBDevice* usb = platformDevice_ != nullptr ? platformDevice_->usbDevice() : nullptr;
  if (usb == nullptr) return;
  constexpr u32 kInEndpoint = 0x80;
  nBUSDV100::iUSBBulkStream* pipes[2] = {nullptr, nullptr};
  const nBUSDV100::tBulkStreamParameterUSB parameters[2] = {
      {nBUSDV100::kDirectionDeviceToHost, kInEndpoint | manager.endpoint()},
      {nBUSDV100::kDirectionHostToDevice, manager.endpoint()}};
  for (u32 i = 0; i < 2 && status.isNotFatal(); ++i) {
    nBUSDV100::tUSBStream* stream = usb->openStream(parameters[i], status);
    if (stream == nullptr) return;
    if (!endpointStreams_.pushBack(stream)) {
      tStatus2 scratch;
      usb->closeStream(stream, scratch);
      status.raise(kStatusAllocationFailed);
      return;
    }
    pipes[i] = stream->pipe();
  }
  manager.pipe().attachStreams(pipes[0], pipes[1]);
}

void tDriver::closeEndpointStreams() {
  nBUSDV100::tUSBDevice* usb = platformDevice_ != nullptr ? platformDevice_->usbDevice() : nullptr;
  while (!endpointStreams_.empty()) {
    nBUSDV100::tUSBStream* stream = endpointStreams_.back();
    endpointStreams_.popBack();
    tStatus2 scratch;
    if (usb != nullptr) usb->closeStream(stream, scratch);
  }
}

void tDriver::recordFailure(const tStatus2& failure, tStatus2& status) {
  failure_ = 1;
  status.clear();
  createFailurePool(failure, status);
}

bool tDriver::checkFlashEEPROM(u32 requiredVersion, tStatus2& status) {
  if (status.isFatal() || !isSecondGeneration(*this)) return true;
  tStatus2 check;
  nORVFW::tFlashEEPROM eeprom(1, 0, dispatcher_, check);
  if (check.isNotFatal()) eeprom.callMethod11(check);
  if (check.isNotFatal()) {
    failure_ = 0;
    return true;
  }
  recordFailure(check, status);
  const tFirmwareVersionCheck version{dispatcher_, requiredVersion};
  if (Kerrin::Global_Class::isFirmwareUpdateNeeded(version, status) != 0)
    nOSTFW::tControl::callMethod09ForDevice(version, status);
  return false;
}

void tDriver::verifyHardware(tStatus2& status) {
  if (status.isFatal() || !isSecondGeneration(*this)) return;
  nVNTLB100::iVTIDReserver* reserver = nVNTLB100::tVTIDReserverFactory::create(status);
  if (reserver == nullptr) return;
  tStatus2 check;
  reserver->attach(orvikDevice_->vtidPool(), check);
  {
    nVNTLB100::tAutoVTIDReserver vtid(reserver, check);
    if (vtid.reserved() != 0) {
      nORVFW::tHardwareVerification verification(reserver->id(check), 0, dispatcher_, check);
      if (check.isNotFatal()) verification.callMethod08(check);
    }
  }
  nVNTLB100::tVTIDReserverFactory::destroy(reserver);
  if (check.isFatal()) {
    recordFailure(check, status);
  } else {
    failure_ = 0;
  }
}

void tDriver::addPool(const tPopulationRow& row, u32 number,
                      std::unique_ptr<nRSLAY100::iLeafResourcePool> pool, tStatus2& status) {
  if (pool == nullptr || status.isFatal()) return;
  nRSLAY100::iLeafResourcePool* held = pool.get();
  if (!pools_.pushBack({&row, number, std::move(pool), held})) status.raise(kStatusAllocationFailed);
}

void tDriver::addHeldPool(const tPopulationRow& row, tStatus2& status) {
  nOBMOD100::tObject* held = row.held(*this);
  if (held == nullptr) return;
  std::unique_ptr<nRSLAY100::iLeafResourcePool> pool;
  if (row.pool == tPoolKind::counted) {
    pool = nERTRC100::makeOwned<tCountedLeafPool<nOBMOD100::tObject>>(status, held, outstanding_);
  } else if (row.pool == tPoolKind::exclusive) {
    pool = nERTRC100::makeOwned<tExclusiveLeafPool<nOBMOD100::tObject>>(status, held);
  } else {
    pool = nERTRC100::makeOwned<tUnboundedLeafPool<nOBMOD100::tObject>>(status, held, outstanding_);
  }
  addPool(row, row.number, std::move(pool), status);
}

void tDriver::buildDMAStrategy(tDriver& self, const tPopulationRow&, tStatus2& status) {
  self.dmaStrategy_ =
      nERTRC100::makeOwned<nDMACO100::tKOSVADMAReservationStrategy>(status, self.deviceNumber_);
}

// The second generation offers the endpoints of its first list through the interchangeable pool; the
// first generation registers each endpoint of its four lists by its firmware instance id. The pools
// stay owned here; the registration only names them.
void tDriver::buildEndpointManagers(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  const nACQRT100::tFirmwareInstanceLists* lists = self.board_->bus->instances;
  if (lists == nullptr) return;
  if (isSecondGeneration(self)) return self.addEndpointManagers((*lists)[0], status);
  for (const std::span<const u8> list : *lists) self.addEndpointManagers(list, status);
  for (std::size_t at = 0; at < self.endpointPools_.size() && status.isNotFatal(); ++at) {
    if (!self.pools_.pushBack(
            {&row, self.endpointManagers_[at]->endpoint(), nullptr, self.endpointPools_[at].get()}))
      status.raise(kStatusAllocationFailed);
  }
}

void tDriver::dropEndpointManagers(tDriver& self) {
  while (!self.endpointPools_.empty()) self.endpointPools_.popBack();
  while (!self.endpointManagers_.empty()) self.endpointManagers_.popBack();
  self.closeEndpointStreams();
}

void tDriver::buildInterchangeablePool(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  auto interchangeable = nERTRC100::makeOwned<tInterchangeableResourcePool>(status);
  if (interchangeable == nullptr) return;
  for (auto& pool : self.endpointPools_) interchangeable->addMember({pool.get(), 0});
  if (interchangeable->allocationFailed()) return status.raise(kStatusAllocationFailed);
  self.addPool(row, row.number, std::move(interchangeable), status);
}

// One pool per output channel's DAC, numbered by channel.
void tDriver::buildDACPools(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  const auto add = [&](auto* ao) {
    if (ao == nullptr) return;
    for (u32 channel = 0; channel < ao->dacCount() && status.isNotFatal(); ++channel) {
      if (ao->dac(channel) == nullptr) continue;
      self.addPool(row, channel,
                   nERTRC100::makeOwned<tCountedLeafPool<nOBMOD100::tObject>>(status, ao->dac(channel),
                                                                              self.outstanding_),
                   status);
    }
  };
  add(self.orvikDevice_->aoSubsystem());
  add(self.orvikDevice_->usbAnalogOutput());
}

void tDriver::buildCounterChipSet(tDriver& self, const tPopulationRow&, tStatus2& status) {
  self.counterChipSet_ = nERTRC100::makeOwned<tZarvoCounterChipSet>(
      status, self.deviceNumber_, *self.orvikDevice_->busResources(), status);
}

void tDriver::buildBulkTaps(tDriver& self, const tPopulationRow&, tStatus2& status) {
  for (std::unique_ptr<tVanticZarvoCounterBulkTap>& tap : self.bulkTaps_)
    tap = nERTRC100::makeOwned<tVanticZarvoCounterBulkTap>(status, status);
}

// A register-level board's counters are fields of its counter chips; a USB board's are reached
// through its firmware, the first generation's through a firmware object of each counter's own.
void tDriver::buildCounterResources(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  for (u32 counter = 0; counter < 2 && status.isNotFatal(); ++counter) {
    nOBMOD100::tObject* resource = nullptr;
    if (tZarvoCounterChipSet* chips = self.counterChipSet_.get()) {
      self.counters_[counter] = nERTRC100::makeOwned<nCTRRN100::tQuentCounterResource>(
          status, self.outstanding_, counter, *chips->counterAccessor(), *chips->interruptDispatcher(),
          *chips->dmaTap(), status);
      resource = self.counters_[counter].get();
    } else if (self.bulkTaps_[counter] != nullptr) {
      resource = self.buildUSBCounter(counter, status);
    }
    if (resource == nullptr) return;
    self.addPool(
        row, counter,
        nERTRC100::makeOwned<tCountedLeafPool<nOBMOD100::tObject>>(status, resource, self.outstanding_),
        status);
  }
}

nOBMOD100::tObject* tDriver::buildUSBCounter(u32 counter, tStatus2& status) {
  const tOrvikDevice& device = *orvikDevice_;
  tVanticZarvoCounterBulkTap& tap = *bulkTaps_[counter];
  std::unique_ptr<nCTRRN100::tVanticQuentCtrResource>& made = usbCounters_[counter];
  if (board_->firstGenerationUSB == nullptr) {
    made = nERTRC100::makeOwned<nCTRRN100::tVanticQuentCtrResource>(
        status, outstanding_, counter, dispatcher_, device.eventDispatcher(), tap, guid_, device.vtidPool(),
        device.maxRequestSize(), status);
    return made.get();
  }
  // Each counter's firmware object is the first of the third list for counter 0, of the fourth for 1.
  const nACQRT100::tFirmwareInstanceLists* lists = board_->bus->instances;
  const std::span<const u8> list =
      lists != nullptr ? (*lists)[kFirstCounterInstanceList + counter] : std::span<const u8>();
  if (list.empty()) {
    status.raise(kStatusInvalidRequest);
    return nullptr;
  }
  made = nERTRC100::makeOwned<nCTRRN100::tPyrrinQuentCtrResource>(
      status, outstanding_, counter, dispatcher_, device.eventDispatcher(), tap, guid_, device.vtidPool(),
      device.maxRequestSize(), list.front(), platformDevice_, status);
  return made.get();
}

// The static lines' tasks share the board's packet path.
void tDriver::buildDispatcherPool(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  self.addPool(row, row.number,
               nERTRC100::makeOwned<tUnboundedLeafPool<nVNTLB100::iMessageDispatcher>>(
                   status, self.dispatcher_, self.outstanding_),
               status);
}

void tDriver::buildVTIDPoolPool(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  self.addPool(row, row.number,
               nERTRC100::makeOwned<tUnboundedLeafPool<nVNTLB100::iVTIDPool>>(
                   status, self.orvikDevice_->vtidPool(), self.outstanding_),
               status);
}

// A register-level board's immediate-digital primitive is its PFI port, whose lines it shares with
// that port; a USB board's is the signal-conditioning link's own, with lines of its own.
void tDriver::buildLinkImmedDig(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  constexpr u32 kPFIPort = 1;
  nDIGPM100::iImmedDigPrim* primitive = nullptr;
  u32 lines = kPFIPort;
  if (nACQPM::tDIOSubsystem* dio = self.orvikDevice_->digitalSubsystem())
    primitive = dio->getPortPrimitive(kPFIPort);
  if (nACQPM::tVanticZarvoDIOSubsystem* dio = self.orvikDevice_->usbDigitalSubsystem()) {
    primitive = dio->immedDig();
    lines = tOrvikDigitalResources::kExtensionLines;
  }
  if (primitive == nullptr) return;
  tOrvikDigitalResources& digital = *self.digital_;
  self.addPool(row, row.number,
               nERTRC100::makeOwned<nDIGRN110::tImmedDigResource>(status, primitive, digital.counting(lines),
                                                                  &digital.lines(lines)),
               status);
}

// A port and its latching adaptor share the port's lines: a line reserved through one is reserved
// for both.
void tDriver::buildPortResources(const tPopulationRow& row, bool latching, tStatus2& status) {
  for (u32 port = 0; port < tOrvikDigitalResources::kPortCount && status.isNotFatal(); ++port) {
    nDIGPM100::iImmedDigPrim* primitive = portPrimitive(port, latching);
    if (primitive == nullptr) continue;
    addPool(row, port,
            nERTRC100::makeOwned<nSHDGR000::tSharedImmedDigResource>(
                status, primitive, digital_->counting(port), &digital_->lines(port)),
            status);
  }
}

nDIGPM100::iImmedDigPrim* tDriver::portPrimitive(u32 port, bool latching) const {
  if (nACQPM::tDIOSubsystem* dio = orvikDevice_->digitalSubsystem())
    return latching ? dio->getPortWrapper(port) : dio->getPortPrimitive(port);
  if (nACQPM::tVanticZarvoDIOSubsystem* dio = orvikDevice_->usbDigitalSubsystem())
    return latching ? dio->latching(port) : dio->group(port);
  return nullptr;
}

// The power-up primitive of the board's kind and its pool; then the lines get their states, before
// any task can reserve them.
void tDriver::buildPowerup(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  const tDigitalDescription& digital = *self.board_->digital;
  nACQPM::tEEPROM* facade = self.orvikDevice_->calibration().facade.get();
  const u32 port0Lines = digital.ports[0].lineCount;
  const u32 port1Lines = digital.ports[1].lineCount;
  if (digital.powerUpKind == kPowerUpPorts) {
    const u32 portCount = port0Lines == 2 && port1Lines == 8 ? 2 : 3;
    auto* ports = nERTRC100::newObject<nACQPM::tEEPROMPortsPowerupPrimitive>(status, facade, portCount,
                                                                             digital.port0Width);
    self.powerup_.reset(ports);
    if (ports == nullptr) return;
    ports->ensureFixedPowerupBytes(status);
    u32 count = 0;
    ports->getPowerupStates(&count, status);
  } else if (digital.powerUpKind == kPowerUpPacked || digital.powerUpKind == kPowerUpPacked3) {
    const u32 packWidth = self.board_->firstGenerationUSB != nullptr ? 4 : 0;
    self.powerup_ = nERTRC100::makeOwned<nACQPM::tEEPROMPackedPowerupPrimitive>(
        status, facade, port1Lines, port0Lines, packWidth, digital.powerUpKind == kPowerUpPacked3);
  }
  if (self.powerup_ != nullptr) {
    self.addPool(row, row.number,
                 nERTRC100::makeOwned<tCountedLeafPool<nOBMOD100::tObject>>(status, self.powerup_.get(),
                                                                            self.outstanding_),
                 status);
  }
  self.applyPowerupStates(status);
}

void tDriver::buildLineFilterPools(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  for (u32 i = 0; i < tOrvikDevice::kLineFilterSlots && status.isNotFatal(); ++i) {
    nACQPM::tLineFilterPrimitive* filter = self.orvikDevice_->lineFilter(i);
    if (filter == nullptr) continue;
    self.addPool(row, i, nERTRC100::makeOwned<tCountedLineFilterPool>(status, filter, self.outstanding_),
                 status);
  }
}

void tDriver::buildEEPROMPool(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  nACQPM::tEEPROM* facade = self.orvikDevice_->calibration().facade.get();
  if (facade == nullptr) return;
  self.addPool(row, row.number, nERTRC100::makeOwned<tEEPROMLeafPool>(status, facade, self.outstanding_),
               status);
}

using tRoutable = tOrvikRoutables::tKind;

const tDriver::tPopulationRow tDriver::kPopulation[] = {
    // The board's own routable.
    {.build =
         [](tDriver& self, const tPopulationRow&, tStatus2& status) {
           self.routables_.buildBoard(*self.board_, *self.orvikDevice_, self.dispatcher_, status);
         },
     .drop = [](tDriver& self) { self.routables_.reset(tRoutable::board); },
     .removal = 54},
    // The bus-interface chip's DMA channels.
    {.condition = isRegisterLevel,
     .build = buildDMAStrategy,
     .drop = [](tDriver& self) { self.dmaStrategy_.reset(); },
     .removal = 52},
    {.name = kEndpointManagerPoolName,
     .number = kEach,
     .condition = isUSB,
     .build = buildEndpointManagers,
     .drop = dropEndpointManagers,
     .registration = 34,
     .removal = 49},
    {.name = kEndpointManagerPoolName,
     .condition = isSecondGeneration,
     .build = buildInterchangeablePool,
     .registration = 33,
     .removal = 48},
    // The routable registrar, of the class the row's routing names.
    {.condition = namesRegistrar,
     .build = [](tDriver& self, const tPopulationRow&, tStatus2& status) { self.createRegistrar(status); },
     .drop = [](tDriver& self) { self.destroyRegistrar(); },
     .removal = 47},
    // The phase-locked loop's routable.
    {.condition = hasPLL,
     .build = [](tDriver& self, const tPopulationRow&,
                 tStatus2& status) { self.routables_.buildPLL(*self.orvikDevice_, status); },
     .drop = [](tDriver& self) { self.routables_.reset(tRoutable::pll); },
     .removal = 53},
    {.name = "AnalogTrigger",
     .condition = hasAnalogTrigger,
     .held = [](const tDriver& driver) { return device(driver).analogTrigger(); },
     .pool = tPoolKind::exclusive,
     .registration = 11,
     .removal = 51},
    {.name = "AI_ADC",
     .condition = hasAnalogInput,
     .held = aiMember<&tOrvikAIPrimitives::adc>,
     .registration = 1,
     .removal = 42},
    {.name = "AIDeviceFIFO",
     .condition = hasAnalogInput,
     .held = aiMember<&tOrvikAIPrimitives::deviceFIFO>,
     .registration = 2,
     .removal = 41},
    {.name = "AI_DMATransfer",
     .condition = hasAITransfer<&tAITransferFlags::dma>,
     .held = aiMember<&tOrvikAIPrimitives::dmaTransfer>,
     .registration = 3,
     .removal = 40},
    {.name = "AIImmediateTransfer",
     .condition = hasAITransfer<&tAITransferFlags::immediate>,
     .held = aiMember<&tOrvikAIPrimitives::immediateTransfer>,
     .registration = 4,
     .removal = 39},
    {.name = "AIImmediateDMATransfer",
     .condition = hasAITransfer<&tAITransferFlags::immediateDma>,
     .held = aiMember<&tOrvikAIPrimitives::immediateDMATransfer>,
     .registration = 5,
     .removal = 38},
    {.name = "AIInterruptTransfer",
     .condition = hasAITransfer<&tAITransferFlags::interrupt>,
     .held = aiMember<&tOrvikAIPrimitives::interruptTransfer>,
     .registration = 6,
     .removal = 37},
    {.name = "AIScanningFrontEnd",
     .condition = hasAnalogInput,
     .held = aiMember<&tOrvikAIPrimitives::scanningFrontEnd>,
     .registration = 7,
     .removal = 36},
    {.name = "AITimingController",
     .condition = hasAnalogInput,
     .held = aiMember<&tOrvikAIPrimitives::timingController>,
     .registration = 9,
     .removal = 35},
    // The analog-input routable, over the timing controller.
    {.condition = hasAnalogInput,
     .build = [](tDriver& self, const tPopulationRow&,
                 tStatus2& status) { self.routables_.buildAnalogInput(*self.orvikDevice_, status); },
     .drop = [](tDriver& self) { self.routables_.reset(tRoutable::analogInput); },
     .removal = 32},
    {.name = "AISubsystem",
     .condition = hasAnalogInput,
     .held = aiMember<&tOrvikAIPrimitives::subsystem>,
     .registration = 8,
     .removal = 34},
    {.name = "AI_WFNSCPrimitive",
     .condition = hasAnalogInput,
     .held = aiMember<&tOrvikAIPrimitives::waitForNextSampleClock>,
     .registration = 10,
     .removal = 33},
    {.name = "AO_DAC",
     .number = kEach,
     .condition = hasAnalogOutput,
     .build = buildDACPools,
     .registration = 12,
     .removal = 31},
    // A USB board's FIFO is no pool of its own: the transfers reach it through the timing controller.
    {.name = "AO_FIFO",
     .condition = hasAnalogOutput,
     .held = [](const tDriver& driver) -> nOBMOD100::tObject* {
       const nACQPM::tZarvoAOSubsystem* ao = device(driver).aoSubsystem();
       return ao != nullptr ? ao->fifo() : nullptr;
     },
     .registration = 13,
     .removal = 30},
    {.name = "AOGroundRef",
     .condition = hasGroundReference,
     .held = [](const tDriver& driver) -> nOBMOD100::tObject* {
       const nACQPM::tZarvoAOSubsystem* ao = device(driver).aoSubsystem();
       return ao != nullptr ? ao->groundRef() : nullptr;
     },
     .registration = 14,
     .removal = 29},
    {.name = "AOTiming",
     .condition = hasAnalogOutput,
     .held = [](const tDriver& driver) -> nOBMOD100::tObject* {
       if (const nACQPM::tZarvoAOSubsystem* ao = device(driver).aoSubsystem()) return ao->timing();
       if (const nACQPM::tVanticZarvoAOSubsystem* ao = device(driver).usbAnalogOutput()) return ao->timing();
       return nullptr;
     },
     .registration = 15,
     .removal = 28},
    // The analog-output routable; an empty one on a board without analog output.
    {.build = [](tDriver& self, const tPopulationRow&,
                 tStatus2& status) { self.routables_.buildAnalogOutput(*self.orvikDevice_, status); },
     .drop = [](tDriver& self) { self.routables_.reset(tRoutable::analogOutput); },
     .removal = 27},
    {.name = "CDI_DMATransfer",
     .condition = hasCorrelatedDigital,
     .held = [](const tDriver& driver) { return cdioMember(driver, [](auto& set) { return set.cdiDMA(); }); },
     .registration = 18,
     .removal = 21},
    {.name = "CDI_FIFO",
     .condition = hasCorrelatedDigital,
     .held =
         [](const tDriver& driver) { return cdioMember(driver, [](auto& set) { return set.cdiFIFO(); }); },
     .registration = 18,
     .removal = 20},
    {.name = "CDIImmediateTransfer",
     .condition = hasCorrelatedDigital,
     .held =
         [](const tDriver& driver) {
           return cdioMember(driver, [](auto& set) { return set.cdiImmediate(); });
         },
     .registration = 20,
     .removal = 19},
    {.name = "CDO_DMATransfer",
     .condition = hasCorrelatedDigital,
     .held = [](const tDriver& driver) { return cdioMember(driver, [](auto& set) { return set.cdoDMA(); }); },
     .registration = 20,
     .removal = 25},
    {.name = "CDO_FIFO",
     .condition = hasCorrelatedDigital,
     .held =
         [](const tDriver& driver) { return cdioMember(driver, [](auto& set) { return set.cdoFIFO(); }); },
     .registration = 20,
     .removal = 24},
    {.name = "CDOImmediateTransfer",
     .condition = hasCorrelatedDigital,
     .held =
         [](const tDriver& driver) {
           return cdioMember(driver, [](auto& set) { return set.cdoImmediate(); });
         },
     .registration = 22,
     .removal = 22},
    // Any number of immediate-digital tasks write through it at once.
    {.name = "ImmedDigWriteRedirector",
     .condition = hasCorrelatedDigital,
     .held =
         [](const tDriver& driver) { return cdioMember(driver, [](auto& set) { return set.staticPort(); }); },
     .pool = tPoolKind::unbounded,
     .registration = 22,
     .removal = 26},
    // No interrupt transfer runs on a USB board.
    {.name = "CDIInterruptTransfer",
     .condition = hasRegisterLevelCorrelatedDigital,
     .held = [](const tDriver& driver) -> nOBMOD100::tObject* {
       const nACQPM::tZarvoCDIOSet* set = device(driver).correlatedDigital();
       return set != nullptr ? set->cdiInterrupt() : nullptr;
     },
     .registration = 19,
     .removal = 18},
    {.name = "CDOInterruptTransfer",
     .condition = hasRegisterLevelCorrelatedDigital,
     .held = [](const tDriver& driver) -> nOBMOD100::tObject* {
       const nACQPM::tZarvoCDIOSet* set = device(driver).correlatedDigital();
       return set != nullptr ? set->cdoInterrupt() : nullptr;
     },
     .registration = 21,
     .removal = 23},
    // A USB board's digital lines report their changes also where the board has no correlated lines.
    {.name = "ChangeDetectionPrim",
     .held = [](const tDriver& driver) -> nOBMOD100::tObject* { return device(driver).changeDetection(); },
     .registration = 23,
     .removal = 44},
    {.name = kFreqOutPoolName,
     .condition = isCounterDevice,
     .held = [](const tDriver& driver) -> nOBMOD100::tObject* { return device(driver).freqOut(); },
     .registration = 17,
     .removal = 13},
    // The counter pair of a register-level board.
    {.condition = isRegisterLevelCounterDevice,
     .build = buildCounterChipSet,
     .drop = [](tDriver& self) { self.counterChipSet_.reset(); },
     .removal = 17},
    // The bulk-transfer taps of a USB board's counters.
    {.condition = isUSBCounterDevice,
     .build = buildBulkTaps,
     .drop =
         [](tDriver& self) {
           for (std::unique_ptr<tVanticZarvoCounterBulkTap>& tap : self.bulkTaps_) tap.reset();
         },
     .removal = 16},
    // Registered under the register-level resource's class name on every board.
    {.name = nCTRRN100::tQuentCounterResource::className(),
     .number = kEach,
     .condition = isCounterDevice,
     .build = buildCounterResources,
     .drop =
         [](tDriver& self) {
           for (std::unique_ptr<nCTRRN100::tQuentCounterResource>& counter : self.counters_) counter.reset();
           for (std::unique_ptr<nCTRRN100::tVanticQuentCtrResource>& counter : self.usbCounters_)
             counter.reset();
         },
     .registration = 16,
     .removal = 15},
    // The counter pair's routable.
    {.condition = isCounterDevice,
     .build =
         [](tDriver& self, const tPopulationRow&, tStatus2& status) {
           self.routables_.buildCounter(*self.board_, *self.orvikDevice_, self.dispatcher_,
                                        self.counterChipSet_.get(), status);
         },
     .drop = [](tDriver& self) { self.routables_.reset(tRoutable::counter); },
     .removal = 14},
    // The masked strategies of the ports and the reservers of the lines, which the pools below use.
    {.condition = hasDigitalLines,
     .build =
         [](tDriver& self, const tPopulationRow&, tStatus2& status) {
           self.digital_ =
               nERTRC100::makeOwned<tOrvikDigitalResources>(status, self.guid_, self.outstanding_);
         },
     .drop = [](tDriver& self) { self.digital_.reset(); },
     .removal = 12},
    {.name = nDIGRN120::kMessageDispatcherName,
     .condition = hasUSBStaticDigital,
     .build = buildDispatcherPool,
     .registration = 24,
     .removal = 8},
    {.name = nDIGRN120::kVTIDPoolName,
     .condition = hasUSBStaticDigital,
     .build = buildVTIDPoolPool,
     .registration = 24,
     .removal = 9},
    {.name = nDIGRN100::kHWTimingControllerName,
     .number = kImmedDigNumber,
     .condition = hasStaticDigital,
     .held =
         [](const tDriver& driver) {
           return digitalMember(
               driver, [](auto& dio) { return dio.getHWTimingController(); },
               [](auto& dio) { return dio.hwTimingController(); });
         },
     .registration = 25,
     .removal = 7},
    {.name = nDIGRN100::kSWTimingControllerName,
     .number = kImmedDigNumber,
     .condition = hasStaticDigital,
     .held =
         [](const tDriver& driver) {
           return digitalMember(
               driver, [](auto& dio) { return dio.getSWTimingController(); },
               [](auto& dio) { return dio.swTimingController(); });
         },
     .registration = 25,
     .removal = 6},
    {.name = nDIGRN100::kImmedDigPrimName,
     .number = kImmedDigNumber,
     .condition = hasStaticDigital,
     .build = buildLinkImmedDig,
     .registration = 28,
     .removal = 5},
    {.name = nDIGRN100::kPlovexCommRoutingPrimName,
     .number = kImmedDigNumber,
     .condition = hasStaticDigital,
     .held =
         [](const tDriver& driver) {
           return digitalMember(
               driver, [](auto& dio) { return dio.getCommRouting(); },
               [](auto& dio) { return dio.commRouting(); });
         },
     .registration = 29,
     .removal = 4},
    {.name = nDIGRN100::kImmedDigPrimName,
     .number = kEach,
     .condition = hasDigitalLines,
     .build = [](tDriver& self, const tPopulationRow& row,
                 tStatus2& status) { self.buildPortResources(row, false, status); },
     .registration = 26,
     .removal = 11},
    {.name = kImmedDigLatchingPrimName,
     .number = kEach,
     .condition = hasDigitalLines,
     .build = [](tDriver& self, const tPopulationRow& row,
                 tStatus2& status) { self.buildPortResources(row, true, status); },
     .registration = 27,
     .removal = 10},
    {.name = nSHDGR000::kProgPowerupPrimName,
     .condition = hasDigitalLines,
     .build = buildPowerup,
     .drop = [](tDriver& self) { self.powerup_.reset(); },
     .registration = 31,
     .removal = 1},
    {.name = kLineFilterPoolName,
     .number = kEach,
     .condition = hasLineFilters,
     .build = buildLineFilterPools,
     .registration = 30,
     .removal = 43},
    {.name = "tEEPROM",
     .condition = hasCalibration,
     .build = buildEEPROMPool,
     .registration = 32,
     .removal = 46},
    {.name = "CalibrationPWM",
     .condition = hasCalibration,
     .held = [](const tDriver& driver) -> nOBMOD100::tObject* {
       return device(driver).calibration().calPWM.get();
     },
     .registration = 32,
     .removal = 50},
};

namespace {
constexpr u8 kLastRegistration = 34;
constexpr u8 kLastRemoval = 54;
}  // namespace

void tDriver::populate(tStatus2& status) {
  if (status.isFatal()) return;
  if (board_ == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  const u32 firmwareVersion = board_->isUSB() ? board_->requiredFirmwareVersion() : 0;
  if (!checkFlashEEPROM(firmwareVersion, status)) return;
  // The FPGA that took a bitstream runs it only after the board is powered again.
  if (board_->firstGenerationUSB != nullptr && fpgaDownload_ != 0)
    recordFailure(tStatus2(kStatusFirmwareUpdateNeeded), status);
  orvikDevice_.reset(nERTRC100::newObject<tOrvikDevice>(status, deviceNumber_, guid_, dispatcher_,
                                                        &firmwareVersion, &context_, status));
  if (status.isFatal()) {
    orvikDevice_.reset();
    return;
  }
  verifyHardware(status);
  productId_ = board_->productId;
  for (const tPopulationRow& row : kPopulation) {
    if (status.isFatal()) return;
    if (row.condition != nullptr && !row.condition(*this)) continue;
    if (row.held != nullptr) {
      addHeldPool(row, status);
    } else {
      row.build(*this, row, status);
    }
  }
  populateLabStation(status);
  if (status.isNotFatal()) populated_ = 1;
}

void tDriver::populateLabStation(tStatus2& status) {
  if (status.isFatal() || board_->labStation == nullptr) return;
  labStation_ = nERTRC100::makeOwned<tSaldor2Driver>(status);
  if (labStation_ == nullptr) return;
  labStation_->initialize(*orvikDevice_, dispatcher_, outstanding_, &context_, status);
  labStationRoutable_ = labStation_->createRoutable(*orvikDevice_, dispatcher_, status);
}

void tDriver::unpopulate() {
  if (labStation_ != nullptr) {
    labStationRoutable_.reset();
    tStatus2 scratch;
    labStation_->shutdown(scratch);
    labStation_.reset();
  }
  for (u8 rank = 1; rank <= kLastRemoval; ++rank) {
    for (const tPopulationRow& row : kPopulation) {
      if (row.removal != rank) continue;
      for (std::size_t at = pools_.size(); at-- > 0;) {
        if (pools_[at].row != &row) continue;
        pools_[at].pool = nullptr;
        pools_[at].owned.reset();
      }
      if (row.drop != nullptr) row.drop(*this);
    }
  }
  while (!pools_.empty()) pools_.popBack();
  orvikDevice_.reset();
  outstanding_.set(1);
  populated_ = 0;
}

void tDriver::registerResources(tStatus2& status) {
  if (status.isFatal() || failure_ != 0 || resourcePool_ == nullptr) return;
  if (dmaStrategy_ != nullptr) nDMACO100::tDeviceRegistrar::registerDevice(guid_, dmaStrategy_.get(), status);
  if (registrar_ != nullptr) buildRoutingNode(status);
  tGeneralIdentifier identifier(guid_, "", 0, status);
  for (u8 rank = 1; rank <= kLastRegistration; ++rank) {
    for (tRegisteredPool& each : pools_) {
      if (each.row->registration != rank) continue;
      if (status.isNotFatal()) {
        identifier.setText(each.row->name, status);
        identifier.setNumber(each.number);
      }
      resourcePool_->addResource(&identifier, each.pool, status);
    }
    // The chassis link's routing takes its lines through the reservers from now on.
    if (rank == kCommRoutingRegistration && status.isNotFatal()) handLinkReservers(true);
  }
  if (labStation_ != nullptr) labStation_->registerResources(status);
}

void tDriver::unregisterResources() {
  if (guid_.isNull() || resourcePool_ == nullptr) return;
  tStatus2 scratch;
  const tGUIDIdentifier identifier(guid_);
  resourcePool_->removeResource(&identifier, scratch, 0);
  if (registrar_ != nullptr) registrar_->removeDeviceNode(guid_, scratch);
  nDMACO100::tDeviceRegistrar::unregisterDevice(guid_);
  handLinkReservers(false);
}

void tDriver::createFailurePool(const tStatus2& failure, tStatus2& status) {
  if (status.isFatal()) return;
  failurePool_.reset();
  failurePool_.emplace(guid_, resourcePool_);
  failurePool_->build(failure, status);
}

void tDriver::removeFailurePool(tStatus2& status) {
  if (guid_.isNull()) {
    status.raise(kStatusResourceMissing);
    return;
  }
  if (failurePool_.has_value()) failurePool_->remove(status);
  failurePool_.reset();
}

void tDriver::createRegistrar(tStatus2& status) {
  const char* name = board_->routing != nullptr ? board_->routing->registrarClass : nullptr;
  if (status.isFatal() || name == nullptr || *name == 0) return;
  i32 code = status.getCode();
  const nOBMOD100::tClass registrarClass = nOBMOD100::tClass::forName(name, code);
  nOBMOD100::tObject* object = registrarClass.newInstance(code);
  if (code < 0) return status.raise(code);
  registrar_ = nOBMOD100::cast<iOrvikRoutableRegistrar>(object);
  if (registrar_ == nullptr) {
    i32 scratch = 0;
    registrarClass.deleteInstance(object, scratch);
    return status.raise(nERTRC100::kStatusWrongClass);
  }
  registrarObject_ = object;
}

void tDriver::destroyRegistrar() {
  i32 scratch = 0;
  if (registrarObject_ != nullptr)
    nOBMOD100::deleteInstance(std::exchange(registrarObject_, nullptr), scratch);
  registrar_ = nullptr;
  routesReserved_ = 0;
  deviceReserved_ = 0;
}

void tDriver::buildRoutingNode(tStatus2& status) {
  const auto names = [&](std::string_view wanted) {
    for (const tTerminalList list :
         {board_->hasAnalogTrigger() ? board_->analogInput->analogTrigger->terminals : nullptr,
          board_->analogOutput != nullptr ? board_->analogOutput->terminals : nullptr})
      for (tTerminalList each = list; each != nullptr && *each != nullptr; ++each)
        if (wanted == *each) return true;
    return false;
  };
  const tDigitalDescription* digital = board_->digital;
  const bool highPFI = digital != nullptr &&
                       !(digital->ports[0].lineCount == 2 && digital->ports[1].lineCount == 8) &&
                       !(digital->ports[0].lineCount == 4 && digital->ports[1].lineCount == 4);
  const char* sets[10] = {"AI"};
  std::size_t count = 1;
  const auto add = [&](bool wanted, const char* name) {
    if (wanted) sets[count++] = name;
  };
  add(board_->analogOutput != nullptr, "AO");
  add(true, "CTR0");
  add(true, "CTR1");
  add(board_->routing->triggerBus != 0, "TRIGBUS");
  add(highPFI, "PFI8_15");
  add(orvikDevice_ != nullptr && orvikDevice_->analogTrigger() != nullptr, "ATRIG");
  add(names("APFI0"), "APFI0");
  add(names("APFI1"), "APFI1");
  if (status.isFatal()) return;
  const tDeviceRoutables none{};
  tDeviceRoutables routables = routables_.bound();
  routables[1] = labStationRoutable_.get();
  registrar_->createDeviceNode(guid_, platformDevice_, context_.simulated != 0 ? none : routables, sets,
                               status);
  routables_.enableWrites(status);
}

void tDriver::reserveRoutes(bool reserve, tStatus2& status) {
  if (offline_ != 0 || (reserve && populated_ == 0)) return status.raise(kStatusDeviceOffline);
  if ((routesReserved_ != 0) == reserve) return;
  if (registrar_ == nullptr) return status.raise(kStatusMissingObject);
  if (reserve) {
    registrar_->reserveAll(guid_, status);
  } else {
    registrar_->releaseAll(guid_, status);
  }
  if (status.isNotFatal()) routesReserved_ = reserve ? 1 : 0;
}

void tDriver::takeOffline(tStatus2& status) {
  if (offline_ != 0) return;
  if (resourcePool_ == nullptr) return status.raise(kStatusMissingObject);
  const nRSLAY100::tGUIDIdentifier identifier(guid_);
  if (resourcePool_->reserveResource(&identifier, nullptr, status) == nullptr) {
    // Refused without an error: something of the device is in use, and must not be torn down.
    if (status.isNotFatal()) status.raise(nERTRC100::kStatusAlreadyReserved);
    return;
  }
  if (registrar_ != nullptr) {
    registrar_->reserveAll(guid_, status);
    if (status.isFatal()) {
      tStatus2 scratch;
      resourcePool_->releaseResource(&identifier, nullptr, scratch);
      return;
    }
  }
  routesReserved_ = 0;
  deviceReserved_ = 0;
  unregisterResources();
  unpopulate();
  offline_ = 1;
  placeholder_ = nERTRC100::makeOwned<tCountedLeafPool<nOBMOD100::tObject>>(status, nullptr, outstanding_);
  tGeneralIdentifier placeholder(guid_, "", 1, status);
  resourcePool_->addResource(&placeholder, placeholder_.get(), status);
  resourcePool_->reserveResource(&identifier, nullptr, status);
}

void tDriver::bringOnline(tStatus2& status) {
  if (offline_ == 0) return;
  tStatus2 scratch;
  const nRSLAY100::tGUIDIdentifier identifier(guid_);
  // The placeholder's reservation counts in the outstanding counter until it is given back.
  if (resourcePool_ != nullptr) {
    resourcePool_->releaseResource(&identifier, nullptr, scratch);
    resourcePool_->removeResource(&identifier, scratch, 0);
  }
  placeholder_.reset();
  routesReserved_ = 0;
  deviceReserved_ = 0;
  populate(status);
  registerResources(status);
  offline_ = 0;
}

}  // namespace nACQRT100
