#pragma once
// A range of addresses that stands for a board's register space. The register access functions that
// tests and the host program link decode every address through the ranges mapped here; an address
// outside all of them is a stray access, counted and answered with all ones.
#include <memory>

#include "platform/kosva/kosvaTypes.h"

namespace nACQSIM {

class iRegisterSpace {
 public:
  virtual u32 read(u32 offset, u32 width) = 0;
  virtual void write(u32 offset, u32 width, u32 value) = 0;

 protected:
  ~iRegisterSpace() = default;
};

class tMappedSpace {
 public:
  tMappedSpace(iRegisterSpace& target, u32 size);
  ~tMappedSpace();
  tMappedSpace(const tMappedSpace&) = delete;
  tMappedSpace& operator=(const tMappedSpace&) = delete;

  u8* base() const { return base_.get(); }
  u32 size() const { return size_; }

  // What the access functions call.
  static u32 read(const volatile void* address, u32 width);
  static void write(volatile void* address, u32 width, u32 value);
  static u64 strayAccesses();

 private:
  // Never read or written: it only reserves the addresses.
  std::unique_ptr<u8[]> base_;
  u32 size_;
};

}  // namespace nACQSIM
