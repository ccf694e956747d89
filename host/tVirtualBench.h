#pragma once
// The virtual boards acqhost can run tasks on, and the bench that brings one up as a machine would:
// the board on the device tree (a PCI board in its slot, a USB board with its USB device object), its
// clock on a thread of its own, and the module's driver object made
// by class name, attached and populated as the framework does when the device starts. Destroying the
// bench stops the device and releases the board.
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/tBoardClock.h"
#include "host/tVirtualPciHardware.h"
#include "platform/busdv/tDeviceTree.h"
#include "platform/ertrc/tStatus2.h"
#include "platform/obmod/tGUID.h"
#include "platform/rslay/iDriver.h"
#include "simulator/usb/tVirtualLabStation.h"
#include "simulator/usb/tVirtualUsbAnalogInput.h"
#include "simulator/usb/tVirtualUsbAnalogOutput.h"
#include "simulator/usb/tVirtualUsbChangeDetection.h"
#include "simulator/usb/tVirtualUsbCorrelatedDigital.h"
#include "simulator/usb/tVirtualUsbDevice.h"
#include "simulator/usb/tVirtualUsbDigitalLines.h"
#include "simulator/usb/tVirtualUsbFrequencyOutput.h"

namespace nACQHOST {

using nERTRC100::tStatus2;

// A USB board: its packet endpoints, the firmware it runs and its analog-input samples.
struct tUsbBoardKind {
  nSim::tVirtualUsbBoard::tKind board = nSim::tVirtualUsbBoard::tKind::oneIdPolled;
  u32 packetOutEndpoint = 0;  // the row's second bulk endpoint
  u32 firmwareVersion = 0;
  u16 replySize = 0;    // what the controller says its replies hold
  u32 sampleWidth = 0;  // bytes of an analog-input sample
  bool dmaTap = false;  // the firmware's DMA tap serves on-demand reads
  u32 aiEndpoint = 0;   // the endpoint manager that a buffered analog input reserves, by its number
  // The Pyrrin board's lines: its change detection watches the input object's lines.
  bool pyrrinLines = false;
  u32 aoEndpoint = 0;  // the endpoint manager that a buffered analog output reserves, by its number
  // The endpoint managers the correlated input and output reserve, by their numbers.
  u32 cdiEndpoint = 0;
  u32 cdoEndpoint = 0;
};

// A lab station's instruments beside its USB board's functions.
// The item of a status that names a refused access: "2 accesses the board refused, the first w16
// controller 0x1FE 0x0001".
inline constexpr u32 kStrayAccessItem = 1;
// The item that names a request a USB board's firmware refused: "1 request refused, the first class
// 0x0311 method 14 instance 0, arguments none: no such class or method".
inline constexpr u32 kRefusedRequestItem = 2;
// The item that names a descriptor the PCI board's DMA engine could not follow: "1 descriptor fault,
// the first DMA channel 1, descriptor 0x00000010: it lies in no memory".
inline constexpr u32 kDescriptorFaultItem = 7;
std::string describeAccess(const nACQSIM::tAccess& access);

struct tLabStationKind {
  u16 supplyChannels = 0;
  bool hasDigitizer = false;
};

// The functions of a board, as its row of the module's board table declares them; a task runs on every
// board that has all the functions it needs.
namespace nFunction {
inline constexpr u32 kAnalogInput = 1u << 0;
inline constexpr u32 kAnalogOutput = 1u << 1;  // DACs that a task can write; not the PWM outputs
inline constexpr u32 kCorrelatedDigital = 1u << 2;
inline constexpr u32 kStaticLines = 1u << 3;
inline constexpr u32 kChangeDetection = 1u << 4;
inline constexpr u32 kFrequencyOutput = 1u << 5;
inline constexpr u32 kMultimeter = 1u << 6;
inline constexpr u32 kFunctionGenerator = 1u << 7;
inline constexpr u32 kPowerSupply = 1u << 8;
inline constexpr u32 kDigitizer = 1u << 9;
}  // namespace nFunction

// A kind of virtual board: what the device tree says of it and what its hardware holds.
struct tBoardKind {
  const char* name = nullptr;  // as the command line names it
  const char* summary = nullptr;
  u32 productId = 0;    // the node's attribute 2
  u32 busTag = 0;       // the node's attribute 9
  u32 fifoSamples = 0;  // the analog-input FIFO
  u32 aiChannels = 0;   // analog inputs 0 to aiChannels - 1
  // Its front end's switches connect inputs 16 and 17 (nSim::tVirtualUsbAnalogInput::kSwitchedInputs)
  // beside those.
  bool switchedInputs = false;
  i32 aiRangeVolts = 10;               // the widest input range its front end has, in volts either way
  bool converterReset = false;         // its converter converts only once reset after power-up
  u32 calibrationRecords = 0;          // analog-input records of each calibration section of its EEPROM
  u32 aoFIFOSamples = 0;               // the analog-output FIFO
  u32 aoChannels = 0;                  // analog outputs 0 to aoChannels - 1
  const tUsbBoardKind* usb = nullptr;  // null: a PCI board
  u32 correlatedFIFO = 0;              // a USB board's correlated FIFOs, in samples; 0: none
  const tLabStationKind* labStation = nullptr;
  u32 functions = 0;  // nFunction bits
  // The lines a static-digital task drives: the "ImmedDigPrim" resource of that number and its lines.
  // A PCI board with static-digital resources offers its PFI lines as resource 2, the 37-pin board
  // without them its output-only PFI lines as resource 1, a USB board its first line group (the first
  // generation's Pyrrin board its output group, resource 1).
  u32 staticResource = 0;
  u32 staticLines = 0;
  // A port of output-only lines, from this PFI line on, whose reads answer what it last wrote: the
  // static-digital task reads the lines from the board instead. -1: the port reads its lines.
  i32 outputOnlyFromPFI = -1;
  u32 port0Lines = 0;  // the lines of port 0, whose changes the change detection sees; 0: no port 0
  // What the bench drives onto the PFI lines below outputOnlyFromPFI, the board's input lines, from
  // the start.
  u32 drivenInputs = 0;
  u32 pfiCount = 16;  // a PCI board's PFI lines, 0 to pfiCount - 1
  // Its row's line configuration makes every PFI line an output when the device starts.
  bool pfiOutputs = false;
  // A row of a family whose code an earlier kind already runs, with other values of its row: the fault
  // sweeps and the stress runs, which cover code, leave it to that kind.
  bool variant = false;

