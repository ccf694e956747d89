#pragma once
// The driver object of a board of the second family. The framework creates one by class name for
// every device it starts, attaches it to the device, and sends it control requests: populating builds
// the per-device object and makes its primitives reservable in the pool of pools under the device's
// GUID; destruction takes all of it back in reverse.
#include <memory>
#include <optional>

#include "platform/busdv/tDeviceTree.h"
#include "platform/ctrrn/tQuentCounterResource.h"
#include "platform/ctrrn/tVanticQuentCtrResource.h"
#include "platform/dmaco/tKOSVADMAReservationStrategy.h"
#include "platform/kosva/tSync.h"
#include "platform/kosva/tVector.h"
#include "platform/rslay/iDriver.h"
#include "platform/rslay/tResourcePool.h"
#include "platform/shdgr/iProgPowerupPrim.h"
#include "platform/vntlb/iMessageDispatcher.h"
#include "source/acqpm/zarvo/orvik/tDriverDeviceContext.h"
#include "source/acqpm/zarvo/orvik/tOrvikDevice.h"
#include "source/acqrn/saldor/tSaldor2Driver.h"
#include "source/acqrn/tChildDeviceGUIDList.h"
#include "source/acqrn/tDriverLoadFailureResourcePool.h"
#include "source/acqrn/zarvo/orvik/tOrvikDigitalResources.h"
#include "source/acqrn/zarvo/orvik/tOrvikLeafPools.h"
#include "source/acqrn/zarvo/orvik/tOrvikRoutables.h"
#include "source/acqrn/zarvo/tZarvoCounterChipSet.h"
#include "source/acqrn/zarvo/vantic/tVanticZarvoCounterBulkTap.h"
#include "source/firmware/tVanticEndpointManager.h"
#include "source/routing/tRoutableRegistrar.h"
#include "source/toolbox/tInterchangeableResourcePool.h"

