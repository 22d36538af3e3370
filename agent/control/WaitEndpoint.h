#pragma once
// /wait: waits until a form or control reaches a state, until the main
// thread is free, or until an unhandled exception arrives, and says whether
// that happened in time. The loop runs on
// the request's own thread and touches the user interface only in short
// main-thread calls, so the application runs on while it waits.

#include "Core.h"

#include <QStringList>
#include <QWidget>

class TDorvikExceptionMonitor;

namespace Dorvik {

enum class TWaitState { Exists, Gone, Visible, Hidden, Enabled, Disabled, Focused };

// The state names in their order; the empty name is "exists".
const QStringList& WaitStateNames();
bool WaitStateFromText(const QString& AText, TWaitState& AState);

// What a wait for AName looks at: the first form that answers to the name,
// else the control of that name or path; null for none. Main thread only.
QWidget* WaitTarget(const QString& AName);
// Whether ATarget (null: there is none) is in AState now. Main thread only.
bool StateHolds(const QWidget* ATarget, TWaitState AState);

TDorvikResponse HandleWait(const TDorvikContext& C, const TDorvikExceptionMonitor& AMonitor,
                           const TDorvikParams& AParams);

} // namespace Dorvik
