#include "source/routing/deviceNodeBuilder.h"

#include <cstring>

#include "platform/rtgrf/tPoolOfRoutingPools.h"
#include "source/routing/tCountedDecompression.h"

namespace nACQRT100 {
namespace {

using nERTRC100::tStatus2;
using nRTGRF230::kGeneratorVersion;

const u8* bytesOf(std::string_view text) { return reinterpret_cast<const u8*>(text.data()); }

}  // namespace

u32 getTerminalSetsMask(const tBoardKind& kind, const char* const* names) {
  u32 mask = 0;
  for (; *names != nullptr; ++names)
    for (const tTerminalSetBit& each : kind.terminalSets)
      if (std::strcmp(*names, each.name) == 0) mask |= each.bit;
  return mask;
}

void addComponentReference(const tBoardKind& kind, tStatus2& status) {
  tComponentLockRecord& record = *kind.componentLocks;
  addCountedReference(record, status, [&](tStatus2& decompressing) {
    const tRouteGraphBlock& block = kind.components;
    record.nodes = nRTGRF230::tDecompressor::decompressComponents(
        kGeneratorVersion, block.sizeWord, bytesOf(block.text), static_cast<u32>(block.text.size()),
        block.words.data(), static_cast<u32>(block.words.size()), record.buffer, decompressing);
  });
}

void removeComponentReference(const tBoardKind& kind, tStatus2& status) {
  tComponentLockRecord& record = *kind.componentLocks;
  removeCountedReference(record, status, [&](tStatus2& cleaning) {
    nRTGRF230::tDecompressor::cleanupComponentDecompression(record.nodes, record.buffer, cleaning);
  });
}

nRTGRF210::tRoutingDeviceNode* createDeviceNode(const tBoardKind& kind,
                                                nBUSDV100::tDevice* interconnectDevice,
                                                const nOBMOD100::tGUID& device,
                                                const tDeviceRoutables& routables, u32 terminalSetsMask,
                                                tStatus2& status) {
  if (status.isFatal()) return nullptr;
  auto* node = new (std::nothrow) nRTGRF210::tRoutingDeviceNode(status);
  if (node == nullptr) return status.raise(nERTRC100::kStatusAllocationFailed), nullptr;
  node->setGeneratorVersion(kGeneratorVersion, status);
  node->setTopographyClassName(kind.topographyClass, status);
  node->setICNMGDevice(interconnectDevice, status);
  node->setVerticesCount(kind.vertices, status);
  node->setTerminalSetsMask(terminalSetsMask, status);
  addComponentReference(kind, status);
  const bool referenced = status.isNotFatal();
  u32 first = 0;
  for (u32 index = 0; index < kind.routables.size(); ++index) {
    const u32 count = kind.components.words[index];
    const nRTGRF230::tComponentConfigurationNode* group =
        status.isNotFatal() ? kind.componentLocks->nodes + first : nullptr;
    node->addRoutable2(index, routables[kind.routables[index] - 1], group, count, 0, 0, status);
    first += count;
  }
  nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
  if (pool != nullptr) pool->addDevice(device, node, status);
  if (status.isNotFatal()) return node;
  delete node;
  if (referenced) {
    tStatus2 scratch;
    removeComponentReference(kind, scratch);
  }
  return nullptr;
}

void removeDeviceNode(const tBoardKind& kind, const nOBMOD100::tGUID& device, tStatus2& status) {
  if (status.isFatal()) return;
  nRTGRF210::tPoolOfRoutingPools* pool = nRTGRF210::tPoolOfRoutingPools::instance(status);
  nRTGRF210::tRoutingDeviceNode* node = pool != nullptr ? pool->removeDevice(device, status) : nullptr;
  if (node == nullptr) return;
  delete node;
  tStatus2 scratch;
  removeComponentReference(kind, scratch);
  status.merge(scratch);
}

}  // namespace nACQRT100
