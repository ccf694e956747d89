/*
 * Builds the board's resource pools and routables from one table of rows, offers the pools under
 * the board's GUID, and takes it all down again. populate checks the hardware, creates the
 * per-device object and walks the table from top to bottom, so a row may use what an earlier row
 * built. The pools collect in one list, which registerResources and unpopulate then visit by two
 * ranks of the rows, neither of which follows the building order. A failed hardware check is kept
 * in failure_, and registerResources offers nothing while it is set. unregisterResources has to
 * run before unpopulate, because the board's routing points to reservers that unpopulate destroys.
 */
#include "source/acqrn/zarvo/orvik/tDriver.h"

#include <iterator>

#include "platform/dmaco/tDeviceRegistrar.h"
#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"
#include "platform/rslay/tGeneralIdentifier.h"
#include "platform/shdgr/tSharedImmedDigResource.h"
#include "source/acqpm/eeprom/tEEPROMPowerupPrimitives.h"
#include "source/acqrn/eeprom/tEEPROMAccessReservationStrategy.h"
#include "source/firmware/kerrin/Global_Class.h"
#include "source/firmware/orvfw/tFlashEEPROM.h"
#include "source/firmware/orvfw/tHardwareVerification.h"
#include "source/firmware/ostfw/tControl.h"
#include "source/records/tCounterDeviceCatalog.h"

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusFirmwareUpdateNeeded;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMissingObject;

using nRSLAY100::tGeneralIdentifier;
using nRSLAY100::tGUIDIdentifier;

namespace {

// Every register-level board offers its frequency output under this name.
constexpr const char* kFreqOutPoolName = "FREQ OUT";
constexpr const char* kLineFilterPoolName = "tZarvoLineFilterPrimitive";
// Two rows share this name. On a first-generation board the pools behind it are the single
// endpoints; on a second-generation board it is one interchangeable pool over all of them.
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
constexpr const char* kImmedDigLatchingPrimName = "ImmedDigLatchingPrim";

// What the rows of the population list ask of the board's row and the per-device object.
const tOrvikBoardDescription& board(const tDriver& driver) { return *driver.getBoard(); }
// Dereferences without a test, so it may be used only once the per-device object exists. populate
// creates that object before it tests the first row's condition, and handLinkReservers gets this
// far only after finding a routing, which comes from the same object.
const tOrvikDevice& device(const tDriver& driver) { return *driver.getDevice(); }

bool isRegisterLevel(const tDriver& driver) { return !board(driver).isUSB(); }
bool isUSB(const tDriver& driver) { return board(driver).isUSB(); }
// Reads the board's row only, so checkFlashEEPROM can ask it before the per-device object exists.
// A register-level board belongs to neither generation.
bool isSecondGeneration(const tDriver& driver) {
  return isUSB(driver) && board(driver).firstGenerationUSB == nullptr;
}
// An empty class name counts as none, the same as a null one or a board without routing.
bool namesRegistrar(const tDriver& driver) {
  const tRoutingDescription* routing = board(driver).routing;
  return routing != nullptr && routing->registrarClass != nullptr && *routing->registrarClass != 0;
}
bool hasPLL(const tDriver& driver) { return board(driver).pllPresent != 0; }
bool hasAnalogTrigger(const tDriver& driver) { return board(driver).hasAnalogTrigger(); }
bool hasAnalogInput(const tDriver& driver) { return board(driver).analogInput != nullptr; }
// The flag is a template argument, so each instance is a plain function of the driver that a row
// can hold as its condition. A board without analog input or without a transfer description has
// none of the transfers.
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
// Only whether the catalog has an entry for the product matters here; the second result is
// required by the call and then ignored.
bool isCounterDevice(const tDriver& driver) {
  i32 notListed = 0;
  return findCounterDevice(board(driver).productId, &notListed) != nullptr;
}
bool isRegisterLevelCounterDevice(const tDriver& driver) {
  return isRegisterLevel(driver) && isCounterDevice(driver);
}
bool isUSBCounterDevice(const tDriver& driver) { return isUSB(driver) && isCounterDevice(driver); }
// The description alone is not enough: the per-device object must also have built one of the two
// digital subsystems. Rows under this condition, or under hasStaticDigital, which includes it, can
// therefore count on a subsystem and on the description's digital part.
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

// The member pointer is a template argument for the same reason as in hasAITransfer: the instance
// fits a row's held field without a lambda. A null member makes no pool, as addHeldPool skips it.
template <nOBMOD100::tObject* tOrvikAIPrimitives::*kMember>
nOBMOD100::tObject* aiMember(const tDriver& driver) {
  return device(driver).aiPrimitives().*kMember;
}
// The member of whichever correlated-digital set the board has.
template <class F>
nOBMOD100::tObject* cdioMember(const tDriver& driver, F member) {
  // The callable is applied to one of two unrelated types, which is why the rows pass lambdas with
  // an auto parameter. Both sets must keep the same accessor names for those lambdas to compile.
  if (const nACQPM::tZarvoCDIOSet* set = device(driver).correlatedDigital()) return member(*set);
  if (const nACQPM::tVanticZarvoCDIOSubsystem* set = device(driver).usbCorrelatedDigital())
    return member(*set);
  return nullptr;
}
// The member of the register-level digital subsystem, or of the USB one.
template <class F, class G>
nOBMOD100::tObject* digitalMember(const tDriver& driver, F registerLevel, G usb) {
  // Two callables are needed here, unlike in cdioMember, because the two subsystems name their
  // accessors differently, for example getCommRouting and commRouting.
  if (nACQPM::tDIOSubsystem* dio = device(driver).digitalSubsystem()) return registerLevel(*dio);
  if (nACQPM::tVanticZarvoDIOSubsystem* dio = device(driver).usbDigitalSubsystem()) return usb(*dio);
  return nullptr;
}

}  // namespace

