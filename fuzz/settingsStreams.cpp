// Settings streams as the user-mode side hands them over. The input picks a task of the task table
// and one of its supervisors, and its remaining bytes are that supervisor's settings in the stream
// form; the other supervisors keep the task's own. The supervisors are created by class name and
// brought up and down again by the task runner on a virtual bench of their own, which is taken down
// after the input. The input may name, in place of a task case, the plan of a supervisor that no task
// runs, on a board (see supervisorPlans).
//
// Input: the case's or the plan's name (see tTaskCase::name), u8 supervisor of the plan, then the
// settings stream.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzInput.h"
#include "fuzz/supervisorPlans.h"
#include "fuzz/taskCases.h"
#include "platform/rslay/tTaskRunner.h"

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
  const std::size_t replaced = pick % plan.supervisors.size();
  const std::span<const u8> settings = input.rest();

  nERTRC100::tStatus2 status;
  nRSLAY100::tTaskRunner runner(status);
  for (std::size_t i = 0; i < plan.supervisors.size(); ++i) {
    const nACQHOST::tSupervisorSpec& each = plan.supervisors[i];
    runner.addSupervisor(each.className, i == replaced ? settings : std::span<const u8>(each.settings),
                         status, each.control);
  }
  runner.start(status);
  nERTRC100::tStatus2 stopped;
  runner.stop(stopped);
  return 0;
}
