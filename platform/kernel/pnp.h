#pragma once
// The records and codes of plug and play and power, the power manager's calls and the request for
// a new enumeration, which reaches whoever plays the plug-and-play manager.
#include "platform/kernel/tDeviceObject.h"

namespace nKERNEL {

enum tIrpMajorFunction : u8 {
  kIrpMjCreate = 0,
  kIrpMjClose = 2,
  kIrpMjRead = 3,
  kIrpMjDeviceControl = 14,
  kIrpMjInternalDeviceControl = 15,
  kIrpMjCleanup = 18,
  kIrpMjPower = 22,
  kIrpMjSystemControl = 23,
  kIrpMjPnp = 27,
};

enum tPnpMinorFunction : u8 {
  kIrpMnStartDevice = 0,
  kIrpMnQueryRemoveDevice = 1,
  kIrpMnRemoveDevice = 2,
  kIrpMnCancelRemoveDevice = 3,
  kIrpMnStopDevice = 4,
  kIrpMnQueryStopDevice = 5,
  kIrpMnCancelStopDevice = 6,
  kIrpMnQueryDeviceRelations = 7,
  kIrpMnQueryInterface = 8,
  kIrpMnQueryCapabilities = 9,
  kIrpMnQueryResources = 10,
  kIrpMnQueryResourceRequirements = 11,
  kIrpMnQueryDeviceText = 12,
  kIrpMnQueryId = 19,
  kIrpMnQueryBusInformation = 21,
  kIrpMnDeviceUsageNotification = 22,
  kIrpMnSurpriseRemoval = 23,
};

enum tPowerMinorFunction : u8 {
  kIrpMnWaitWake = 0,
  kIrpMnPowerSequence = 1,
  kIrpMnSetPower = 2,
  kIrpMnQueryPower = 3,
};

enum tDeviceRelationType : u32 {
  kBusRelations = 0,
  kEjectionRelations = 1,
  kPowerRelations = 2,
  kRemovalRelations = 3,
  kTargetDeviceRelation = 4,
};

enum tBusQueryIdType : u32 {
  kBusQueryDeviceId = 0,
  kBusQueryHardwareIds = 1,
  kBusQueryCompatibleIds = 2,
  kBusQueryInstanceId = 3,
};

enum tDeviceTextType : u32 {
  kDeviceTextDescription = 0,
  kDeviceTextLocationInformation = 1,
};

enum tPowerStateType : u32 { kSystemPowerState = 0, kDevicePowerState = 1 };

inline constexpr u32 kPowerDeviceD0 = 1;
inline constexpr u32 kPowerDeviceD3 = 4;
inline constexpr u32 kPowerSystemWorking = 1;
inline constexpr u32 kPowerSystemMaximum = 7;

inline constexpr u32 kInterfaceTypePnpBus = 15;

// A counted list of referenced device objects, allocated by the driver that answers and freed by
// the one that takes it. The objects follow the count.
struct tDeviceRelations {
  static constexpr std::size_t kEntrySize = sizeof(void*);
  u32 count;
  u32 reserved;
  tDeviceObject** objects() { return reinterpret_cast<tDeviceObject**>(this + 1); }
};
static_assert(sizeof(tDeviceRelations) == 8);

// Bits of tDeviceCapabilities::flags.
enum tCapabilityFlag : u32 {
  kCapDeviceD1 = 1u << 0,
  kCapDeviceD2 = 1u << 1,
  kCapLockSupported = 1u << 2,
  kCapEjectSupported = 1u << 3,
  kCapRemovable = 1u << 4,
  kCapDockDevice = 1u << 5,
  kCapUniqueId = 1u << 6,
  kCapSilentInstall = 1u << 7,
  kCapRawDeviceOk = 1u << 8,
  kCapSurpriseRemovalOk = 1u << 9,
  kCapWakeFromD0 = 1u << 10,
  kCapWakeFromD1 = 1u << 11,
  kCapWakeFromD2 = 1u << 12,
  kCapWakeFromD3 = 1u << 13,
  kCapHardwareDisabled = 1u << 14,
  kCapNonDynamic = 1u << 15,
  kCapWarmEjectSupported = 1u << 16,
  kCapNoDisplayInUi = 1u << 17,
};

struct tDeviceCapabilities {
  u16 size;
  u16 version;
  u32 flags;
  u32 address;
  u32 uiNumber;
  u32 deviceState[kPowerSystemMaximum];
  u32 systemWake;
  u32 deviceWake;
  u32 d1Latency;
  u32 d2Latency;
  u32 d3Latency;
};
static_assert(sizeof(tDeviceCapabilities) == 64);

struct tGuid {
  u32 data1;
  u16 data2;
  u16 data3;
  u8 data4[8];
  bool operator==(const tGuid&) const = default;
};

struct tPnpBusInformation {
  tGuid busTypeGuid;
  u32 legacyBusType;
  u32 busNumber;
};

// Asks for a new query of `type` relations of `device`; handed to the invalidation handler, if any,
// on the caller's thread. The handler must not wait for the caller.
void IoInvalidateDeviceRelations(tDeviceObject* device, tDeviceRelationType type);
using tRelationsInvalidationHandler = void (*)(void* context, tDeviceObject* device,
                                               tDeviceRelationType type);
// Replaces the handler; null removes it.
void setRelationsInvalidationHandler(tRelationsInvalidationHandler handler, void* context);

// Records the device's new power state; answers the previous one.
u32 PoSetPowerState(tDeviceObject* device, tPowerStateType type, u32 state);
// Lets the power manager send the next power IRP; counted on the IRP.
void PoStartNextPowerIrp(tIrp* irp);

}  // namespace nKERNEL
