// Parameter blocks of the supervisors' control codes. The input picks a task of the task table and one
// of its supervisors; the task is brought up by the task runner on a virtual bench of its own, and the
// supervisor is sent the input's control requests in turn, the life-cycle codes among them, before the
// runner brings the task down again and the bench is taken down.
//
// The input may name, in place of a task case, the plan of a supervisor that no task runs, on a board
// (see supervisorPlans).
//
// Input: the case's or the plan's name (see tTaskCase::name), u8 supervisor of the plan, then control
// records (see tControlRecord).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzInput.h"
#include "fuzz/supervisorPlans.h"
#include "fuzz/tGiveUp.h"
#include "fuzz/taskCases.h"
#include "platform/rslay/tControlParameterBlock.h"
#include "platform/rslay/tTaskRunner.h"

namespace {

constexpr int kMaxRequests = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nFuzz::loadModule();
  nFuzz::tFuzzInput input({data, size});
  const nFuzz::tPick picked = nFuzz::pick(input.takeName());
  if (picked.board == nullptr) return nFuzz::kNoCase;
  const u8 pick = input.takeU8();

  nERTRC100::tStatus2 benchStatus;
  nACQHOST::tVirtualBench bench(*picked.board, benchStatus);
  nFuzz::require(benchStatus.isNotFatal(), "the bench did not start", benchStatus);
  const nACQHOST::tTaskPlan plan = picked.planOn(bench);
  const nACQHOST::tSupervisorSpec& target = plan.supervisors[pick % plan.supervisors.size()];

  nERTRC100::tStatus2 status;
  nRSLAY100::tTaskRunner runner(status);
  for (const nACQHOST::tSupervisorSpec& each : plan.supervisors)
    runner.addSupervisor(each.className, each.settings, status, each.control);
  runner.start(status);
  nFuzz::require(status.isNotFatal(), "the task did not start", status);
  nRSLAY100::iPrimitiveSupervisor* supervisor = runner.getMap().find(target.key);
  nFuzz::require(supervisor != nullptr, "the supervisor is not in the map", status);

  for (int n = 0; n < kMaxRequests && !input.empty(); ++n) {
    const nFuzz::tControlRecord record = nFuzz::tControlRecord::take(input);
    // The framework hands a supervisor both blocks, empty where a code carries none.
    nRSLAY100::tControlParameterBlock in(record.request);
    nRSLAY100::tControlParameterBlock out(std::size_t{record.answerSize});
    nERTRC100::tStatus2 answer;
    // A wait the block asks for may have no time-out; a user's cancel ends it.
    const nFuzz::tGiveUp giveUp([&runner] { runner.requestCancel(); });
    supervisor->control(record.code, &in, &out, answer);
  }
  nERTRC100::tStatus2 stopped;
  runner.stop(stopped);
  return 0;
}
