#pragma once
// The products with counter/timer hardware that the counter runtime serves through the counter-pair
// chip: population, registration and the per-device object build counter resources only for them.
// The catalog is filled once at module start (initializeCounterDeviceCatalog, the second entry of the
// constructor table) and only read afterwards.
#include "platform/kosva/kosvaTypes.h"

namespace nACQRT100 {

// The product id of a record whose id list holds its products.
inline constexpr u32 kListedProducts = 0xFFFFFFFF;
inline constexpr u32 kCounterDeviceRowCount = 18;

struct tCounterDeviceRecord {
  u32 productId = kListedProducts;
  const u32* productIds = nullptr;  // ends with 0; null on a record of one product
  const char* counterFamily = " ctrfam1";
  u32 familyTag = 0;  // four characters; 0 on the first family's boards
};

void initializeCounterDeviceCatalog();

// The record that lists the product; null otherwise, when the code becomes -223747. A negative code
// on entry answers null and stays.
const tCounterDeviceRecord* findCounterDevice(u32 productId, i32* statusCode);

}  // namespace nACQRT100