// Gives the chassis link's routing the reservers of its lines, or takes them back. The routing
// keeps plain pointers into digital_, so they have to be taken back while digital_ still exists;
// unpopulate destroys it without calling this method.
void tDriver::handLinkReservers(bool give) {
  nACQPM::tDIOSubsystem* dio = orvikDevice_ != nullptr ? orvikDevice_->digitalSubsystem() : nullptr;
  nACQPM::tVanticZarvoDIOSubsystem* usb =
      orvikDevice_ != nullptr ? orvikDevice_->usbDigitalSubsystem() : nullptr;
  nDIGPM100::iPlovexCommRoutingPrim* routing =
      dio != nullptr ? static_cast<nDIGPM100::iPlovexCommRoutingPrim*>(dio->getCommRouting()) : nullptr;
  if (usb != nullptr) routing = usb->commRouting();
  // The order of the tests matters: hasStaticDigital dereferences the board's row and the
  // per-device object, and a routing that is not null shows that the per-device object is there.
  // On a driver that was never populated the method ends here.
  if (routing == nullptr || digital_ == nullptr || !hasStaticDigital(*this)) return;
  // Failures are dropped, since neither caller could act on them: one has already registered the
  // pool and the other is taking the board down.
  tStatus2 scratch;
  if (give) {
    routing->setLineReserver(&digital_->fixedDirectionReserver(), scratch);
    routing->setPFIReserver(&digital_->pfiReserver(), scratch);
    return;
  }
  routing->setPFIReserver(nullptr, scratch);
  routing->setLineReserver(nullptr, scratch);
}

