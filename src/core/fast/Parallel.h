#pragma once

// Long work shared with a second processor: a large library's playlist is read, and its sort prepared and
// merged, in two halves at once.

#include <QtGlobal>
#include <system_error>
#include <thread>

namespace Parallel {

// When long work is shared with a second thread. Below these sizes a thread costs more than it saves.
struct Policy
{
    // A playlist of this many entries or more is read in two halves at once.
    qsizetype halvesFrom = 50'000;
    // A list of this many songs or more is sorted on two threads.
    qsizetype sortFrom = 100'000;
    // Whether there is a second processor to share long work with.
    bool twoProcessors = std::thread::hardware_concurrency() > 1;
};

namespace detail {

inline Policy &currentPolicy()
{
    static Policy policy;
    return policy;
}

} // namespace detail

// The policy in force: the one above, unless a test has set another.
inline const Policy &policy()
{
    return detail::currentPolicy();
}

// Puts `policy` in force for as long as it lives, so that a test reaches the two-thread paths with a short list,
// or keeps them off. Set and ended while no work runs.
class ScopedPolicy
{
public:
    explicit ScopedPolicy(const Policy &policy)
        : m_previous(detail::currentPolicy())
    {
        detail::currentPolicy() = policy;
    }
    ~ScopedPolicy() { detail::currentPolicy() = m_previous; }
    ScopedPolicy(const ScopedPolicy &) = delete;
    ScopedPolicy &operator=(const ScopedPolicy &) = delete;

private:
    const Policy m_previous;
};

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
