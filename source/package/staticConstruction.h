#pragma once
// The module's static objects are built by an explicit constructor table and torn down by an
// explicit exit list. A lifetime counter makes the table run at the first load only and the exit
// list at the last unload only.
#include <span>

#include "platform/kosva/kosvaTypes.h"

namespace nACQRT100 {

using tStaticFunction = void (*)();

// First construction, or one more load.
void callStaticConstructors();
// One less load, or destruction at the last one. With nothing constructed it does nothing.
void callStaticDestructors();
// Puts `destructor` on the exit list: 0 when it is on the list, 1 when its node cannot be allocated
// (the destructor then never runs). The list runs last-registered first.
u32 registerStaticDestructor(tStaticFunction destructor);

// The loads that are in force; 0 while no static object exists.
u32 getLifetimeCounter();

// The first entry of the constructor table: counts the first load and puts the count-down on the
// exit list, where it runs last.
void initializeLifetimeCounter();

// The constructor table, in order; null entries are skipped. Defined with the registration list.
std::span<const tStaticFunction> getConstructorTable();

}  // namespace nACQRT100
