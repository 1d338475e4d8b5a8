#pragma once

#include <functional>

// Work that takes long (reading a large library, writing an export) runs on a thread of its own while the
// user's thread keeps its event loop running: the window repaints, timers fire, and the alerts the work
// raises appear as usual.
namespace BackgroundWork {

// Runs `work` on a new thread and returns once it has ended; meanwhile the calling thread's event loop runs
// (a nested loop, as a modal dialog's). The work sees the core's globals as they are at the call, without
// sharing them with the calling thread, which may go on changing its own:
// - the standard settings store as a snapshot taken now (what the work writes there is not kept);
// - the calling thread's user interaction, each call handed to the calling thread and waited for there.
// Called again from the nested loop, the new work runs too, and the outer call returns only after it.
void run(const std::function<void()> &work);

} // namespace BackgroundWork
