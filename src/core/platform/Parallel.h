#pragma once

// Long work shared with a second processor: a large library's playlist is read, and its sort prepared and
// merged, in two halves at once.

#include <system_error>
#include <thread>

namespace Parallel {

// Whether there is a second processor to share long work with.
inline bool twoProcessors()
{
    return std::thread::hardware_concurrency() > 1;
}

// Runs `first` on a thread of its own and `second` on this one, and returns once both have ended. Without
// `twoThreads`, or where no thread can be had, runs `first` and then `second` here. Both may only read what
// they share.
template<typename First, typename Second> void run(bool twoThreads, First &&first, Second &&second)
{
    if (twoThreads) {
        std::thread other;
        try {
            other = std::thread(first);
        } catch (const std::system_error &) {
            twoThreads = false;
        }
        if (twoThreads) {
            second();
            other.join();
            return;
        }
    }
    first();
    second();
}

} // namespace Parallel