namespace nACQRT100 {

// Driver control requests.
inline constexpr u32 kDriverControlRestart = 1;
inline constexpr u32 kDriverControlTakeOffline = 2;
inline constexpr u32 kDriverControlBringOnline = 3;
inline constexpr u32 kDriverControlReserveRoutes = 5;
inline constexpr u32 kDriverControlReleaseRoutes = 6;
inline constexpr u32 kDriverControlGetDeviceNumber = 7;
inline constexpr u32 kDriverControlPopulate = 8;
inline constexpr u32 kDriverControlDownloadImage = 10;
inline constexpr u32 kDriverControlGetProductId = 11;
inline constexpr u32 kDriverControlReserveDevice = 12;
inline constexpr u32 kDriverControlReleaseDevice = 13;
inline constexpr u32 kDriverControlVerifyHardware = 16;
inline constexpr u32 kDriverControlIsSimulated = 19;
inline constexpr u32 kDriverControlSendControl9 = 23;
inline constexpr u32 kDriverControlSendControl12 = 24;
inline constexpr u32 kDriverControlRemoteCall = 25;
inline constexpr u32 kDriverControlUSBControlTransfer = 26;
inline constexpr u32 kDriverControlGetBusTag = 28;
inline constexpr u32 kDriverControlGetFailureFlag = 32;
inline constexpr u32 kDriverControlGetChildCount = 35;
inline constexpr u32 kDriverControlGetChildGUIDs = 36;
inline constexpr u32 kDriverControlReportFailure = 37;

// Image types of the download request: the first generation's FPGA bitstream and its timing chip's
// image; any other type is an image for the serial flash of a later board, handed on as its instance.
inline constexpr u16 kImageFPGABitstream = 3;
inline constexpr u16 kImageTimingChip = 4;
// The download block: u16 type, u32 length, and the image from this offset on.
inline constexpr u32 kImageOffset = 8;
// The raw firmware call's block: u8 transaction id, u16 class key, instance, method, argument and reply
// lengths, and the arguments from this offset on.
inline constexpr u32 kRemoteCallArgumentsOffset = 11;
// The raw control transfer's block: u8 endpoint and request, u16 index, value, lengths to send and to
// receive, and the bytes to send from this offset on.
inline constexpr u32 kControlTransferDataOffset = 10;

class tDriver final : public nBUSDV100::iObserverConfirmPowerSuspend,
                      public nOBMOD100::tClassHead<tDriver, "nACQRT100::tDriver", nRSLAY100::iDriver> {
 public:
  // Device-tree attributes read at attach.
  static constexpr u32 kProductIdAttribute = 2;
  static constexpr u32 kSimulatedTagAttribute = 2;
  static constexpr u32 kBusTagAttribute = 9;
  static constexpr u32 kSimulatedTag = 0x2073696D;   // " sim"
  static constexpr u32 kUnknownBusTag = 0x3F3F3F3F;  // "????"

  tDriver() = default;
  // Unregisters, unpopulates and detaches; reports nothing.
  ~tDriver() override;
  tDriver(const tDriver&) = delete;
  tDriver& operator=(const tDriver&) = delete;

  // Finds the device (none: -50300) and its board row (none: the bare code -223747), and replaces the
  // child list. A second attach first undoes what the first registered with the device tree.
  void attach(const nOBMOD100::tGUID& device, u32 deviceNumber, tStatus2& status) override;
  // Runs one request with the outstanding counter raised; an unknown code gives -50256. A request that
  // needs the device online gives -200324 while it is offline.
  void control(u32 code, nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
               tStatus2& status) override;
  // 1 when no control request runs and no reservation of the device is held.
  u32 confirmPowerSuspend(void* context, void* reserved, i32* statusCode) override;

  // Checks the board's firmware, builds the per-device object and then, by the population list, the
  // leaf pools and the objects they rest on that the board has.
  void populate(tStatus2& status);
  // Deletes what populate built, in the list's order of removal; the counter then counts only the
  // running request.
  void unpopulate();
  // Registers the device's DMA channels with the DMA library, then adds every pool under (device GUID,
  // name, number); skipped while the failure flag is set.
  void registerResources(tStatus2& status);
  // Removes every pool of the device, its routing node and its DMA channels; a device without GUID
  // is left alone.
  void unregisterResources();
  // Puts a failure pool holding the failure's code under the device's GUID.
  void createFailurePool(const tStatus2& failure, tStatus2& status);
  void removeFailurePool(tStatus2& status);
  // Gives the first two ports the power-up states of the board's kind: those the power-up primitive
  // read from the EEPROM, or none; nothing on a simulated device.
  void programPowerupStates(tStatus2& status);

  // The board's packet path, USB boards only: a simulated device gets a dispatcher that answers
  // itself, a real one opens its control stream and its two bulk streams (the first endpoint of the
  // board's row receives, the second sends) and a dispatcher over them. A failure takes back what was
  // made. No device: -50300; a device without USB device object or a row without endpoints: -50150.
  void createMessageDispatcher(tStatus2& status);
  // Destroys the dispatcher (its errors merged) and closes the streams, second bulk stream first.
  void destroyMessageDispatcher(tStatus2& status);
  // A real first-generation USB board whose firmware must give way to the required version is reset
  // to take the new one, and the attach fails with -201190; the reset's own outcome is not looked at.
  void checkFirmwareUpdate(tStatus2& status);
  // One endpoint manager per firmware instance id of `list`, each in an exclusive pool of its own.
  void addEndpointManagers(std::span<const u8> list, tStatus2& status);
  // Opens the data streams of the manager's endpoint, in at 0x80 | its number and out at its number,
  // and hands them to its pipe; a simulated device has none.
  void attachEndpointStreams(tVanticEndpointManager& manager, tStatus2& status);
  void closeEndpointStreams();
  nVNTLB100::iMessageDispatcher* getMessageDispatcher() const { return dispatcher_; }

  u32 getOutstandingCount() const { return outstanding_.get(); }
  const tOrvikBoardDescription* getBoard() const { return board_; }
  const tOrvikDevice* getDevice() const { return orvikDevice_.get(); }
  nSHDGR000::iProgPowerupPrim* getPowerupPrimitive() const { return powerup_.get(); }
  bool isPopulated() const { return populated_ != 0; }
  iOrvikRoutableRegistrar* getRoutableRegistrar() const { return registrar_; }
  tDeviceRoutables getRoutables() const { return routables_.bound(); }
  // A firmware check of population failed: the failure pool stands for the device.
  bool hasFailed() const { return failure_ != 0; }
  bool isOffline() const { return offline_ != 0; }

 private:
  // One thing population builds: a pool registered under `name` and `number` (a row that makes one
  // pool per channel, port, filter, counter or endpoint numbers each by that index), or an object
  // the pools rest on. The list is in the order population builds; `registration` gives a pool's place
  // in the order the pools are registered (0: not registered), `removal` the row's place in the order
  // unpopulate takes the rows down. A row's condition reads the board's row and the per-device object.
  enum class tPoolKind : u8 { counted, exclusive, unbounded };
  struct tPopulationRow {
    const char* name = nullptr;
    u32 number = 0;
    bool (*condition)(const tDriver&) = nullptr;
    // A pool of `pool`'s kind over this object, none when the device lacks it; or null, and `build`
    // makes the row's objects.
    nOBMOD100::tObject* (*held)(const tDriver&) = nullptr;
    tPoolKind pool = tPoolKind::counted;
    void (*build)(tDriver&, const tPopulationRow&, tStatus2&) = nullptr;
    // Deletes what the row made besides its pools, which go first.
    void (*drop)(tDriver&) = nullptr;
    u8 registration = 0;
    u8 removal = 0;
  };
  static const tPopulationRow kPopulation[];

  // A pool made by a row; `owned` is empty for one that another member of the driver owns.
  struct tRegisteredPool {
    const tPopulationRow* row;
    u32 number;
    std::unique_ptr<nRSLAY100::iLeafResourcePool> owned;
    nRSLAY100::iLeafResourcePool* pool;
  };

  void registerObserver(tStatus2& status);
  void unregisterObserver();
  // Writes `value` as a u32 into `out`: -50004 without a block, -50150 when it holds fewer than 4
  // bytes, raised from `file` at the line given for each.
  void writeQuery(nRSLAY100::iControlParameterBlock* out, u32 value, tStatus2& status,
                  const char* file = __builtin_FILE(), i32 missingLine = __builtin_LINE(),
                  i32 shortLine = __builtin_LINE());
  void addPool(const tPopulationRow& row, u32 number, std::unique_ptr<nRSLAY100::iLeafResourcePool> pool,
               tStatus2& status);
  void addHeldPool(const tPopulationRow& row, tStatus2& status);
  // The rows' own builders, for objects that are no plain pool over a member of the device.
  static void buildDMAStrategy(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void buildEndpointManagers(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void dropEndpointManagers(tDriver& self);
  static void buildInterchangeablePool(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void buildDACPools(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void buildCounterChipSet(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void buildBulkTaps(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void buildCounterResources(tDriver& self, const tPopulationRow& row, tStatus2& status);
  // The counter's resource over its tap, of the board's generation; -50150 for a first-generation row
  // without the counter's firmware object.
  nOBMOD100::tObject* buildUSBCounter(u32 counter, tStatus2& status);
  static void buildDispatcherPool(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void buildVTIDPoolPool(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void buildLinkImmedDig(tDriver& self, const tPopulationRow& row, tStatus2& status);
  // One shared immediate-digital resource per port, over the port or its latching adaptor.
  void buildPortResources(const tPopulationRow& row, bool latching, tStatus2& status);
  static void buildPowerup(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void buildLineFilterPools(tDriver& self, const tPopulationRow& row, tStatus2& status);
  static void buildEEPROMPool(tDriver& self, const tPopulationRow& row, tStatus2& status);
  // A lab station's own part, made after everything else population builds.
  void populateLabStation(tStatus2& status);
  // The line group of port `port`, or its latching twin; null when the board has none.
  nDIGPM100::iImmedDigPrim* portPrimitive(u32 port, bool latching) const;
  void applyPowerupStates(tStatus2& status);
  // Gives the chassis link's routing of a board with static lines the reservers of its lines, the
  // fixed-direction one first, or takes them back (null), the PFI one first.
  void handLinkReservers(bool give);
  // The registrar that the row's routing description names, made through the class registry: a
  // class that is no routable registrar -89000; a row without one gets none.
  void createRegistrar(tStatus2& status);
  void destroyRegistrar();
  // The device's routing node with the terminal sets the board has; a simulated board's node routes
  // through nothing.
  void buildRoutingNode(tStatus2& status);
  // Codes 5 and 6: all of the device's routes taken for it alone, or given back.
  void reserveRoutes(bool reserve, tStatus2& status);
  // Code 2: the whole device and all its routes reserved, its resources torn down, and a placeholder
  // pool, held reserved, standing for it. A device that some reservation holds is refused: -50103.
  void takeOffline(tStatus2& status);
  // Code 3: the placeholder gone and the device populated and registered again.
  void bringOnline(tStatus2& status);
  // Code 8. A populated device stays as it is, a failed one raises its failure, and what a failed
  // population left is taken down before the device is built again.
  void populateOnce(tStatus2& status);
  // Code 1: the device torn down and built again. A USB board that does not answer is not rebuilt: the
  // second generation has its port reset through the peer driver and comes back as a new device, the
  // first is left to a failure pool holding the silence.
  void restart(tStatus2& status);
  // The port reset of a silent second-generation board; a failed reset is logged and raised.
  void resetPort(tStatus2& status);
  // Codes 12 and 13: the whole device reserved for the caller, or given back.
  void reserveDevice(bool reserve, tStatus2& status);
  // Code 10: an image loaded into the board by its type; the FPGA's completion is kept for population
  // and written to `out` when given.
  void downloadImage(nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                     tStatus2& status);
  // Code 16: a lab station's supply rails checked, then any USB board asked who it is; a silent board
  // gives -200020.
  void verifyDevice(tStatus2& status);
  void checkSupplyRails(tStatus2& status);
  // Code 25: a firmware call passed through as the block gives it.
  void remoteCall(nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                  tStatus2& status);
  // Code 26: a control transfer passed through: in when the output block has bytes, else out.
  void controlTransfer(nRSLAY100::iControlParameterBlock* in, nRSLAY100::iControlParameterBlock* out,
                       tStatus2& status);
  // Sets the failure flag and stands the failure pool, holding `failure`, for the device; the caller's
  // status is cleared, so that population reports nothing of it.
  void recordFailure(const tStatus2& failure, tStatus2& status);
  // Second generation: a flash EEPROM that fails its check leaves the device with the failure pool
  // only (false: population ends), and old firmware is told to update.
  bool checkFlashEEPROM(u32 requiredVersion, tStatus2& status);
  // Second generation: a board that fails its hardware verification gets the failure pool.
  void verifyHardware(tStatus2& status);
  void closeStreams();

  nOBMOD100::tGUID guid_;
  u32 deviceNumber_ = 0xFFFFFFFF;
  nBUSDV100::tDevice* platformDevice_ = nullptr;
  // As handed to the device tree, so that unregistering names the same record even when a later
  // attach found no device.
  nBUSDV100::tDeviceEventSubscription observerRegistration_{nBUSDV100::kDeviceEventConfirmPowerSuspend, 1, 0,
                                                            nBUSDV100::kNoDeviceQuery, nullptr};
  bool observerRegistered_ = false;
  nKOSVA::tSyncAtomicU32 outstanding_{0};
  const tOrvikBoardDescription* board_ = nullptr;
  std::unique_ptr<tChildDeviceGUIDList> childList_;
  std::unique_ptr<tOrvikDevice> orvikDevice_;
  std::unique_ptr<nSHDGR000::iProgPowerupPrim> powerup_;
  // Outlives the pools of the static lines, which use its strategies.
  std::unique_ptr<tOrvikDigitalResources> digital_;
  // The counter pair of a register-level board in the counter-device catalog, and the runtime's
  // resource of each counter; the resources go before the set.
  std::unique_ptr<tZarvoCounterChipSet> counterChipSet_;
  std::unique_ptr<nCTRRN100::tQuentCounterResource> counters_[2];
  // A USB board's counters: the bulk-transfer tap of each and the runtime's resource over it; the
  // resources go before the taps.
  std::unique_ptr<tVanticZarvoCounterBulkTap> bulkTaps_[2];
  std::unique_ptr<nCTRRN100::tVanticQuentCtrResource> usbCounters_[2];
  u32 productId_ = 0;
  u32 busTag_ = kUnknownBusTag;
  nKOSVA::tVector<tRegisteredPool> pools_;
  // The channels of the bus-interface chip; register-level boards only.
  std::unique_ptr<nDMACO100::tKOSVADMAReservationStrategy> dmaStrategy_;
  nRSLAY100::tResourcePool* resourcePool_ = nullptr;
  nBUSDV100::tUSBStream* controlStream_ = nullptr;
  nBUSDV100::tUSBStream* firstBulkStream_ = nullptr;
  nBUSDV100::tUSBStream* secondBulkStream_ = nullptr;
  nVNTLB100::iMessageDispatcher* dispatcher_ = nullptr;
  nKOSVA::tVector<std::unique_ptr<tVanticEndpointManager>> endpointManagers_;
  // The endpoint managers' pools, in the order of the managers; registered one by one on the first
  // generation, as the members of the interchangeable pool on the second.
  nKOSVA::tVector<std::unique_ptr<tExclusiveLeafPool<tVanticEndpointManager>>> endpointPools_;
  // The streams the endpoint managers' pipes move their data on; closed once the managers are gone.
  nKOSVA::tVector<nBUSDV100::tUSBStream*> endpointStreams_;
  std::optional<tLoadFailurePoolHolder> failurePool_;
  // Made and deleted through the class registry.
  nOBMOD100::tObject* registrarObject_ = nullptr;
  iOrvikRoutableRegistrar* registrar_ = nullptr;
  // What the routing node binds; they go before the device they point into.
  tOrvikRoutables routables_;
  u32 routesReserved_ = 0;
  // The device's GUID identifier is reserved by code 12. Dropped with the routes' flag: unpopulating
  // ends every reservation.
  u32 deviceReserved_ = 0;
  // A first-generation board's FPGA took a bitstream; its next population fails the device.
  u32 fpgaDownload_ = 0;
  // While offline: the pool over nothing that holds the device's identifier.
  std::unique_ptr<nRSLAY100::iLeafResourcePool> placeholder_;
  u32 offline_ = 0;
  // A lab station's own part and the routable it made for the routing node; unpopulate takes both
  // down before anything else, the routable first.
  std::unique_ptr<tSaldor2Driver> labStation_;
  std::unique_ptr<nRTGRF210::iRoutableResource> labStationRoutable_;
  u32 populated_ = 0;
  u32 failure_ = 0;
  tDriverDeviceContext context_;
};

}  // namespace nACQRT100
