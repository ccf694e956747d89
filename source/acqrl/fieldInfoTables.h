#pragma once
// Field metadata of the chassis, cartridge and lab-station maps, by register index. In these maps
// every mask is 32 bits wide and id 0 is 0xFFFFFFFF for every register.
#include "source/acqrl/tFieldInfo.h"

namespace nACQRT100 {

namespace nDeviceFields {
inline constexpr u32 kWhole = 0xFFFFFFFF;

inline constexpr auto kMorwick1 =
    fieldTable<8>(kWhole, {{1, bits(5, 0)}, {3, bits(13, 8)}, {5, bits(21, 16)}, {7, bits(29, 24)}});
inline constexpr auto kMorwick2 = fieldTable<5>(kWhole, {{1, bits(3, 0)}, {2, bits(5, 4)}, {4, bit(8)}});

inline constexpr auto kCartridge1 = fieldTable<3>(kWhole, {{1, bit(0)}, {2, bits(3, 1)}});
inline constexpr auto kCartridge2 = fieldRuns<11>(kWhole, 1, 10, 3);
inline constexpr auto kTenBits = fieldRuns<11>(kWhole, 1, 10, 1);
inline constexpr auto kCartridge4 =
    fieldTable<8>(kWhole, {{1, bits(2, 0)}, {3, bit(4)}, {4, bit(5)}, {5, bit(6)}, {7, bits(12, 8)}});
inline constexpr auto kCartridge6 =
    fieldTable<7>(kWhole, {{1, bits(2, 0)}, {3, bit(4)}, {5, bit(7)}, {6, bit(8)}});

inline constexpr auto kSaldor1 =
    fieldTable<7>(kWhole, {{1, bit(0)}, {3, bits(18, 16)}, {4, bit(19)}, {6, bits(25, 23)}});
inline constexpr auto kSaldor2 = fieldTable<6>(kWhole, {{1, bits(2, 0)}, {3, bit(16)}, {5, bit(20)}});
inline constexpr auto kSaldor3 = fieldRuns<8>(kWhole, 1, 7, 1);

inline constexpr auto kLow16 = fieldTable<2>(kWhole, {{1, bits(15, 0)}});
inline constexpr auto kAll32 = fieldTable<2>(kWhole, {{1, bits(31, 0)}});
inline constexpr auto kCartridge2nd13 = fieldTable<5>(kWhole, {{1, bit(0)}, {2, bits(4, 1)}, {4, bit(8)}});
inline constexpr auto kCartridge2nd14 = fieldTable<14>(kWhole, {{2, bit(5)},
                                                                {3, bit(6)},
                                                                {4, bit(7)},
                                                                {5, bits(11, 8)},
                                                                {6, bits(14, 12)},
                                                                {7, bit(15)},
                                                                {8, bit(16)},
                                                                {10, bit(20)},
                                                                {11, bit(21)},
                                                                {13, bit(24)}});
inline constexpr auto kCartridge2nd15 = fieldRuns<9>(kWhole, 1, 8, 4);
inline constexpr auto kCartridge2nd41 = fieldTable<15>(kWhole, {{1, bits(1, 0)},
                                                                {2, bit(2)},
                                                                {4, bit(4)},
                                                                {5, bit(5)},
                                                                {6, bit(6)},
                                                                {7, bit(7)},
                                                                {8, bits(14, 8)},
                                                                {10, bits(20, 16)},
                                                                {12, bits(25, 24)},
                                                                {14, bits(30, 28)}});
inline constexpr auto kCartridge2nd59 =
    fieldTable<8>(kWhole, {{1, bit(0)}, {2, bit(1)}, {4, bit(3)}, {5, bits(5, 4)}, {7, bit(8)}});
}  // namespace nDeviceFields

// The cartridge chassis.
inline constexpr tFieldInfoArray<3> kMorwickFieldInfo{
    {{1, nDeviceFields::kMorwick1}, {2, nDeviceFields::kMorwick2}}};

// The first cartridge generation.
inline constexpr tFieldInfoArray<7> kMorwickCartridgeFieldInfo{{{1, nDeviceFields::kCartridge1},
                                                                {2, nDeviceFields::kCartridge2},
                                                                {3, nDeviceFields::kTenBits},
                                                                {4, nDeviceFields::kCartridge4},
                                                                {5, nDeviceFields::kTenBits},
                                                                {6, nDeviceFields::kCartridge6}}};

// The lab station.
inline constexpr tFieldInfoArray<4> kSaldor2FieldInfo{
    {{1, nDeviceFields::kSaldor1}, {2, nDeviceFields::kSaldor2}, {3, nDeviceFields::kSaldor3}}};

// The second cartridge generation: the registers whose fields are known.
consteval tFieldInfoArray<60> morwick2CartridgeFieldInfo() {
  using namespace nDeviceFields;
  return tFieldInfoArray<60>{
      {{0, kLow16},    {1, kLow16},           {2, kLow16},           {3, kLow16},
       {4, kLow16},    {5, kLow16},           {6, kLow16},           {7, kLow16},
       {8, kLow16},    {9, kLow16},           {10, kLow16},          {11, kLow16},
       {12, kLow16},   {13, kCartridge2nd13}, {14, kCartridge2nd14}, {15, kCartridge2nd15},
       {17, kLow16},   {20, kAll32},          {21, kAll32},          {24, kTenBits},
       {25, kTenBits}, {41, kCartridge2nd41}, {53, kLow16},          {56, kAll32},
       {58, kAll32},   {59, kCartridge2nd59}}};
}
inline constexpr tFieldInfoArray<60> kMorwick2CartridgeFieldInfo = morwick2CartridgeFieldInfo();

}  // namespace nACQRT100