  static constexpr u32 kPFIResource = 2;
  bool drivesPFI() const { return usb == nullptr && staticResource == kPFIResource; }
};

std::span<const tBoardKind> boardKinds();
// The kinds that are no variant: each runs code that no other kind runs. The fault sweeps and the
// stress runs take these.
std::vector<const tBoardKind*> distinctBoardKinds();
// Null for a name no kind has.
const tBoardKind* findBoardKind(std::string_view name);

// Loads the module as the kernel's loader would, for the life of the object.
class tLoadedModule {
 public:
  tLoadedModule();
  ~tLoadedModule();
  tLoadedModule(const tLoadedModule&) = delete;
  tLoadedModule& operator=(const tLoadedModule&) = delete;
  bool isLoaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};

// The machine's device tree, installed as the platform's for as long as it lives. The benches on one
// tree stand side by side: each puts its board on a branch of its own, as a device with a number and a
// GUID of its own. It outlives its benches.
class tBenchTree {
 public:
  tBenchTree() = default;
  tBenchTree(const tBenchTree&) = delete;
  tBenchTree& operator=(const tBenchTree&) = delete;

  nBUSDV100::iDeviceTree& tree() { return tree_; }
  // Where the next bench stands on the tree: 0 for the first.
  u32 takePlace() { return places_++; }

 private:
  nBUSDV100::iDeviceTree tree_;
  nBUSDV100::tDeviceTreeInstall install_{&tree_};
  u32 places_ = 0;
};

class tVirtualBench {
 public:
  static constexpr u32 kCorrelatedFIFODepth = tVirtualPciHardware::kCorrelatedFIFODepth;
  // The texts of the calibration image the board's EEPROM, or a USB board's flash, holds.
  static constexpr std::array<std::string_view, 3> kCalibrationTexts{"S0042", "F0007", "CAL"};

