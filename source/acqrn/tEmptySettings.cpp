/*
 * Gives both classes out-of-line special members and the runtime record its streaming, checking
 * and comparison. The record has no data, so its streaming moves no bytes and its checks leave the
 * status as it came.
 */
#include "source/acqrn/tEmptySettings.h"

namespace nACQRT100 {

tEmptySettings::tEmptySettings() = default;
tEmptySettings::tEmptySettings(const tEmptySettings& other) = default;
tEmptySettings& tEmptySettings::operator=(const tEmptySettings& other) = default;
tEmptySettings::~tEmptySettings() = default;

tEmptyRuntimeData::tEmptyRuntimeData() = default;
tEmptyRuntimeData::tEmptyRuntimeData(const tEmptyRuntimeData&) = default;
tEmptyRuntimeData& tEmptyRuntimeData::operator=(const tEmptyRuntimeData&) = default;
tEmptyRuntimeData::~tEmptyRuntimeData() = default;

void tEmptyRuntimeData::serialize(iObjectWriter&, i32&) const {}
void tEmptyRuntimeData::deserialize(iObjectReader&, i32&) {}
void tEmptyRuntimeData::checkStatus(i32&) const {}
void tEmptyRuntimeData::checkStatus(nERTRC100::tStatus2&) const {}
// No state can differ between two records, so the answers are constants.
u32 tEmptyRuntimeData::operator==(const tEmptyRuntimeData&) const { return 1; }
u32 tEmptyRuntimeData::operator!=(const tEmptyRuntimeData&) const { return 0; }

}  // namespace nACQRT100
