/*
 * Stands in for the whole board by sending each host call to the part that answers it: control
 * requests go to the controller once the request fault has counted them, and pipe maps an endpoint
 * address to one of the board's streams. The constructor installs the firmware's message handlers
 * on the board. On the six-id board data streams are wrapped in gates, which look up the endpoint
 * states that the endpoint manager's requests set. Handlers, gates and test accessors share those
 * states under lock_, and a condition variable wakes reads that wait for a start or a cancel.
 */
#include "simulator/usb/tVirtualUsbDevice.h"

#include <string>

#include "platform/ertrc/statusCodes.h"
#include "platform/ertrc/tStatusDescription.h"

namespace nSim {

namespace {

// Method numbers count only within their object's key: 9 is an update request, a soft reset, a
// potentiometer load or an endpoint start, depending on the key it is installed under.
constexpr u8 kIdentity = 0;
// The controller: the update and restart requests, the reply size of an endpoint, the set-up.
constexpr u8 kUpdate = 9, kRestart = 12, kReplySize = 13, kSetUp = 15;
constexpr u8 kVerify = 8;
// The soft reset, whose header flag says who resets (0 at shut-down, 1 at start), and the reset that
// makes the board take new firmware; the digital potentiometers' load.
constexpr u8 kSoftReset = 9, kUpdateReset = 10;
constexpr u8 kLoadPots = 9;
constexpr u8 kConfigureEndpoint = 8, kStartEndpoint = 9, kStopEndpoint = 10;
// The transfer direction of a configured endpoint: to the host, or from it (0).
constexpr u8 kToHost = 1;
// Two lists of route words; a route and its setting; three route words and a setting.
constexpr u8 kRouteLists = 9, kRoute = 10, kRouteWords = 11;
constexpr u8 kSetPWM = 8;
// The filters of every line as two u16 arrays, or packed as two u32 words.
constexpr u8 kFilterArrays = 8, kFilterWords = 9;
// Answers a start that finds its endpoint either never configured or already started.
constexpr i32 kNotProgrammed = nERTRC100::kStatusInvalidRequest;
// What a transfer on a cancelled stream is answered with.
constexpr i32 kCancelledStream = nERTRC100::kStatusInvalidRequest;
constexpr u32 kSerialIndex = 3;
// The framework's own version pair. The identity names as its oldest compatible firmware the first
// build of its own release (the version with its low 16 bits clear), older than the version it runs.
constexpr u16 kFrameworkMajor = 1;
constexpr u16 kFrameworkMinor = 0;
// Version 0x01020003, for example, names 0x01020000 as its oldest compatible firmware.
constexpr u32 kReleaseBits = 0xFFFF0000;

// Two digits with the high nibble first, so 0x83 gives "0x83"; the u8 argument keeps both indexes
// within 0 to 15.
std::string hex(u8 value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[value >> 4] + kDigits[value & 0x0F];
}

}  // namespace

// The flash installs its handlers on board_ while it is being constructed, so board_ has to stay
// declared before flash_.
tVirtualUsbDevice::tVirtualUsbDevice(tVirtualUsbBoard::tKind kind, u32 packetOutEndpoint, u32 firmwareVersion,
                                     u16 replySize)
    : board_(kind),
      flash_(board_, kind == tVirtualUsbBoard::tKind::oneIdPolled ? 2048 : 1024),
      packetOutEndpoint_(packetOutEndpoint),
      firmwareVersion_(firmwareVersion) {
  // The descriptor field and the string must use the same index, or a host that follows the field
  // finds no serial number.
  controller_.setDescriptorField(nBUSDV100::kUSBSerialNumberIndex, kSerialIndex);
  controller_.setString(kSerialIndex, u"01A2B3C4");
  board_.onMethod(kIdentityKey, kIdentity, {}, [this](const tUsbRequest&, tUsbReply& reply) {
    u32 version = 0;
    {
      // One copy taken under the lock feeds both version fields of the reply, so a concurrent
      // setFirmwareVersion cannot make them disagree.
      std::lock_guard guard(lock_);
      version = firmwareVersion_;
    }
    reply.u16Value(kFrameworkMajor)
        .u16Value(kFrameworkMinor)
        .u32Value(version)
        .u32Value(version & kReleaseBits);
    reply.byteArray({});
  });
  // Shared by the requests that have no modelled effect: they succeed with nothing added to the
  // reply.
  const tVirtualUsbBoard::tHandler done = [](const tUsbRequest&, tUsbReply&) {};
  board_.onMethods(kControlKey, {{kUpdate, {}}, {kRestart, {}}, {kSetUp, {}}}, done);
  board_.onMethod(
      kControlKey, kReplySize, {kU8}, [this, replySize](const tUsbRequest& request, tUsbReply& reply) {
        if (request.instance != kReplySizeInstance)
          return reply.reject("no controller instance " + std::to_string(request.instance));
        const u8 endpoint = request.arguments[0];
        // A null stream marks the packet endpoint here, whose answer is the configured replySize;
        // for other endpoints null means that the board lacks them. pipe may take lock_ through
        // managed, so this handler must not hold it.
        nBUSDV100::iUSBBulkStream* in =
            endpoint == kPacketInEndpoint ? nullptr : pipe(endpoint, nBUSDV100::kDirectionDeviceToHost);
        if (endpoint != kPacketInEndpoint && in == nullptr)
          return reply.reject("no IN endpoint " + hex(endpoint));
        reply.u16Value(in == nullptr ? replySize : static_cast<u16>(in->maxPacketSize())).u8Value(0);
      });
  board_.onMethods(kVerificationKey, {{kVerify, {}}}, done);
  // The argument lists matter although the handler ignores the values: they state the form in
  // which each request has to come.
  board_.onMethods(
      kRoutableKey,
      {{kRouteLists, {kU32Array, kU32Array}}, {kRoute, {kU16, kU8}}, {kRouteWords, {kU32, kU32, kU32, kU8}}},
      done);
  board_.onMethods(kCalPWMKey, {{kSetPWM, {kU32}}}, done);
  board_.onMethods(kLineFilterKey, {{kFilterArrays, {kU16Array, kU16Array}}, {kFilterWords, {kU32, kU32}}},
                   done);
  board_.onMethods(kDigitalPotKey, {{kLoadPots, {}}}, done);
  // Flags 0 and 1 pass for the soft reset and 2 is rejected; the update reset takes whatever flag
  // it carries.
  board_.onMethods(kSoftResetKey, {{kSoftReset, {}}, {kUpdateReset, {}}},
                   [](const tUsbRequest& request, tUsbReply& reply) {
                     if (request.method == kSoftReset && request.flag > 1)
                       reply.reject("no reset by flag " + std::to_string(request.flag));
                   });
  board_.onMethods(kEndpointManagerKey,
                   {{kConfigureEndpoint, {kU8, kU8}}, {kStartEndpoint, {}}, {kStopEndpoint, {}}},
                   [this](const tUsbRequest& request, tUsbReply& reply) { endpointManager(request, reply); });
}

// request.instance is the endpoint number without a direction bit, so the IN and OUT sides of one
// number share a single state and direction.
void tVirtualUsbDevice::endpointManager(const tUsbRequest& request, tUsbReply& reply) {
  std::lock_guard guard(lock_);
  // Creates the entry as stopped on an endpoint's first request. Waiting reads are notified before
  // the state changes, which works because they cannot recheck it until this method releases
  // lock_.
  tEndpointState& state = endpoints_[request.instance];
  // A transfer that waits for the endpoint's start hears it.
  endpointsChanged_.notify_all();
  if (request.method == kConfigureEndpoint) {
    // The direction its transfers take: 1 to the host, 0 from it.
    const u8 direction = request.arguments[0];
    // Tested before anything is stored, so a bad direction leaves the earlier set-up in force. A
    // valid configure of a started endpoint takes it back to configured, and it then needs a new
    // start.
    if (direction > kToHost) return reply.reject("no transfer direction " + std::to_string(direction));
    state = tEndpointState::configured;
    directions_[request.instance] = direction;
  } else if (request.method == kStopEndpoint) {
    // A stopped endpoint keeps its set-up: the next arm of a task starts it again without preparing it.
    if (state == tEndpointState::started) state = tEndpointState::configured;
  } else if (state == tEndpointState::stopped) {
    reply.refuse(kNotProgrammed, "the endpoint is not configured");
  } else if (state == tEndpointState::started) {
    reply.refuse(kNotProgrammed, "the endpoint is started already");
  } else {
    state = tEndpointState::started;
    // The record covers only the time since the last start, so a read that waited and was then
    // served is no longer reported.
    unstartedReads_.erase(request.instance);
  }
}

// Both the state and the direction must fit: endpoint 4 configured with 1 and started opens the IN
// gate at 0x84, while the OUT gate at 0x04 stays shut. Using find keeps a mere query from adding
// entries.
bool tVirtualUsbDevice::tManagedEndpoint::startedLocked() const {
  const auto state = device_.endpoints_.find(endpoint_);
  const auto direction = device_.directions_.find(endpoint_);
  return state != device_.endpoints_.end() && state->second == tEndpointState::started &&
         direction != device_.directions_.end() && direction->second == direction_;
}

bool tVirtualUsbDevice::tManagedEndpoint::awaitStart(nERTRC100::tStatus2& status) {
  if (status.isFatal()) return false;
  // A unique_lock, because the wait has to release lock_ for the manager's start or a cancel to
  // get in.
  std::unique_lock guard(device_.lock_);
  // Noted before the wait, so that unstartedReads also names a read that is still blocked.
  if (!startedLocked()) device_.unstartedReads_.insert(endpoint_);
  device_.endpointsChanged_.wait(guard, [&] { return cancelled_ || startedLocked(); });
  // A cancel wins even if the endpoint has started meanwhile, and it holds for later reads until
  // resume clears it.
  if (cancelled_) status.raise(kCancelledStream);
  return !cancelled_;
}

void tVirtualUsbDevice::tManagedEndpoint::write(std::span<const u8> transfer, nERTRC100::tStatus2& status) {
  if (status.isFatal()) return;
  // Only the host's OUT writes are gated; the other side of the stream, which fills an IN
  // endpoint, may write before the start.
  if (direction_ != kToHost) {
    std::lock_guard guard(device_.lock_);
    if (!startedLocked()) {
      nERTRC100::tStatusDescription description;
      description.addItem(kStalledEndpointItem, "OUT endpoint " + std::to_string(endpoint_) +
                                                    " is not started for transfers from the host");
      return status.raise(tUsbRequestFault::kStallCode, description);
    }
  }
  // Runs with lock_ released, so a write that blocks in the stream does not hold up the endpoint
  // manager.
  stream_.write(transfer, status);
}

u32 tVirtualUsbDevice::tManagedEndpoint::read(std::span<u8> buffer, nERTRC100::tStatus2& status) {
  // Reads of an OUT endpoint's stream take the host's transfers out on the board's side, so they
  // do not wait for a start.
  if (direction_ != kToHost) return stream_.read(buffer, status);
  return awaitStart(status) ? stream_.read(buffer, status) : 0;
}

void tVirtualUsbDevice::tManagedEndpoint::cancel() {
  {
    // The flag is set under lock_ so that a read between its check and its wait cannot miss the
    // wake-up. The underlying stream is cancelled too, for reads that have passed the gate and
    // block there.
    std::lock_guard guard(device_.lock_);
    cancelled_ = true;
    device_.endpointsChanged_.notify_all();
  }
  stream_.cancel();
}

void tVirtualUsbDevice::tManagedEndpoint::resume() {
  {
    std::lock_guard guard(device_.lock_);
    cancelled_ = false;
  }
  stream_.resume();
}

// Takes lock_, so callers must not hold it. Boards of the other kinds get the bare stream back.
nBUSDV100::iUSBBulkStream& tVirtualUsbDevice::managed(u32 address, nBUSDV100::iUSBBulkStream& stream) {
  if (board_.kind() != tVirtualUsbBoard::tKind::sixIdsInterrupt) return stream;
  std::lock_guard guard(lock_);
  // Each address keeps one gate, which nothing erases, so the returned reference stays valid and a
  // cancel persists across calls of pipe. The stream passed on the first call is the one kept.
  std::unique_ptr<tManagedEndpoint>& gate = managed_[address];
  // Address 0x84 has the top bit set, which gives direction 1 and endpoint 4; 0x04 gives direction
  // 0 and the same endpoint.
  const u8 direction = (address & 0x80) != 0 ? kToHost : 0;
  if (gate == nullptr)
    gate = std::make_unique<tManagedEndpoint>(*this, u16(address & 0x0F), direction, stream);
  return *gate;
}

// An endpoint that has had no request counts as stopped, and asking adds no entry.
tVirtualUsbDevice::tEndpointState tVirtualUsbDevice::endpointState(u16 endpoint) {
  std::lock_guard guard(lock_);
  const auto found = endpoints_.find(endpoint);
  return found != endpoints_.end() ? found->second : tEndpointState::stopped;
}

std::string tVirtualUsbDevice::unstartedReads() {
  std::lock_guard guard(lock_);
  std::string text;
  // The set yields each endpoint once, in ascending order, however many reads waited there.
  for (const u16 endpoint : unstartedReads_) {
    text += (text.empty() ? "a read waited at IN endpoint " : "; a read waited at IN endpoint ") +
            std::to_string(endpoint) + ", which is not started for transfers to the host";
  }
  return text;
}

void tVirtualUsbDevice::setFirmwareVersion(u32 version) {
  std::lock_guard guard(lock_);
  firmwareVersion_ = version;
}

u32 tVirtualUsbDevice::control(u32 endpoint, const nBUSDV100::tUSBSetupPacket& setup, std::span<u8> data,
                               nERTRC100::tStatus2& status) {
  // A call that arrives with a fatal status returns before the count, so it does not use up a step
  // towards the planned fault.
  if (status.isFatal()) return 0;
  if (const auto strike = board_.requestFault().count(tUsbRequestFault::tRequest::control)) {
    status.raise(strike->code);
    return 0;
  }
  return controller_.control(endpoint, setup, data, status);
}

u32 tVirtualUsbDevice::bulk(u32 endpoint, u32 direction, std::span<u8> data, nERTRC100::tStatus2& status) {
  return controller_.bulk(endpoint, direction, data, status);
}

u32 tVirtualUsbDevice::descriptorField(u32 attribute) const { return controller_.descriptorField(attribute); }

bool tVirtualUsbDevice::stringDescriptor(u32 index, u16 language, std::vector<u8>& text) const {
  return controller_.stringDescriptor(index, language, text);
}

// Null means that the board has no such endpoint in that direction. The packet, interrupt and data
// streams are told apart by address, and only the data streams pass through managed.
nBUSDV100::iUSBBulkStream* tVirtualUsbDevice::pipe(u32 endpoint, u32 direction) {
  if (direction == nBUSDV100::kDirectionHostToDevice) {
    // Tested before the data range, so the packet endpoint is never gated.
    if (endpoint == packetOutEndpoint_) return &board_.bulkOut();
    const bool data = endpoint >= kFirstDataOutEndpoint && endpoint <= kLastDataOutEndpoint;
    return data ? &managed(endpoint, board_.dataOut(endpoint)) : nullptr;
  }
  if (endpoint == kPacketInEndpoint) return &board_.bulkIn();
  if (endpoint == kSampleInEndpoint) return &managed(endpoint, board_.dataIn());
  if (endpoint == kInterruptEndpoint && board_.hasInterruptEndpoint()) return &board_.interrupt();
  const bool data = endpoint >= kFirstDataInEndpoint && endpoint <= kLastDataInEndpoint;
  // The IN range bounds include the 0x80 bit, while the board numbers its data streams without it.
  return data ? &managed(endpoint, board_.dataIn(endpoint & 0x0F)) : nullptr;
}

}  // namespace nSim