  // Brings the board up and starts its device; the driver's errors are left in `status`, and the
  // bench then holds no driver. A USB board's device can be marked as simulated, so that the module
  // asks the board nothing. Without a tree the bench installs one of its own, so that it stands alone.
  // `beforeStart` sees the bench with its board up and its device not yet started, as a test that arms
  // the board's faults for the start needs it.
  tVirtualBench(const tBoardKind& kind, tStatus2& status, bool simulated = false, tBenchTree* tree = nullptr,
                const std::function<void(tVirtualBench&)>& beforeStart = {});
  ~tVirtualBench();
  tVirtualBench(const tVirtualBench&) = delete;
  tVirtualBench& operator=(const tVirtualBench&) = delete;

  const tBoardKind& kind() const { return kind_; }
  const nOBMOD100::tGUID& deviceGUID() const { return guid_; }
  nACQSIM::tVirtualPciBoard& board() { return pci_.board; }
  nACQSIM::tVirtualAnalogInput& analogInput() { return pci_.analogInput; }
  nACQSIM::tVirtualEEPROM& eeprom() { return pci_.eeprom; }
  nACQSIM::tVirtualAnalogOutput& analogOutput() { return pci_.analogOutput; }
  // A USB board's device and its firmware's analog input and output; null on a PCI board.
  nSim::tVirtualUsbDevice* usbBoard() { return usbBoard_.get(); }
  nSim::tVirtualUsbAnalogInput* usbAnalogInput() { return usbAnalogInput_.get(); }
  nSim::tVirtualUsbAnalogOutput* usbAnalogOutput() { return usbAnalogOutput_.get(); }
  // The codes analog output `output` saw, oldest first, on either kind of board.
  std::vector<i32> outputValues(u32 output);
  // Holds the analog output's clock, on either kind of board, once its generation has made `updates`
  // updates; kNoHold lets it run on. Whether its generation runs and has made `updates` updates.
  static constexpr u64 kNoHold = ~u64(0);
  void holdOutputAt(u64 updates);
  bool outputReached(u64 updates);
  nSim::tVirtualUsbDigitalLines* usbDigitalLines() { return usbDigitalLines_.get(); }
  nSim::tVirtualUsbFrequencyOutput* usbFrequencyOutput() { return usbFrequencyOutput_.get(); }
  nSim::tVirtualUsbChangeDetection* usbChangeDetection() { return usbChangeDetection_.get(); }
  // With the instrument of the PCI board's port 0 on the first line group.
  nSim::tVirtualUsbCorrelatedDigital* usbCorrelatedDigital() { return usbCorrelatedDigital_.get(); }
  // A lab station's instruments; null on the other boards.
  nSim::tVirtualLabStation* labStation() { return labStation_.get(); }
  // The words the correlated output drove, oldest first, on either kind of board.
  std::vector<u32> correlatedWords();
  nACQSIM::tVirtualDigitalLines& digitalLines() { return pci_.digitalLines; }
  nACQSIM::tVirtualFrequencyOutput& frequencyOutput() { return pci_.frequencyOutput; }
  // The instrument on port 0 is on: the lines change at each sample clock of the input FIFO.
  nACQSIM::tVirtualCorrelatedDigital& correlatedDigital() { return pci_.correlatedDigital; }
  // A driver control request, as the framework sends it; -50004 while no driver is started.
  void control(u32 code, nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
               tStatus2& status);
  // Whether the driver is attached and populated.
  bool isStarted() const { return driver_ != nullptr; }
  // Deletes the driver, as the device's stop does; the bench then holds none.
  void stopDevice();
  // Puts `between` between the module and a USB board, from `beforeStart`: the device's requests go to
  // it rather than to usbBoard(), which it answers for as it likes. It must outlive the bench.
  void placeBetween(nBUSDV100::iUSBDeviceHardware& between);
  // The USB device's open streams; 0 on a PCI board.
  u32 usbStreamsOpen() { return usbDevice_ != nullptr ? usbDevice_->streamsOpen() : 0; }
  // Interrupt handlers connected to the board's line.
  u32 interruptConnections() { return pci_.bus.interruptConnectionCount(); }
  // The board's accesses since the last call, oldest first.
  std::vector<nACQSIM::tAccess> takeAccesses() { return pci_.board.takeLog(); }
  // The PCI board's accesses that hit no register (offset, width or direction) and the writes it could
  // not take in the state it was in (a start of a running clock), over the bench's life.
  std::vector<nACQSIM::tAccess> strayAccesses() { return pci_.board.decodeFaults(); }
  // The first function of the PCI board that still runs ("the analog input", "DMA channel 2", "the
  // interrupt of DMA channel 2", ...), or
  // empty when none does or the board is a USB board. Once the device has stopped none may run: one
  // that does was not stopped as the board takes a stop.
  std::string runningFunction();
  // What the board shows of a run that stopped moving, for the report of its time-out: how far its
  // analog output got (on a PCI board, and whether its generation's end stands unacknowledged), on a
  // USB board also how many scans its analog input streamed of those counted and whether it sent its
  // end, how far its correlated-digital input and output got with what their FIFOs hold (named even at
  // zero while connected to their clock), and the reads that waited at an IN endpoint its manager has
  // not started; empty when it shows none of these.
  std::string stalledView();
  // Descriptors the PCI board's DMA engine could not follow over the bench's life, and how the one
  // of that index, oldest first, was wrong ("" for one beyond those the engine keeps).
  u64 dmaFaults() { return pci_.dma.faultCount(); }
  std::string dmaFault(u64 index);
  // Raises -50401 when the board refused accesses since the last call (the first
  // call: since the board came up), with an item that names the first of them and their number, and
  // likewise when its DMA engine met descriptors it could not follow. The bench calls it once the
  // device has started, and a task run when it stops: a stray access or a broken descriptor fails what
  // made it, as a board that does not decode it, or a channel that stops at it, would.
  void checkStrayAccesses(tStatus2& status);
  // From now on the board's clock runs free, for a measurement of rates; between runs only.
  void runClockFree() { startClock(tBoardClock::tPace::free); }
  tBoardClock& clock() { return *clock_; }
  // The requests a USB board's firmware refused over the bench's life (a method it has no handler for,
  // arguments it rejects or a request out of its order), and how it refused the first; 0 and "" on a
  // PCI board.
  u32 refusedRequests() { return usbBoard_ != nullptr ? usbBoard_->board().refusals() : 0; }
  std::string firstRefusal() { return usbBoard_ != nullptr ? usbBoard_->board().firstRefusal() : ""; }
  // Raises -50401 when a USB board refused requests since the last call, with an item that names the
  // first of them and their number; called where checkStrayAccesses is, so that a refused request
  // fails what sent it even where the module lets the error go, and names its own refusal after a run
  // that was refused before it.
  void checkRefusedRequests(tStatus2& status);

