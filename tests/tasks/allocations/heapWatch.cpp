#include "tests/tasks/allocations/heapWatch.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/kosva/memory.h"

namespace nACQTEST {
namespace {

constexpr std::size_t kRecords = 1 << 17;
constexpr int kDepth = 24;

struct tRecord {
  std::array<void*, kDepth> frames;
  int depth;
};

// Written by any allocating thread while the watch is open; read by close() once none is writing.
std::array<tRecord, kRecords> records;
std::atomic<u64> recorded{0};
std::atomic<bool> watching{false};
std::atomic<u32> writers{0};
// The stack walk may allocate the first time it runs on a thread; that allocation is not recorded.
thread_local bool walking = false;

void record() {
  if (walking || !watching.load()) return;
  writers.fetch_add(1);
  if (watching.load()) {
    const u64 at = recorded.fetch_add(1);
    if (at < kRecords) {
      walking = true;
      records[at].depth = backtrace(records[at].frames.data(), kDepth);
      walking = false;
    }
  }
  writers.fetch_sub(1);
}

void* allocate(std::size_t size) noexcept {
  record();
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate(std::size_t size, std::align_val_t alignment) noexcept {
  record();
  const auto align = static_cast<std::size_t>(alignment);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

// The outermost scope of a mangled name: its namespace or class, "std" for the standard library's, and
// empty for a name without one (a free function, an operator, a C function).
std::string_view outerScope(const char* mangled) {
  std::string_view name(mangled);
  if (!name.starts_with("_Z")) return {};
  name.remove_prefix(2);
  if (name.starts_with('Z')) name.remove_prefix(1);  // an entity local to a function: named for it
  if (name.starts_with("St")) return "std";
  if (!name.starts_with('N')) return {};
  name.remove_prefix(1);
  while (!name.empty() &&
         (name[0] == 'r' || name[0] == 'V' || name[0] == 'K' || name[0] == 'R' || name[0] == 'O'))
    name.remove_prefix(1);
  if (name.starts_with('S')) return "std";  // St and the abbreviations Sa, Ss, Si, So, Sd
  std::size_t length = 0;
  std::size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
    length = length * 10 + static_cast<std::size_t>(name[digits++] - '0');
  if (digits == 0 || digits + length > name.size()) return {};
  return name.substr(digits, length);
}

enum class tOwner { unknown, ours, others };

tOwner ownerOf(std::string_view scope) {
  if (scope.empty() || scope == "std" || scope == "__gnu_cxx" || scope == "__cxxabiv1")
    return tOwner::unknown;
  constexpr std::string_view kOthers[] = {"nSim", "nACQSIM", "nACQHOST", "nACQTEST", "nTest", "testing"};
  for (const std::string_view other : kOthers) {
    if (scope == other) return tOwner::others;
  }
  // A test's own class.
  if (scope.ends_with("_Test")) return tOwner::others;
  return tOwner::ours;
}

// The owner of each frame, named once for all the records that hold it.
class tOwners {
 public:
  // The owner of a recorded allocation: that of its innermost frame that has one.
  tOwner of(const tRecord& entry) {
    for (int i = 0; i < entry.depth; ++i) {
      const tOwner owner = ofFrame(entry.frames[i]);
      if (owner != tOwner::unknown) return owner;
    }
    return tOwner::unknown;
  }

 private:
  tOwner ofFrame(void* frame) {
    const auto known = owners_.find(frame);
    if (known != owners_.end()) return known->second;
    Dl_info info{};
    const tOwner owner = dladdr(frame, &info) != 0 && info.dli_sname != nullptr
                             ? ownerOf(outerScope(info.dli_sname))
                             : tOwner::unknown;
    owners_.emplace(frame, owner);
    return owner;
  }

  std::unordered_map<void*, tOwner> owners_;
};

// The named frames of a recorded allocation, innermost first, a line each.
std::string namedFrames(const tRecord& entry) {
  std::string names;
  for (int i = 0; i < entry.depth; ++i) {
    Dl_info info{};
    if (dladdr(entry.frames[i], &info) != 0 && info.dli_sname != nullptr)
      names.append(info.dli_sname).append("\n");
  }
  return names;
}

}  // namespace

void tHeapWatch::open() {
  // The first walk loads the unwinder, which allocates.
  void* frame = nullptr;
  backtrace(&frame, 1);
  recorded = 0;
  platformAtOpen_ = nKOSVA::tAllocationControl::attempts();
  open_ = true;
  watching = true;
}

tHeapCount tHeapWatch::close() {
  watching = false;
  while (writers.load() != 0) std::this_thread::yield();
  tHeapCount count;
  if (!open_) return count;
  open_ = false;
  count.platform = nKOSVA::tAllocationControl::attempts() - platformAtOpen_;
  const u64 total = recorded.load();
  count.overflowed = total > kRecords;
  tOwners owners;
  for (u64 i = 0; i < std::min<u64>(total, kRecords); ++i) {
    if (owners.of(records[i]) != tOwner::ours) {
      ++count.others;
      continue;
    }
    if (count.ours++ == 0) count.first = namedFrames(records[i]);
  }
  return count;
}

}  // namespace nACQTEST

// The replacements take their blocks from malloc and give them back to free, which g++ takes for a
// mismatch once it sees both.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  void* block = nACQTEST::allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) {
  void* block = nACQTEST::allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return nACQTEST::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return nACQTEST::allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* block = nACQTEST::allocate(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  void* block = nACQTEST::allocate(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return nACQTEST::allocate(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return nACQTEST::allocate(size, alignment);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
