#include "LaterQueue.h"

#include "DorvikApplication.h"
#include "MainThread.h"
#include "RefName.h"

#include <QCoreApplication>

namespace {

TDorvikLater* TheInstance = nullptr;

// Queued work still waiting when the application object goes is dropped.
void FreeInstance() {
    TDorvikLater* Instance = TheInstance;
    TheInstance = nullptr;
    delete Instance;
}

} // namespace

TDorvikLater::TDorvikLater() = default;

TDorvikLater* TDorvikLater::Instance() {
    if (!TheInstance && QCoreApplication::instance()) {
        TheInstance = new TDorvikLater;
        qAddPostRoutine(FreeInstance);
    }
    return TheInstance;
}

QEvent::Type TDorvikLater::RunEventType() {
    static const QEvent::Type Type = QEvent::Type(QEvent::registerEventType());
    return Type;
}

void TDorvikLater::Add(std::function<void()> AProc) {
    FWaiting.push_back(std::move(AProc));
    QCoreApplication::postEvent(this, new QEvent(RunEventType()));
}

bool TDorvikLater::event(QEvent* AEvent) {
    if (AEvent->type() != RunEventType())
        return QObject::event(AEvent);
    if (FWaiting.empty())
        return true;
    const std::function<void()> Proc = std::move(FWaiting.front());
    FWaiting.pop_front();
    try {
        Proc();
    } catch (...) {
        // Under a plain QApplication the exception goes on to the program's
        // own handling (its notify), as it would from real input.
        if (!Dorvik::ExceptionsHooked())
            throw;
        Dorvik::HandleException(this, std::current_exception());
    }
    return true;
}

namespace Dorvik {

TDorvikResponse RunNowOrLater(const QString& AName, const std::function<TDorvikResponse()>& ACheck,
                              std::function<void()> ALater) {
    TDorvikResponse R = RunSyncResponse(ACheck);
    if (R.StatusCode != 0)
        return R;
    // Through the forced queue first, so that the work never runs inside the
    // processing of the synchronize queue, and not before this answer is built.
    ForceQueue([Later = std::move(ALater)]() mutable {
        if (TDorvikLater* Queue = TDorvikLater::Instance())
            Queue->Add(std::move(Later));
    });
    TJson Data = TJson::object();
    Data["name"] = Utf8(RefText(AName));
    Data["queued"] = true;
    return OkResponse(Data, 202);
}

} // namespace Dorvik
