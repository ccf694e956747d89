#include "source/package/staticConstruction.h"

#include "platform/kosva/memory.h"

namespace nACQRT100 {
namespace {

// The allocation flags the platform is handed for exit-list nodes.
constexpr u32 kExitNodeAllocationFlags = 4;

struct tExitNode {
  tExitNode* next;
  tStaticFunction destructor;
};

// Touched only by the loader's thread: load, unload and the module main never run together.
u32 lifetimeCounter = 0;
u8 constructed = 0;
tExitNode* exitList = nullptr;

void countDown() { --lifetimeCounter; }

}  // namespace

// The table's first entry: the counter's own destructor is the first node, so it runs last.
void initializeLifetimeCounter() {
  ++lifetimeCounter;
  registerStaticDestructor(&countDown);
}

void callStaticConstructors() {
  if (lifetimeCounter != 0) {
    ++lifetimeCounter;
    return;
  }
  constructed = 1;
  for (tStaticFunction initializer : getConstructorTable()) {
    if (initializer != nullptr) initializer();
  }
}

void callStaticDestructors() {
  if (lifetimeCounter == 0) return;
  if (lifetimeCounter != 1 || constructed != 1) {
    --lifetimeCounter;
    return;
  }
  while (exitList != nullptr) {
    tExitNode* node = exitList;
    node->destructor();
    exitList = node->next;
    nKOSVA::memDelete(node);
  }
  // The count-down is the list's last node; should its node have been refused, the count still ends
  // here, so that the next load builds everything again instead of only counting.
  lifetimeCounter = 0;
}

u32 registerStaticDestructor(tStaticFunction destructor) {
  void* block = nKOSVA::memNewUsingCRT(sizeof(tExitNode), kExitNodeAllocationFlags, nullptr);
  if (block == nullptr) return 1;
  exitList = new (block) tExitNode{exitList, destructor};
  return 0;
}

u32 getLifetimeCounter() { return lifetimeCounter; }

}  // namespace nACQRT100
