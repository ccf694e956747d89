#pragma once
// Every allocation a stretch of work makes, from the platform allocator or the global heap, in a test
// program whose global operator new records the stack of each allocation while a watch is open. An
// allocation of the global heap is the module's or the platform's when the innermost named frame of
// its stack, past the C++ library's, is theirs; the virtual boards, the host and the tests allocate as
// they like. The program exports its symbols, so that each frame can be named.
#include <string>

#include "platform/kosva/kosvaTypes.h"

namespace nACQTEST {

struct tHeapCount {
  u64 platform = 0;         // attempts of the platform allocator
  u64 ours = 0;             // global allocations of the module and the platform
  u64 others = 0;           // global allocations of anyone else
  bool overflowed = false;  // more allocations than the watch can record: the count is not known
  std::string first;        // the named frames of the first of ours, innermost first

  bool none() const { return platform == 0 && ours == 0 && !overflowed; }
};

// Open from open() until close(), which any thread may call; one at a time. A watch still open when
// it goes is closed.
class tHeapWatch {
 public:
  tHeapWatch() = default;
  ~tHeapWatch() {
    if (open_) close();
  }
  tHeapWatch(const tHeapWatch&) = delete;
  tHeapWatch& operator=(const tHeapWatch&) = delete;

  void open();
  tHeapCount close();
  bool isOpen() const { return open_; }

 private:
  bool open_ = false;
  u64 platformAtOpen_ = 0;
};

}  // namespace nACQTEST
