#pragma once
// The sources of events besides signals and messages: windows shown and
// hidden, the focus moving, unhandled exceptions.

#include <QString>

namespace Dorvik {

// Watches windows and the focus from now on; once per process, main thread.
void InstallEventSources();
// Whether they watch already; any thread.
bool EventSourcesInstalled();

// An unhandled exception the monitor recorded; any thread.
void NoteExceptionEvent(const QString& AClass, const QString& AMessage);

} // namespace Dorvik
