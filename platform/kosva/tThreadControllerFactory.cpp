#include "platform/kosva/tThreadControllerFactory.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "platform/kosva/statusWord.h"

namespace nKOSVA {
namespace {

constexpr i32 kStatusInvalidRecord = -50150;
std::atomic<u32> gLive{0};

}  // namespace

struct tThreadController::tRunning : tAllocated {
  std::thread thread;
};

void tThreadUtility::yield() { std::this_thread::yield(); }

u64 tThreadUtility::getCurrentThreadId() {
  static std::atomic<u64> next{1};
  thread_local const u64 id = next.fetch_add(1);
  return id;
}

tThreadController* tThreadControllerFactory::create(const tThreadParam& param, i32* status) {
  if (isFatalStatus(status)) return nullptr;
  if (param.version != 1 || param.thread == nullptr) {
    failStatus(status, kStatusInvalidRecord);
    return nullptr;
  }
  auto* controller = new (std::nothrow) tThreadController;
  auto* running = controller == nullptr ? nullptr : new (std::nothrow) tThreadController::tRunning;
  if (running == nullptr) {
    delete controller;
    failStatus(status, kStatusAllocationFailed);
    return nullptr;
  }
  try {
    running->thread = std::thread([body = param.thread] { body->run(); });
  } catch (const std::system_error&) {
    delete running;
    delete controller;
    failStatus(status, kStatusAllocationFailed);
    return nullptr;
  }
  controller->running_ = running;
  ++gLive;
  return controller;
}

void tThreadControllerFactory::destroy(tThreadController* controller, i32*) { delete controller; }

u32 tThreadControllerFactory::liveCount() { return gLive; }

void tThreadController::waitForExit(i32*) {
  if (running_->thread.joinable()) running_->thread.join();
}

tThreadController::~tThreadController() {
  if (running_ == nullptr) return;
  waitForExit(nullptr);
  delete running_;
  --gLive;
}

}  // namespace nKOSVA
