#pragma once
// The plans of the supervisors that no task of the task table runs, for the targets that send a
// supervisor control requests: each class with the peers it links to and its settings as its callers
// write them, on the boards whose driver offers what it reserves. An input names one as
// "supervisor CLASS BOARD", the class without its namespace: "supervisor tCalPWMSupervisor pci". The
// plan's first supervisor is the class's own; the peers follow it.
//
// No board offers a TEDS communicator or a general hardware primitive, so the TEDS supervisor and the
// general primitive supervisors that reserve one have no plan here; nor has the analog-output DMA
// transfer, as only the USB boards have the output timing it links to, and they have no DMA channel.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/taskCases.h"
#include "host/tCalibrationReport.h"
#include "host/tTaskTable.h"
#include "platform/digrn/tImmedDigSettings.h"
#include "source/acqrn/ai/tAI_WFNSCSettings.h"
#include "source/acqrn/ai/tAnalogTriggerSettings.h"
#include "source/acqrn/ao/tAOGroundRefSettings.h"
#include "source/acqrn/ao/tAOInterruptTransferSettings.h"
#include "source/acqrn/ao/tAOWaitForNextSampleClockSettings.h"
#include "source/acqrn/cal/tCalPWMSettings.h"
#include "source/acqrn/zarvo/tZarvoLineFilterSettings.h"
#include "source/general/tGeneralAttributesDispatcherSupervisor.h"

namespace nFuzz {

inline constexpr std::string_view kSupervisorPlan = "supervisor ";

struct tSupervisorPlan {
  std::string_view className;  // as the registry has it
  std::vector<std::string_view> boards;
  // Adds the class's supervisor, then its peers, to `plan`.
  void (*plan)(nACQHOST::tVirtualBench& bench, nACQHOST::tTaskPlan& plan, nERTRC100::tStatus2& status);

