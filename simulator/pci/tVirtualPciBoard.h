#pragma once
// The core of the virtual PCI board: the controller window (with the counter chip's window at 0x100),
// the bus-interface chip's space, the EEPROM space and the configuration space, each decoded register
// by register; the interrupt causes with their enables, acknowledges and the level of the line; the
// brackets of the timing engines; an access log; fault injection; and a clock that can be stepped
// and stalled. Functions of the board (timing engines, FIFOs, DMA) build on it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/busdv/iBusHardware.h"
#include "simulator/pci/controllerRegisters.h"
#include "simulator/tMappedSpace.h"

namespace nACQSIM {

enum class tSpaceId : u8 { controller, chip, eeprom, config };

struct tAccess {
  tSpaceId space;
  tDirection direction;
  u8 width;
  u32 offset;
  u32 value;
  bool operator==(const tAccess&) const = default;
};

// Interrupt causes of the controller, named by the status register and bit that show them.
enum class tCause : u8 {
  a3,
  a4,
  a5,
  a6,
  a7,
  a8,
  a10,
  a11,
  a14,
  counter0,
  b1,
  b3,
  b5,
  b6,
  b7,
  b8,
  b9,
  b10,
  counter1,
  command0,
  command2,
  command3,
  command4,
  command18,
  command19,
  command20,
  c0,
  c1,
  c2,
  c3,
};

// The two timing engines whose programming is bracketed by writes of 0x190.
enum class tEngine : u8 { analogInput, analogOutput };

class tVirtualPciBoard;

// A function of the board, advanced by the board's clock. It takes part through a tBoardMembership.
class iBoardFunction {
 public:
  // Called with the board's lock not held, once per tick.
  virtual void advance(tVirtualPciBoard& board, u64 tick) = 0;
  // Whether further ticks would change nothing until the function is written to or driven; by
  // default never.
  virtual bool isIdle() { return false; }
  // `ticks` ticks from `tick` on, in one pass where the function can, for a clock that runs free: the
  // ticks of two functions need not interleave. Answers whether the function moved samples, so that a
  // next round at once may move more. By default it advances tick by tick until it is idle, and
  // answers false.
  virtual bool advanceMany(tVirtualPciBoard& board, u64 tick, u32 ticks) {
    for (u32 i = 0; i < ticks; ++i) {
      advance(board, tick + i);
      if (isIdle()) break;
    }
    return false;
  }

 protected:
  ~iBoardFunction() = default;
};

// The registers of a function of the board, asked before the core's own decoding. Called with the
// board's lock held: a model must not call back into the board. It takes part through a
// tBoardMembership.
class iRegisterModel {
 public:
  // Answers whether the model holds the register, and then its value.
  virtual bool readRegister(tSpaceId space, u32 offset, u32 width, u32& value) = 0;
  // Every write reaches every model.
  virtual void writeRegister(tSpaceId space, u32 offset, u32 width, u32 value) = 0;
  // Whether the model refuses a write of a register it holds in the state it is in (a strobe it cannot
  // take now), asked before the write reaches it; the board records a refused write beside the
  // accesses that hit no register.
  virtual bool refusesWrite(tSpaceId, u32, u32, u32) { return false; }
  // Whether the model raises the board's interrupt.
  virtual bool isRaised() = 0;
  // Bits the model adds to a register that the core answers (a status register it shares).
  virtual u32 statusBits(tSpaceId, u32, u32) { return 0; }

 protected:
  ~iRegisterModel() = default;
};

// A register model's or function's place on the board, held by it for as long as it lives: declared
// as its last member, so that it leaves before the rest of it goes. Leaving waits out a register
// access, an interrupt-level query of the line's level and a clock tick in progress, so none of them
// reaches a part that is being destroyed.
class tBoardMembership {
 public:
  // Either may be null.
  tBoardMembership(tVirtualPciBoard& board, iRegisterModel* model, iBoardFunction* function);
  ~tBoardMembership() { leave(); }
  tBoardMembership(const tBoardMembership&) = delete;
  tBoardMembership& operator=(const tBoardMembership&) = delete;
  // Leaves early, for a part that must undo more after it left; a second call does nothing.
  void leave();

 private:
  tVirtualPciBoard& board_;
  iRegisterModel* model_;
  iBoardFunction* function_;
};

class tVirtualPciBoard final : public nBUSDV100::iBusHardware {
 public:
  // Bus addressing of the four spaces: (kind, index).
  static constexpr u32 kControllerKind = 0, kControllerIndex = 0;
  static constexpr u32 kChipKind = 1, kChipIndex = 2;
  static constexpr u32 kEepromKind = 1, kEepromIndex = 3;
  static constexpr u32 kConfigKind = 3, kConfigIndex = 1;
  static constexpr u32 kChipSpaceSize = 0x1000;
  static constexpr u32 kEepromSpaceSize = 0x800;
  static constexpr u32 kConfigSpaceSize = 0x100;
  // The bus-interface chip: identity at 0x460, and its resource tag.
  static constexpr u32 kChipIdentityOffset = 0x460;
  static constexpr u32 kChipResourceTag = 0x6463746F;  // "dcto"
  // Properties the board's bus answers from the start.
  static constexpr u32 kBusNumberProperty = 14;

  tVirtualPciBoard();
  ~tVirtualPciBoard();
  tVirtualPciBoard(const tVirtualPciBoard&) = delete;
  tVirtualPciBoard& operator=(const tVirtualPciBoard&) = delete;

