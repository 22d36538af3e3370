/*
 * Serves /action. The request's name, async flag and settle time are read first. Check then finds
 * the action by name or path, lets it update itself, refuses a disabled one, and triggers it
 * unless async is set. Later looks the action up again by name and triggers it. ExecuteAction
 * reports whether anything carried the action out.
 */
#include "ActionEndpoint.h"

#include "ActionsEndpoint.h"
#include "ComponentPaths.h"
#include "LaterQueue.h"
#include "Settle.h"

#include <QAction>
#include <QPointer>

namespace Dorvik {

namespace {

// Actions of the data layer carry themselves out on their dataset.
bool CarriesItselfOut(const QAction* AAction) {
    return AAction->inherits("TDataSetAction");
}

QAction* FindAction(const QString& AName) {
    return qobject_cast<QAction*>(FindComponentByPath(AName));
}

} // namespace

void UpdateAction(QAction* AAction) {
    const QMetaObject* Meta = AAction->metaObject();
    // indexOfMethod gives -1 when the class has no update() method, and then nothing is invoked.
    const int Index = Meta->indexOfMethod("update()");
    if (Index >= 0)
        Meta->method(Index).invoke(AAction, Qt::DirectConnection);
}

bool ExecuteAction(QAction* AAction) {
    // These states are read before trigger(), which may free the action. A checkable action that
    // went from unchecked to checked counts as carried out.
    const bool Checkable = AAction->isCheckable();
    const bool WasChecked = AAction->isChecked();
    const bool Handled = HasTriggeredHandler(AAction) || CarriesItselfOut(AAction);
    const QPointer<QAction> Guard(AAction);
    AAction->trigger();
    // A handler may have freed the action.
    return Handled || (Guard && Checkable && AAction->isChecked() != WasChecked);
}

TDorvikResponse HandleAction(const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    const bool Async = ParamFlag(&AParams, QStringLiteral("async"));
    int SettleMs = 0;
    if (const QString Error = ReadSettle(AParams, SettleMs); !Error.isEmpty())
        return ErrorResponse(Error, 400);
    const auto Check = [&Name, Async]() -> TDorvikResponse {
        QAction* Action = FindAction(Name);
        if (!Action)
            return NotFoundResponse(QStringLiteral("action"), Name);
        UpdateAction(Action);
        if (!Action->isEnabled())
            return ConflictResponse(QStringLiteral("Action"), Name, QStringLiteral("is disabled"));
        // With async, only the lookup and the enabled check happen here.
        if (Async)
            return TDorvikResponse();
        // The name is read before triggering, because the action may not exist afterwards.
        const QString OwnName = Action->objectName();
        if (!ExecuteAction(Action))
            return ConflictResponse(QStringLiteral("Action"), Name,
                                    QStringLiteral("did not run - it is suspended, switched itself off in "
                                                   "OnUpdate, or found nothing to act on"));
        TJson Data = TJson::object();
        Data["name"] = Utf8(OwnName);
        Data["executed"] = true;
        return OkResponse(Data, 200);
    };
    // Name is captured by value because Later can run after HandleAction has returned. An action
    // that is gone by then is skipped.
    const auto Later = [Name] {
        if (QAction* Action = FindAction(Name))
            ExecuteAction(Action);
    };
    return Settled(SettleMs, [&] { return RunNowOrLater(Name, Check, Later); });
}

} // namespace Dorvik