  std::string_view shortName() const { return className.substr(className.rfind(':') + 1); }
  std::string name(std::string_view board) const {
    return std::string(kSupervisorPlan) + std::string(shortName()) + " " + std::string(board);
  }
};

namespace nPlans {

using nACQHOST::addSupervisor;
using nACQHOST::nameResource;
using nACQHOST::tTaskPlan;
using nACQHOST::tVirtualBench;
using nERTRC100::tStatus2;
using tControl = nRSLAY100::tTaskRunner::tControl;

// The map index of the class's own supervisor, above every index a task of the table uses.
inline constexpr u32 kOwnKey = 100;

// The peers of a task of the table, as `acqhost check` plans it on the bench's board; the task's
// supervisors of the classes in `leftOut` are not taken.
inline void addTask(std::string_view task, std::string_view transfer, tVirtualBench& bench, tTaskPlan& plan,
                    std::initializer_list<std::string_view> leftOut = {}) {
  const tTaskCase* found =
      findCase(std::string(task) + " " + bench.kind().name + " " + std::string(transfer));
  require(found != nullptr, "the task table has no such case", tStatus2());
  tTaskPlan peers = planOn(*found, bench);
  for (nACQHOST::tSupervisorSpec& spec : peers.supervisors) {
    if (std::find(leftOut.begin(), leftOut.end(), spec.className) == leftOut.end())
      plan.supervisors.push_back(std::move(spec));
  }
}

// The map index of the plan's supervisor of `className`.
inline u32 keyOf(const tTaskPlan& plan, std::string_view className) {
  for (const nACQHOST::tSupervisorSpec& spec : plan.supervisors) {
    if (spec.className == className) return spec.key;
  }
  require(false, "the plan has no such peer", tStatus2());
  return 0;
}

// The class's own supervisor, first in the plan.
template <class Settings>
void addOwn(tTaskPlan& plan, const char* className, Settings& settings, tStatus2& status) {
  tTaskPlan own;
  addSupervisor(own, className, settings, kOwnKey, tControl::kLifeCycle, status);
  plan.supervisors.insert(plan.supervisors.begin(), std::move(own.supervisors.front()));
}

// A supervisor whose settings are only the identifier of the primitive it reserves.
template <class Settings, const char* kClass, const char* kResource>
void identified(tVirtualBench& bench, tTaskPlan& plan, tStatus2& status) {
  Settings settings;
  nameResource(settings.identifier, bench.deviceGUID(), kResource, status);
  addOwn(plan, kClass, settings, status);
}

inline constexpr char kCalPWM[] = "nACQRT100::tCalPWMSupervisor";
inline constexpr char kCalPWMResource[] = "CalibrationPWM";
inline constexpr char kGroundRef[] = "nACQRT100::tBaseAOGroundRefSupervisor";
inline constexpr char kGroundRefResource[] = "AOGroundRef";

inline void eeprom(tVirtualBench& bench, tTaskPlan& plan, tStatus2& status) {
  plan.supervisors.push_back(nACQHOST::eepromSupervisor(bench, status));
}

// The analog trigger with each of its six parameters set.
inline void analogTrigger(tVirtualBench& bench, tTaskPlan& plan, tStatus2& status) {
  nACQRT100::tAnalogTriggerSettings settings;
  nameResource(settings.identifier, bench.deviceGUID(), "AnalogTrigger", status);
  settings.triggerParameter1 = 1;
  settings.triggerParameter2 = 3;
  settings.triggerParameter3 = 0x1234;
  settings.triggerParameter4 = 0x0ABC;
  settings.triggerParameter6 = 66;
  addOwn(plan, "nACQRT100::tBaseAnalogTriggerSupervisor", settings, status);
}

// The wait for the analog input's sample clock beside the counted acquisition by DMA it waits on.
inline void aiWait(tVirtualBench& bench, tTaskPlan& plan, tStatus2& status) {
  nACQRT100::tAI_WFNSCSettings settings;
  nameResource(settings.identifier, bench.deviceGUID(), "AI_WFNSCPrimitive", status);
  addTask("ai", "dma", bench, plan);
  addOwn(plan, "nACQRT100::tBaseAI_WFNSCSupervisor", settings, status);
}

// The wait for the analog output's sample clock beside a USB board's output on demand, whose timing
// it links to.
inline void aoWait(tVirtualBench& bench, tTaskPlan& plan, tStatus2& status) {
  addTask("ao", "immediate", bench, plan);
  nACQRT100::tAOWaitForNextSampleClockSettings settings;
  settings.timingControllerSupervisorKey = keyOf(plan, "nACQRT100::tAOTimingControllerSupervisor");
  addOwn(plan, "nACQRT100::tAOWaitForNextSampleClockSupervisor", settings, status);
}

// A USB board's output on demand with the interrupt transfer in place of the write, pulling the
// buffered output's buffer into the timing's FIFO.
inline void aoInterrupt(tVirtualBench& bench, tTaskPlan& plan, tStatus2& status) {
  addTask("ao", "immediate", bench, plan, {"nACQRT100::tAOImmedTransferSupervisor"});
  addTask("ao", "dma", bench, plan,
          {"nACQRT100::tAO_DACSupervisor", "nACQRT100::tAOTimingControllerSupervisor",
           "nACQRT100::tVanticAOBulkTransferSupervisor", "nDMACO100::tDMATransferCoordinatorSupervisor"});
  nACQRT100::tAOInterruptTransferSettings settings;
  settings.factoryClassName.set("nACQRT100::tAOInterruptTransferPrimitiveFactory");
  settings.totalSamples = 500;
  settings.samplesPerPass = 64;
  settings.maxSamplesPerInterrupt = 64;
  settings.firstFillSamples = 64;
  settings.timingControllerSupervisorKey = keyOf(plan, "nACQRT100::tAOTimingControllerSupervisor");
  settings.outputBufferSupervisorKey = keyOf(plan, "nSTRMA100::tOutputBufferSupervisor");
  addOwn(plan, "nACQRT100::tAOInterruptTransferSupervisor", settings, status);
}

// The filters of the first PFI lines, one of each kind.
inline void lineFilter(tVirtualBench& bench, tTaskPlan& plan, tStatus2& status) {
  nACQRT100::tZarvoLineFilterSettings settings;
  nameResource(settings.identifier, bench.deviceGUID(), "tZarvoLineFilterPrimitive", status);
  for (const u32 filter : {nACQRT100::kFilterSmall, nACQRT100::kFilterMedium, nACQRT100::kFilterLarge}) {
    nACQRT100::tLineFilterEntry entry;
    entry.line = filter - 1;
    entry.filter = filter;
    if (!settings.filterEntries.pushBack(entry)) status.raise(nERTRC100::kStatusAllocationFailed);
  }
  addOwn(plan, "nACQRT100::tZarvoLineFilterSupervisor", settings, status);
}

// Static output on the first four lines of the port the class takes, preset low.
template <const char* kClass, u32 kPort>
void lines(tVirtualBench& bench, tTaskPlan& plan, tStatus2& status) {
  nDIGRN110::tImmedDigSettings settings;
  nameResource(settings.identifier, bench.deviceGUID(), "ImmedDigPrim", status, kPort);
  settings.lineMask = 0xF;
  settings.lineMode = nDIGRN110::kLineModeOutput;
  settings.presetMask = 0xF;
  addOwn(plan, kClass, settings, status);
}

inline constexpr char kCorrelatedLines[] = "nACQRT100::tCDIOImmedDigSupervisor";
inline constexpr char kFixedDirection[] = "nACQRT100::tZarvoFixedDirectionDigSupervisor";
inline constexpr char k37Pin[] = "nACQRT100::tZarvo37PinDigSupervisor";
inline constexpr char kPyrrinLines[] = "nACQRT100::tPyrrinDigSupervisor";
// The PFI lines' port, as the static output task names it.
inline constexpr u32 kPFIPort = 2;

// One control call that reaches the static output task's lines.
inline void dispatcher(tVirtualBench& bench, tTaskPlan& plan, tStatus2& status) {
  addTask("dio", "immediate", bench, plan);
  nGENPX4ACQRT100::tGeneralAttributesDispatcherSettings settings;
  if (!settings.attributeIds.pushBack(plan.supervisors.front().key))
    status.raise(nERTRC100::kStatusAllocationFailed);
  addOwn(plan, "nGENPX4ACQRT100::tGeneralAttributesDispatcherSupervisor", settings, status);
}

}  // namespace nPlans

inline const std::vector<tSupervisorPlan>& supervisorPlans() {
  using namespace nPlans;
  static const std::vector<std::string_view> all{"pci",        "usb",         "usb-pyrrin",
                                                 "usb-quenna", "lab-station", "lab-station-lite"};
  static const std::vector<std::string_view> usb{"usb", "usb-pyrrin", "usb-quenna"};
  static const std::vector<std::string_view> pciAndUsb{"pci", "usb", "usb-pyrrin", "usb-quenna"};
  static const std::vector<tSupervisorPlan> plans{
      {"nACQRT100::tEEPROMSupervisor", all, eeprom},
      {kCalPWM, all, identified<nACQRT100::tCalPWMSettings, kCalPWM, kCalPWMResource>},
      {kGroundRef, {"pci"}, identified<nACQRT100::tAOGroundRefSettings, kGroundRef, kGroundRefResource>},
      {"nACQRT100::tBaseAnalogTriggerSupervisor",
       {"pci", "usb", "lab-station", "lab-station-lite"},
       analogTrigger},
      {"nACQRT100::tBaseAI_WFNSCSupervisor", {"pci"}, aiWait},
      {"nACQRT100::tAOWaitForNextSampleClockSupervisor", usb, aoWait},
      {"nACQRT100::tAOInterruptTransferSupervisor", usb, aoInterrupt},
      {"nACQRT100::tZarvoLineFilterSupervisor", pciAndUsb, lineFilter},
      {kCorrelatedLines, {"pci", "usb", "usb-quenna"}, lines<kCorrelatedLines, 0>},
      {kFixedDirection, {"pci", "usb-pyrrin"}, lines<kFixedDirection, kPFIPort>},
      {k37Pin, {"pci", "usb-pyrrin"}, lines<k37Pin, kPFIPort>},
      {kPyrrinLines, {"pci", "usb-pyrrin"}, lines<kPyrrinLines, kPFIPort>},
      {"nGENPX4ACQRT100::tGeneralAttributesDispatcherSupervisor", pciAndUsb, dispatcher},
  };
  return plans;
}

// What an input's name picks: a case of the task table, or a supervisor's plan on a board.
struct tPick {
  const tTaskCase* taskCase = nullptr;
  const tSupervisorPlan* plan = nullptr;
  const nACQHOST::tBoardKind* board = nullptr;  // null: the name picks nothing

  // The case's or the plan's supervisors on the bench of `board`.
  nACQHOST::tTaskPlan planOn(nACQHOST::tVirtualBench& bench) const {
    if (taskCase != nullptr) return nFuzz::planOn(*taskCase, bench);
    nERTRC100::tStatus2 status;
    nACQHOST::tTaskPlan supervisors;
    plan->plan(bench, supervisors, status);
    require(status.isNotFatal(), "the supervisor's plan was not written", status);
    return supervisors;
  }
};

// A plan's name has the form "supervisor CLASS BOARD"; a class no plan has, or a board its plan does
// not name, picks nothing.
inline tPick pick(std::string_view name) {
  if (const tTaskCase* found = findCase(name)) return {found, nullptr, found->board};
  if (!name.starts_with(kSupervisorPlan)) return {};
  for (const tSupervisorPlan& each : supervisorPlans()) {
    for (const std::string_view board : each.boards) {
      if (each.name(board) == name) return {nullptr, &each, nACQHOST::findBoardKind(board)};
    }
  }
  return {};
}

}  // namespace nFuzz