  // What the bus sees.
  nBUSDV100::tAddressSpace addressSpace(u32 kind, u32 index) override;
  u32 read(u32 kind, u32 index, u32 offset, u32 width) override;
  void write(u32 kind, u32 index, u32 offset, u32 width, u32 value) override;
  void flushWrites() override;
  bool findResource(u32 tag, nBUSDV100::tResourceRecord& record) override;
  bool getProperty(u32 id, u32& value) override;
  void attachInterruptLine(nIRQSV100::tInterruptLine* line) override;
  bool isInterruptRaised() override;

  // Every access in order, from whichever path it came (mapped window or bus handle). A flush of
  // posted writes is logged as a write of width 0.
  std::vector<tAccess> accessLog();
  std::vector<tAccess> accessLog(tSpaceId space);
  void clearLog();
  // The log so far, which then starts afresh; nothing logged in between is lost.
  std::vector<tAccess> takeLog();
  // Accesses that hit no register of the controller window (wrong offset, width or direction), or an
  // unaligned or non-32-bit access of the chip space or one that hits no register of a DMA channel
  // window, and writes that the board cannot take: a bit its register does not have, or a write that a
  // function of the board refused.
  std::vector<tAccess> decodeFaults();

  // Registers without a model of their own read what is set here (0 until set); write and read
  // registers at one offset stay apart.
  void setReadValue(tSpaceId space, u32 offset, u32 width, u32 value);
  // The next reads of the register answer these values in turn, then the register reads as before.
  void injectReads(tSpaceId space, u32 offset, u32 width, std::initializer_list<u32> values);
  // The value last written to a register, 0 when never written.
  u32 written(tSpaceId space, u32 offset, u32 width);
  void setProperty(u32 id, u32 value);

  void raiseCause(tCause cause);
  void clearCause(tCause cause);
  bool isCauseStanding(tCause cause);
  // Change detection: lines that changed, as change status 1 and 2 show them.
  void raiseChange(u32 status1, u32 status2);
  u32 bracketDepth(tEngine engine);

  // The clock: each tick advances every function once; a stalled clock does not move.
  // A function whose interrupt level may have changed says so; not with the board's lock held.
  void levelChanged() { notifyLine(); }
  void step(u32 ticks);
  // Advances every function by `ticks` at once (iBoardFunction::advanceMany), as a free-running clock
  // does; answers whether any moved samples.
  bool stepAtOnce(u32 ticks);
  // Register writes so far, and a wait of at most `timeout` for one after `seen` of them: a free clock
  // sleeps through a consumer's service of the interrupt until its acknowledge.
  u64 writes();
  void waitForWrite(u64 seen, std::chrono::microseconds timeout);
  void stall(bool stalled);
  u64 now();

 private:
  friend class tBoardMembership;
  struct tSpace;
  class tSpaceTarget final : public iRegisterSpace {
   public:
    tSpaceTarget(tVirtualPciBoard& board, tSpaceId space) : board_(board), space_(space) {}
    u32 read(u32 offset, u32 width) override {
      return board_.access(space_, tDirection::read, offset, width, 0);
    }
    void write(u32 offset, u32 width, u32 value) override {
      board_.access(space_, tDirection::write, offset, width, value);
    }

   private:
    tVirtualPciBoard& board_;
    tSpaceId space_;
  };
  struct tSpace {
    tSpace(tVirtualPciBoard& board, tSpaceId id, u32 spaceKind, u32 spaceIndex, u32 size)
        : kind(spaceKind), index(spaceIndex), target(board, id), mapped(target, size) {}
    u32 kind;
    u32 index;
    tSpaceTarget target;
    tMappedSpace mapped;
  };
  using tKey = u64;
  static tKey key(tSpaceId space, u32 offset, u32 width) {
    return (u64(space) << 40) | (u64(width) << 32) | offset;
  }

  bool findSpace(u32 kind, u32 index, tSpaceId& id) const;
  tSpace& space(tSpaceId id) { return *spaces_[static_cast<u32>(id)]; }
  u32 access(tSpaceId space, tDirection direction, u32 offset, u32 width, u32 value);
  bool decodes(tSpaceId space, tDirection direction, u32 offset, u32 width) const;
  // Whether a write that decodes is one the board cannot take; called with lock_ held.
  bool refusesLocked(tSpaceId space, u32 offset, u32 width, u32 value) const;
  // The controller's models; called with lock_ held.
  u32 readLocked(tSpaceId space, u32 offset, u32 width);
  void writeControllerLocked(u32 offset, u32 width, u32 value);
  bool isEnabledLocked(u32 row) const;
  bool groupGateLocked(u32 group) const;
  bool raisedLocked() const;
  void notifyLine();
  void join(iRegisterModel* model, iBoardFunction* function);
  void leave(iRegisterModel* model, iBoardFunction* function);

  // Held through a whole step, so that a function leaves only between ticks; taken before lock_.
  std::mutex stepLock_;
  std::vector<iBoardFunction*> functions_;  // guarded by stepLock_
  std::mutex lock_;                         // guards everything below but the spaces, which never change
  std::vector<tAccess> log_;
  std::vector<tAccess> faults_;
  std::map<tKey, u32> readValues_;
  std::map<tKey, std::deque<u32>> injected_;
  std::map<tKey, u32> written_;
  std::map<u32, u32> properties_;
  u64 standing_ = 0;       // one bit per tCause
  u64 strobeEnabled_ = 0;  // enables of the command group, set and cleared by strobes
  u32 changeStatus_[2] = {0, 0};
  u32 changeMask_ = 0;
  u32 brackets_[2] = {0, 0};
  std::vector<iRegisterModel*> models_;
  bool stalled_ = false;
  u64 tick_ = 0;
  u64 writes_ = 0;
  std::condition_variable writeSeen_;  // with lock_
  std::atomic<nIRQSV100::tInterruptLine*> line_{nullptr};
  std::vector<std::unique_ptr<tSpace>> spaces_;
};

}  // namespace nACQSIM
