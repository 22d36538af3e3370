#pragma once
// What the program writes through Qt's message handler (qDebug, qInfo,
// qWarning, qCritical): the newest 1000 lines kept for /messages, each also
// an event. The handler chains to the one installed before it, so the
// program's own output stays as it was. Any thread.

#include "Core.h"

namespace Dorvik {

// Puts the handler in place once per process; later calls do nothing.
void InstallMessageLog();

// GET /messages: level (at least), category, text, since, max.
TDorvikResponse HandleMessages(const TDorvikParams& AParams);

} // namespace Dorvik
