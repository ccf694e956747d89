#include "source/acqrn/modrak/tModrakTerminalMap.h"

#include <cstdio>

#include "platform/ertrc/statusCodes.h"

namespace nACQRT100 {
namespace {

constexpr const char* kTerminalNames[tModrakTerminalMap::kTerminalCount] = {
    "Oversample", "Trigger", "Ready", "Convert", "Func", "CartSelect", "MISO", "MOSI", "SPIClk", "IDSel"};

}  // namespace

void tModrakTerminalMap::getTerminalName(u32 index, nKOSVA::tString& name, tStatus2& status) {
  if (status.isFatal()) return;
  if (slot_ == kNoSlot) return status.raise(nERTRC100::kStatusInvalidRequest);
  if (index >= kTerminalCount) return status.raise(nERTRC100::kStatusValueOutOfRange);
  // "Slot4294967293/CartSelect" and its NUL is the longest name.
  char text[32];
  const char* terminal = kTerminalNames[index];
  if (slot_ != kBareNames) {
    std::snprintf(text, sizeof text, "Slot%lu/%s", static_cast<unsigned long>(slot_), terminal);
    terminal = text;
  }
  if (!name.set(terminal)) status.raise(nERTRC100::kStatusAllocationFailed);
}

}  // namespace nACQRT100
