/*
 * Runs one board from attach to destruction. attach finds the device node and the board
 * description and opens the packet path of a USB board; control then serves requests that build,
 * verify, restart, reserve or retire the device. populate and registerResources bring the device
 * up, and unregisterResources and unpopulate take it down in the opposite order. The offline flag,
 * the populated flag and a held load-failure pool decide which requests may go ahead. Cleanup
 * mostly runs on a status of its own, so that it does not replace the error being reported.
 */
#include "source/acqrn/zarvo/orvik/tDriver.h"

#include <array>
#include <iterator>
#include <string_view>

#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/ertrc/tStatusDescription.h"
#include "platform/kosva/moduleServices.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "source/acqpm/eeprom/tEEPROMPowerupPrimitives.h"
#include "source/firmware/imageDownloaders.h"
#include "source/firmware/kerrin/Global_Class.h"
#include "source/firmware/orvfw/PyrrinSoftReset.h"
#include "source/firmware/pingPong.h"
#include "source/firmware/salfw/tHardwareVerification.h"
#include "source/firmware/tUSBControlMessage.h"
#include "source/firmware/tVanticAccess.h"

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

// The restart resets a first-generation board without the header flag that bring-up sets.
constexpr u8 kRestartResetFlag = 0;
// The item kind that names a faulty supply rail in the verification's report.
constexpr u32 kRailItem = 94;
constexpr u32 kEventLogError = 10;
// The control stream the packet path opens beside its two bulk streams.
constexpr nBUSDV100::tControlStreamParameterUSB kControlStream{nBUSDV100::kStreamKindControl, 0};
// What the load-failure path reports to the requester names the driver, each at a line of its own.
constexpr const char* kDriverSource = "tDriver";
constexpr i32 kSilenceLine = 2295;
constexpr i32 kFlagWithoutBlockLine = 2667;
constexpr i32 kFlagBlockTooSmallLine = 2673;

}  // namespace

// The order matters: resources leave the pool before the objects behind them go, and the packet
// path follows the device. board_ and platformDevice_ are cleared last because
// destroyMessageDispatcher does nothing without a board and closeStreams needs the device.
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
  // The caller may pass guid_ itself, which then needs no copy.
  if (&device != &guid_) guid_ = device;
  deviceNumber_ = deviceNumber;
  resourcePool_ = nRSLAY100::tResourcePool::instance(status);
  nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
  // The lookup's own code is dropped; the null device is what gets reported.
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
  // Reset on its own first, so that the old list is gone before the new one is made from the node.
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
  // context_ must be filled before the two calls below: createMessageDispatcher picks the
  // simulated or the USB path from it, and checkFirmwareUpdate skips simulated boards by it and
  // uses the dispatcher just made.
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
  // Set only after a subscription that succeeded, so unregisterObserver never withdraws one that
  // was not made and may be called repeatedly.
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
  // A simulated board opens no streams and returns before the USB device is looked at.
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
  // The control stream and both bulk streams are opened under one status, and their pointers are
  // followed only when none of them failed.
  controlStream_ = usb->openStream(kControlStream, status);
  firstBulkStream_ = usb->openStream(
      nBUSDV100::tBulkStreamParameterUSB{nBUSDV100::kDirectionDeviceToHost, endpoints->bulkEndpoints[0]},
      status);
  secondBulkStream_ = usb->openStream(
      nBUSDV100::tBulkStreamParameterUSB{nBUSDV100::kDirectionHostToDevice, endpoints->bulkEndpoints[1]},
      status);
  if (status.isNotFatal()) {
    // The pipes go in the opposite order to the opening above: host-to-device first, then
    // device-to-host.
    dispatcher_ = nVNTLB100::tMessageDispatcherFactory::createMessageDispatcher(
        nVNTLB100::tMessageDispatcherParameterUSB{secondBulkStream_->pipe(), firstBulkStream_->pipe()},
        status);
  }
  // Undoes a path that was only partly made. The cleanup has its own status, so the requester
  // still sees the error that stopped the setup.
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
  // Closed in the reverse of the order in which they were opened.
  usb->closeStream(secondBulkStream_, scratch);
  usb->closeStream(firstBulkStream_, scratch);
  usb->closeStream(controlStream_, scratch);
}

