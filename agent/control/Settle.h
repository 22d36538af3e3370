#pragma once
// settle=MS: an operation's answer waits until the application has been
// idle for MS (no events but timers and painting, so no new posted work
// and no new windows) and then says what happened: the windows that opened
// and closed, and where the focus is. A modal dialog's own loop waiting
// for input is idle, so a dialog that opens ends the wait and is reported.

#include "Core.h"

#include <functional>

namespace Dorvik {

constexpr int MaxSettleMs = 5000;

// settle=: 0 when absent; the words of the 400 refusal for a bad value.
QString ReadSettle(const TDorvikParams& AParams, int& ASettleMs);

// Runs AOperation (on the request's thread; it goes to the main thread
// itself). With ASettleMs above 0 the application is watched from before
// it, and a 200 answer waits and gains "effects" in its data.
TDorvikResponse Settled(int ASettleMs, const std::function<TDorvikResponse()>& AOperation);

} // namespace Dorvik
