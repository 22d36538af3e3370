#pragma once
// Work that must not keep its request waiting (a click that opens a modal
// dialog): the checks run at once on the main thread, the work itself later
// from the main thread's event loop, and the caller gets 202 in between.

#include "Core.h"

#include <QEvent>
#include <QObject>

#include <deque>
#include <functional>

// The program's one queue of later work. Each added procedure posts one
// event to this object, so the work runs from whatever event loop is running
// (a modal dialog's included), one procedure per event, in the order added.
// Main thread only.
class TDorvikLater : public QObject {
    Q_OBJECT

public:
    // The instance, made on first use; it lives until the application object
    // goes. Null without an application object.
    static TDorvikLater* Instance();

    void Add(std::function<void()> AProc);
    // Procedures added and not yet run.
    int WaitingCount() const { return int(FWaiting.size()); }

protected:
    bool event(QEvent* AEvent) override;

private:
    TDorvikLater();
    static QEvent::Type RunEventType();

    std::deque<std::function<void()>> FWaiting;
};

namespace Dorvik {

// Runs ACheck on the main thread and returns its answer, unless its status
// is 0: then ALater goes to the later queue and the answer is 202
// {"name": AName, "queued": true}. ACheck makes every refusal itself (and
// with them the caller never gets 202); ALater captures only the request's
// values and looks its target up again when it runs. An exception of ALater
// goes to the application's handler for unhandled exceptions.
TDorvikResponse RunNowOrLater(const QString& AName, const std::function<TDorvikResponse()>& ACheck,
                              std::function<void()> ALater);

} // namespace Dorvik