void tDriver::destroyMessageDispatcher(tStatus2& status) {
  if (board_ == nullptr || !board_->isUSB()) return;
  // The dispatcher works on the pipes of the streams, so it is destroyed before they are closed.
  // Its outcome reaches the caller; that of closing the streams does not.
  tStatus2 scratch;
  nVNTLB100::tMessageDispatcherFactory::destroyMessageDispatcher(dispatcher_, scratch);
  status.merge(scratch);
  dispatcher_ = nullptr;
  closeStreams();
}

void tDriver::checkFirmwareUpdate(tStatus2& status) {
  // Only a physical first-generation USB board has its firmware version compared.
  if (status.isFatal() || board_ == nullptr || !board_->isUSB() || context_.simulated != 0 ||
      board_->firstGenerationUSB == nullptr)
    return;
  const tFirmwareVersionCheck check{dispatcher_, kFirstGenerationFirmwareVersion};
  if (Kerrin::Global_Class::isFirmwareUpdateNeeded(check, status) == 0) return;
  // The reset runs on a copy of the status, and the request reports that an update is needed
  // whether or not the reset worked.
  tStatus2 reset(status);
  nORVFW::PyrrinSoftReset resetter(0, 0, dispatcher_, reset);
  resetter.callMethod10(reset);
  status.raise(kStatusFirmwareUpdateNeeded);
}

// Answers 1 only while the counter is 0. control raises it for the length of a request, and the
// placeholder pool of an offline device shares it, so either one can turn the answer to 0.
u32 tDriver::confirmPowerSuspend(void*, void*, i32*) { return outstanding_.get() == 0 ? 1 : 0; }

void tDriver::writeQuery(nRSLAY100::iControlParameterBlock* out, u32 value, tStatus2& status,
                         const char* file, i32 missingLine, i32 shortLine) {
  if (out == nullptr) {
    status.raise(kStatusMissingObject, nERTRC100::kComponentModule, file, missingLine);
    return;
  }
  if (out->getSize() < sizeof(u32)) {
    status.raise(kStatusInvalidRequest, nERTRC100::kComponentModule, file, shortLine);
    return;
  }
  // The block writer takes a bare code; only a negative one is passed on, so a warning from the
  // write is dropped.
  i32 code = 0;
  out->writeU32(value, code);
  if (code < 0) status.raise(code);
}

void tDriver::control(u32 code, nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                      tStatus2& status) {
  if (status.isFatal()) return;
  // Paired with the single decrement after the switch. A case must leave with break: a return
  // would keep the count up for good, and confirmPowerSuspend would go on answering 0.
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
      // Without a device object this request and the next one send nothing and leave the status
      // unchanged.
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
      // An id of 0 counts as none known and is reported as an offline device instead of being
      // handed out.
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
      writeQuery(out, failure_, status, kDriverSource, kFlagWithoutBlockLine, kFlagBlockTooSmallLine);
      break;
    case kDriverControlGetChildCount:
    case kDriverControlGetChildGUIDs:
      if (out == nullptr || childList_ == nullptr) {
        status.raise(kStatusMissingObject);
      } else if (code == kDriverControlGetChildCount) {
        // The count request takes the snapshot; the GUID request takes none and writes what the
        // list holds, so a caller asks for the count first.
        const i32 count = childList_->takeSnapshot(status);
        writeQuery(out, static_cast<u32>(count), status);
      } else {
        childList_->writeSnapshot(*out, status);
      }
      break;
    case kDriverControlReportFailure:
      // Without a held failure the request succeeds, which tells the asker that there is none.
      if (failurePool_.has_value()) failurePool_->refuse(status);
      break;
    default:
      // Codes unknown here are offered to the lab station; its answer 0 means that it does not
      // know them either.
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
  // populated_ is 0 here, so a device object still held does not count as brought up. It is taken
  // down first, so that the new one does not register beside its remains.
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
  // Set when the board does not answer the question below. The code that showed it is kept in
  // silence, while status is cleared so that the teardown can run.
  bool silent = false;
  tStatus2 silence;
  if (usb && dispatcher_ != nullptr) {
    u16 first = 0, second = 0;
    u32 version = 0, oldest = 0;
    nKOSVA::tVector<u8> description;
    // The call only probes whether the board answers: the values it returns are not used, only its
    // status.
    Kerrin::Global_Class identity(0, 0, dispatcher_, status);
    if (status.isNotFatal()) identity.callMethod00(first, second, version, oldest, description, status);
    if (status.getCode() == kStatusRequestCancelled || status.getCode() == kStatusDeviceNotResponding) {
      silence = status;
      status.clear();
      silent = true;
    }
    // Any other failure of the question ends the request before anything is taken down: the board
    // stays as it was, and a later restart can still rebuild it.
    if (status.isFatal()) return;
  }
  // Refusals come before the first step of the teardown, so a refused restart leaves the device as
  // it was.
  if (failurePool_.has_value() && failurePool_->refuse(status)) return;
  if (orvikDevice_ == nullptr) return status.raise(kStatusMissingObject);
  routesReserved_ = 0;
  deviceReserved_ = 0;
  unregisterResources();
  // The power-up states are written through the port primitives, so this must precede unpopulate.
  // Its status is dropped: a failure here does not stop the restart.
  tStatus2 powerup;
  programPowerupStates(powerup);
  unpopulate();
  if (usb) {
    const bool firstGeneration = board_->firstGenerationUSB != nullptr;
    // The reset travels over the packet path, so it comes before the path is destroyed, and a
    // silent board is not sent one.
    if (firstGeneration && !silent) {
      // The reset's own outcome says nothing of whether the board comes back.
      tStatus2 scratch;
      nORVFW::PyrrinSoftReset reset(1, 0, dispatcher_, scratch);
      if (scratch.isNotFatal()) reset.callMethod09(kRestartResetFlag, scratch);
    }
    tStatus2 destroyed;
    destroyMessageDispatcher(destroyed);
    // A USB board now goes one of three ways. Silent and first-generation: a failure pool is built
    // and the silence reported. Silent and of another generation: the port is reset and the
    // request ends there. Answering: a new packet path is made and the device populated again.
    if (silent && firstGeneration) {
      // The request reports the board's silence alone: neither the teardown nor the pool's own
      // build may take its place.
      if (destroyed.isNotFatal()) createFailurePool(silence, destroyed);
      return status.raise(silence.getCode(), nERTRC100::kComponentModule, kDriverSource, kSilenceLine);
    }
    // A fatal teardown error stops createMessageDispatcher at its first test, so no second path is
    // laid over a failed removal.
    status.merge(destroyed);
    if (silent) return resetPort(status);
    createMessageDispatcher(status);
  }
  // A board that is not on USB comes straight here after its teardown, with no reset and no packet
  // path.
  populate(status);
  registerResources(status);
}

