/*
 * Keeps a fixed table of named listeners and passes each request to the socket behind the matching
 * name. One readers-writer lock guards the table: registering and unregistering take it
 * exclusively, sending and counting take it shared. A request runs from lookup to answer under the
 * shared lock, so its registration cannot disappear halfway.
 */
#include "platform/kosva/socketListener.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "platform/kosva/memory.h"
#include "platform/kosva/statusWord.h"

namespace nKOSVA {
namespace {

constexpr i32 kStatusInvalidRequest = -50150;
constexpr u32 kMaxSockets = 64;
constexpr u32 kMaxName = 256;

// A slot is free exactly while its cookie is 0.
struct tRegistration {
  iLibSocketListener* listener = nullptr;
  u32 cookie = 0;
  char name[kMaxName] = {};
};

struct tRegistry {
  // Requests hold it shared for their whole run, so that unregistering waits for them.
  std::shared_mutex lock;
  tRegistration sockets[kMaxSockets];
  u32 nextCookie = 1;
};

tRegistry& registry() {
  static tRegistry table;
  return table;
}

}  // namespace

u32 registerSocketListener(iLibSocketListener* listener, const char* name, i32* status) {
  if (isFatalStatus(status)) return 0;
  u32 options = 0;
  // Asked before the lock is taken, so the listener's own code does not run under the exclusive
  // lock.
  if (listener != nullptr) listener->getOptions(&options);
  if (listener == nullptr || name == nullptr || options != 0 || std::strlen(name) >= kMaxName) {
    failStatus(status, kStatusInvalidRequest);
    return 0;
  }
  tRegistry& table = registry();
  std::unique_lock guard(table.lock);
  tRegistration* free = nullptr;
  for (tRegistration& socket : table.sockets) {
    if (socket.cookie != 0 && std::strcmp(socket.name, name) == 0) {
      failStatus(status, kStatusInvalidRequest);
      return 0;
    }
    // The loop goes on past the first free slot, because a later slot may still hold the same
    // name.
    if (socket.cookie == 0 && free == nullptr) free = &socket;
  }
  if (free == nullptr) {
    failStatus(status, kStatusAllocationFailed);
    return 0;
  }
  free->listener = listener;
  std::strcpy(free->name, name);
  free->cookie = table.nextCookie++;
  // After 0xFFFFFFFF the counter wraps to 0, which would mark the slot free, so it restarts at 1.
  if (table.nextCookie == 0) table.nextCookie = 1;
  return free->cookie;
}

void unregisterSocketListener(u32 cookie) {
  if (cookie == 0) return;
  tRegistry& table = registry();
  std::unique_lock guard(table.lock);
  for (tRegistration& socket : table.sockets) {
    if (socket.cookie == cookie) socket = tRegistration{};
  }
}

bool sendSocketRequest(const char* name, const void* input, u32 inputSize, void* output, u32 outputSize,
                       u32* writtenSize, u32 requestCode, u64 reserved, i32* status) {
  if (name == nullptr) return false;
  tRegistry& table = registry();
  std::shared_lock guard(table.lock);
  for (tRegistration& socket : table.sockets) {
    if (socket.cookie == 0 || std::strcmp(socket.name, name) != 0) continue;
    iLibSocket* target = socket.listener->getSocket();
    if (target == nullptr) return false;
    // The shared lock is still held here, so a handler must not register or unregister a listener:
    // its thread would wait for itself.
    target->handleRequest(input, inputSize, output, outputSize, writtenSize, requestCode, reserved, status);
    return true;
  }
  return false;
}

u32 registeredSocketCount() {
  tRegistry& table = registry();
  std::shared_lock guard(table.lock);
  u32 count = 0;
  for (const tRegistration& socket : table.sockets) count += socket.cookie != 0 ? 1 : 0;
  return count;
}

}  // namespace nKOSVA
