#include "source/records/tCounterDeviceCatalog.h"

#include <array>

#include "platform/ertrc/statusCodes.h"
#include "source/records/tOrvikBoardDescription.h"

namespace nACQRT100 {

namespace {

using namespace nProductId;

constexpr u32 kTagZarvo = fourCharTag("Zrvo");
constexpr u32 kTagPyrx = fourCharTag("Pyrx");
constexpr u32 kTagChassis = fourCharTag("Mrwk");

// Counter boards of the first family, and the cartridge chassis; the board table knows neither.
constexpr u32 kFirstFamilyCounterBoards[] = {0x1310, 0x1311, 0x1312, 0x1313, 0x1314, 0x1315};
constexpr u32 kChassis = 0x7D50;

constexpr u32 kPxiIds[] = {kPxi, 0};
constexpr u32 kPxieIds[] = {kPxie, 0};
constexpr u32 kPcieIds[] = {kPcie, 0};
constexpr u32 k37PinIds[] = {kPci37Pin, 0};
constexpr u32 k37PinLintraIds[] = {kPci37PinLintra, 0};
constexpr u32 kIsolatedIds[] = {kUsbIsolated, 0};
constexpr u32 kUsbIds[] = {kUsb, 0};
constexpr u32 kPyrrinIds[] = {kUsbPyrrin, 0};
constexpr u32 kQuennaIds[] = {kUsbQuenna, 0};
constexpr u32 kLabStationIds[] = {kLabStation, kLabStationLite, 0};

constexpr tCounterDeviceRecord one(u32 productId, u32 familyTag = 0) {
  return {productId, nullptr, " ctrfam1", familyTag};
}
constexpr tCounterDeviceRecord listed(const u32* productIds, u32 familyTag) {
  return {kListedProducts, productIds, " ctrfam1", familyTag};
}

constexpr tCounterDeviceRecord kRecords[kCounterDeviceRowCount] = {
    one(kFirstFamilyCounterBoards[0]),
    one(kFirstFamilyCounterBoards[1]),
    one(kFirstFamilyCounterBoards[2]),
    one(kFirstFamilyCounterBoards[3]),
    one(kFirstFamilyCounterBoards[4]),
    one(kFirstFamilyCounterBoards[5]),
    one(kPci, kTagZarvo),
    listed(kPxiIds, kTagZarvo),
    listed(kPxieIds, kTagZarvo),
    listed(kPcieIds, kTagZarvo),
    listed(k37PinIds, kTagZarvo),
    listed(k37PinLintraIds, kTagZarvo),
    listed(kIsolatedIds, kTagZarvo),
    one(kChassis, kTagChassis),
    listed(kUsbIds, kTagZarvo),
    listed(kPyrrinIds, kTagPyrx),
    listed(kQuennaIds, kTagPyrx),
    listed(kLabStationIds, kTagPyrx),
};

// Filled by the start-up list, before any device starts; read-only afterwards.
std::array<const tCounterDeviceRecord*, kCounterDeviceRowCount> catalog{};

bool lists(const tCounterDeviceRecord& record, u32 productId) {
  if (record.productId == productId) return true;
  if (record.productId != kListedProducts || record.productIds == nullptr) return false;
  for (const u32* id = record.productIds; *id != 0; ++id) {
    if (*id == productId) return true;
  }
  return false;
}

}  // namespace

void initializeCounterDeviceCatalog() {
  for (u32 i = 0; i < kCounterDeviceRowCount; ++i) catalog[i] = &kRecords[i];
}

const tCounterDeviceRecord* findCounterDevice(u32 productId, i32* statusCode) {
  if (statusCode != nullptr && *statusCode < 0) return nullptr;
  for (const tCounterDeviceRecord* record : catalog) {
    if (record != nullptr && lists(*record, productId)) return record;
  }
  if (statusCode != nullptr) *statusCode = nERTRC100::kStatusDeviceNotSupported;
  return nullptr;
}

}  // namespace nACQRT100