// Makes a manager, its streams and its exclusive pool for each instance id of the list. The
// manager is stored before its pool, and the first failure ends the work, so equal indexes in the
// two vectors belong together as long as the status is not fatal. buildEndpointManagers relies on
// that.
void tDriver::addEndpointManagers(std::span<const u8> list, tStatus2& status) {
  for (const u8 instance : list) {
    if (status.isFatal()) return;
    auto manager = nERTRC100::makeOwned<tVanticEndpointManager>(status, dispatcher_, orvikDevice_->vtidPool(),
                                                                instance, board_, status);
    // Taken before the move below empties the owning pointer. It stays valid when the vector
    // grows, because the vector holds owning pointers and not the managers themselves.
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

// Opens one stream for each direction of the manager's endpoint and joins both to its pipe. A
// board without a USB device behind it gets no streams and no error.
void tDriver::attachEndpointStreams(tVanticEndpointManager& manager, tStatus2& status) {
  if (status.isFatal()) return;
  // A simulated device moves no data: what is sent to it goes nowhere.
  if (context_.simulated != 0) return manager.pipe().dropTransfersToDevice();
  nBUSDV100::tUSBDevice* usb = platformDevice_ != nullptr ? platformDevice_->usbDevice() : nullptr;
  if (usb == nullptr) return;
  // In USB endpoint addresses the top bit marks transfers towards the host. Endpoint 2, for
  // example, is opened as 0x82 for reading and as 0x02 for writing.
  constexpr u32 kInEndpoint = 0x80;
  // The order is fixed by attachStreams below: the stream to the host comes first, the one to the
  // device second.
  nBUSDV100::iUSBBulkStream* pipes[2] = {nullptr, nullptr};
  const nBUSDV100::tBulkStreamParameterUSB parameters[2] = {
      {nBUSDV100::kDirectionDeviceToHost, kInEndpoint | manager.endpoint()},
      {nBUSDV100::kDirectionHostToDevice, manager.endpoint()}};
  for (u32 i = 0; i < 2 && status.isNotFatal(); ++i) {
    nBUSDV100::tUSBStream* stream = usb->openStream(parameters[i], status);
    // A stream opened in the first pass stays in endpointStreams_, so closeEndpointStreams still
    // closes it when the second cannot be opened.
    if (stream == nullptr) return;
    if (!endpointStreams_.pushBack(stream)) {
      // The stream is in no list, so nothing else would close it. The close has a status of its
      // own, which leaves the allocation failure as the one reported.
      tStatus2 scratch;
      usb->closeStream(stream, scratch);
      status.raise(kStatusAllocationFailed);
      return;
    }
    pipes[i] = stream->pipe();
  }
  manager.pipe().attachStreams(pipes[0], pipes[1]);
}

// Closes the streams in the reverse of the order in which they were opened. The list is emptied
// even when there is no USB device left to close them on, so a second call finds nothing to do.
void tDriver::closeEndpointStreams() {
  nBUSDV100::tUSBDevice* usb = platformDevice_ != nullptr ? platformDevice_->usbDevice() : nullptr;
  while (!endpointStreams_.empty()) {
    nBUSDV100::tUSBStream* stream = endpointStreams_.back();
    endpointStreams_.popBack();
    tStatus2 scratch;
    if (usb != nullptr) usb->closeStream(stream, scratch);
  }
}

// Turns a failed hardware check into a state of the driver. The status is cleared so that the
// caller can carry on, and afterwards it carries only what creating the failure pool reports. The
// failure must therefore be a different object from the status, as it is in all the calls here.
void tDriver::recordFailure(const tStatus2& failure, tStatus2& status) {
  failure_ = 1;
  status.clear();
  createFailurePool(failure, status);
}

// Returns false only when the check ran and failed, and populate then stops without building
// anything. Boards outside the second generation are not checked and give true, as does a status
// that was already fatal.
bool tDriver::checkFlashEEPROM(u32 requiredVersion, tStatus2& status) {
  if (status.isFatal() || !isSecondGeneration(*this)) return true;
  // The check has its own status, so a bad result can be recorded without making population itself
  // fail.
  tStatus2 check;
  nORVFW::tFlashEEPROM eeprom(1, 0, dispatcher_, check);
  if (check.isNotFatal()) eeprom.callMethod11(check);
  if (check.isNotFatal()) {
    // Clears what an earlier attempt may have recorded, so that a board that now passes can
    // register its resources.
    failure_ = 0;
    return true;
  }
  recordFailure(check, status);
  // recordFailure has cleared the status, so the question whether the firmware needs an update is
  // asked with a fresh one and not under the failure just found.
  const tFirmwareVersionCheck version{dispatcher_, requiredVersion};
  if (Kerrin::Global_Class::isFirmwareUpdateNeeded(version, status) != 0)
    nOSTFW::tControl::callMethod09ForDevice(version, status);
  return false;
}

// Runs the verification under a VTID reserved from the device's pool, which is why populate calls
// it only after creating the per-device object. Unlike checkFlashEEPROM it returns nothing: after
// a failure population goes on, and the recorded failure keeps registerResources from offering the
// pools.
void tDriver::verifyHardware(tStatus2& status) {
  if (status.isFatal() || !isSecondGeneration(*this)) return;
  nVNTLB100::iVTIDReserver* reserver = nVNTLB100::tVTIDReserverFactory::create(status);
  if (reserver == nullptr) return;
  tStatus2 check;
  reserver->attach(orvikDevice_->vtidPool(), check);
  {
    // The inner block ends the guard's life before the reserver is destroyed below, since the
    // guard works through that reserver. The id is asked for only when the reservation was made.
    nVNTLB100::tAutoVTIDReserver vtid(reserver, check);
    if (vtid.reserved() != 0) {
      nORVFW::tHardwareVerification verification(reserver->id(check), 0, dispatcher_, check);
      if (check.isNotFatal()) verification.callMethod08(check);
    }
  }
  nVNTLB100::tVTIDReserverFactory::destroy(reserver);
  // Decided after the reserver is gone, so the failure is recorded with no VTID still held by this
  // method.
  if (check.isFatal()) {
    recordFailure(check, status);
  } else {
    failure_ = 0;
  }
}

// Takes ownership of the pool and remembers the row it came from, whose name and ranks are used
// later. A null pool or a fatal status adds nothing, so builders can pass the result of an
// allocation straight on without testing it.
void tDriver::addPool(const tPopulationRow& row, u32 number,
                      std::unique_ptr<nRSLAY100::iLeafResourcePool> pool, tStatus2& status) {
  if (pool == nullptr || status.isFatal()) return;
  // Read before the move, which leaves the owning pointer null. The entry holds both pointers
  // because an endpoint's pool is listed without being owned by the list.
  nRSLAY100::iLeafResourcePool* held = pool.get();
  if (!pools_.pushBack({&row, number, std::move(pool), held})) status.raise(kStatusAllocationFailed);
}

// Handles the rows that only wrap an object the per-device object already has. The pool does not
// own that object, so the pool must go before the per-device object does.
void tDriver::addHeldPool(const tPopulationRow& row, tStatus2& status) {
  nOBMOD100::tObject* held = row.held(*this);
  // A missing object is no error: the board simply has no pool for that row. This lets a row's
  // condition be wider than the set of boards that have the object.
  if (held == nullptr) return;
  std::unique_ptr<nRSLAY100::iLeafResourcePool> pool;
  if (row.pool == tPoolKind::counted) {
    pool = nERTRC100::makeOwned<tCountedLeafPool<nOBMOD100::tObject>>(status, held, outstanding_);
  } else if (row.pool == tPoolKind::exclusive) {
    // An exclusive pool is the one kind that is built without the driver's outstanding_ count.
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
  // A bus description without instance lists leaves the board without endpoint managers, and that
  // is no error.
  const nACQRT100::tFirmwareInstanceLists* lists = self.board_->bus->instances;
  if (lists == nullptr) return;
  // Nothing goes into pools_ on this path. The row for the interchangeable pool comes next in the
  // table and takes the endpoint pools from endpointPools_.
  if (isSecondGeneration(self)) return self.addEndpointManagers((*lists)[0], status);
  for (const std::span<const u8> list : *lists) self.addEndpointManagers(list, status);
  for (std::size_t at = 0; at < self.endpointPools_.size() && status.isNotFatal(); ++at) {
    // The null is the owning pointer: endpointPools_ keeps the pool, and dropEndpointManagers
    // destroys it. The number is the manager's endpoint, which need not equal its index in the
    // vector.
    if (!self.pools_.pushBack(
            {&row, self.endpointManagers_[at]->endpoint(), nullptr, self.endpointPools_[at].get()}))
      status.raise(kStatusAllocationFailed);
  }
}

// The order is forced by who points to whom. The pools refer to the managers, and the managers'
// pipes were attached to the streams, so pools go first, then managers, and the streams are closed
// last.
void tDriver::dropEndpointManagers(tDriver& self) {
  while (!self.endpointPools_.empty()) self.endpointPools_.popBack();
  while (!self.endpointManagers_.empty()) self.endpointManagers_.popBack();
  self.closeEndpointStreams();
}

// The members are the endpoint pools themselves, not copies. That is why this row is built after
// the endpoint managers and removed before them, at rank 48 against 49.
void tDriver::buildInterchangeablePool(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  auto interchangeable = nERTRC100::makeOwned<tInterchangeableResourcePool>(status);
  if (interchangeable == nullptr) return;
  for (auto& pool : self.endpointPools_) interchangeable->addMember({pool.get(), 0});
  // Adding a member reports no status, so a failed allocation is looked up once after the loop.
  if (interchangeable->allocationFailed()) return status.raise(kStatusAllocationFailed);
  self.addPool(row, row.number, std::move(interchangeable), status);
}

// One pool per output channel's DAC, numbered by channel.
void tDriver::buildDACPools(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  // Generic because the register-level and the USB output subsystems are different types with the
  // same two accessors. It is called for both, and the one the board lacks is null and adds
  // nothing.
  const auto add = [&](auto* ao) {
    if (ao == nullptr) return;
    for (u32 channel = 0; channel < ao->dacCount() && status.isNotFatal(); ++channel) {
      // A channel without a DAC leaves a gap and does not shift the others: with DACs at channels
      // 0 and 2 the pools are numbered 0 and 2.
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

// The counter resources built by a later row take references into this chip set, so its removal
// rank, 17, lies after theirs, 15.
void tDriver::buildCounterChipSet(tDriver& self, const tPopulationRow&, tStatus2& status) {
  self.counterChipSet_ = nERTRC100::makeOwned<tZarvoCounterChipSet>(
      status, self.deviceNumber_, *self.orvikDevice_->busResources(), status);
}

// There is one tap for each counter. A failure leaves the status for populate, which stops before
// the row that would use the taps.
void tDriver::buildBulkTaps(tDriver& self, const tPopulationRow&, tStatus2& status) {
  for (std::unique_ptr<tVanticZarvoCounterBulkTap>& tap : self.bulkTaps_)
    tap = nERTRC100::makeOwned<tVanticZarvoCounterBulkTap>(status, status);
}

// A register-level board's counters are fields of its counter chips; a USB board's are reached
// through its firmware, the first generation's through a firmware object of each counter's own.
void tDriver::buildCounterResources(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  for (u32 counter = 0; counter < 2 && status.isNotFatal(); ++counter) {
    nOBMOD100::tObject* resource = nullptr;
    // Which parts exist decides the path: the chip set is built only on register-level boards and
    // the taps only on USB boards, by rows that come earlier in the table.
    if (tZarvoCounterChipSet* chips = self.counterChipSet_.get()) {
      self.counters_[counter] = nERTRC100::makeOwned<nCTRRN100::tQuentCounterResource>(
          status, self.outstanding_, counter, *chips->counterAccessor(), *chips->interruptDispatcher(),
          *chips->dmaTap(), status);
      resource = self.counters_[counter].get();
    } else if (self.bulkTaps_[counter] != nullptr) {
      resource = self.buildUSBCounter(counter, status);
    }
    // Ends the whole loop, so when counter 0 cannot be made counter 1 is not tried.
    if (resource == nullptr) return;
    self.addPool(
        row, counter,
        nERTRC100::makeOwned<tCountedLeafPool<nOBMOD100::tObject>>(status, resource, self.outstanding_),
        status);
  }
}

// Makes the counter's resource and keeps it in usbCounters_; the pointer returned is only
// borrowed. The caller must have found the counter's tap, which is dereferenced here without a
// test.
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
  // Reached both when the board has no lists and when the counter's own list is empty. Either way
  // there is no firmware object to name, and reading the first element would be undefined.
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
  // An unbounded pool, so sharing the dispatcher is not limited by a reservation. The dispatcher
  // belongs to neither the pool nor this row, which therefore has no drop.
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
  // Selects the set of lines that goes with the primitive. On a register-level board it is that of
  // port 1, the same set buildPortResources uses for that port, so a line taken through the link
  // is also taken for the port.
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
  // Called once for the plain primitives and once for the latching adaptors. Both calls take the
  // line set with the port's index from digital_, which is what makes a reservation count for
  // both.
  for (u32 port = 0; port < tOrvikDigitalResources::kPortCount && status.isNotFatal(); ++port) {
    nDIGPM100::iImmedDigPrim* primitive = portPrimitive(port, latching);
    // The board has no such port or no such adaptor for it; the later ports keep their own
    // numbers.
    if (primitive == nullptr) continue;
    addPool(row, port,
            nERTRC100::makeOwned<nSHDGR000::tSharedImmedDigResource>(
                status, primitive, digital_->counting(port), &digital_->lines(port)),
            status);
  }
}

// Gives null when the board has neither digital subsystem, and the caller then skips the port. The
// primitive stays the property of the subsystem.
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
  // Dereferenced without a test, which the row's condition allows: hasDigitalLines requires the
  // description.
  const tDigitalDescription& digital = *self.board_->digital;
  nACQPM::tEEPROM* facade = self.orvikDevice_->calibration().facade.get();
  const u32 port0Lines = digital.ports[0].lineCount;
  const u32 port1Lines = digital.ports[1].lineCount;
  if (digital.powerUpKind == kPowerUpPorts) {
    // Two ports only for the one layout of 2 and 8 lines. Ports of 8 and 8 lines, for example,
    // give 3.
    const u32 portCount = port0Lines == 2 && port1Lines == 8 ? 2 : 3;
    auto* ports = nERTRC100::newObject<nACQPM::tEEPROMPortsPowerupPrimitive>(status, facade, portCount,
                                                                             digital.port0Width);
    // Handed to its owner before the test, so that an early return or a later failure leaks
    // nothing. The local pointer keeps the concrete type, through which the next calls are made.
    self.powerup_.reset(ports);
    if (ports == nullptr) return;
    ports->ensureFixedPowerupBytes(status);
    u32 count = 0;
    ports->getPowerupStates(&count, status);
  } else if (digital.powerUpKind == kPowerUpPacked || digital.powerUpKind == kPowerUpPacked3) {
    // Only the first generation of USB boards passes a width here; register-level and
    // second-generation boards pass 0.
    const u32 packWidth = self.board_->firstGenerationUSB != nullptr ? 4 : 0;
    self.powerup_ = nERTRC100::makeOwned<nACQPM::tEEPROMPackedPowerupPrimitive>(
        status, facade, port1Lines, port0Lines, packWidth, digital.powerUpKind == kPowerUpPacked3);
  }
  // For any other power-up kind no primitive is made and the board gets no such pool, yet the
  // lines still have their states applied below.
  if (self.powerup_ != nullptr) {
    self.addPool(row, row.number,
                 nERTRC100::makeOwned<tCountedLeafPool<nOBMOD100::tObject>>(status, self.powerup_.get(),
                                                                            self.outstanding_),
                 status);
  }
  // Placed in the building of the row because registration comes later: until registerResources
  // runs, no task can find the pools of these lines.
  self.applyPowerupStates(status);
}

void tDriver::buildLineFilterPools(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  // Walks all the slots the device can have and skips the empty ones, so a pool's number is the
  // slot of its filter and not a running count.
  for (u32 i = 0; i < tOrvikDevice::kLineFilterSlots && status.isNotFatal(); ++i) {
    nACQPM::tLineFilterPrimitive* filter = self.orvikDevice_->lineFilter(i);
    if (filter == nullptr) continue;
    self.addPool(row, i, nERTRC100::makeOwned<tCountedLineFilterPool>(status, filter, self.outstanding_),
                 status);
  }
}

void tDriver::buildEEPROMPool(tDriver& self, const tPopulationRow& row, tStatus2& status) {
  nACQPM::tEEPROM* facade = self.orvikDevice_->calibration().facade.get();
  // A calibration description does not guarantee a facade; without one the board has no such pool,
  // and that is no error.
  if (facade == nullptr) return;
  self.addPool(row, row.number, nERTRC100::makeOwned<tEEPROMLeafPool>(status, facade, self.outstanding_),
               status);
}

using tRoutable = tOrvikRoutables::tKind;

// Each row needs either held, which addHeldPool wraps in a pool, or build, which populate calls
// when held is null. A new row goes below the rows whose results it uses. Its removal rank must be
// lower than that of anything it refers to: the counters show this with 14 for the routable, 15
// for the resources, 16 for the taps and 17 for the chip set. Its registration rank matters only
// if it makes pools.
const tDriver::tPopulationRow tDriver::kPopulation[] = {
    // The board's own routable.
    {.build =
         [](tDriver& self, const tPopulationRow&, tStatus2& status) {
           // This row has no condition, so it is built for any board, and its removal rank is the
           // last one used.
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
       // Both kinds of subsystem have a timing controller, so unlike the FIFO and the ground
       // reference this pool also exists on USB boards.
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
       // A second test of the pointer, besides the row's condition: the condition looks at the
       // description, while the set is what the per-device object really built.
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
           // A board has filled only one of the two arrays; resetting the empty pointers of the
           // other does nothing.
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
           // The chip set is null on a USB board, where its row was skipped. This row follows that
           // one, so on a register-level board the chip set is already there.
           self.routables_.buildCounter(*self.board_, *self.orvikDevice_, self.dispatcher_,
                                        self.counterChipSet_.get(), status);
         },
     .drop = [](tDriver& self) { self.routables_.reset(tRoutable::counter); },
     .removal = 14},
    // The masked strategies of the ports and the reservers of the lines, which the pools below use.
    {.condition = hasDigitalLines,
     .build =
         [](tDriver& self, const tPopulationRow&, tStatus2& status) {
           // The rows below dereference digital_ without a test. They may, because their
           // conditions include this row's and populate stops at a fatal status. The removal rank,
           // 12, lies after the ranks of the pools that borrow from it, such as 10 and 11 for the
           // ports.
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
           // This pool is registered at rank 29, and directly after that rank registerResources
           // hands the same routing its line reservers.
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
       // Null when the calibration has no such object, and then no pool is made.
       return device(driver).calibration().calPWM.get();
     },
     .registration = 32,
     .removal = 50},
};

namespace {
// Has to be at least the highest registration rank in the table. A pool whose row ranks above it
// would never be offered.
constexpr u8 kLastRegistration = 34;
// Has to be at least the highest removal rank in the table. unpopulate would pass over a row above
// it, so its drop would not run and its pools would outlive the other rows' objects. Ranks that no
// row uses are harmless.
constexpr u8 kLastRemoval = 54;
}  // namespace

// Builds everything but registers nothing. After a fatal status it leaves what was built so far in
// place and does not set populated_; unpopulate does not look at that flag, so it can clear a
// partly built board too.
void tDriver::populate(tStatus2& status) {
  if (status.isFatal()) return;
  if (board_ == nullptr) {
    status.raise(kStatusMissingObject);
    return;
  }
  // A register-level board has no required firmware version, and 0 stands for that.
  const u32 firmwareVersion = board_->isUSB() ? board_->requiredFirmwareVersion() : 0;
  // Comes first because it needs only the dispatcher and the board's row. When it fails there is
  // no per-device object and no pool, only the recorded failure.
  if (!checkFlashEEPROM(firmwareVersion, status)) return;
  // The FPGA that took a bitstream runs it only after the board is powered again.
  if (board_->firstGenerationUSB != nullptr && fpgaDownload_ != 0)
    recordFailure(tStatus2(kStatusFirmwareUpdateNeeded), status);
  orvikDevice_.reset(nERTRC100::newObject<tOrvikDevice>(status, deviceNumber_, guid_, dispatcher_,
                                                        &firmwareVersion, &context_, status));
  // The constructor reports through the status, so an object may exist that was only partly set
  // up. It is thrown away, and later code can take a non-null orvikDevice_ as complete.
  if (status.isFatal()) {
    orvikDevice_.reset();
    return;
  }
  verifyHardware(status);
  productId_ = board_->productId;
  for (const tPopulationRow& row : kPopulation) {
    if (status.isFatal()) return;
    // Tested when the row's turn comes and not in advance, so a condition may depend on the
    // per-device object. A row without a condition is built for any board.
    if (row.condition != nullptr && !row.condition(*this)) continue;
    if (row.held != nullptr) {
      addHeldPool(row, status);
    } else {
      row.build(*this, row, status);
    }
  }
  // Last, because it builds on the finished per-device object; unpopulate accordingly starts with
  // it.
  populateLabStation(status);
  if (status.isNotFatal()) populated_ = 1;
}

// Does nothing on a board without a lab station. The routable is created from the initialized
// driver, so these two calls cannot change places.
void tDriver::populateLabStation(tStatus2& status) {
  if (status.isFatal() || board_->labStation == nullptr) return;
  labStation_ = nERTRC100::makeOwned<tSaldor2Driver>(status);
  if (labStation_ == nullptr) return;
  labStation_->initialize(*orvikDevice_, dispatcher_, outstanding_, &context_, status);
  labStationRoutable_ = labStation_->createRoutable(*orvikDevice_, dispatcher_, status);
}

// Releases in the order of the removal ranks, not in the reverse of building. It expects the
// resources to be unregistered already, since the resource pool was given plain pointers to the
// pools freed here.
void tDriver::unpopulate() {
  if (labStation_ != nullptr) {
    // The routable came from the lab station's driver, so it goes before that driver is shut down
    // and destroyed.
    labStationRoutable_.reset();
    tStatus2 scratch;
    labStation_->shutdown(scratch);
    labStation_.reset();
  }
  // For each rank the whole table is searched, so rows can stand in building order whatever their
  // removal rank. All rows are visited, including those whose condition was not met, so a drop
  // must cope with having nothing to release.
  for (u8 rank = 1; rank <= kLastRemoval; ++rank) {
    for (const tPopulationRow& row : kPopulation) {
      if (row.removal != rank) continue;
      // Counts down to index 0 without the unsigned index wrapping: with 3 entries it visits 2, 1
      // and 0, and with none the body does not run.
      for (std::size_t at = pools_.size(); at-- > 0;) {
        if (pools_[at].row != &row) continue;
        // The entry is emptied but stays in the list, so the indexes do not shift. For an
        // endpoint's entry the owning pointer is already null, and the pool itself goes with the
        // row's drop.
        pools_[at].pool = nullptr;
        pools_[at].owned.reset();
      }
      // After the row's pools, because these may point to the very object that drop destroys, as
      // the power-up pool does.
      if (row.drop != nullptr) row.drop(*this);
    }
  }
  while (!pools_.empty()) pools_.popBack();
  // Only now, since pools and routables of the rows above refer to primitives that belong to this
  // object.
  orvikDevice_.reset();
  // The pools, the counter resources and the lab station's driver were built over this count, so
  // it is set back once they are gone.
  outstanding_.set(1);
  populated_ = 0;
}

// Offers the pools rank by rank, after the DMA strategy and the routing node. Pools of the same
// rank go in the order they were built: CDI_DMATransfer and CDI_FIFO both have rank 18, and the
// DMA transfer, which stands first in the table, is offered first.
void tDriver::registerResources(tStatus2& status) {
  if (status.isFatal() || failure_ != 0 || resourcePool_ == nullptr) return;
  if (dmaStrategy_ != nullptr) nDMACO100::tDeviceRegistrar::registerDevice(guid_, dmaStrategy_.get(), status);
  if (registrar_ != nullptr) buildRoutingNode(status);
  // One identifier serves all the pools. It keeps the board's GUID, while the name and the number
  // are replaced before each registration.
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
  // The lab station's driver registers its own resources, after all those of the table.
  if (labStation_ != nullptr) labStation_->registerResources(status);
}

// Uses a status of its own and carries on after a failure, so one step that fails does not keep
// the others from running. A driver without a GUID or a resource pool has nothing to take back.
void tDriver::unregisterResources() {
  if (guid_.isNull() || resourcePool_ == nullptr) return;
  tStatus2 scratch;
  // Carries the GUID alone, without a pool's name or number, so a single call covers the board and
  // not just one pool.
  const tGUIDIdentifier identifier(guid_);
  resourcePool_->removeResource(&identifier, scratch, 0);
  if (registrar_ != nullptr) registrar_->removeDeviceNode(guid_, scratch);
  nDMACO100::tDeviceRegistrar::unregisterDevice(guid_);
  // Comes after the removal of the resources, and must come before unpopulate frees the reservers
  // that the routing still points to.
  handLinkReservers(false);
}

}  // namespace nACQRT100
