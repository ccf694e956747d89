#include "source/acqpm/zarvo/vantic/tVanticZarvoLineFilterPrimitives.h"

#include "platform/ertrc/statusCodes.h"
#include "platform/kosva/tVector.h"
#include "source/firmware/orvfw/tLineFilter.h"

namespace nACQPM {

using nORVFW::tLineFilter;

namespace {

// A count beyond the table would read past the caller's settings and shift past the packed word.
bool fitsTables(const u32* pfi, u32 pfiCount, const u32* lintra, u32 lintraCount, tStatus2& status) {
  if (pfiCount <= tLineFilterPrimitive::kPFILines && lintraCount <= tLineFilterPrimitive::kLintraLines &&
      (pfiCount == 0 || pfi != nullptr) && (lintraCount == 0 || lintra != nullptr))
    return true;
  status.raise(nERTRC100::kStatusValueOutOfRange);
  return false;
}

bool lowHalves(const u32* settings, u32 count, nKOSVA::tVector<u16>& codes) {
  if (!codes.resize(count)) return false;
  for (u32 line = 0; line < count; ++line) codes[line] = static_cast<u16>(settings[line]);
  return true;
}

u32 packed(const u32* settings, u32 count) {
  u32 word = 0;
  for (u32 line = 0; line < count; ++line) word |= settings[line] << (2 * line);
  return word;
}

}  // namespace

void tVanticZarvoLineFilterPrimitive::commit(const u32* pfi, u32 pfiCount, const u32* lintra, u32 lintraCount,
                                             tStatus2& status) {
  if (status.isFatal() || !fitsTables(pfi, pfiCount, lintra, lintraCount, status)) return;
  nKOSVA::tVector<u16> pfiCodes;
  nKOSVA::tVector<u16> lintraCodes;
  if (!lowHalves(pfi, pfiCount, pfiCodes) || !lowHalves(lintra, lintraCount, lintraCodes))
    return status.raise(nERTRC100::kStatusAllocationFailed);
  frame_.call<tLineFilter>(status, [&](tLineFilter& filter, tStatus2& s) {
    filter.callMethod08(std::span<const u16>(pfiCodes.data(), pfiCodes.size()),
                        std::span<const u16>(lintraCodes.data(), lintraCodes.size()), s);
  });
}

void tVanticZarvoLineFilterPrimitive2::commit(const u32* pfi, u32 pfiCount, const u32* lintra,
                                              u32 lintraCount, tStatus2& status) {
  if (status.isFatal() || !fitsTables(pfi, pfiCount, lintra, lintraCount, status)) return;
  const u32 pfiWord = packed(pfi, pfiCount);
  const u32 lintraWord = packed(lintra, lintraCount);
  frame_.call<tLineFilter>(
      status, [&](tLineFilter& filter, tStatus2& s) { filter.callMethod09(pfiWord, lintraWord, s); });
}

}  // namespace nACQPM