void tDriver::resetPort(tStatus2& status) {
  nPingPong::tStatusRecord record;
  // Hands a warning or error already in the status to the peer together with its origin; a plain
  // success leaves the record as constructed.
  if (!status.isSuccess()) {
    nPingPong::setStatusRecord(record, status.getCode(), nERTRC100::kComponentModule, status.getFile(),
                               static_cast<u32>(status.getLine()));
  }
  if (platformDevice_ == nullptr) return status.raise(kStatusMissingObject);
  nPingPong::sendToPeer(platformDevice_->node(), record);
  // The peer's outcome is read from the same record. Only a negative code is a failure; 0 and
  // positive codes end the request without a log entry.
  if (record.code >= 0) return;
  nKOSVA::kosvaLogEvent(nERTRC100::kComponentModule, __FILE__, kEventLogError, "USB port reset failed",
                        "USB port reset for %s failed with error %d", board_->modelName, record.code);
  status.raise(record.code);
}

void tDriver::reserveDevice(bool reserve, tStatus2& status) {
  if (offline_ != 0) return status.raise(kStatusDeviceOffline);
  if (resourcePool_ == nullptr) return status.raise(kStatusMissingObject);
  // Reserving twice or releasing what is not held changes nothing and succeeds.
  if ((deviceReserved_ != 0) == reserve) return;
  const tGUIDIdentifier identifier(guid_);
  if (reserve) {
    if (resourcePool_->reserveResource(&identifier, nullptr, status) == nullptr) {
      // A null answer without an error means that the pool refused, and the requester must not
      // take that for success.
      if (status.isNotFatal()) status.raise(nERTRC100::kStatusAlreadyReserved);
      return;
    }
    deviceReserved_ = 1;
    return;
  }
  // Released on a fresh status, so that the flag follows this call alone. A failed release keeps
  // the flag set, and a later request can try again.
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
  // After a failure the later reads return zero values without touching the block, so callers read
  // field after field and test the status once.
  if (status.isFatal()) return T{};
  i32 code = 0;
  const T value = (in.*read)(code);
  // A code other than 0 counts as a failed read: a negative one is passed on as it is, a positive
  // one such as 5 becomes kStatusInvalidRequest.
  if (code != 0) status.raise(code < 0 ? code : kStatusInvalidRequest);
  return value;
}

