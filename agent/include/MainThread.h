#pragma once
// Carrying work from a connection thread to the application's main thread.
// A connection thread queues the work and blocks; the main thread serves the
// queue from its event loop (modal loops included) and wherever long-running
// main-thread code calls CheckSynchronize.

#include "Core.h"

#include <functional>

namespace Dorvik {

// True on the thread that owns the application object (any thread while
// there is none: then there is no event loop to hand work to).
bool IsMainThread();

// True while work that RunSync carried over from another thread runs.
bool InMainThreadCall();

// Runs AProc on the main thread and waits for it. An exception it raises is
// raised again on the calling thread, the same object.
void RunSync(const std::function<void()>& AProc);
TDorvikResponse RunSyncResponse(const std::function<TDorvikResponse()>& AFunc);

// Main thread only: runs the queued work, waiting up to AWaitMs for some to
// arrive when none is queued. True when anything ran.
bool CheckSynchronize(int AWaitMs = 0);

// Runs AProc on the main thread after the current event has been handled,
// also when called there; does not wait.
void ForceQueue(std::function<void()> AProc);

} // namespace Dorvik
