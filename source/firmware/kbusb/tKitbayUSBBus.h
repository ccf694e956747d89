#pragma once
// The register bus of the lab station's USB digitizer and its daughter card. Register writes are queued
// as little-endian records and sent in chunks; a read goes out alone, and never while writes are still
// queued, so that the device sees accesses in the order the register maps made them. On a simulated
// device the register maps reach the simulation object instead, and a flush goes there too. Clients on
// several threads share a bus (the digitizer's primitive, its sensor, the routable): each access and
// each flush runs whole under the bus's lock.
#include <mutex>
#include <optional>

#include "platform/busdv/tDeviceTree.h"
#include "platform/kosva/tVector.h"
#include "platform/vntlb/tRequestTransfer.h"
#include "source/acqrl/tTovanDigitizerRegisterMap.h"
#include "source/firmware/kbusb/tUSBRegAccess.h"

namespace kbusb {

using nERTRC100::tStatus2;

// Appends the `count` low bytes of `value`, least significant first; -50352 when the vector cannot grow.
void appendLittleEndian(nKOSVA::tVector<u8>& bytes, u32 count, u32 value, tStatus2& status);

// What the bus waits on after each transaction: it ends the exchange on its own context and readies
// the context and a fresh transfer for the next one, made in place so that an exchange allocates
// nothing.
class tUSBBusCompletion : public nKOSVA::tAllocated {
 public:
  explicit tUSBBusCompletion(tStatus2& status);
  virtual ~tUSBBusCompletion();
  tUSBBusCompletion(const tUSBBusCompletion&) = delete;
  tUSBBusCompletion& operator=(const tUSBBusCompletion&) = delete;

  virtual void setup(nVNTLB100::iMessageDispatcher* dispatcher, tStatus2& status);
  void complete(tStatus2& status);

 private:
  nVNTLB100::iMessageDispatcher* dispatcher_ = nullptr;
  nVNTLB100::tRequestContext context_;
  std::optional<nVNTLB100::tRequestTransfer> transfer_;
};

class tKitbayUSBBus final : public nACQRT100::iDigitizerBus {
 public:
  static constexpr u32 kSimulatedTag = 0x2073696D;  // " sim", read as a big-endian word
  static constexpr u32 kTagProperty = 2;
  static constexpr u32 kChunkLimit = 48;
  static constexpr u32 kSimulatedWriteFlags = 0x40000000;
  static constexpr u32 kSimulatedReadFlags = 0xC0000000;

  tKitbayUSBBus() = default;
  ~tKitbayUSBBus();
  tKitbayUSBBus(const tKitbayUSBBus&) = delete;
  tKitbayUSBBus& operator=(const tKitbayUSBBus&) = delete;

  void initialize(tUSBRegAccess* access, tUSBBusCompletion* completion, nBUSDV100::tDeviceTreeNode* node,
                  tStatus2& status);
  // A read while writes are queued fails with -50403 and answers 0.
  u32 read32(u32 address, tStatus2& status);
  // Sends the queued records in chunks of at most 48 bytes; each chunk leaves the queue once the
  // device has taken it, so a failed flush keeps only what did not arrive.
  void flushWrites(tStatus2& status) override;
  // The register maps' access: on a simulated device the simulation object's register operations,
  // otherwise write32 and read32. `space` goes only to the simulation object.
  void writeRegister(u32 space, u32 offset, u32 value, tStatus2& status) override;
  u32 readRegister(u32 space, u32 offset, tStatus2& status) override;
  // One register write as the register maps make it: queued, and flushed at once unless deferred.
  void write32(u32 address, u32 value, tStatus2& status);

  u32 addressWidth() const { return addressWidth_; }
  u32 dataWidth() const { return dataWidth_; }
  u32 isDeferred() const { return deferred_; }
  void setDeferred(u32 deferred) { deferred_ = deferred; }
  u32 isSimulated() const { return simulated_; }
  nBUSDV100::iRegisterSimulation* simulation() const { return simulation_; }
  std::size_t queuedBytes() const { return queue_.size(); }

 private:
  u32 addressWidth_ = 2;
  u32 dataWidth_ = 4;
  tUSBRegAccess* access_ = nullptr;
  tUSBBusCompletion* completion_ = nullptr;
  u32 deferred_ = 0;
  u32 simulated_ = 0;
  nBUSDV100::iRegisterSimulation* simulation_ = nullptr;
  nBUSDV100::tDeviceTreeNode* node_ = nullptr;
  u32 chunkLimit_ = kChunkLimit;
  // Guards the queue and the request sequence; flushes run inside writes, so it may be held again.
  std::recursive_mutex lock_;
  nKOSVA::tVector<u8> queue_;
  // A read's address and the value it brought, kept from one read to the next under lock_.
  nKOSVA::tVector<u8> readAddress_;
  nKOSVA::tVector<u8> readValue_;
};

}  // namespace kbusb