// The bytes that follow the block's header: `length` of them from `offset`, -50150 when the block ends
// first.
std::span<const u8> blockPayload(const nRSLAY100::iControlParameterBlock& in, u32 offset, u32 length,
                                 tStatus2& status) {
  if (status.isFatal()) return {};
  // Subtracting keeps a huge length from wrapping, as offset + length could. With 20 bytes and
  // offset 6 there are 14 left: length 14 passes, 15 is refused. The offset must not exceed the
  // size, which the callers check first.
  if (length > in.getSize() - offset) {
    status.raise(kStatusInvalidRequest);
    return {};
  }
  // The span points into the block's own memory and is valid only as long as the block is.
  return {in.getData() + offset, length};
}

// The reply room a request needs: none for a length of 0, else an output block at least that large.
bool hasReplyRoom(const nRSLAY100::iControlParameterBlock* out, u32 length, tStatus2& status) {
  if (status.isFatal()) return false;
  // With no reply expected, a null output block is accepted.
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
  // Guarantees the fixed header, which blockPayload needs for its subtraction.
  if (in->getSize() < kImageOffset) return status.raise(kStatusInvalidRequest);
  const u16 type = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u32 length = readBlock(*in, &nOBMOD100::iObjectReader::readU32, status);
  const std::span<const u8> image = blockPayload(*in, kImageOffset, length, status);
  if (status.isFatal()) return;
  if (type == kImageFPGABitstream) {
    tPyrrinBriscoDownloader loader(deviceNumber_, dispatcher_, status);
    loader.download(image, status);
    // Recorded even when the download failed, so the value is that of the last attempt. The output
    // block is optional and only receives a copy.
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
  // Rails are checked only on boards described with a lab station, and a fault there ends the
  // request before the identity question.
  if (board_->labStation != nullptr) checkSupplyRails(status);
  if (status.isFatal()) return;
  u16 first = 0, second = 0;
  u32 version = 0, oldest = 0;
  nKOSVA::tVector<u8> description;
  tStatus2 call;
  Kerrin::Global_Class identity(0, 0, dispatcher_, call);
  if (call.isNotFatal()) identity.callMethod00(first, second, version, oldest, description, call);
  // Whatever stopped the call, the requester is told that the device does not answer; a warning
  // from a call that worked is merged in.
  if (call.isFatal()) return status.raise(kStatusDeviceNotAnswering);
  status.merge(call);
}

void tDriver::checkSupplyRails(tStatus2& status) {
  nVNTLB100::iVTIDReserver* reserver = nVNTLB100::tVTIDReserverFactory::create(status);
  if (reserver == nullptr) return;
  u8 faults[3] = {0, 0, 0};
  reserver->attach(orvikDevice_->vtidPool(), status);
  {
    // The inner block ends the reservation before the reserver behind it is destroyed.
    nVNTLB100::tAutoVTIDReserver vtid(reserver, status);
    if (vtid.reserved() != 0) {
      u8 unused = 0;
      nSALFW::tHardwareVerification verification(reserver->id(status), 0, dispatcher_, status);
      if (status.isNotFatal()) verification.callMethod08(faults[0], faults[1], faults[2], unused, status);
    }
  }
  nVNTLB100::tVTIDReserverFactory::destroy(reserver);
  // Tested only after the destroy, so that a failed verification still gives the reserver back.
  if (status.isFatal()) return;
  // The names stand in the order of the fault bytes: faults of 0, 1, 0 report "-15V" alone.
  // Several faulty rails go into one description.
  constexpr const char* kRails[] = {"+5V", "-15V", "+15V"};
  nERTRC100::tStatusDescription description;
  bool faulty = false;
  for (u32 rail = 0; rail < 3; ++rail) {
    if (faults[rail] == 0) continue;
    faulty = true;
    description.addItem(kRailItem, kRails[rail]);
  }
  if (!faulty) return;
  // A description that lost an item would name too few rails, so the allocation failure is
  // reported in its place.
  if (description.allocationFailed()) return status.raise(kStatusAllocationFailed);
  status.raise(kStatusSupplyRailFault, description);
}

void tDriver::remoteCall(nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                         tStatus2& status) {
  if (in == nullptr || dispatcher_ == nullptr) return status.raise(kStatusMissingObject);
  if (in->getSize() < kRemoteCallArgumentsOffset) return status.raise(kStatusInvalidRequest);
  tVanticAccess access(dispatcher_, status);
  // The reads follow the block's layout, one u8 and five u16, and cannot be reordered. The
  // argument bytes are taken by offset, not from the read position.
  const u8 vtid = readBlock(*in, &nOBMOD100::iObjectReader::readU8, status);
  const u16 classKey = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 instance = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 method = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 argumentLength = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 replyLength = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const std::span<const u8> arguments = blockPayload(*in, kRemoteCallArgumentsOffset, argumentLength, status);
  // Also the one exit for failed reads and for arguments that run past the block, since
  // hasReplyRoom answers false on a fatal status.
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
  // The block carries the index before the value, while sendIn and sendOut take the value first.
  const u16 index = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 value = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 sendLength = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const u16 receiveLength = readBlock(*in, &nOBMOD100::iObjectReader::readU16, status);
  const std::span<const u8> data = blockPayload(*in, kControlTransferDataOffset, sendLength, status);
  if (!hasReplyRoom(out, receiveLength, status)) return;
  // The direction follows from the output block, not from the lengths: with writable output the
  // transfer is inbound and the send data, though checked, is not used; otherwise the data goes
  // out.
  if (out != nullptr && out->getWritableData() != nullptr) {
    message.sendIn(endpoint, request, value, index, receiveLength, out->getWritableData(), status);
  } else {
    message.sendOut(endpoint, request, value, index, sendLength, data.data(), status);
  }
}

void tDriver::programPowerupStates(tStatus2& status) {
  // A simulated board has its power-up states left alone.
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
  // Takes at most three records and ignores further stored ones; without a power-up object entries
  // is null and the records stay zero.
  for (u32 i = 0; entries != nullptr && i < kMostRecords && i < stored; ++i)
    records[i] = {entries[i].enabled, entries[i].mask, entries[i].value};
  struct tPortStates {
    const nDIGPM100::tLineGroupConfig* records;
    u32 count;
  };
  const u32 kind = digital->powerUpKind;
  const bool packed = kind == kPowerUpPacked || kind == kPowerUpPacked3;
  // Of the boards with another kind, those not on USB keep their ports untouched, while USB boards
  // go on and initialize both ports with no records.
  if (kind != kPowerUpNone && kind != kPowerUpPorts && !packed && !board_->isUSB()) return;
  tPortStates states[2] = {{nullptr, 0}, {nullptr, 0}};
  if (kind == kPowerUpPorts && stored >= 1) {
    states[0] = {records.data(), 1};
    // With 3 records stored, port 0 gets the first and port 1 the other 2. With 5 stored the
    // result is the same, because of the limit; with 1 stored, port 1 gets a count of 0.
    states[1] = {records.data() + 1, std::min(stored, kMostRecords) - 1};
  } else if (packed && stored >= 1) {
    states[1] = {records.data(), 1};
  }
  for (u32 port = 0; port < 2; ++port) {
    // A port that has no primitive is passed over.
    if (nDIGPM100::iImmedDigPrim* primitive = portPrimitive(port, false))
      primitive->initialize(states[port].records, states[port].count, status);
  }
}

void tDriver::createFailurePool(const tStatus2& failure, tStatus2& status) {
  if (status.isFatal()) return;
  // Old and new holder use the same device identifier, so the old one is destroyed before the next
  // builds its pool.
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
  // The holder is given up even when the removal reported an error.
  failurePool_.reset();
}

void tDriver::createRegistrar(tStatus2& status) {
  const char* name = board_->routing != nullptr ? board_->routing->registrarClass : nullptr;
  // A board that names no registrar class gets none, and that is no error; reserveRoutes then
  // reports a missing object.
  if (status.isFatal() || name == nullptr || *name == 0) return;
  // One code runs through the class lookup and the creation, so a failure of either is caught by
  // the single test below.
  i32 code = status.getCode();
  const nOBMOD100::tClass registrarClass = nOBMOD100::tClass::forName(name, code);
  nOBMOD100::tObject* object = registrarClass.newInstance(code);
  if (code < 0) return status.raise(code);
  registrar_ = nOBMOD100::cast<iOrvikRoutableRegistrar>(object);
  if (registrar_ == nullptr) {
    i32 scratch = 0;
    // The object exists but lacks the wanted interface, so it goes back to the class that made it
    // and is not leaked.
    registrarClass.deleteInstance(object, scratch);
    return status.raise(nERTRC100::kStatusWrongClass);
  }
  // Two pointers to one object: registrar_ is the interface for calls, registrarObject_ the owning
  // pointer that destroyRegistrar deletes.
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
  // Looks a terminal name up in the analog trigger's and the analog output's lists. Each list ends
  // with a null entry, and a null list counts as empty.
  const auto names = [&](std::string_view wanted) {
    for (const tTerminalList list :
         {board_->hasAnalogTrigger() ? board_->analogInput->analogTrigger->terminals : nullptr,
          board_->analogOutput != nullptr ? board_->analogOutput->terminals : nullptr})
      for (tTerminalList each = list; each != nullptr && *each != nullptr; ++each)
        if (wanted == *each) return true;
    return false;
  };
  const tDigitalDescription* digital = board_->digital;
  // True for boards with digital ports, except those of 2 and 8 or of 4 and 4 lines: ports of 8
  // and 8 lines add PFI8_15, ports of 4 and 4 do not.
  const bool highPFI = digital != nullptr &&
                       !(digital->ports[0].lineCount == 2 && digital->ports[1].lineCount == 8) &&
                       !(digital->ports[0].lineCount == 4 && digital->ports[1].lineCount == 4);
  // At most nine names are entered, so at least the last slot stays null. Adding more names means
  // checking the array's size, because add does not.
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
  // Slot 1 of the bound routables is filled with the lab station's.
  routables[1] = labStationRoutable_.get();
  // A simulated board gets its node with an empty set of routables, so routes on it have no device
  // object behind them.
  registrar_->createDeviceNode(guid_, platformDevice_, context_.simulated != 0 ? none : routables, sets,
                               status);
  routables_.enableWrites(status);
}

void tDriver::reserveRoutes(bool reserve, tStatus2& status) {
  // Reserving needs a populated device, while releasing is also allowed on one that is not, so
  // that a hold can still be given up.
  if (offline_ != 0 || (reserve && populated_ == 0)) return status.raise(kStatusDeviceOffline);
  if ((routesReserved_ != 0) == reserve) return;
  if (registrar_ == nullptr) return status.raise(kStatusMissingObject);
  if (reserve) {
    registrar_->reserveAll(guid_, status);
  } else {
    registrar_->releaseAll(guid_, status);
  }
  // The flag changes only on success; after a failure the same request is tried again instead of
  // being taken as done.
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
      // The device reservation made above is undone on a separate status, so the device stays
      // usable and the requester sees why its routes could not be had.
      tStatus2 scratch;
      resourcePool_->releaseResource(&identifier, nullptr, scratch);
      return;
    }
  }
  // The flags describe reservations made on request; what they refer to is torn down next, so they
  // start again from 0.
  routesReserved_ = 0;
  deviceReserved_ = 0;
  unregisterResources();
  unpopulate();
  offline_ = 1;
  // The placeholder stands in the pool for the device while it is offline, and its reservations
  // count in outstanding_.
  placeholder_ = nERTRC100::makeOwned<tCountedLeafPool<nOBMOD100::tObject>>(status, nullptr, outstanding_);
  tGeneralIdentifier placeholder(guid_, "", 1, status);
  resourcePool_->addResource(&placeholder, placeholder_.get(), status);
  // Reserved at once under the device's identifier, so that others find the device taken until
  // bringOnline gives it back.
  resourcePool_->reserveResource(&identifier, nullptr, status);
}

void tDriver::bringOnline(tStatus2& status) {
  if (offline_ == 0) return;
  // A failed release or removal of the placeholder is dropped and does not keep the device from
  // coming back.
  tStatus2 scratch;
  const nRSLAY100::tGUIDIdentifier identifier(guid_);
  // The placeholder's reservation counts in the outstanding counter until it is given back.
  if (resourcePool_ != nullptr) {
    resourcePool_->releaseResource(&identifier, nullptr, scratch);
    resourcePool_->removeResource(&identifier, scratch, 0);
  }
  // The pool was given a bare pointer to the placeholder, so the object is destroyed only after
  // its entry has been removed.
  placeholder_.reset();
  routesReserved_ = 0;
  deviceReserved_ = 0;
  populate(status);
  registerResources(status);
  // Cleared whatever the outcome, so that after a failed bring-up a populate request, refused
  // while offline, can try again.
  offline_ = 0;
}

}  // namespace nACQRT100
