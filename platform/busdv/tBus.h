#pragma once
// The bus object of a board: maps its address spaces and resources to handles, reads and writes
// through them, and connects the board's interrupt line. Shared by everything register-level on the
// board; every operation may be called from any thread.
#include <mutex>

#include "platform/busdv/iBusHardware.h"
#include "platform/ertrc/tStatus2.h"
#include "platform/irqsv/tInterruptLine.h"
#include "platform/kosva/memory.h"

namespace nBUSDV100 {

// Access flags of the reads and writes through a handle.
inline constexpr u32 kAccessRead = 0xC0000000;
inline constexpr u32 kAccessWrite = 0x40000000;
// The address-space query that answers where a mapped window starts.
inline constexpr u32 kQueryMapping = 4;
inline constexpr u32 kMappingBase = 3;
// Resource kind of mapResource: a memory range.
inline constexpr u32 kResourceMemory = 1;
inline constexpr u32 kPropertyLocation = 0x100;
using ::fourCharTag;

class tBus : public nKOSVA::tAllocated {
 public:
  static constexpr u32 kMaxWindows = 64;

  explicit tBus(iBusHardware& hardware);
  // Windows and interrupt connections must have been given back.
  ~tBus();
  tBus(const tBus&) = delete;
  tBus& operator=(const tBus&) = delete;

  // A handle to the window at `offset` of space (kind, index); 0 when the board has no such space
  // (-50150 when a status is given) or every handle is taken (-50352).
  u32 mapAddressSpace(u32 kind, u32 index, u32 offset, nERTRC100::tStatus2* status);
  // Gives the handle back and clears it; 0 and unknown handles are ignored.
  void unmapAddressSpace(u32& handle);
  // Query (kQueryMapping, kMappingBase) answers the window's base address; other queries and unknown
  // handles raise -50150 and answer null.
  u8* queryAddressSpace(u32 query, u32 item, u32 handle, nERTRC100::tStatus2& status);

  // Accesses through a handle. An unknown handle or an offset outside the window reads all ones and
  // drops the write, as a bus master abort does.
  u8 read8(u32 handle, u32 offset, u32 flags);
  u16 read16(u32 handle, u32 offset, u32 flags);
  u32 read32(u32 handle, u32 offset, u32 flags);
  void write8(u32 handle, u32 offset, u8 value, u32 flags);
  void write16(u32 handle, u32 offset, u16 value, u32 flags);
  void write32(u32 handle, u32 offset, u32 value, u32 flags);
  void flushWrites(nERTRC100::tStatus2& status);

  // Fills `record` for `tag`; `size` holds the record's size on entry (24). An unknown tag raises
  // -50004, a short record -50150.
  void queryResource(u32 tag, u32& size, tResourceRecord& record, nERTRC100::tStatus2& status);
  // A handle to the resource of `length` bytes at `address` (both from its record); -50150 when no
  // space of the board holds that range.
  u32 mapResource(u32 kind, u32 length, u64 address, nERTRC100::tStatus2& status);
  // A bus property; an unknown one raises -50256.
  u32 getProperty(u32 id, nERTRC100::tStatus2& status);
  // Where the board sits: bus, device and function for `index` 0, 1 and 2 (the bus properties
  // kPropertyLocation + index); 0 for a value the board does not give.
  u32 getLocation(u32 index);

  // The board's interrupt line (see tInterruptLine). `affinity` and `mode` are accepted as given.
  u32 connectInterrupt(u32 affinity, u32 mode, nIRQSV100::iInterruptHandler* primary,
                       nIRQSV100::iSecondaryInterruptHandler* secondary, nERTRC100::tStatus2& status);
  void disconnectInterrupt(u32* handle, nERTRC100::tStatus2* status);
  void synchronizeWithInterrupt(nIRQSV100::iSynchronizedRoutine& routine, nERTRC100::tStatus2& status);
  template <class F>
  void synchronizeWithInterrupt(F&& call, nERTRC100::tStatus2& status) {
    nIRQSV100::tSynchronizedCall<std::remove_reference_t<F>> routine(call);
    synchronizeWithInterrupt(static_cast<nIRQSV100::iSynchronizedRoutine&>(routine), status);
  }

  u32 openWindowCount();
  u32 interruptConnectionCount() { return line_.connectionCount(); }
  nIRQSV100::tInterruptLine& interruptLine() { return line_; }

 private:
  struct tWindow {
    bool inUse = false;
    u32 kind = 0;
    u32 index = 0;
    u32 offset = 0;
    u32 size = 0;
    u8* base = nullptr;
  };
  u32 openWindow(u32 kind, u32 index, u32 offset, nERTRC100::tStatus2* status);
  bool lookUp(u32 handle, u32 offset, u32 width, tWindow& window);
  u32 read(u32 handle, u32 offset, u32 width);
  void write(u32 handle, u32 offset, u32 width, u32 value);

  iBusHardware& hardware_;
  std::mutex lock_;  // guards windows_
  tWindow windows_[kMaxWindows];
  nIRQSV100::tInterruptLine line_;
};

}  // namespace nBUSDV100
