/*
 * Brings up a board from its product id and builds the primitives that its description calls for.
 * The constructor takes one of two paths: USB boards are driven through a message dispatcher, the
 * others through a register map held by the bus resources. On both paths the shared services come
 * first (bus resources, or events, transaction ids and packet sizes), because the primitives built
 * later keep pointers to them. Status carries failures from step to step, and a part that was not
 * built is a null pointer that later code tests. The destructor takes the parts down in an
 * explicit order, users before what they use.
 */
#include "source/acqpm/zarvo/orvik/tOrvikDevice.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/ertrc/newObject.h"
#include "platform/ertrc/statusCodes.h"
#include "source/acqpm/zarvo/vantic/tVanticOrvikCalDeviceFunctions.h"
#include "source/acqpm/zarvo/vantic/tVanticZarvoFreqOutPrimitive.h"
#include "source/firmware/kerrin/Global_Class.h"
#include "source/firmware/orvfw/PyrrinDigitalPotProgrammer.h"
#include "source/firmware/orvfw/PyrrinSoftReset.h"
#include "source/firmware/ostfw/tControl.h"
#include "source/firmware/tUSBControlMessage.h"
#include "source/records/tCounterDeviceCatalog.h"

namespace nACQRT100 {

using nERTRC100::kStatusAllocationFailed;
using nERTRC100::kStatusDeviceNotSupported;
using nERTRC100::kStatusInvalidRequest;
using nERTRC100::kStatusMalformedPacket;
using nERTRC100::kStatusReservationCancelled;
using nERTRC100::kStatusUnsupported;

namespace {

// Attribute 2 of a device's node: its product id.
constexpr u32 kProductIdAttribute = 2;
// Window offsets 0x064, 0x261 and 0x262; 0x263, which selects the upper channel bank; 0x264 to 0x267,
// the extra DAC controls.
consteval tZarvoMap::tField wholeRegister(u32 index) { return tZarvoMap::whole(tZarvoMap::reg(index)); }
constexpr tZarvoMap::tField kClearedRegisters[] = {wholeRegister(165), wholeRegister(166),
                                                   wholeRegister(167)};
constexpr tZarvoMap::tField kChannelBankRegister = wholeRegister(168);
constexpr tZarvoMap::tField kDACRegisters[] = {wholeRegister(169), wholeRegister(170), wholeRegister(171),
                                               wholeRegister(172)};
constexpr u32 kChannelBankThreshold = 64;
// The PCI and PXI variants of the 80-channel model that reaches all its inputs with the upper bank
// left deselected, named as their rows are.
constexpr std::string_view kLowerBankModels[] = {"pci-80", "pxi-80"};
// The analog-output timing controller's context flag: clear, so that its supervisor registers the
// task's done and error events itself.
constexpr u32 kAOEventsByTask = 0;

// The controller's packets carry a 12-byte request frame and a 19-byte reply frame.
constexpr u16 kRequestFrame = 12;
constexpr u16 kReplyFrame = 19;
// Method 13's answer when its reply is too short to hold one.
constexpr u16 kUnknownReplySize = 0xFFFF;
// The smallest reply size that leaves room for a reply frame and the EEPROM's three-byte read chunk.
constexpr u16 kSmallestReplySize = kReplyFrame + 3;
constexpr u32 kNoInterruptEndpoint = 0xFF;
constexpr u32 kEventPollPeriodMs = 50;
// The first generation's controller has one transaction id; the later ones six.
constexpr u8 kTransactionIds[] = {1, 2, 3, 4, 5, 6};
constexpr u8 kResetFlag = 1;

// The bus kinds the constructor accepts for the register path; USB boards have branched off before
// this is asked.
bool isRegisterLevel(tBusKind kind) {
  return kind == tBusKind::pci || kind == tBusKind::pxi || kind == tBusKind::pcie || kind == tBusKind::pxie;
}

// Sets the softcopy, writes it whatever the dirty flag says, and leaves the register clean.
void writeDefault(tZarvo& map, tZarvoMap::tField field, u32 value, tStatus2& status) {
  map.setAndFlush(field, value, 1, &status);
}

}  // namespace

// Tells whether writeRegisterDefaults sets the channel bank register. A board with 64 channels
// answers false, one with 80 answers true unless its model is one of kLowerBankModels.
bool selectsUpperChannelBank(const tOrvikBoardDescription& board) {
  const tAIDescription* ai = board.analogInput;
  if (ai == nullptr || ai->frontEnd == nullptr || ai->frontEnd->channelCount <= kChannelBankThreshold)
    return false;
  // The name is compared as a string view, which cannot be made from a null pointer, so a board
  // without a name is settled here.
  if (board.modelName == nullptr) return true;
  return std::find(std::begin(kLowerBankModels), std::end(kLowerBankModels), board.modelName) ==
         std::end(kLowerBankModels);
}

tOrvikDevice::tOrvikDevice(u32 deviceNumber, const nOBMOD100::tGUID& guid,
                           nVNTLB100::iMessageDispatcher* dispatcher, const u32* requiredFirmwareVersion,
                           const tDriverDeviceContext* context, tStatus2& status)
    : guid_(guid), context_(context), dispatcher_(dispatcher) {
  // On an early return the members built further down stay unset, and the destructor has to cope
  // with any such partial state.
  if (status.isFatal()) return;
  nBUSDV100::iDeviceTree* tree = nBUSDV100::iDeviceTree::getDeviceTree();
  if (tree == nullptr) {
    status.raise(kStatusAllocationFailed);
    return;
  }
  device_ = tree->findDevice(deviceNumber, status);
  if (device_ == nullptr) return;
  u32 productId = 0;
  device_->node().getNumericAttribute(kProductIdAttribute, productId);
  // The description found here steers everything that follows: each optional part of it that is
  // null means a primitive that is not built.
  board_ = findOrvikBoard(productId);
  if (board_ == nullptr) {
    status.raise(kStatusDeviceNotSupported);
    return;
  }
  if (board_->isUSB()) {
    // The failure is only recorded here. The steps of initializeUSBDevice return on a fatal
    // status, and it gives up itself before it builds anything with the null dispatcher. A missing
    // required version is passed as 0.
    if (dispatcher_ == nullptr) status.raise(kStatusInvalidRequest);
    initializeUSBDevice(requiredFirmwareVersion != nullptr ? *requiredFirmwareVersion : 0, status);
    return;
  }
  if (board_->bus == nullptr || !isRegisterLevel(board_->bus->kind)) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  // Everything below takes the register map from busResources_, so nothing can be built if this
  // step fails.
  initializeBusDevice(status);
  if (status.isFatal()) return;
  createAnalogTrigger(status);
  // The frequency output, the correlated I/O and change detection are all handed the address of
  // this one member, so the bus type is filled in before the first of them is made.
  syncContext_.busType = static_cast<u32>(board_->bus->kind);
  freqOut_ =
      nERTRC100::makeOwned<nACQPM::tZarvoFreqOutPrimitive>(status, &syncContext_, busResources_->map());
  if (board_->pllPresent != 0)
    pll_ = nERTRC100::makeOwned<nACQPM::tZarvoPLLPrimitive>(status, busResources_->map());
  if (const tCorrelatedDigitalDescription* cdio = board_->correlatedDigital) {
    // The set keeps using the configuration after construction, so it is built in a member that
    // outlives the set and not in a local.
    cdioConfig_ = {cdio->fifoDepth, cdio->word1, cdio->bytesPerSample};
    cdio_ = nERTRC100::makeOwned<nACQPM::tZarvoCDIOSet>(status, &cdioConfig_, *busResources_, &syncContext_,
                                                        status);
    // A set that reports itself incomplete is dropped whole, so later code has only cdio_ itself
    // to test.
    if (cdio_ != nullptr && !cdio_->isComplete()) cdio_.reset();
  }
  if (board_->digital != nullptr)
    dio_ =
        nERTRC100::makeOwned<nACQPM::tDIOSubsystem>(status, busResources_->map(), *board_->digital, status);
  // The correlated lines' static port reads and configures through the board's first port. A static
  // port that could not be made has failed the status already.
  if (cdio_ != nullptr && cdio_->staticPort() != nullptr && dio_ != nullptr)
    cdio_->staticPort()->attach(dio_->getPortPrimitive(0));
  // Each change latches the ports' latching twins, whose reads then answer the lines of that change.
  if (board_->correlatedDigital != nullptr) {
    // Twins are packed from the front: if port 0 has none and port 1 has one, the port 1 twin
    // becomes entry 0 and the span has length 1. Without static lines the span is empty.
    std::array<nACQPM::tChangeDetectionPrimitive::tLineEntry, 2> latching{};
    std::size_t entries = 0;
    for (u32 port = 0; dio_ != nullptr && port < latching.size(); ++port)
      if (nDIGPM100::iImmedDigPrim* twin = dio_->getPortWrapper(port)) latching[entries++] = twin;
    changeDetection_ = nERTRC100::makeOwned<nACQPM::tPCIZarvoChangeDetectionPrimitive>(
        status, busResources_->map(), busResources_->dispatcher(), guid_,
        std::span<const nACQPM::tChangeDetectionPrimitive::tLineEntry>(latching.data(), entries),
        &syncContext_, status);
  }
  if (board_->lineFilter != nullptr)
    lineFilters_[0] = nERTRC100::makeOwned<nACQPM::tZarvoLineFilterPrimitive>(status, busResources_->map(),
                                                                              board_->lineFilter);
  // Comes last on this path and uses both the map, for the EEPROM status register, and the bus,
  // for the EEPROM space. Without a context the board counts as a real one.
  nACQPM::tOrvikCalDeviceFunctions::createEEPROM(board_, busResources_->map(), busResources_->bus(),
                                                 calibration_, context != nullptr ? context->simulated : 0,
                                                 status);
}

namespace {

// Empties a list of owners from its last element to its first.
template <class T>
void destroyBackToFront(nKOSVA::tVector<std::unique_ptr<T>>& owners) {
  while (!owners.empty()) owners.popBack();
}

}  // namespace

// Parts may hold plain pointers to one another, so the order is fixed here and does not follow
// from the order of the members. A new member needs its place before whatever it points to.
tOrvikDevice::~tOrvikDevice() {
  // The reverse of createCartridgePrimitives: SPI, processors, then the miscellaneous ones, each
  // list from its last slot to its first.
  destroyBackToFront(cartridgeSPI_);
  destroyBackToFront(cartridgeProcessors_);
  destroyBackToFront(cartridgeMisc_);
  // Goes before dio_, whose port 0 primitive is attached to the static port of this set; likewise
  // usbCDIO_ before usbDigital_.
  cdio_.reset();
  usbCDIO_.reset();
  usbAO_.reset();
  usbAnalogTrigger_.reset();
  ao_.reset();
  // Change detection reaches the static lines' image and latching twins.
  changeDetection_.reset();
  usbDigital_.reset();
  for (auto& filter : lineFilters_) filter.reset();
  dio_.reset();
  pll_.reset();
  freqOut_.reset();
  // The facade points to both the content map and the device, so it goes before them.
  calibration_.calPWM.reset();
  calibration_.facade.reset();
  calibration_.contentMap.reset();
  calibration_.device.reset();
  analogTrigger_.reset();
  // ai_ only borrows pointers into the analog-input subsystem, so it is emptied before the owner
  // is destroyed.
  ai_ = {};
  aiSubsystem_.reset();
  usbAI_.reset();
  // The register-level parts above were given the map, the dispatcher or the resources themselves,
  // so this must follow them.
  busResources_.reset();
  firmwareCheck_.reset();
  // The USB primitives hold the pool in their context and are all gone by now.
  if (vtidPool_ != nullptr) nVNTLB100::tVTIDPoolFactory::destroy(vtidPool_);
  tStatus2 scratch;
  summaryEvents_.reset();
  // With a polled source, events_ points to summaryEvents_, which the line above has just
  // destroyed. The dispatcher that came from the factory is then polledEvents_, and that is the
  // one to hand back.
  if (polledEvents_ != nullptr) {
    nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(polledEvents_, scratch);
  } else {
    nVNTLB100::tEventDispatcherFactory::destroyEventDispatcher(events_, scratch);
  }
  // The event dispatcher works on this stream's pipe, so the stream is closed only after the
  // dispatcher has been destroyed.
  if (interruptStream_ != nullptr) device_->usbDevice()->closeStream(interruptStream_, scratch);
}

// A device has at most one of the two, since the constructor takes either the USB or the register
// path. Null means the board has no trigger or it was not built.
nOBMOD100::tObject* tOrvikDevice::analogTrigger() const {
  if (usbAnalogTrigger_ != nullptr) return usbAnalogTrigger_.get();
  return analogTrigger_.get();
}

// firmwareCheck_ is made only for a real USB board, so on register-level and simulated boards this
// does nothing and leaves the status good.
void tOrvikDevice::callControlMethod09(tStatus2& status) {
  if (status.isFatal() || firmwareCheck_ == nullptr) return;
  nOSTFW::tControl::callMethod09ForDevice(*firmwareCheck_, status);
}

void tOrvikDevice::callControlMethod12(tStatus2& status) {
  if (status.isFatal() || firmwareCheck_ == nullptr) return;
  // The control's constructor reports through the status, so it is tested again before the call.
  nOSTFW::tControl control(0, 0, firmwareCheck_->dispatcher, status);
  if (status.isNotFatal()) control.callMethod12(status);
}

// A simulated device skips everything that asks the real board about itself: its serial number, the
// firmware check and the resets.
void tOrvikDevice::initializeUSBDevice(u32 requiredFirmwareVersion, tStatus2& status) {
  // First of all, because the contexts built below copy the events_ pointer.
  createEventDispatcher(status);
  const bool simulated = context_ != nullptr && context_->simulated != 0;
  if (!simulated && status.isNotFatal()) {
    firmwareCheck_ = nERTRC100::makeOwned<tFirmwareVersionCheck>(status);
    if (status.isFatal()) return;
    *firmwareCheck_ = {dispatcher_, requiredFirmwareVersion};
    // The version check runs on each real board, but only the later generations get the method 09
    // call. The reset follows in both cases unless the status has become fatal.
    if (Kerrin::Global_Class::isFirmwareUpdateNeeded(*firmwareCheck_, status) != 0 && !isFirstGeneration())
      nOSTFW::tControl::callMethod09ForDevice(*firmwareCheck_, status);
    resetUSBBoard(status);
  }
  // The pool and the packet sizes must exist before the analog input is made: it copies the pool
  // pointer and both size limits and would otherwise keep the unset values.
  createVTIDPool(status);
  readPacketSizes(status);
  createUSBAnalogInput(status);
  if (status.isFatal()) return;
  if (board_->hasAnalogTrigger()) {
    usbAnalogTrigger_ = nERTRC100::makeOwned<nACQPM::tVanticZarvoAnalogTriggerPrimitive>(
        status, nACQPM::tVanticPrimitiveContext{dispatcher_, vtidPool_, events_},
        board_->analogInput->analogTrigger, simulated ? 1u : 0u, status);
  }
  // The context holds plain pointers copied at this moment, so it can be formed only once the
  // events and the pool are in place.
  const nACQPM::tVanticPrimitiveContext primitives{dispatcher_, vtidPool_, events_};
  // A slot without the base functions takes the place of the board's own analog output.
  const tCartridgeSlotDescription* slots = board_->cartridgeSlot;
  if (board_->analogOutput != nullptr && (slots == nullptr || slots->baseFunctions != 0)) {
    usbAO_ = nERTRC100::makeOwned<nACQPM::tVanticZarvoAOSubsystem>(status, board_, primitives,
                                                                   simulated ? 1u : 0u, status);
  }
  syncContext_.busType = static_cast<u32>(board_->bus->kind);
  if (board_->digital != nullptr)
    usbDigital_ = nERTRC100::makeOwned<nACQPM::tVanticZarvoDIOSubsystem>(status, primitives, *board_, status);
  // The event word of a board without an interrupt endpoint summarises neither change-detection nor
  // correlated FIFO events: the firmware sends those as events of their own, which the polled source
  // delivers.
  nACQPM::tVanticPrimitiveContext ownEvents = primitives;
  // ownEvents is a copy, so the exchange touches change detection and correlated I/O only; the
  // other primitives keep the summarising dispatcher.
  if (polledEvents_ != nullptr) ownEvents.events = polledEvents_;
  if (usbDigital_ != nullptr) {
    const nACQPM::tChangeDetectionPrimitive::tLineEntry entries[] = {usbDigital_->latching(0),
                                                                     usbDigital_->latching(1)};
    changeDetection_ = nERTRC100::makeOwned<nACQPM::tVanticZarvoChangeDetectionPrimitive>(
        status, ownEvents, usbDigital_->lineStateImage(), guid_, entries, &syncContext_, status);
  }
  if (const tCorrelatedDigitalDescription* cdio = board_->correlatedDigital) {
    cdioConfig_ = {cdio->fifoDepth, cdio->word1, cdio->bytesPerSample};
    usbCDIO_ = nERTRC100::makeOwned<nACQPM::tVanticZarvoCDIOSubsystem>(status, &cdioConfig_, ownEvents,
                                                                       &guid_, &syncContext_, status);
    if (usbCDIO_ != nullptr && !usbCDIO_->isComplete()) usbCDIO_.reset();
    // A static port that could not be made has failed the status already.
    if (usbCDIO_ != nullptr && usbCDIO_->staticPort() != nullptr && usbDigital_ != nullptr)
      usbCDIO_->staticPort()->attach(usbDigital_->group(0));
  }
  i32 listed = 0;
  // The counter catalogue, not the board description, decides whether a USB board gets a frequency
  // output.
  if (findCounterDevice(board_->productId, &listed) != nullptr)
    freqOut_ =
        nERTRC100::makeOwned<nACQPM::tVanticZarvoFreqOutPrimitive>(status, primitives, &syncContext_, status);
  // The first generation packs its filter codes.
  const u32 filters =
      board_->lineFilter != nullptr ? std::min(board_->lineFilter->filterCount, kLineFilterSlots) : 0;
  // The count was capped above, so the index stays below kLineFilterSlots however many filters the
  // description lists. A board without a filter description makes no pass.
  for (u32 i = 0; i < filters; ++i) {
    if (isFirstGeneration()) {
      lineFilters_[i] = nERTRC100::makeOwned<nACQPM::tVanticZarvoLineFilterPrimitive2>(
          status, primitives, board_->lineFilter, status);
    } else {
      lineFilters_[i] = nERTRC100::makeOwned<nACQPM::tVanticZarvoLineFilterPrimitive>(
          status, primitives, board_->lineFilter, status);
    }
  }
  // Needs the packet limits read earlier, as EEPROM data travels in the controller's requests and
  // replies.
  nACQPM::tVanticOrvikCalDeviceFunctions::createDeviceFunctions(
      board_, calibration_, simulated ? 1 : 0, primitives, maxRequestSize_, maxReplySize_, status);
  createCartridgePrimitives(status);
}

// Fills three lists with one primitive per slot. A failure ends the work, but primitives already
// made stay in their lists for the destructor.
void tOrvikDevice::createCartridgePrimitives(tStatus2& status) {
  const tCartridgeSlotDescription* slots = board_->cartridgeSlot;
  if (status.isFatal() || slots == nullptr) return;
  const u32 count = slots->slotCount;
  // Shared by the three lists: it reserves room for all slots up front, then calls make with each
  // slot number. Slots are appended in rising order, so the position in a list is the slot number.
  // After a failure the remaining create calls return at once.
  const auto create = [&](auto& owners, auto make) {
    if (status.isFatal()) return;
    if (!owners.reserve(count)) return status.raise(kStatusAllocationFailed);
    for (u32 slot = 0; slot < count && status.isNotFatal(); ++slot) {
      auto primitive = make(static_cast<u16>(slot));
      if (primitive != nullptr) owners.pushBack(std::move(primitive));
    }
  };
  create(cartridgeMisc_, [&](u16 slot) {
    return nERTRC100::makeOwned<nACQPM::tCartridgeMiscPrimitive>(status, slot, dispatcher_, events_,
                                                                 vtidPool_, context_, status);
  });
  create(cartridgeProcessors_, [&](u16 slot) {
    return nERTRC100::makeOwned<nACQPM::tCartridgeProcessorPrimitive>(
        status, slot, dispatcher_, events_, vtidPool_, context_, maxRequestSize_, status);
  });
  create(cartridgeSPI_, [&](u16 slot) {
    return nERTRC100::makeOwned<nACQPM::tCartridgeSPIPrimitive>(status, slot, dispatcher_, events_, vtidPool_,
                                                                context_, status);
  });
}

// Sets events_ in one of three ways: a simulated dispatcher, one fed by the interrupt endpoint, or
// a polled one behind a summarising wrapper. Simulation is settled first, since the other two need
// the real USB device.
void tOrvikDevice::createEventDispatcher(tStatus2& status) {
  if (status.isFatal()) return;
  if (context_ != nullptr && context_->simulated != 0) {
    events_ = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
        dispatcher_, nVNTLB100::tEventDispatcherParameterSimulated{}, status);
    return;
  }
  nBUSDV100::tUSBDevice* usb = device_->usbDevice();
  const tUSBEndpointDescription* endpoints = board_->bus->endpoints;
  if (usb == nullptr || endpoints == nullptr) {
    status.raise(kStatusInvalidRequest);
    return;
  }
  tUSBSerialNumberPublisher(usb).publish(status);
  if (endpoints->interruptEndpoint != kNoInterruptEndpoint) {
    // The stream is kept in a member because the dispatcher goes on using its pipe until the
    // device is destroyed.
    interruptStream_ =
        usb->openStream(nBUSDV100::tInterruptStreamParameterUSB{nBUSDV100::kDirectionDeviceToHost,
                                                                endpoints->interruptEndpoint},
                        status);
    if (status.isFatal()) return;
    events_ = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
        dispatcher_, nVNTLB100::tEventDispatcherParameterUSBInterrupt{interruptStream_->pipe()}, status);
    return;
  }
  polledEvents_ = nVNTLB100::tEventDispatcherFactory::createEventDispatcher(
      dispatcher_, nVNTLB100::tEventDispatcherParameterPolled{kEventPollPeriodMs}, status);
  // The wrapper presents the polled events to the primitives as a summary. polledEvents_ is kept
  // as well, for the users that need the separate events and for the destructor.
  summaryEvents_ = nERTRC100::makeOwned<tPyrrinEventDispatcher>(status, polledEvents_, status);
  events_ = summaryEvents_.get();
}

