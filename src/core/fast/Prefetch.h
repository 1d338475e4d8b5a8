#pragma once

// Asks the processor to fetch the memory at `address` ahead of its use, where the compiler offers that; a
// hint only, never a read, so any address will do. The exporters use it for song records read out of the
// order they lie in memory.
inline void prefetch(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