 private:
  void startClock(tBoardClock::tPace pace);

  const tBoardKind& kind_;
  std::unique_ptr<tBenchTree> ownTree_;
  tBenchTree& tree_;
  u32 place_;
  u32 deviceNumber_;
  nOBMOD100::tGUID guid_;
  tVirtualPciHardware pci_;
  std::unique_ptr<nSim::tVirtualUsbDevice> usbBoard_;
  std::unique_ptr<nBUSDV100::tUSBDevice> usbDevice_;
  nBUSDV100::tDevice* usbDeviceNode_ = nullptr;
  std::unique_ptr<nSim::tVirtualUsbAnalogInput> usbAnalogInput_;
  std::unique_ptr<nSim::tVirtualUsbAnalogOutput> usbAnalogOutput_;
  std::unique_ptr<nSim::tVirtualUsbDigitalLines> usbDigitalLines_;
  std::unique_ptr<nSim::tVirtualUsbFrequencyOutput> usbFrequencyOutput_;
  std::unique_ptr<nSim::tVirtualUsbChangeDetection> usbChangeDetection_;
  std::unique_ptr<nSim::tVirtualUsbCorrelatedDigital> usbCorrelatedDigital_;
  std::unique_ptr<nSim::tVirtualLabStation> labStation_;
  nRSLAY100::iDriver* driver_ = nullptr;
  std::size_t straysChecked_ = 0;  // stray accesses that checkStrayAccesses has reported
  u64 dmaFaultsChecked_ = 0;       // descriptor faults that checkStrayAccesses has reported
  u32 refusalsChecked_ = 0;        // refused requests that checkRefusedRequests has reported
  // A USB board's correlated FIFOs tick with it and wait for their consumer and producer.
  std::unique_ptr<tBoardClock> clock_;
};

}  // namespace nACQHOST