// The later generations need a single control call. The first generation gets a soft reset and, if
// its front end has a digital potentiometer, the programming of that part afterwards.
void tOrvikDevice::resetUSBBoard(tStatus2& status) {
  if (status.isFatal()) return;
  if (!isFirstGeneration()) {
    nOSTFW::tControl control(1, 0, dispatcher_, status);
    if (status.isNotFatal()) control.callMethod15(status);
    return;
  }
  nORVFW::PyrrinSoftReset reset(0, 0, dispatcher_, status);
  if (status.isNotFatal()) reset.callMethod09(kResetFlag, status);
  const tAIDescription* ai = board_->analogInput;
  if (status.isFatal() || ai == nullptr || ai->frontEnd == nullptr || ai->frontEnd->digitalPotentiometer == 0)
    return;
  nORVFW::PyrrinDigitalPotProgrammer programmer(0, 0, dispatcher_, status);
  if (status.isNotFatal()) programmer.callMethod09(status);
}

// The calls made before the pool exists use fixed ids; the driver's control requests use id 0, which the
// pool never hands out.
void tOrvikDevice::createVTIDPool(tStatus2& status) {
  if (status.isFatal()) return;
  vtidPool_ = nVNTLB100::tVTIDPoolFactory::create(status);
  if (vtidPool_ == nullptr) return;
  // One table serves both cases: the first generation gets a span over id 1 alone, the others over
  // ids 1 to 6.
  const std::span<const u8> ids(kTransactionIds, isFirstGeneration() ? 1 : std::size(kTransactionIds));
  vtidPool_->initialize(ids, kStatusReservationCancelled, status);
}

