// The program heap, counted against VGADEMO_HEAP.
// Part of dos.h, the layer's face: include that.
#pragma once

#include <cstdint>
#include <source_location>

namespace platform::dos {

// `size` bytes, zero-filled, counted against VGADEMO_HEAP; more than is left: 203.
void* GetMem(uint32_t size, std::source_location where = std::source_location::current());
// Gives back the block at `p` (what GetMem counted for it, whatever `size` says); nullptr
// does nothing. A pointer GetMem did not give, or one given back already: 204.
void FreeMem(void* p, uint32_t size, std::source_location where = std::source_location::current());
uint32_t MemAvail();

}  // namespace platform::dos
