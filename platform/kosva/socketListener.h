#pragma once
// Named sockets through which clients outside a module (other modules, user-mode programs) send
// requests to an object of it. The object registers a listener under a name; a client that knows the
// name sends a request, which the platform hands to the listener's socket on the client's thread.
// Unregistering waits for requests in progress.
#include "platform/kosva/kosvaTypes.h"

namespace nKOSVA {

class iLibSocket {
 public:
  // One request: the input, the output with its size, where to write the output's used size, the
  // request code, a reserved word and the status word the answer is merged into.
  virtual void handleRequest(const void* input, u32 inputSize, void* output, u32 outputSize, u32* writtenSize,
                             u32 requestCode, u64 reserved, i32* status) = 0;

 protected:
  ~iLibSocket() = default;
};

class iLibSocketListener {
 public:
  virtual iLibSocket* getSocket() = 0;
  // The listener's options; the platform knows none but 0.
  virtual void getOptions(u32* options) = 0;

 protected:
  ~iLibSocketListener() = default;
};

// Registers the listener under `name` (copied) and answers a nonzero cookie; 0 with -50150 for a null
// listener or name, a name that is taken or a listener with options, -50352 when no room is left.
u32 registerSocketListener(iLibSocketListener* listener, const char* name, i32* status);
// Removes the registration of the cookie; 0 and unknown cookies are ignored.
void unregisterSocketListener(u32 cookie);

// The client's side: sends one request to the listener of `name`. Answers false, leaving the status
// alone, when no listener has that name.
bool sendSocketRequest(const char* name, const void* input, u32 inputSize, void* output, u32 outputSize,
                       u32* writtenSize, u32 requestCode, u64 reserved, i32* status);
u32 registeredSocketCount();

}  // namespace nKOSVA
