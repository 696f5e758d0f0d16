// The program heap: blocks from the host, counted against VGADEMO_HEAP. The blocks are
// owned here, so a reset (or the end of the process) gives back whatever a program kept,
// as DOS does when a program ends.
#include <cstdlib>

#include "platform/core/core.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"

namespace platform::dos {
namespace {

detail::Heap& heap() {
  return detail::state().heap;
}

}  // namespace

uint32_t MemAvail() {
  const uint32_t total = core::settings().heap;
  return heap().used >= total ? 0 : total - heap().used;
}

void* GetMem(uint32_t size, std::source_location where) {
  if (size > MemAvail()) RunError(kHeapOverflow, where);
  // A block of 0 bytes still has an address of its own.
  void* p = std::calloc(size == 0 ? 1 : size, 1);
  if (!p) RunError(kHeapOverflow, where);
  heap().blocks.emplace(p, std::make_pair(std::unique_ptr<void, detail::FreeBlock>(p), size));
  heap().used += size;
  return p;
}

void FreeMem(void* p, uint32_t /*size*/, std::source_location where) {
  if (!p) return;
  auto it = heap().blocks.find(p);
  // Not a block of ours, or given back twice: the host would be corrupted.
  if (it == heap().blocks.end()) RunError(kInvalidPointer, where);
  heap().used -= it->second.second;
  heap().blocks.erase(it);
}

}  // namespace platform::dos
