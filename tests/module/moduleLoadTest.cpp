// The shared module as the loader sees it: opened, initialised, unloaded and closed, twice over.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/kosva/memory.h"
#include "platform/kosva/moduleServices.h"
#include "platform/obmod/tClass.h"

namespace {

using tInitialize = i32 (*)(const tUnicodeString*);
using tUnload = i32 (*)();

std::set<std::string> registeredNames() {
  std::set<std::string> names;
  nOBMOD100::tClassImplementation::forEach(
      [&](const nOBMOD100::tClassImplementation& registration) { names.emplace(registration.getName()); });
  return names;
}

TEST(ModuleLoadTest, LoadUnloadAndLoadAgainLeaveNothingBehind) {
  nKOSVA::tPlatformControl::initialize();
  const std::set<std::string> platformNames = registeredNames();
  const u64 liveBefore = nKOSVA::tAllocationControl::liveBlocks();
  std::u16string path = u"\\Registry\\Machine\\System\\Services\\acqrtk";
  const tUnicodeString registryPath{static_cast<u16>(path.size() * 2), static_cast<u16>(path.size() * 2),
                                    path.data()};

  std::set<std::string> firstLoad;
  for (int round = 0; round < 2; ++round) {
    void* module = dlopen(ACQ_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* name :
         {"DllInitialize", "DllUnload", "pkgSetWDMWrapperLoadStateAndGetGUID", "pkgWDMWrapperCallSSMain",
          "pkgSetLegacyWrapperLoadState", "DriverEntry", "ssMain"}) {
      EXPECT_NE(dlsym(module, name), nullptr) << name;
    }
    const auto initialize = reinterpret_cast<tInitialize>(dlsym(module, "DllInitialize"));
    const auto unload = reinterpret_cast<tUnload>(dlsym(module, "DllUnload"));
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(unload, nullptr);
    // Opening the image registers and allocates nothing; only DllInitialize builds.
    EXPECT_EQ(registeredNames(), platformNames);
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), liveBefore);

    ASSERT_EQ(initialize(&registryPath), 0);
    std::set<std::string> added;
    for (const std::string& name : registeredNames()) {
      if (platformNames.count(name) == 0) added.insert(name);
    }
    EXPECT_FALSE(added.empty());
    EXPECT_GT(nKOSVA::tAllocationControl::liveBlocks(), liveBefore);
    if (round == 0) firstLoad = added;
    EXPECT_EQ(added, firstLoad);

    EXPECT_EQ(unload(), 0);
    EXPECT_EQ(registeredNames(), platformNames);
    for (const std::string& name : added) {
      i32 status = 0;
      EXPECT_FALSE(nOBMOD100::tClass::forName(name, status).isValid()) << name;
    }
    EXPECT_EQ(nKOSVA::tAllocationControl::liveBlocks(), liveBefore);
    EXPECT_EQ(nKOSVA::kosvaFindModule("acqrtk"), nullptr);

    ASSERT_EQ(dlclose(module), 0);
    // Nothing keeps the image mapped: the next round starts from fresh static storage.
    EXPECT_EQ(dlopen(ACQ_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
  nKOSVA::tPlatformControl::reset();
}

// Other modules link against the empty settings and the empty runtime data, so the image defines their
// members itself.
TEST(ModuleLoadTest, ExportsTheMembersOfTheEmptySettingsAndRuntimeData) {
  void* module = dlopen(ACQ_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  for (const char* name : {
           "_ZN9nACQRT10014tEmptySettingsC1Ev",
           "_ZN9nACQRT10014tEmptySettingsC1ERKS0_",
           "_ZN9nACQRT10014tEmptySettingsaSERKS0_",
           "_ZN9nACQRT10014tEmptySettingsD1Ev",
           "_ZN9nACQRT10017tEmptyRuntimeDataC1Ev",
           "_ZN9nACQRT10017tEmptyRuntimeDataC1ERKS0_",
           "_ZN9nACQRT10017tEmptyRuntimeDataaSERKS0_",
           "_ZN9nACQRT10017tEmptyRuntimeDataD1Ev",
           "_ZNK9nACQRT10017tEmptyRuntimeData9serializeERN9nOBMOD10013iObjectWriterERi",
           "_ZN9nACQRT10017tEmptyRuntimeData11deserializeERN9nOBMOD10013iObjectReaderERi",
           "_ZNK9nACQRT10017tEmptyRuntimeData11checkStatusERi",
           "_ZNK9nACQRT10017tEmptyRuntimeData11checkStatusERN9nERTRC1008tStatus2E",
           "_ZNK9nACQRT10017tEmptyRuntimeDataeqERKS0_",
           "_ZNK9nACQRT10017tEmptyRuntimeDataneERKS0_",
       }) {
    EXPECT_NE(dlsym(module, name), nullptr) << name;
  }
  ASSERT_EQ(dlclose(module), 0);
}

}  // namespace