// Only the Pyrrin board's firmware has the DMA tap, which on-demand reads then use.
void tOrvikDevice::createUSBAnalogInput(tStatus2& status) {
  const tAIDescription* ai = board_->analogInput;
  if (status.isFatal() || ai == nullptr) return;
  nACQPM::tVanticAIBoard board;
  board.usb = device_->usbDevice();
  board.ai = ai;
  board.endpoints = board_->bus->endpoints;
  board.guid = &guid_;
  board.hasDMATap = board_->boardTag == kTagPyrrin ? 1 : 0;
  board.simulated = context_ != nullptr ? context_->simulated : 0;
  // These limits are copied as they stand, which is why readPacketSizes has to run earlier.
  board.replyBudget = maxReplySize_;
  board.requestLimit = maxRequestSize_;
  usbAI_ = nERTRC100::makeOwned<nACQPM::tVanticZarvoAISubsystem>(
      status, board, nACQPM::tVanticPrimitiveContext{dispatcher_, vtidPool_, events_}, status);
  const nACQPM::tVanticZarvoAISubsystem* set = usbAI_.get();
  if (set == nullptr) return;
  ai_.adc = set->adc();
  ai_.deviceFIFO = set->deviceFIFO();
  ai_.dmaTransfer = set->dmaTransfer();
  // Callers look for on-demand reads in ai_.immediateTransfer alone, so the DMA variant takes that
  // place when the subsystem has no plain immediate transfer.
  if (set->immediateTransfer() != nullptr) {
    ai_.immediateTransfer = set->immediateTransfer();
  } else {
    ai_.immediateTransfer = set->immediateDMATransfer();
  }
  ai_.scanningFrontEnd = set->scanningFrontEnd();
  ai_.subsystem = usbAI_.get();
  ai_.timingController = set->timingController();
}

