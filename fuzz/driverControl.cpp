// The driver's control requests, as the framework sends them to a started device. The input picks a
// board kind; a bench brings that board up and the driver is sent the input's requests in turn, with
// either block left out where the record says so, before the bench is taken down.
//
// Input: the board kind's name, then control records (see tControlRecord).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzInput.h"
#include "fuzz/taskCases.h"
#include "platform/rslay/tControlParameterBlock.h"

namespace {

constexpr int kMaxRequests = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nFuzz::loadModule();
  nFuzz::tFuzzInput input({data, size});
  const nACQHOST::tBoardKind* picked = nACQHOST::findBoardKind(input.takeName());
  if (picked == nullptr) return nFuzz::kNoCase;
  const nACQHOST::tBoardKind& kind = *picked;

  nERTRC100::tStatus2 benchStatus;
  nACQHOST::tVirtualBench bench(kind, benchStatus);
  nFuzz::require(benchStatus.isNotFatal(), "the bench did not start", benchStatus);

  for (int n = 0; n < kMaxRequests && !input.empty(); ++n) {
    const nFuzz::tControlRecord record = nFuzz::tControlRecord::take(input);
    nRSLAY100::tControlParameterBlock in(record.request);
    nRSLAY100::tControlParameterBlock out(std::size_t{record.answerSize});
    nERTRC100::tStatus2 answer;
    bench.control(record.code, (record.blocks & nFuzz::tControlRecord::kNoRequestBlock) != 0 ? nullptr : &in,
                  (record.blocks & nFuzz::tControlRecord::kNoAnswerBlock) != 0 ? nullptr : &out, answer);
  }
  return 0;
}
