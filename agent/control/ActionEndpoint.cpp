#include "ActionEndpoint.h"

#include "ComponentPaths.h"
#include "LaterQueue.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>

namespace Dorvik {

namespace {

// Actions of the data layer carry themselves out on their dataset.
bool CarriesItselfOut(const QAction* AAction) {
    return AAction->inherits("TDataSetAction");
}

// Qt tells how many receivers a signal has only to the object itself; a
// member pointer taken through a subclass reads it from outside.
struct TConnectionProbe : QObject {
    static int Receivers(const QObject* AObject, const char* ASignal) {
        return (AObject->*(&TConnectionProbe::receivers))(ASignal);
    }
};

// Connections Qt itself makes to triggered: the action's group and every
// menu, menu bar and tool button that shows it.
int ConnectionsOfQt(const QAction* AAction) {
    int Count = AAction->actionGroup() ? 1 : 0;
    for (const QObject* Shown : AAction->associatedObjects())
        if (qobject_cast<const QMenu*>(Shown) || qobject_cast<const QMenuBar*>(Shown) ||
            qobject_cast<const QToolButton*>(Shown))
            ++Count;
    return Count;
}

QAction* FindAction(const QString& AName) {
    return qobject_cast<QAction*>(FindComponentByPath(AName));
}

} // namespace

void UpdateAction(QAction* AAction) {
    const QMetaObject* Meta = AAction->metaObject();
    const int Index = Meta->indexOfMethod("update()");
    if (Index >= 0)
        Meta->method(Index).invoke(AAction, Qt::DirectConnection);
}

bool HasExecuteHandler(const QAction* AAction) {
    const QMetaObject* Meta = AAction->metaObject();
    const int Index = Meta->indexOfMethod("HasExecuteHandler()");
    bool Result = false;
    if (Index >= 0 && Meta->method(Index).invoke(const_cast<QAction*>(AAction), Qt::DirectConnection,
                                                 Q_RETURN_ARG(bool, Result)))
        return Result;
    return TConnectionProbe::Receivers(AAction, SIGNAL(triggered(bool))) > ConnectionsOfQt(AAction);
}

bool ExecuteAction(QAction* AAction) {
    const bool Checkable = AAction->isCheckable();
    const bool WasChecked = AAction->isChecked();
    const bool Handled = HasExecuteHandler(AAction) || CarriesItselfOut(AAction);
    const QPointer<QAction> Guard(AAction);
    AAction->trigger();
    // A handler may have freed the action.
    return Handled || (Guard && Checkable && AAction->isChecked() != WasChecked);
}

TDorvikResponse HandleAction(const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    if (Name.isEmpty())
        return ErrorResponse(QStringLiteral("Parameter name is required."), 400);
    const bool Async = ParamFlag(&AParams, QStringLiteral("async"));
    const auto Check = [&Name, Async]() -> TDorvikResponse {
        QAction* Action = FindAction(Name);
        if (!Action)
            return NotFoundResponse(QStringLiteral("action"), Name);
        UpdateAction(Action);
        if (!Action->isEnabled())
            return ConflictResponse(QStringLiteral("Action"), Name, QStringLiteral("is disabled"));
        if (Async)
            return TDorvikResponse();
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
    const auto Later = [Name] {
        if (QAction* Action = FindAction(Name))
            ExecuteAction(Action);
    };
    return RunNowOrLater(Name, Check, Later);
}

} // namespace Dorvik