// Works out how much data fits into one request and one reply once the frames are taken off. With
// 64-byte packets a request carries 64 - 12 = 52 bytes, and a first-generation reply 64 - 19 = 45.
void tOrvikDevice::readPacketSizes(tStatus2& status) {
  if (status.isFatal()) return;
  const tUSBEndpointDescription* endpoints = board_->bus->endpoints;
  const u16 packetSize = endpoints != nullptr ? endpoints->packetSize : 0;
  maxRequestSize_ = static_cast<u16>(packetSize - kRequestFrame);
  if (isFirstGeneration()) {
    maxReplySize_ = static_cast<u16>(packetSize - kReplyFrame);
    return;
  }
  const u8 endpoint = endpoints != nullptr ? static_cast<u8>(endpoints->bulkEndpoints[0]) : 0;
  u16 replySize = kUnknownReplySize;
  u8 unused = 0;
  nOSTFW::tControl control(0, 1, dispatcher_, status);
  // The call has its own status so that a malformed packet can be told apart and forgiven; any
  // other result is merged into the caller's status.
  tStatus2 call;
  if (status.isNotFatal()) control.callMethod13(endpoint, replySize, unused, call);
  // A reply too short for the size reads as the largest one.
  if (call.getCode() == kStatusMalformedPacket) {
    // Set again because the failed call may have changed it.
    replySize = kUnknownReplySize;
  } else {
    status.merge(call);
  }
  // A size of 22 still passes and leaves 3 bytes of data; 21 is refused. The test also keeps the
  // subtraction below from wrapping.
  if (status.isNotFatal() && replySize < kSmallestReplySize) return status.raise(kStatusInvalidRequest);
  // The unknown size 0xFFFF becomes a budget of 65535 - 19 = 65516 bytes.
  maxReplySize_ = static_cast<u16>(replySize - kReplyFrame);
}

// Runs after initializeBusDevice, from which it takes the map and the resources. The trigger
// description is read without a further test, so hasAnalogTrigger must have answered true.
void tOrvikDevice::createAnalogTrigger(tStatus2& status) {
  if (!board_->hasAnalogTrigger()) return;
  tZarvo* map = busResources_->map();
  analogTrigger_ = nERTRC100::makeOwned<nACQPM::tZarvoAnalogTriggerPrimitive>(
      status, nACQPM::tZarvoLevelRegister(map, 1), nACQPM::tZarvoLevelRegister(map, 0),
      board_->analogInput->analogTrigger->settlingTime, *busResources_, status);
}

// Makes the bus resources, writes the register defaults and only then builds analog input and
// output, so that both start from known register contents.
void tOrvikDevice::initializeBusDevice(tStatus2& status) {
  busResources_ =
      nERTRC100::makeOwned<nACQPM::tZarvoBusResources>(status, device_, *board_, nullptr, guid_, status);
  if (status.isFatal()) return;
  writeRegisterDefaults(status);
  // This test and the two below together refuse each register-level board with a cartridge slot;
  // they differ only in how far the set-up has come.
  if (board_->analogInput != nullptr && board_->cartridgeSlot != nullptr) {
    status.raise(kStatusUnsupported);
    return;
  }
  createAnalogInput(status);
  tZarvo& map = *busResources_->map();
  // Both bits are set first and then go out with a single flush of the register, before the analog
  // output is built.
  map.set(nZarvo::kR38Bit11, 1, &status).set(nZarvo::kR38Bit12, 1, &status);
  map.flush(nZarvo::kR38, 0, &status);
  if (board_->analogOutput != nullptr && board_->cartridgeSlot != nullptr) {
    status.raise(kStatusUnsupported);
    return;
  }
  if (board_->cartridgeSlot != nullptr) return status.raise(kStatusUnsupported);
  if (board_->analogOutput != nullptr) {
    ao_ = nERTRC100::makeOwned<nACQPM::tZarvoAOSubsystem>(status, board_->analogOutput, *busResources_,
                                                          nullptr, kAOEventsByTask, status);
  }
}

void tOrvikDevice::createAnalogInput(tStatus2& status) {
  if (status.isFatal() || board_->analogInput == nullptr) return;
  aiSubsystem_ = nERTRC100::makeOwned<nACQPM::tZarvoAISubsystem>(status, board_->analogInput, *busResources_,
                                                                 context_, status);
  // ai_ collects borrowed pointers, while aiSubsystem_ remains the owner. If the subsystem could
  // not be made, ai_ stays empty.
  const nACQPM::tZarvoAISubsystem* set = aiSubsystem_.get();
  if (set == nullptr) return;
  ai_.adc = set->adc();
  ai_.deviceFIFO = set->deviceFIFO();
  ai_.dmaTransfer = set->dmaTransfer();
  ai_.immediateTransfer = set->immediateTransfer();
  ai_.immediateDMATransfer = set->immediateDMATransfer();
  ai_.interruptTransfer = set->interruptTransfer();
  ai_.scanningFrontEnd = set->scanningFrontEnd();
  ai_.subsystem = aiSubsystem_.get();
  ai_.timingController = set->timingController();
  ai_.waitForNextSampleClock = set->waitForNextSampleClock();
}

// The writes are forced, so the hardware takes these values even where the softcopy already holds
// them.
void tOrvikDevice::writeRegisterDefaults(tStatus2& status) {
  tZarvo& map = *busResources_->map();
  for (const tZarvoMap::tField field : kClearedRegisters) writeDefault(map, field, 0, status);
  // The extra DAC registers are written only if the analog output names a DAC kind other than 0.
  if (board_->analogOutput != nullptr && board_->analogOutput->dacKind != 0) {
    for (const tZarvoMap::tField field : kDACRegisters) writeDefault(map, field, 0, status);
  }
  // Only the value 1 is written here; for a board that does not select the upper bank the register
  // is left alone.
  if (selectsUpperChannelBank(*board_)) writeDefault(map, kChannelBankRegister, 1, status);
}

}  // namespace nACQRT100
